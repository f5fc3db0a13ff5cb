// A window with a multi-line EDIT control, in a process of its own, for the
// keyboard-hook end-to-end test. Every 30 ms it writes the control's text as
// UTF-8 to <dir>\target.txt (when it changed) and carries out <dir>\target.cmd:
//   clear        empties the control
//   set <s>      puts the UTF-8 text s into the control, caret at its end
//   inject <s>   types the letters of s with SendInput, as another program would
//   activate     brings the window to the foreground, focus in the control
//   password     moves the focus to a password field (ES_PASSWORD) below the control
//   text         moves the focus back to the control
//   clip <s>     puts the UTF-8 text s on the clipboard
//   slow <ms>    from now on takes ms milliseconds over every character, as a busy
//                program does: the keys typed meanwhile wait in the queue
// The command file is deleted once carried out. The password field's text goes to
// <dir>\password.txt the same way. At start it writes the screen
// rectangle of the control to <dir>\target.rect as "left top right bottom".
// QM_E2E_TARGET_TITLE and QM_E2E_TARGET_LEFT name and place a second window.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.hpp"

namespace {

std::wstring dir;
HWND edit = nullptr;
HWND password = nullptr;
std::string last_written;
std::string last_password;
bool written_once = false;
DWORD slow_ms = 0;

std::wstring path(const wchar_t* name) { return dir + L"\\" + name; }

std::string read_file(const std::wstring& p) {
  std::ifstream in(p.c_str(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_atomically(const std::wstring& p, const std::string& content) {
  const std::wstring tmp = p + L".tmp";
  {
    std::ofstream out(tmp.c_str(), std::ios::binary | std::ios::trunc);
    out << content;
  }
  MoveFileExW(tmp.c_str(), p.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string control_text(HWND control) {
  const int len = GetWindowTextLengthW(control);
  std::wstring buf(static_cast<std::size_t>(len) + 1, L'\0');
  const int got = GetWindowTextW(control, buf.data(), len + 1);
  buf.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  return quillmark::from_utf16(std::u16string(buf.begin(), buf.end()));
}

void set_clipboard(const std::string& text) {
  const std::u16string units = quillmark::to_utf16(text);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (units.size() + 1) * sizeof(char16_t));
  if (!memory) return;
  auto* out = static_cast<char16_t*>(GlobalLock(memory));
  std::copy(units.begin(), units.end(), out);
  out[units.size()] = 0;
  GlobalUnlock(memory);
  if (!OpenClipboard(GetParent(edit))) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  CloseClipboard();
}

void inject_letters(const std::string& letters) {
  std::vector<INPUT> inputs;
  for (char c : letters) {
    const WORD vk = static_cast<WORD>(std::toupper(static_cast<unsigned char>(c)));
    for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = vk;
      in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
      in.ki.dwFlags = flags;
      inputs.push_back(in);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void tick() {
  const std::wstring cmd_path = path(L"target.cmd");
  if (GetFileAttributesW(cmd_path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::string cmd = read_file(cmd_path);
    while (!cmd.empty() && (cmd.back() == '\n' || cmd.back() == '\r')) cmd.pop_back();
    if (cmd == "clear") {
      SetWindowTextW(edit, L"");
    } else if (cmd.rfind("set ", 0) == 0) {
      const std::u16string text = quillmark::to_utf16(cmd.substr(4));
      SetWindowTextW(edit, std::wstring(text.begin(), text.end()).c_str());
      const auto end = static_cast<WPARAM>(GetWindowTextLengthW(edit));
      SendMessageW(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
    } else if (cmd == "activate") {
      SetForegroundWindow(GetParent(edit));
      SetFocus(edit);
    } else if (cmd == "password") {
      SetFocus(password);
    } else if (cmd == "text") {
      SetFocus(edit);
    } else if (cmd.rfind("slow ", 0) == 0) {
      slow_ms = static_cast<DWORD>(std::strtoul(cmd.c_str() + 5, nullptr, 10));
    } else if (cmd.rfind("clip ", 0) == 0) {
      set_clipboard(cmd.substr(5));
    } else if (cmd.rfind("inject ", 0) == 0) {
      SetFocus(edit);
      inject_letters(cmd.substr(7));
    }
    DeleteFileW(cmd_path.c_str());
  }
  const std::string text = control_text(edit);
  const std::string secret = control_text(password);
  if (!written_once || secret != last_password) {
    write_atomically(path(L"password.txt"), secret);
    last_password = secret;
  }
  if (!written_once || text != last_written) {
    write_atomically(path(L"target.txt"), text);
    last_written = text;
    written_once = true;
  }
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CREATE:
      edit = CreateWindowExW(0, L"EDIT", L"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0,
                             600, 300, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
      password = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 0,
                                 304, 600, 24, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
      SetTimer(hwnd, 1, 30, nullptr);
      return 0;
    case WM_SETFOCUS:
    case WM_ACTIVATE:
      if (edit) SetFocus(edit);
      break;
    case WM_TIMER:
      tick();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR cmdline, int) {
  dir = cmdline;
  while (!dir.empty() && (dir.back() == L' ' || dir.back() == L'"')) dir.pop_back();
  while (!dir.empty() && (dir.front() == L' ' || dir.front() == L'"')) dir.erase(0, 1);
  WNDCLASSW wc{};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"QmE2eTarget";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassW(&wc);
  const wchar_t* title = _wgetenv(L"QM_E2E_TARGET_TITLE");
  const wchar_t* left = _wgetenv(L"QM_E2E_TARGET_LEFT");
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, title ? title : L"qm-e2e-target", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              left ? _wtoi(left) : 40, 40, 620, 380, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  SetForegroundWindow(hwnd);
  SetFocus(edit);
  RECT r{};
  GetWindowRect(edit, &r);
  write_atomically(path(L"target.rect"), std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                                             std::to_string(r.right) + " " + std::to_string(r.bottom) + "\n");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (msg.message == WM_CHAR && slow_ms != 0) Sleep(slow_ms);
  }
  return 0;
}
