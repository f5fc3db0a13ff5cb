// Reports a window of the program by its class, for end-to-end tests run in the same
// Wine prefix. Wine under a bare X server may leave a hidden layered window mapped, so
// whether a window is shown is asked of Windows, not of the X server.
//   qm_window_probe <class>   prints "visible=<0|1> x=<left> y=<top> w=<width> h=<height>"
// Exit code 0 when the window exists, 2 when it does not, 1 for a bad command line.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 1;
  HWND window = FindWindowW(argv[1], nullptr);
  if (window == nullptr) return 2;
  RECT rc{};
  GetWindowRect(window, &rc);
  std::printf("visible=%d x=%ld y=%ld w=%ld h=%ld\n", IsWindowVisible(window) ? 1 : 0, rc.left, rc.top,
              rc.right - rc.left, rc.bottom - rc.top);
  return 0;
}
