// The Win32 side of the keyboard hook: installs the low-level hooks, pumps the
// hook thread's messages and carries out what handle_key decides.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "hook/hook_controller.hpp"
#include "hook/key_handler.hpp"
#include "hook/win32_hook.hpp"

namespace quillmark {

// The decision code restates these so that it builds without <windows.h>.
static_assert(HC_ACTION_CODE == HC_ACTION);
static_assert(MSG_KEYDOWN == WM_KEYDOWN && MSG_SYSKEYDOWN == WM_SYSKEYDOWN);
static_assert(MSG_LBUTTONDOWN == WM_LBUTTONDOWN && MSG_RBUTTONDOWN == WM_RBUTTONDOWN &&
              MSG_MBUTTONDOWN == WM_MBUTTONDOWN && MSG_XBUTTONDOWN == WM_XBUTTONDOWN);
static_assert(FLAG_LLKHF_INJECTED == LLKHF_INJECTED);
static_assert(KEYEVENT_KEYUP == KEYEVENTF_KEYUP && KEYEVENT_UNICODE == KEYEVENTF_UNICODE);
static_assert(VKEY_BACK == VK_BACK && VKEY_TAB == VK_TAB && VKEY_RETURN == VK_RETURN && VKEY_SHIFT == VK_SHIFT &&
              VKEY_CONTROL == VK_CONTROL && VKEY_MENU == VK_MENU && VKEY_CAPITAL == VK_CAPITAL &&
              VKEY_ESCAPE == VK_ESCAPE && VKEY_SPACE == VK_SPACE && VKEY_LWIN == VK_LWIN && VKEY_RWIN == VK_RWIN &&
              VKEY_LSHIFT == VK_LSHIFT && VKEY_RSHIFT == VK_RSHIFT && VKEY_LMENU == VK_LMENU &&
              VKEY_RMENU == VK_RMENU);
static_assert(VK_PRIOR == 0x21 && VK_DOWN == 0x28, "the movement block is_navigation_or_commit_vk tests");
static_assert(sizeof(std::uintptr_t) == sizeof(ULONG_PTR) && sizeof(std::uintptr_t) == sizeof(HWND));

namespace {

constexpr UINT WM_QM_DROP_KEYBOARD_HOOK = WM_APP + 0x51;

// Touched only on the hook thread, except the thread id.
HHOOK keyboard_hook = nullptr;
HHOOK mouse_hook = nullptr;
std::uint32_t last_seen_tick = 0;
std::optional<std::uint32_t> own_integrity_level;
ForegroundAccessCache foreground_cache;
WordGuard word_guard;
std::atomic<DWORD> hook_thread_id{0};

void note_seen(DWORD event_time) {
  // The later of the event's own time and our clock: whichever GetLastInputInfo
  // reports for this event, it is not after this.
  last_seen_tick = later_tick(later_tick(event_time, GetTickCount()), last_seen_tick);
}

ModifierState read_modifiers() {
  ModifierState mods;
  mods.ctrl = is_key_down(VKEY_CONTROL);
  mods.alt = is_key_down(VKEY_MENU) || is_key_down(VKEY_LMENU) || is_key_down(VKEY_RMENU);
  mods.win = is_key_down(VKEY_LWIN) || is_key_down(VKEY_RWIN);
  mods.shift = is_key_down(VKEY_SHIFT) || is_key_down(VKEY_LSHIFT) || is_key_down(VKEY_RSHIFT);
  return mods;
}

Translation translate_key(const KeyEvent& event) {
  const bool shift = is_key_down(VKEY_SHIFT) || is_key_down(VKEY_LSHIFT) || is_key_down(VKEY_RSHIFT);
  const auto state = translation_keyboard_state(shift, is_toggle_on(VKEY_CAPITAL));
  // The layout the user chose for the window being typed into; the hook
  // thread's own is the one it started with.
  HWND fg = GetForegroundWindow();
  HKL layout = GetKeyboardLayout(fg ? GetWindowThreadProcessId(fg, nullptr) : 0);
  Translation t;
  WCHAR buffer[4] = {};
  // Flag 0x4 keeps the dead-key state, so accents keep working in every program.
  t.result = ToUnicodeEx(event.vk_code, event.scan_code, state.data(), buffer, 4, TOUNICODE_KEEP_KEYBOARD_STATE,
                         layout);
  for (int i = 0; i < 4; ++i) t.units[static_cast<std::size_t>(i)] = static_cast<char16_t>(buffer[i]);
  return t;
}

bool foreground_accepts() {
  DWORD pid = 0;
  if (HWND fg = GetForegroundWindow()) GetWindowThreadProcessId(fg, &pid);
  const ProcessIdentity process{pid, pid != 0 ? process_creation_time(pid) : std::nullopt};
  return foreground_accepts_injection(foreground_cache, process, GetCurrentProcessId(), own_integrity_level,
                                      [](std::uint32_t p) { return process_integrity_level(p); });
}

FocusSnapshot current_focus() {
  FocusSnapshot snapshot;
  HWND fg = GetForegroundWindow();
  snapshot.foreground = reinterpret_cast<std::uintptr_t>(fg);
  if (!fg) return snapshot;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(fg, nullptr), &info))
    snapshot.focus = reinterpret_cast<std::uintptr_t>(info.hwndFocus);
  return snapshot;
}

bool foreground_is_own() {
  DWORD pid = 0;
  if (HWND fg = GetForegroundWindow()) GetWindowThreadProcessId(fg, &pid);
  return pid != 0 && pid == GetCurrentProcessId();
}

// Built before the hook is installed, so the procedure itself never allocates it.
KeyPort& key_port() {
  static KeyPort port{read_modifiers,
                      translate_key,
                      foreground_accepts,
                      current_focus,
                      dispatch_delta,
                      [] { return static_cast<std::uint64_t>(GetTickCount64()); },
                      [] { return static_cast<std::uint32_t>(GetTickCount()); },
                      foreground_is_own};
  return port;
}

#ifdef QM_KEY_PATH_TRACE
// A measuring build's record of each injected key's path through the hook, from entry
// to the injection's return, in microseconds, one a line (%TEMP%\\quillmark_key_path.txt).
LARGE_INTEGER key_path_started{};
void trace_key_path(const LARGE_INTEGER& started) {
  LARGE_INTEGER now{};
  LARGE_INTEGER freq{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&freq);
  static std::FILE* out = [] {
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return _wfopen((std::wstring(dir) + L"quillmark_key_path.txt").c_str(), L"w");
  }();
  if (out == nullptr) return;
  std::fprintf(out, "%lld\n", static_cast<long long>((now.QuadPart - started.QuadPart) * 1000000 / freq.QuadPart));
  std::fflush(out);
}
#endif

LRESULT CALLBACK low_level_keyboard_proc(int code, WPARAM wparam, LPARAM lparam) {
#ifdef QM_KEY_PATH_TRACE
  QueryPerformanceCounter(&key_path_started);
#endif
  if (code == HC_ACTION) {
    const auto* kb = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    note_seen(kb->time);
    const KeyEvent event{code, static_cast<std::uintptr_t>(wparam), static_cast<std::uint32_t>(kb->vkCode),
                         static_cast<std::uint32_t>(kb->scanCode), static_cast<std::uint32_t>(kb->flags),
                         static_cast<std::uintptr_t>(kb->dwExtraInfo), static_cast<std::uint32_t>(kb->time)};
    if (run_keyboard_procedure(event, key_port(), global_session(), word_guard) == KeyVerdict::Swallow) return 1;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A click ends the word; the watchdog also tells mouse input from keys the hook missed.
LRESULT CALLBACK low_level_mouse_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION) {
    note_seen(reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam)->time);
    run_mouse_procedure(static_cast<std::uintptr_t>(wparam), word_guard);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

std::string last_error_text(const char* call) {
  const DWORD error = GetLastError();
  std::string text = std::string(call) + " failed (error " + std::to_string(error) + ")";
  WCHAR* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  if (length > 0 && message) {
    std::u16string wide(reinterpret_cast<const char16_t*>(message), length);
    while (!wide.empty() && (wide.back() == u'\r' || wide.back() == u'\n' || wide.back() == u' ')) wide.pop_back();
    if (!wide.empty()) text += ": " + from_utf16(wide);
  }
  if (message) LocalFree(message);
  return text;
}

HHOOK install(int kind, HOOKPROC proc) { return SetWindowsHookExW(kind, proc, GetModuleHandleW(nullptr), 0); }

// The new hook goes in before the old one comes out, so no key slips through.
bool reinstall_hooks() {
  HHOOK kb = install(WH_KEYBOARD_LL, low_level_keyboard_proc);
  if (!kb) return false;
  if (keyboard_hook) UnhookWindowsHookEx(keyboard_hook);
  keyboard_hook = kb;
  if (HHOOK mouse = install(WH_MOUSE_LL, low_level_mouse_proc)) {
    if (mouse_hook) UnhookWindowsHookEx(mouse_hook);
    mouse_hook = mouse;
  }
  return true;
}

std::uint32_t last_input_tick() {
  LASTINPUTINFO info{};
  info.cbSize = sizeof info;
  if (!GetLastInputInfo(&info)) return last_seen_tick;
  return info.dwTime;
}

WatchdogPort& watchdog_port() {
  static WatchdogPort port{[] { return static_cast<std::uint32_t>(GetTickCount()); }, last_input_tick,
                           [] { return last_seen_tick; }, reinstall_hooks,
                           [](std::uint32_t tick) { last_seen_tick = later_tick(tick, last_seen_tick); }};
  return port;
}

}  // namespace

void run_message_loop(HookStartSignal& started) {
  if (HDESK desktop = OpenDesktopW(L"Default", 0, FALSE, GENERIC_ALL)) SetThreadDesktop(desktop);
  // Every key of the desktop waits for this thread, and so do the events we
  // inject while other programs' hooks look at them.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  own_integrity_level = process_integrity_level(GetCurrentProcessId());
  (void)key_port();

  keyboard_hook = install(WH_KEYBOARD_LL, low_level_keyboard_proc);
  if (!keyboard_hook) {
    started.report(std::unexpected(last_error_text("SetWindowsHookExW")));
    return;
  }
  mouse_hook = install(WH_MOUSE_LL, low_level_mouse_proc);
  last_seen_tick = GetTickCount();

  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // make the queue before others post to it
  hook_thread_id = GetCurrentThreadId();
  started.report({});
  const UINT_PTR watchdog = SetTimer(nullptr, 0, WATCHDOG_PERIOD_MS, nullptr);

  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    if (msg.hwnd == nullptr && msg.message == WM_TIMER && watchdog != 0 && msg.wParam == watchdog) {
      watchdog_tick(watchdog_port(), word_guard);
      continue;
    }
    if (msg.hwnd == nullptr && msg.message == WM_QM_DROP_KEYBOARD_HOOK) {
      UnhookWindowsHookEx(keyboard_hook);  // the handle is kept, as after a silent removal
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::size_t dispatch_delta(const KeyDelta& delta) {
  const std::vector<KeyInputRecord> records = build_injection(delta);
  if (records.empty()) return 0;
  std::vector<INPUT> inputs(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    INPUT& in = inputs[i];
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = records[i].vk;
    in.ki.wScan = records[i].scan;
    in.ki.dwFlags = records[i].flags;
    in.ki.time = 0;
    in.ki.dwExtraInfo = static_cast<ULONG_PTR>(INJECTION_MARKER);
  }
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
#ifdef QM_KEY_PATH_TRACE
  trace_key_path(key_path_started);
#endif
  return sent;
}

bool is_key_down(std::uint16_t vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

bool is_toggle_on(std::uint16_t vk) { return (GetKeyState(vk) & 0x0001) != 0; }

std::optional<std::uint32_t> process_integrity_level(std::uint32_t pid) {
  HANDLE process = pid == GetCurrentProcessId() ? GetCurrentProcess()
                                                : OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  std::optional<std::uint32_t> level;
  HANDLE token = nullptr;
  if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    if (size >= sizeof(TOKEN_MANDATORY_LABEL)) {
      std::vector<unsigned char> buffer(size);
      if (GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
        PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
        const UCHAR count = *GetSidSubAuthorityCount(sid);
        if (count > 0) level = *GetSidSubAuthority(sid, count - 1u);
      }
    }
    CloseHandle(token);
  }
  if (process != GetCurrentProcess()) CloseHandle(process);
  return level;
}

std::optional<std::uint64_t> process_creation_time(std::uint32_t pid) {
  HANDLE process = pid == GetCurrentProcessId() ? GetCurrentProcess()
                                                : OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  std::optional<std::uint64_t> created;
  FILETIME creation{}, exit{}, kernel{}, user{};
  if (GetProcessTimes(process, &creation, &exit, &kernel, &user))
    created = (static_cast<std::uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
  if (process != GetCurrentProcess()) CloseHandle(process);
  return created;
}

bool keyboard_hook_ready() { return hook_thread_id.load() != 0; }

bool drop_keyboard_hook_for_test() {
  const DWORD id = hook_thread_id.load();
  return id != 0 && PostThreadMessageW(id, WM_QM_DROP_KEYBOARD_HOOK, 0, 0);
}

void set_current_thread_name(const char* name) {
  // SetThreadDescription exists from Windows 10 1607 on; look it up so older
  // systems (and older import libraries) still run.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return;
  auto fn = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (!fn) return;
  std::wstring wide;
  for (const char* p = name; *p; ++p) wide.push_back(static_cast<wchar_t>(*p));
  fn(GetCurrentThread(), wide.c_str());
}

}  // namespace quillmark
