#include <windows.h>

#include "desktop/app/exit_request.hpp"
#include "desktop/ui/kit/interactive_desktop.hpp"
#include "desktop/ui/kit/messages.hpp"

namespace quillmark {

bool end_running_instances(std::chrono::milliseconds timeout) {
  attach_thread_to_interactive_desktop();
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  // Two instances may run when one was started before single-instance start-up
  // existed; each bar found is asked in turn.
  for (;;) {
    HWND bar = FindWindowW(BAR_CLASS_NAME, nullptr);
    if (!bar) return true;
    DWORD pid = 0;
    GetWindowThreadProcessId(bar, &pid);
    HANDLE process = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
    PostMessageW(bar, WM_APP_EXIT_NOW, 0, 0);
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    bool gone = false;
    if (process) {
      gone = WaitForSingleObject(process, left) == WAIT_OBJECT_0;
      CloseHandle(process);
    } else {
      // Without a process handle, the window going away is the sign.
      for (ULONGLONG t = GetTickCount64(); t < deadline && IsWindow(bar); t = GetTickCount64()) Sleep(50);
      gone = !IsWindow(bar);
    }
    if (!gone) return false;
  }
}

}  // namespace quillmark
