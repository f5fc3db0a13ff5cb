// Stand-in where there is no Windows keyboard hook: the hook thread ends at once
// and the rest of the program runs without composition.
#include <pthread.h>

#include <string>

#include "hook/hook_controller.hpp"
#include "hook/win32_hook.hpp"

namespace quillmark {

// There is nothing to install here, and the program is meant to run on without
// composition, as before: no failure to warn about.
void run_message_loop(HookStartSignal& started) { started.report({}); }

std::size_t dispatch_delta(const KeyDelta&) { return 0; }

bool is_key_down(std::uint16_t) { return false; }

bool is_toggle_on(std::uint16_t) { return false; }

std::optional<std::uint32_t> process_integrity_level(std::uint32_t) { return std::nullopt; }

std::optional<std::uint64_t> process_creation_time(std::uint32_t) { return std::nullopt; }

std::optional<std::string> process_image_path(std::uint32_t) { return std::nullopt; }

bool keyboard_hook_ready() { return false; }

bool drop_keyboard_hook_for_test() { return false; }

void set_current_thread_name(const char* name) {
  // Linux keeps at most 15 characters of a thread name.
  const std::string shortened = std::string(name).substr(0, 15);
  pthread_setname_np(pthread_self(), shortened.c_str());
}

}  // namespace quillmark
