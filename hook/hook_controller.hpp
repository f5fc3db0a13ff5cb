#pragma once
// The one typing session of the process and the handle through which the rest of
// the program starts the hook thread and reads or changes that session.
#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include "core/session.hpp"

namespace quillmark {

struct SharedSession {
  std::mutex mutex;
  TypingSession session;
};

// GLOBAL_SESSION, created on first use with the default configuration.
SharedSession& global_session();

class HookController {
 public:
  // Whether the hook thread has been started; copies of a controller share it.
  struct RunningFlag {
    std::mutex mutex;
    bool value = false;
  };
  std::shared_ptr<RunningFlag> running = std::make_shared<RunningFlag>();

  HookController() = default;

  // Starts the thread "quillmark-win32-hook" once; later calls succeed at once.
  std::expected<void, std::string> start();
  // Each of these holds the session lock only for its own call.
  std::expected<TypingConfig, std::string> get_config() const;
  std::expected<void, std::string> update_config(const TypingConfig& config) const;
  std::expected<bool, std::string> toggle_enabled() const;
  std::expected<LiveCandidates, std::string> get_live_candidates() const;
};

}  // namespace quillmark
