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
  // Copies share the flag.
  std::shared_ptr<std::mutex> running_mutex = std::make_shared<std::mutex>();
  std::shared_ptr<bool> running = std::make_shared<bool>(false);

  HookController() = default;

  std::expected<void, std::string> start();
  std::expected<TypingConfig, std::string> get_config() const;
  std::expected<void, std::string> update_config(const TypingConfig& config) const;
  std::expected<bool, std::string> toggle_enabled() const;
  std::expected<LiveCandidates, std::string> get_live_candidates() const;
};

}  // namespace quillmark
