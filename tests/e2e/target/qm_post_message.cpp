// Posts a private message to a window found by its class, as another process would:
// qm_post_message <window class> <offset from WM_APP> [wparam] [lparam]
// Exit code 0 when the window was found and the message posted, 1 otherwise, 2 on
// bad arguments.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const UINT offset = static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10));
  const WPARAM wparam = argc > 3 ? static_cast<WPARAM>(std::wcstoull(argv[3], nullptr, 10)) : 0;
  const LPARAM lparam = argc > 4 ? static_cast<LPARAM>(std::wcstoll(argv[4], nullptr, 10)) : 0;
  HWND window = FindWindowW(argv[1], nullptr);
  if (window == nullptr) return 1;
  return PostMessageW(window, WM_APP + offset, wparam, lparam) ? 0 : 1;
}
