// Applying fonts on Windows: raising the target window and running Windows PowerShell
// hidden, with its output captured.
#include <windows.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "core/text.hpp"
#include "desktop/fonts/font_manager.hpp"

namespace quillmark::font_platform {

namespace {

std::wstring wide(std::string_view s) {
  std::u16string u = to_utf16(s);
  return std::wstring(u.begin(), u.end());
}

std::string narrow(const wchar_t* s, std::size_t n) {
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(s), n));
}

std::string read_to_end(HANDLE h) {
  std::string out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  return out;
}

// Handles are made inheritable only inside this section and closed in the parent before
// it ends, so two concurrent jobs never hand each other's pipe ends to their children
// (which would keep a pipe open after its own child has exited).
std::mutex& spawn_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

void bring_to_foreground(std::intptr_t hwnd) { SetForegroundWindow(reinterpret_cast<HWND>(hwnd)); }

std::optional<std::string> run_hidden_capture(const std::string& program, std::span<const std::string> argv) {
  const std::string line = quote_windows_command_line(argv);
  // A NUL would cut the command line short; such a text cannot be passed.
  if (line.find('\0') != std::string::npos || program.find('\0') != std::string::npos) return std::nullopt;
  std::wstring app = wide(program);
  std::wstring cmd = wide(line);
  std::wstring dir = app.substr(0, app.find_last_of(L"\\/") == std::wstring::npos ? 0 : app.find_last_of(L"\\/"));

  HANDLE out_r = nullptr, out_w = nullptr, err_r = nullptr, err_w = nullptr;
  if (!CreatePipe(&out_r, &out_w, nullptr, 0)) return std::nullopt;
  if (!CreatePipe(&err_r, &err_w, nullptr, 0)) {
    CloseHandle(out_r);
    CloseHandle(out_w);
    return std::nullopt;
  }
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);

  PROCESS_INFORMATION pi{};
  BOOL started = FALSE;
  {
    std::lock_guard lock(spawn_mutex());
    SetHandleInformation(out_w, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetHandleInformation(err_w, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    if (nul != INVALID_HANDLE_VALUE) SetHandleInformation(nul, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    si.hStdInput = nul != INVALID_HANDLE_VALUE ? nul : nullptr;
    si.hStdOutput = out_w;
    si.hStdError = err_w;
    started = CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                             dir.empty() ? nullptr : dir.c_str(), &si, &pi);
    CloseHandle(out_w);
    CloseHandle(err_w);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  }
  if (!started) {
    CloseHandle(out_r);
    CloseHandle(err_r);
    return std::nullopt;
  }
  CloseHandle(pi.hThread);
  // Both pipes are drained at once: a child blocked writing a full error pipe would
  // otherwise never close its output.
  std::thread drain_err;
  try {
    drain_err = std::thread([err_r] { (void)read_to_end(err_r); });
  } catch (const std::system_error&) {
    // Without a second reader, close the error pipe: the child's writes to it then
    // fail instead of blocking.
    CloseHandle(err_r);
    err_r = nullptr;
  }
  std::string out = read_to_end(out_r);
  if (drain_err.joinable()) drain_err.join();
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(out_r);
  if (err_r != nullptr) CloseHandle(err_r);
  return out;
}

std::optional<std::string> run_powershell_script(const std::string& script) {
  // By full path under the system folder: a search by name would also look in folders
  // that other users or downloads can write to.
  wchar_t sys[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryW(sys, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return std::nullopt;
  std::string exe = narrow(sys, n);
  if (!exe.empty() && exe.back() != '\\') exe += '\\';
  exe += POWERSHELL_RELATIVE_PATH;
  std::vector<std::string> argv{exe};
  for (auto& a : powershell_arguments(script)) argv.push_back(std::move(a));
  return run_hidden_capture(exe, argv);
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

void name_current_thread(const std::string& name) {
  // Looked up at run time: older systems lack the call.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE k32 = GetModuleHandleW(L"kernel32.dll");
  if (k32 == nullptr) return;
  auto fn = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(k32, "SetThreadDescription")));
  if (fn != nullptr) fn(GetCurrentThread(), wide(name).c_str());
}

}  // namespace quillmark::font_platform
