#include "hook/hook_controller.hpp"

#include <system_error>
#include <thread>

#include "hook/win32_hook.hpp"

namespace quillmark {

SharedSession& global_session() {
  // Lives until the process ends; the hook thread may still use it at exit.
  static SharedSession* const shared = new SharedSession{{}, TypingSession(TypingConfig{})};
  return *shared;
}

std::expected<void, std::string> HookController::start() {
  std::lock_guard lock(running->mutex);
  if (running->value) return {};
  running->value = true;
  try {
    std::thread([] {
      set_current_thread_name(HOOK_THREAD_NAME);
      run_message_loop();
    }).detach();
  } catch (const std::system_error& e) {
    // No thread exists, so a later call may try again instead of reporting a hook that is not there.
    running->value = false;
    return std::unexpected("Failed to spawn hook thread: " + e.code().message());
  }
  return {};
}

std::expected<TypingConfig, std::string> HookController::get_config() const {
  SharedSession& shared = global_session();
  std::lock_guard lock(shared.mutex);
  return shared.session.config;
}

std::expected<void, std::string> HookController::update_config(const TypingConfig& config) const {
  SharedSession& shared = global_session();
  std::lock_guard lock(shared.mutex);
  shared.session.set_config(config);
  return {};
}

std::expected<bool, std::string> HookController::toggle_enabled() const {
  SharedSession& shared = global_session();
  std::lock_guard lock(shared.mutex);
  shared.session.config.enabled = !shared.session.config.enabled;
  shared.session.reset();
  return shared.session.config.enabled;
}

std::expected<LiveCandidates, std::string> HookController::get_live_candidates() const {
  SharedSession& shared = global_session();
  std::lock_guard lock(shared.mutex);
  return shared.session.get_live_candidates();
}

}  // namespace quillmark
