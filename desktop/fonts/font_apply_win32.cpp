// Applying fonts on Windows: raising the target window and running Windows PowerShell
// hidden, with its output captured.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>
#include <system_error>
#include <thread>

#include "core/text.hpp"
#include "desktop/fonts/font_apply.hpp"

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

// The child's ends are made inheritable only inside this section and closed in the
// parent before it ends. The handle list below already keeps every other handle
// from the child; the section also keeps these ends from any other child started
// meanwhile with plain inheritance.
std::mutex& spawn_mutex() {
  static std::mutex m;
  return m;
}

struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  explicit Handle(HANDLE v) : h(v == INVALID_HANDLE_VALUE ? nullptr : v) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  void reset() {
    if (h != nullptr) CloseHandle(h);
    h = nullptr;
  }
  explicit operator bool() const { return h != nullptr; }
};

// A job that ends every process in it when its last handle closes: when the apply
// times out, and when this program ends in any way, no PowerShell is left behind.
HANDLE make_kill_on_close_job() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

void bring_to_foreground(std::intptr_t hwnd) { SetForegroundWindow(reinterpret_cast<HWND>(hwnd)); }

ScriptRun run_hidden_capture(const std::string& program, std::span<const std::string> argv,
                             std::chrono::milliseconds timeout) {
  const std::string line = quote_windows_command_line(argv);
  // A NUL would cut the command line short; such a text cannot be passed.
  if (line.find('\0') != std::string::npos || program.find('\0') != std::string::npos) return ScriptRun{};
  std::wstring app = wide(program);
  std::wstring cmd = wide(line);
  std::wstring dir = app.substr(0, app.find_last_of(L"\\/") == std::wstring::npos ? 0 : app.find_last_of(L"\\/"));

  HANDLE out_r_raw = nullptr, out_w_raw = nullptr, err_r_raw = nullptr, err_w_raw = nullptr;
  if (!CreatePipe(&out_r_raw, &out_w_raw, nullptr, 0)) return ScriptRun{};
  Handle out_r(out_r_raw), out_w(out_w_raw);
  if (!CreatePipe(&err_r_raw, &err_w_raw, nullptr, 0)) return ScriptRun{};
  Handle err_r(err_r_raw), err_w(err_w_raw);
  Handle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  Handle job(make_kill_on_close_job());

  // Only these handles reach the child: never the service's sockets, nor the pipes of
  // another apply.
  std::vector<HANDLE> inherited{out_w.h, err_w.h};
  if (nul) inherited.push_back(nul.h);
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_buf(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_buf.data());
  if (list_size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return ScriptRun{};
  struct ListGuard {
    LPPROC_THREAD_ATTRIBUTE_LIST l;
    ~ListGuard() { DeleteProcThreadAttributeList(l); }
  } list_guard{list};
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                 inherited.size() * sizeof(HANDLE), nullptr, nullptr))
    return ScriptRun{};

  PROCESS_INFORMATION pi{};
  BOOL started = FALSE;
  {
    std::lock_guard lock(spawn_mutex());
    for (HANDLE h : inherited) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
    si.StartupInfo.hStdInput = nul.h;
    si.StartupInfo.hStdOutput = out_w.h;
    si.StartupInfo.hStdError = err_w.h;
    si.lpAttributeList = list;
    // Suspended until it is in the job, so that nothing it starts escapes the job.
    started = CreateProcessW(app.c_str(), cmd.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                             dir.empty() ? nullptr : dir.c_str(), &si.StartupInfo, &pi);
    out_w.reset();
    err_w.reset();
    nul.reset();
  }
  if (!started) return ScriptRun{};
  Handle process(pi.hProcess), thread(pi.hThread);
  if (job && !AssignProcessToJobObject(job.h, process.h)) job.reset();
  ResumeThread(thread.h);
  thread.reset();

  // Both pipes are drained while we wait: a child blocked writing a full pipe would
  // otherwise never exit.
  std::string out, err;
  std::thread drain_out, drain_err;
  try {
    drain_out = std::thread([&out, h = out_r.h] { out = read_to_end(h); });
    drain_err = std::thread([&err, h = err_r.h] { err = read_to_end(h); });
  } catch (const std::system_error&) {
    // Without readers, close what has none: the child's writes then fail instead of
    // blocking.
    if (!drain_out.joinable()) out_r.reset();
    if (!drain_err.joinable()) err_r.reset();
  }
  const DWORD limit = static_cast<DWORD>(std::clamp<long long>(timeout.count(), 0, INFINITE - 1));
  const bool timed_out = WaitForSingleObject(process.h, limit) == WAIT_TIMEOUT;
  // Ends the child on a time-out and, in either case, anything it left running that
  // still holds a pipe end.
  if (job) {
    TerminateJobObject(job.h, 1);
  } else if (timed_out) {
    TerminateProcess(process.h, 1);
  }
  WaitForSingleObject(process.h, 5000);
  if (drain_out.joinable()) drain_out.join();
  if (drain_err.joinable()) drain_err.join();
  if (timed_out) return ScriptRun::timed_out(std::move(out));
  return ScriptRun(std::optional<std::string>(std::move(out)));
}

ScriptRun run_powershell_script(const std::string& script, std::chrono::milliseconds timeout) {
  // By full path under the system folder: a search by name would also look in folders
  // that other users or downloads can write to.
  wchar_t sys[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryW(sys, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return ScriptRun{};
  std::string exe = narrow(sys, n);
  if (!exe.empty() && exe.back() != '\\') exe += '\\';
  exe += POWERSHELL_RELATIVE_PATH;
  std::vector<std::string> argv{exe};
  for (auto& a : powershell_arguments(script)) argv.push_back(std::move(a));
  return run_hidden_capture(exe, argv, timeout);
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
