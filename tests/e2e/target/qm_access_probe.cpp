// Reads a window of the program as a screen reader does, through MSAA, for end-to-end
// tests run in the same Wine prefix.
//   qm_access_probe <class>             prints "window<TAB><name><TAB><child count>", then per child
//                                       "<id><TAB><role><TAB><state, hex><TAB><left,top,width,height><TAB><name><TAB><value><TAB><action>"
//   qm_access_probe <class> do <name>   invokes the default action of the child so named, prints
//                                       "done", then for 1.5 s the window's events as
//                                       "event <focus|statechange|namechange|valuechange|reorder> <child>",
//                                       followed by the class for a window of that program other than <class>
// Texts are UTF-8. Exit code 0 on success, 2 when there is no such window or child, 3 when
// the window gives no accessible object, 1 for a bad command line.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  if (text == nullptr) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

VARIANT child_id(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

template <class Getter>
std::string text_of(Getter get) {
  BSTR b = nullptr;
  if (FAILED(get(&b)) || b == nullptr) return {};
  std::string out = utf8(b);
  SysFreeString(b);
  return out;
}

HWND watched = nullptr;

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (window == nullptr || object != OBJID_CLIENT) return;
  const char* name = event == EVENT_OBJECT_FOCUS         ? "focus"
                     : event == EVENT_OBJECT_STATECHANGE ? "statechange"
                     : event == EVENT_OBJECT_NAMECHANGE  ? "namechange"
                     : event == EVENT_OBJECT_VALUECHANGE ? "valuechange"
                     : event == EVENT_OBJECT_REORDER     ? "reorder"
                                                         : nullptr;
  if (name == nullptr) return;
  if (window == watched) {
    std::printf("event %s %ld\n", name, child);
    return;
  }
  wchar_t class_name[128] = L"";
  GetClassNameW(window, class_name, 128);
  std::printf("event %s %ld %s\n", name, child, utf8(class_name).c_str());
}

// Takes the events told meanwhile (an out-of-context hook is called from this thread's messages).
void pump_for(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  MSG msg;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && !(argc == 4 && std::wcscmp(argv[2], L"do") == 0)) return 1;
  HWND window = FindWindowW(argv[1], nullptr);
  if (window == nullptr) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&acc))) ||
      acc == nullptr)
    return 3;
  long count = 0;
  acc->get_accChildCount(&count);
  const VARIANT self = child_id(CHILDID_SELF);
  if (argc == 2)
    std::printf("window\t%s\t%ld\n", text_of([&](BSTR* b) { return acc->get_accName(self, b); }).c_str(), count);
  int rc = argc == 2 ? 0 : 2;
  for (long i = 1; i <= count; ++i) {
    const VARIANT c = child_id(i);
    const std::string name = text_of([&](BSTR* b) { return acc->get_accName(c, b); });
    if (argc == 4) {
      if (name == utf8(argv[3])) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        watched = window;
        HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_VALUECHANGE, nullptr, on_event, pid, 0,
                                             WINEVENT_OUTOFCONTEXT);
        rc = SUCCEEDED(acc->accDoDefaultAction(c)) ? 0 : 3;
        std::printf("%s\n", rc == 0 ? "done" : "refused");
        if (rc == 0 && hook != nullptr) pump_for(1500);
        if (hook != nullptr) UnhookWinEvent(hook);
        break;
      }
      continue;
    }
    VARIANT role;
    VARIANT state;
    VariantInit(&role);
    VariantInit(&state);
    acc->get_accRole(c, &role);
    acc->get_accState(c, &state);
    wchar_t role_text[64] = L"";
    GetRoleTextW(role.vt == VT_I4 ? static_cast<DWORD>(role.lVal) : 0, role_text, 64);
    long x = 0, y = 0, w = 0, h = 0;
    acc->accLocation(&x, &y, &w, &h, c);
    std::printf("%ld\t%s\t%lx\t%ld,%ld,%ld,%ld\t%s\t%s\t%s\n", i, utf8(role_text).c_str(),
                state.vt == VT_I4 ? static_cast<unsigned long>(state.lVal) : 0ul, x, y, w, h, name.c_str(),
                text_of([&](BSTR* b) { return acc->get_accValue(c, b); }).c_str(),
                text_of([&](BSTR* b) { return acc->get_accDefaultAction(c, b); }).c_str());
  }
  acc->Release();
  std::fflush(stdout);
  return rc;
}
