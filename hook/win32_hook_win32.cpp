// The Win32 side of the keyboard hook: installs the low-level hooks, pumps the
// hook thread's messages and carries out what handle_key decides.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "hook/focus_password_win32.hpp"
#include "hook/hook_controller.hpp"
#include "hook/key_handler.hpp"
#include "hook/program_list.hpp"
#include "hook/win32_hook.hpp"

namespace quillmark {

// The decision code restates these so that it builds without <windows.h>.
static_assert(HC_ACTION_CODE == HC_ACTION);
static_assert(MSG_KEYDOWN == WM_KEYDOWN && MSG_SYSKEYDOWN == WM_SYSKEYDOWN && MSG_KEYUP == WM_KEYUP &&
              MSG_SYSKEYUP == WM_SYSKEYUP);
static_assert(EDIT_STYLE_PASSWORD == ES_PASSWORD);
static_assert(MSG_LBUTTONDOWN == WM_LBUTTONDOWN && MSG_RBUTTONDOWN == WM_RBUTTONDOWN &&
              MSG_MBUTTONDOWN == WM_MBUTTONDOWN && MSG_XBUTTONDOWN == WM_XBUTTONDOWN);
static_assert(FLAG_LLKHF_INJECTED == LLKHF_INJECTED);
static_assert(KEYEVENT_KEYUP == KEYEVENTF_KEYUP && KEYEVENT_UNICODE == KEYEVENTF_UNICODE);
static_assert(VKEY_BACK == VK_BACK && VKEY_TAB == VK_TAB && VKEY_RETURN == VK_RETURN && VKEY_SHIFT == VK_SHIFT &&
              VKEY_CONTROL == VK_CONTROL && VKEY_MENU == VK_MENU && VKEY_CAPITAL == VK_CAPITAL &&
              VKEY_ESCAPE == VK_ESCAPE && VKEY_SPACE == VK_SPACE && VKEY_LWIN == VK_LWIN && VKEY_RWIN == VK_RWIN &&
              VKEY_LSHIFT == VK_LSHIFT && VKEY_RSHIFT == VK_RSHIFT && VKEY_LMENU == VK_LMENU &&
              VKEY_RMENU == VK_RMENU && VKEY_INSERT == VK_INSERT && VKEY_NUMLOCK == VK_NUMLOCK &&
              VKEY_SCROLL == VK_SCROLL && VKEY_LCONTROL == VK_LCONTROL && VKEY_RCONTROL == VK_RCONTROL);
static_assert(VK_PRIOR == 0x21 && VK_DOWN == 0x28, "the movement block is_navigation_or_commit_vk tests");
static_assert(sizeof(std::uintptr_t) == sizeof(ULONG_PTR) && sizeof(std::uintptr_t) == sizeof(HWND));

namespace {

constexpr UINT WM_QM_DROP_KEYBOARD_HOOK = WM_APP + 0x51;
// The accessibility answer about the focus changed: look at where keys go again.
constexpr UINT WM_QM_FOCUS_ANSWERED = WM_APP + 0x52;

// Touched only on the hook thread, except the thread id.
HHOOK keyboard_hook = nullptr;
HHOOK mouse_hook = nullptr;
std::uint32_t last_seen_tick = 0;
std::optional<std::uint32_t> own_integrity_level;
ForegroundAccessCache foreground_cache;
HookMemory hook_memory;
HookWatchdog hook_watchdog;
bool probe_seen = true;
// 0 until the hook is installed and the thread has a message queue, so other threads that read a
// nonzero id can post to it.
std::atomic<DWORD> hook_thread_id{0};

// Ticks wrap, so they are compared through later_tick and not with a plain maximum. With an event
// time of 1000, a clock of 1016 and 990 stored, 1016 is kept.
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

// Asks the layout for the character without using the real keyboard state: only Shift and Caps
// Lock are passed in. The result and the units go back raw, and route_translation decides what
// they mean.
Translation translate_key(const KeyEvent& event) {
  const bool shift = is_key_down(VKEY_SHIFT) || is_key_down(VKEY_LSHIFT) || is_key_down(VKEY_RSHIFT);
  const auto state = translation_keyboard_state(shift, is_toggle_on(VKEY_CAPITAL));
  // The layout the user chose for the window being typed into; the hook
  // thread's own is the one it started with.
  HWND fg = GetForegroundWindow();
  // Layouts belong to threads, so the one that owns the foreground window is asked. Without such a
  // window, 0 selects the calling thread's own layout.
  HKL layout = GetKeyboardLayout(fg ? GetWindowThreadProcessId(fg, nullptr) : 0);
  Translation t;
  WCHAR buffer[4] = {};
  // Flag 0x4 keeps the dead-key state, so accents keep working in every program.
  t.result = ToUnicodeEx(event.vk_code, event.scan_code, state.data(), buffer, 4, TOUNICODE_KEEP_KEYBOARD_STATE,
                         layout);
  // All four units are copied whatever the result was; the buffer starts zeroed, so units that
  // were not written stay 0.
  for (int i = 0; i < 4; ++i) t.units[static_cast<std::size_t>(i)] = static_cast<char16_t>(buffer[i]);
  return t;
}

ProcessIdentity foreground_process() {
  DWORD pid = 0;
  if (HWND fg = GetForegroundWindow()) GetWindowThreadProcessId(fg, &pid);
  return ProcessIdentity{pid, pid != 0 ? process_creation_time(pid) : std::nullopt};
}

bool foreground_accepts(const ProcessIdentity& process) {
  return foreground_accepts_injection(foreground_cache, process, GetCurrentProcessId(), own_integrity_level,
                                      [](std::uint32_t p) { return process_integrity_level(p); });
}

// The answer for the last foreground process and list: the list is asked once per
// change of either, not for every key.
struct ProgramOffCache {
  std::optional<ProcessIdentity> process;
  unsigned revision = 0;
  bool off = false;
} program_off_cache;

bool foreground_program_off(const ProcessIdentity& process) {
  if (process.pid == 0 || process.pid == GetCurrentProcessId()) return false;
  const unsigned revision = off_programs_revision();
  if (program_off_cache.process == process && program_off_cache.revision == revision && process.creation_time)
    return program_off_cache.off;
  const std::optional<std::string> path = process_image_path(process.pid);
  program_off_cache = {process, revision, path && program_is_off(*path)};
  return program_off_cache.off;
}

std::wstring desktop_name(HDESK desktop) {
  WCHAR name[256] = {};
  DWORD needed = 0;
  if (!GetUserObjectInformationW(desktop, UOI_NAME, name, sizeof name - sizeof(WCHAR), &needed)) return {};
  return name;
}

// The secure desktop (UAC, sign-in, Ctrl+Alt+Del) refuses to be opened by us; any
// other failure says nothing either way.
bool input_desktop_is_ours() {
  HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (!input) return GetLastError() != ERROR_ACCESS_DENIED;
  const std::wstring name = desktop_name(input);
  CloseDesktop(input);
  const std::wstring own = desktop_name(GetThreadDesktop(GetCurrentThreadId()));
  return name.empty() || own.empty() || _wcsicmp(name.c_str(), own.c_str()) == 0;
}

bool focused_control_is_password(HWND fg) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(fg, nullptr), &info) || !info.hwndFocus) return false;
  WCHAR name[128] = {};
  const int length = GetClassNameW(info.hwndFocus, name, 128);
  if (length <= 0) return false;
  const auto style = static_cast<std::uint32_t>(GetWindowLongW(info.hwndFocus, GWL_STYLE));
  return is_password_control(std::u16string_view(reinterpret_cast<const char16_t*>(name),
                                                 static_cast<std::size_t>(length)),
                             style);
}

// Asked on the watchdog's tick rather than for every key: the shell's answer comes
// through a call that is not free, and a full-screen program stays a while.
bool full_screen_in_front = false;

void look_for_full_screen() {
  QUERY_USER_NOTIFICATION_STATE state{};
  full_screen_in_front = pause_full_screen() && SHQueryUserNotificationState(&state) == S_OK &&
                         is_full_screen_notification_state(static_cast<int>(state));
}

// Looks at where keys go now and tells the windows when that changed.
TypingPause current_pause() {
  ForegroundFacts facts;
  facts.input_desktop_ours = input_desktop_is_ours();
  HWND fg = GetForegroundWindow();
  if (facts.input_desktop_ours && fg) {
    const ProcessIdentity process = foreground_process();
    facts.injection_reaches = foreground_accepts(process);
    facts.program_off = facts.injection_reaches && foreground_program_off(process);
    facts.full_screen = full_screen_in_front;
    facts.password_field =
        facts.injection_reaches && (focused_control_is_password(fg) || focus_reported_password(fg));
  }
  const TypingPause pause = typing_pause_for(facts);
  set_typing_pause(pause);
  return pause;
}

// The foreground or the focus moved: the bar follows at once, not at the next key.
void CALLBACK focus_event_proc(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object_id, LONG child_id, DWORD, DWORD) {
  if (event == EVENT_OBJECT_FOCUS && hwnd) ask_whether_focus_is_password(hwnd, object_id, child_id);
  (void)current_pause();
}

void post_focus_answered() {
  if (const DWORD id = hook_thread_id.load()) PostThreadMessageW(id, WM_QM_FOCUS_ANSWERED, 0, 0);
}

// The timeout the system holds one low-level hook call to; none when unset.
std::optional<std::uint32_t> configured_hook_timeout() {
  DWORD type = 0;
  BYTE data[64] = {};
  DWORD size = sizeof data - sizeof(WCHAR);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LowLevelHooksTimeout",
                   RRF_RT_REG_DWORD | RRF_RT_REG_SZ, &type, data, &size) != ERROR_SUCCESS)
    return std::nullopt;
  if (type == REG_DWORD) {
    DWORD value = 0;
    std::memcpy(&value, data, sizeof value);
    return static_cast<std::uint32_t>(value);
  }
  const unsigned long value = std::wcstoul(reinterpret_cast<const wchar_t*>(data), nullptr, 10);
  return static_cast<std::uint32_t>(std::min<unsigned long>(value, 0xFFFFFFFFul));
}

// Leaves a handle at 0 when it is unknown. The focus is asked of the foreground window's thread,
// since GetFocus would only answer for the calling thread's own queue.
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

void send_mask();

// Built before the hook is installed, so the procedure itself never allocates it.
KeyPort& key_port() {
  static KeyPort port{read_modifiers,
                      translate_key,
                      current_pause,
                      current_focus,
                      dispatch_delta,
                      [] { return static_cast<std::uint64_t>(GetTickCount64()); },
                      foreground_is_own,
                      hook_call_budget_ms(configured_hook_timeout()),
                      send_mask};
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
    if (is_watchdog_probe(event)) {
      probe_seen = true;
      return 1;
    }
    if (run_keyboard_procedure(event, key_port(), global_session(), hook_memory) == KeyVerdict::Swallow) return 1;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A click ends the word; the watchdog also tells mouse input from keys the hook missed.
LRESULT CALLBACK low_level_mouse_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION) {
    const DWORD time = reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam)->time;
    note_seen(time);
    run_mouse_procedure(static_cast<std::uintptr_t>(wparam), time, hook_memory.word);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

std::string last_error_text(const char* call) {
  // Read first, since the string work and the calls below may overwrite the thread's last error.
  const DWORD error = GetLastError();
  std::string text = std::string(call) + " failed (error " + std::to_string(error) + ")";
  WCHAR* message = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
  // message, hence the cast of a pointer to a pointer and the LocalFree below. Inserts are ignored
  // because no arguments are supplied.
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

// Thread id 0 covers all threads of the desktop. The calling thread must pump messages afterwards,
// because the hook calls are delivered to it that way.
HHOOK install(int kind, HOOKPROC proc) { return SetWindowsHookExW(kind, proc, GetModuleHandleW(nullptr), 0); }

// The new hook goes in before the old one comes out, so no key slips through.
bool reinstall_hooks() {
  // On failure nothing has been touched yet: the old handle stays, and the watchdog can try again
  // on a later tick.
  HHOOK kb = install(WH_KEYBOARD_LL, low_level_keyboard_proc);
  if (!kb) return false;
  if (keyboard_hook) UnhookWindowsHookEx(keyboard_hook);
  keyboard_hook = kb;
  // Does not affect the result: if only the mouse hook fails, its old handle is kept and the
  // reinstall still counts as done.
  if (HHOOK mouse = install(WH_MOUSE_LL, low_level_mouse_proc)) {
    if (mouse_hook) UnhookWindowsHookEx(mouse_hook);
    mouse_hook = mouse;
  }
  return true;
}

std::uint32_t last_input_tick() {
  LASTINPUTINFO info{};
  info.cbSize = sizeof info;
  // Answering with our own tick makes it look as if nothing was missed, so a failed query does not
  // trigger a reinstall.
  if (!GetLastInputInfo(&info)) return last_seen_tick;
  return info.dwTime;
}

void send_mask() {
  INPUT in[2] = {};
  for (INPUT& i : in) {
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = MASK_VK;
    i.ki.dwExtraInfo = static_cast<ULONG_PTR>(INJECTION_MARKER);
  }
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

// A key release of an unassigned key, marked: our hook swallows it; without the hook
// it reaches the foreground window, where it means nothing.
bool send_probe() {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = PROBE_VK;
  in.ki.dwFlags = KEYEVENTF_KEYUP;
  in.ki.dwExtraInfo = static_cast<ULONG_PTR>(PROBE_MARKER);
  probe_seen = false;
  return SendInput(1, &in, sizeof(INPUT)) == 1;
}

WatchdogPort& watchdog_port() {
  static WatchdogPort port{[] { return static_cast<std::uint32_t>(GetTickCount()); },
                           last_input_tick,
                           [] { return last_seen_tick; },
                           [](std::uint32_t tick) { last_seen_tick = later_tick(tick, last_seen_tick); },
                           [] { return typing_pause() != TypingPause::Unreachable; },
                           send_probe,
                           [] { return probe_seen; },
                           [] {
                             const bool back = reinstall_hooks();
                             notify_hook_health(back);
                             return back;
                           }};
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
  // Out of context: called from this thread's message loop, never inside a key's call.
  SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, focus_event_proc, 0, 0,
                  WINEVENT_OUTOFCONTEXT);
  SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, focus_event_proc, 0, 0, WINEVENT_OUTOFCONTEXT);
  start_focus_password_watch(post_focus_answered);
  (void)current_pause();

  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // make the queue before others post to it
  hook_thread_id = GetCurrentThreadId();
  started.report({});
  const UINT_PTR watchdog = SetTimer(nullptr, 0, WATCHDOG_PERIOD_MS, nullptr);

  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    if (msg.hwnd == nullptr && msg.message == WM_TIMER && watchdog != 0 && msg.wParam == watchdog) {
      // The secure desktop and a full screen tell no events: the bar learns of them here.
      look_for_full_screen();
      (void)current_pause();
      hook_watchdog.tick(watchdog_port(), hook_memory.word);
      continue;
    }
    if (msg.hwnd == nullptr && msg.message == WM_QM_FOCUS_ANSWERED) {
      (void)current_pause();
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
  // SendInput is not called for an empty delta, which has nothing to insert.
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
  // One call for the whole array keeps the erasing and the text together: SendInput does not let
  // other input in between its events.
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
#ifdef QM_KEY_PATH_TRACE
  trace_key_path(key_path_started);
#endif
  return sent;
}

// Only the top bit says that the key is down now. 0x8001 counts as down, 0x0001 does not.
bool is_key_down(std::uint16_t vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// The lowest bit is the toggle state, independent of whether the key is held.
bool is_toggle_on(std::uint16_t vk) { return (GetKeyState(vk) & 0x0001) != 0; }

std::optional<std::uint32_t> process_integrity_level(std::uint32_t pid) {
  HANDLE process = pid == GetCurrentProcessId() ? GetCurrentProcess()
                                                : OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  std::optional<std::uint32_t> level;
  HANDLE token = nullptr;
  if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
    DWORD size = 0;
    // Meant to fail: with no buffer it only reports the size needed for the second call.
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    if (size >= sizeof(TOKEN_MANDATORY_LABEL)) {
      std::vector<unsigned char> buffer(size);
      if (GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
        PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
        const UCHAR count = *GetSidSubAuthorityCount(sid);
        // The level is the last part of the SID: S-1-16-8192 gives 8192. The SID lies inside
        // buffer, so it is read before that goes.
        if (count > 0) level = *GetSidSubAuthority(sid, count - 1u);
      }
    }
    CloseHandle(token);
  }
  // GetCurrentProcess returns a pseudo handle that needs no closing; only a handle from
  // OpenProcess is closed.
  if (process != GetCurrentProcess()) CloseHandle(process);
  return level;
}

std::optional<std::string> process_image_path(std::uint32_t pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  WCHAR path[MAX_PATH * 4] = {};
  DWORD size = static_cast<DWORD>(std::size(path));
  std::optional<std::string> out;
  if (QueryFullProcessImageNameW(process, 0, path, &size))
    out = from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(path), size));
  CloseHandle(process);
  return out;
}

std::optional<std::uint64_t> process_creation_time(std::uint32_t pid) {
  HANDLE process = pid == GetCurrentProcessId() ? GetCurrentProcess()
                                                : OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  std::optional<std::uint64_t> created;
  // GetProcessTimes requires all four addresses, though only the creation time is used.
  FILETIME creation{}, exit{}, kernel{}, user{};
  if (GetProcessTimes(process, &creation, &exit, &kernel, &user))
    created = (static_cast<std::uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
  if (process != GetCurrentProcess()) CloseHandle(process);
  return created;
}

bool keyboard_hook_ready() { return hook_thread_id.load() != 0; }

// Only posts the request, so the hook may still be in place when this returns true.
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
  // Widens byte by byte, which suits plain ASCII names such as HOOK_THREAD_NAME.
  for (const char* p = name; *p; ++p) wide.push_back(static_cast<wchar_t>(*p));
  fn(GetCurrentThread(), wide.c_str());
}

}  // namespace quillmark
