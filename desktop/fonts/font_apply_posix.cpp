// Applying fonts off Windows: there is no Windows PowerShell and no window to raise,
// so every apply ends in the fallback message.
#include <pthread.h>
#include <unistd.h>

#include "desktop/fonts/font_apply.hpp"

namespace quillmark::font_platform {

void bring_to_foreground(std::intptr_t) {}

ScriptRun run_powershell_script(const std::string&, std::chrono::milliseconds) { return ScriptRun{}; }

ScriptRun run_hidden_capture(const std::string&, std::span<const std::string>, std::chrono::milliseconds) {
  return ScriptRun{};
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

void name_current_thread(const std::string& name) {
#if defined(__linux__)
  // The kernel keeps at most 15 bytes of a thread name.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
#else
  (void)name;
#endif
}

}  // namespace quillmark::font_platform
