// Reports a window of the program by its class, for end-to-end tests run in the same
// Wine prefix. Wine under a bare X server may leave a hidden layered window mapped, so
// whether a window is shown is asked of Windows, not of the X server.
//   qm_window_probe <class>                prints "visible=<0|1> x=<left> y=<top> w=<width> h=<height>"
//   qm_window_probe <class> move <x> <y>   moves it there, as a dragging user or a lost monitor would leave it
//   qm_window_probe <class> displaychange  sends it WM_DISPLAYCHANGE, as the system does after a display change
//   qm_window_probe <class> style          prints "appwindow=<0|1> topmost=<0|1> toolwindow=<0|1> owned=<0|1> iconic=<0|1>"
// Exit code 0 when the window exists, 2 when it does not, 1 for a bad command line.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 1;
  HWND window = FindWindowW(argv[1], nullptr);
  if (window == nullptr) return 2;
  if (argc == 5 && std::wcscmp(argv[2], L"move") == 0) {
    const int x = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
    const int y = static_cast<int>(std::wcstol(argv[4], nullptr, 10));
    return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
  }
  if (argc == 3 && std::wcscmp(argv[2], L"displaychange") == 0) {
    SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    return 0;
  }
  if (argc == 3 && std::wcscmp(argv[2], L"style") == 0) {
    const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
    std::printf("appwindow=%d topmost=%d toolwindow=%d owned=%d iconic=%d\n", (ex & WS_EX_APPWINDOW) ? 1 : 0,
                (ex & WS_EX_TOPMOST) ? 1 : 0, (ex & WS_EX_TOOLWINDOW) ? 1 : 0,
                GetWindow(window, GW_OWNER) != nullptr ? 1 : 0, IsIconic(window) ? 1 : 0);
    return 0;
  }
  if (argc != 2) return 1;
  RECT rc{};
  GetWindowRect(window, &rc);
  std::printf("visible=%d x=%ld y=%ld w=%ld h=%ld\n", IsWindowVisible(window) ? 1 : 0, rc.left, rc.top,
              rc.right - rc.left, rc.bottom - rc.top);
  return 0;
}
