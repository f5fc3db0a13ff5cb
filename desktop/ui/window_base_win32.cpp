#include "desktop/ui/window_base_win32.hpp"

namespace quillmark {

bool register_window_class(const wchar_t* class_name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(WNDCLASSEXW);
  wc.style = 0;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = class_name;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace quillmark
