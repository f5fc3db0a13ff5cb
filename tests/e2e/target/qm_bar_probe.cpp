// A small helper for the floating bar's end-to-end test, run in the same Wine
// prefix as quillmark.exe. Bare Xvfb has no notification area, so the tray icon's
// callback is posted to the bar directly, as the shell would send it.
//   qm_bar_probe tray <mouse message>   posts WM_APP + 1 with that message in lparam
//   qm_bar_probe state                  prints "visible=<0|1> x=<left> y=<top> w=<width> h=<height>"
//   qm_bar_probe foreground             prints the title of the foreground window (UTF-8)
//   qm_bar_probe wakeups                prints "wakeups=<n>": how many times the bar thread has
//                                       woken (messages its loop took, events it was told)
//   qm_bar_probe endsession             tells the bar the session ends, as a sign-out or the
//                                       restart manager does; prints "query=<answer>"
// Exit code 0 on success, 2 when no bar window exists, 1 for a bad command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  if (argc == 2 && std::strcmp(argv[1], "foreground") == 0) {
    wchar_t title[256] = {};
    if (HWND fg = GetForegroundWindow()) GetWindowTextW(fg, title, 256);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
    return 0;
  }
  HWND bar = FindWindowW(L"QuillmarkSleekBarClass", nullptr);
  if (bar == nullptr) return 2;
  if (std::strcmp(argv[1], "tray") == 0 && argc == 3) {
    const long message = std::strtol(argv[2], nullptr, 0);
    return PostMessageW(bar, WM_APP + 1, 1, static_cast<LPARAM>(message)) ? 0 : 1;
  }
  if (std::strcmp(argv[1], "endsession") == 0) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(bar, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &answer);
    std::printf("query=%d\n", static_cast<int>(answer));
    std::fflush(stdout);
    // The program ends while it handles this one: no answer is waited for.
    SendMessageTimeoutW(bar, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &answer);
    return 0;
  }
  if (std::strcmp(argv[1], "wakeups") == 0) {
    // Sent, not posted: the question itself is not one of the wake-ups counted.
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(bar, WM_APP + 8, 0, 0, SMTO_ABORTIFHUNG, 5000, &count)) return 1;
    std::printf("wakeups=%llu\n", static_cast<unsigned long long>(count));
    return 0;
  }
  if (std::strcmp(argv[1], "state") == 0) {
    RECT rc{};
    GetWindowRect(bar, &rc);
    std::printf("visible=%d x=%ld y=%ld w=%ld h=%ld\n", IsWindowVisible(bar) ? 1 : 0, rc.left, rc.top,
                rc.right - rc.left, rc.bottom - rc.top);
    return 0;
  }
  return 1;
}
