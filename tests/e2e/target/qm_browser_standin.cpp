// A stand-in for a browser window showing the settings page, for the window-route
// end-to-end test: a captioned top-level window with the page's title (and a browser
// name after it), whose client area is a child of the class Chromium gives its page
// area. Every 30 ms it writes what the routes may have changed to <dir>\browser.txt:
//   x y w h visible iconic region_left region_top region_right region_bottom page_left page_top page_right page_bottom
// (screen pixels; the region in window pixels, "none" when the window has no region).
// Asked to close (WM_CLOSE), it writes "closed" to <dir>\closed.txt and ends.
// Usage: qm_browser_standin <dir> [title]: without a title, the page's title and a
// browser name after it.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::wstring dir;
HWND page = nullptr;
std::string last_written;

void write_atomically(const std::wstring& p, const std::string& content) {
  const std::wstring tmp = p + L".tmp";
  {
    std::ofstream out(tmp.c_str(), std::ios::binary | std::ios::trunc);
    out << content;
  }
  MoveFileExW(tmp.c_str(), p.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void report(HWND hwnd) {
  RECT w{}, r{}, p{};
  GetWindowRect(hwnd, &w);
  GetWindowRect(page, &p);
  std::ostringstream out;
  out << w.left << ' ' << w.top << ' ' << (w.right - w.left) << ' ' << (w.bottom - w.top) << ' '
      << (IsWindowVisible(hwnd) ? 1 : 0) << ' ' << (IsIconic(hwnd) ? 1 : 0) << ' ';
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn(hwnd, rgn) != ERROR && GetRgnBox(rgn, &r) != ERROR) {
    out << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
  } else {
    out << "none none none none";
  }
  DeleteObject(rgn);
  out << ' ' << p.left << ' ' << p.top << ' ' << p.right << ' ' << p.bottom << '\n';
  if (out.str() != last_written) {
    write_atomically(dir + L"\\browser.txt", out.str());
    last_written = out.str();
  }
}

void fit_page(HWND hwnd) {
  RECT c{};
  GetClientRect(hwnd, &c);
  // A toolbar strip above the page, as a browser has.
  MoveWindow(page, 0, 30, c.right, c.bottom > 30 ? c.bottom - 30 : 0, TRUE);
}

LRESULT CALLBACK page_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CREATE:
      page = CreateWindowExW(0, L"Chrome_RenderWidgetHostHWND", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
      SetTimer(hwnd, 1, 30, nullptr);
      return 0;
    case WM_SIZE:
      if (page) fit_page(hwnd);
      break;
    case WM_TIMER:
      report(hwnd);
      return 0;
    case WM_CLOSE:
      write_atomically(dir + L"\\closed.txt", "closed\n");
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR cmdline, int) {
  // The folder has no spaces; all after the first space is the title.
  std::wstring args = cmdline;
  std::wstring title = L"Quillmark Desktop — Odia IME & Akruti Converter - Chromium";
  while (!args.empty() && args.front() == L' ') args.erase(0, 1);
  if (const std::size_t space = args.find(L' '); space != std::wstring::npos) {
    title = args.substr(space + 1);
    args.resize(space);
  }
  dir = args;
  while (!dir.empty() && (dir.back() == L' ' || dir.back() == L'"')) dir.pop_back();
  while (!dir.empty() && (dir.front() == L' ' || dir.front() == L'"')) dir.erase(0, 1);

  WNDCLASSW pc{};
  pc.lpfnWndProc = page_proc;
  pc.hInstance = instance;
  pc.lpszClassName = L"Chrome_RenderWidgetHostHWND";
  pc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
  RegisterClassW(&pc);

  WNDCLASSW wc{};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"Chrome_WidgetWin_1";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, title.c_str(),
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 70, 500, 400, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
