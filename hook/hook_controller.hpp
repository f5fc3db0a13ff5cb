#pragma once
// The one typing session of the process and the handle through which the rest of
// the program starts the hook thread and reads or changes that session.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/session.hpp"
#include "core/user_words.hpp"
#include "hook/toggle_key.hpp"

namespace quillmark {

struct SharedSession {
  std::mutex mutex;
  TypingSession session;
  // Set while the mutex is held when a key changed the user's words (a learned
  // choice); taken once the lock is released, to tell the words listener.
  std::atomic<bool> words_changed{false};
};

// GLOBAL_SESSION, created on first use with the default configuration.
SharedSession& global_session();

// Told after the session's configuration or word may have changed, with the session
// lock already released: the windows that show them are told instead of polling. Set
// by the program's start-up; it runs on whichever thread made the change (the hook
// thread among them), so it must only hand the news on (post a message), never wait.
using SessionListener = void (*)();
void set_session_listener(SessionListener listener) noexcept;
// Calls the listener, if one is set.
void notify_session_changed() noexcept;

// Told on the hook thread after each attempt to put back a hook the system removed:
// false when it could not be put back (nothing is typed until a later attempt works).
using HookHealthListener = void (*)(bool running);
void set_hook_health_listener(HookHealthListener listener) noexcept;
void notify_hook_health(bool running) noexcept;
// Told of the new configuration after a change through the controller (not of the
// hook's own toggle, which changes `enabled` alone), with no lock held, on the
// thread that made it: it must not wait. Set once by the program's start-up.
using ConfigListener = void (*)(const TypingConfig&);
void set_config_listener(ConfigListener listener) noexcept;

// The key that switches typing, read by the hook for every key; Ctrl+Space until the
// preferences say otherwise. A change is told to the session listener, so the windows
// that name the key follow.
void set_toggle_key(ToggleKey key) noexcept;
ToggleKey toggle_key() noexcept;

// Whether a full-screen program pauses typing; off until the preferences say otherwise.
void set_pause_full_screen(bool on) noexcept;
bool pause_full_screen() noexcept;

// Why keys are not composed where they go now, whatever the configuration says.
enum class TypingPause : std::uint8_t {
  None,
  PasswordField,  // the focused control takes a password: keys pass untouched
  Unreachable,    // a window above our integrity, or another desktop (sign-in, UAC)
  ProgramOff,     // a program where the user keeps Odia off: keys pass untouched
  FullScreen,     // a full-screen program or a presentation: keys pass, the bar steps aside
};

// Set by the hook thread whenever it looks at where keys go; a change is told to the
// session listener, so the windows that show it follow.
void set_typing_pause(TypingPause pause) noexcept;
TypingPause typing_pause() noexcept;
// Told after the user's words changed (a choice learned, a word added), with the
// session lock released: the program's saver writes them. The same rules as the
// session listener: it runs on the changing thread and must only hand the news on.
void set_words_listener(SessionListener listener) noexcept;
void notify_words_changed() noexcept;

// The hook thread's first answer: its hook is installed, or why not. Only the
// first report counts.
class HookStartSignal {
 public:
  void report(std::expected<void, std::string> result);
  // The report, or none when none came within the timeout.
  std::optional<std::expected<void, std::string>> wait_for(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable reported_;
  std::optional<std::expected<void, std::string>> result_;
};

// How long start waits for the hook thread: installing the hook takes
// milliseconds, so only a stuck system runs into it.
inline constexpr std::chrono::milliseconds HOOK_START_TIMEOUT{2000};

// The session as the windows show it: its configuration and its word, read together.
struct SessionSnapshot {
  TypingConfig config;
  LiveCandidates word;
  TypingPause pause = TypingPause::None;
  ToggleKey toggle = ToggleKey::CtrlSpace;  // the bar's hint names it
  friend bool operator==(const SessionSnapshot&, const SessionSnapshot&) = default;
};

class HookController {
 public:
  // Whether the hook thread has been started; copies of a controller share it.
  struct RunningFlag {
    std::mutex mutex;
    bool value = false;
  };
  std::shared_ptr<RunningFlag> running = std::make_shared<RunningFlag>();

  HookController() = default;

  // Starts the thread "quillmark-win32-hook" once and waits until it reports
  // the hook installed (success) or why it could not (that error). Later calls
  // succeed at once; after a failure the next call tries again.
  std::expected<void, std::string> start();
  // Each of these holds the session lock only for its own call.
  TypingConfig get_config() const;
  void update_config(const TypingConfig& config) const;
  // The new state.
  bool toggle_enabled() const;
  LiveCandidates get_live_candidates() const;
  SessionSnapshot snapshot() const;
  // Reads the configuration, changes it and writes it back, all under one lock.
  void change_config(const std::function<void(TypingConfig&)>& change) const;
  // Needs no lock: the hook thread's last look at where keys go.
  TypingPause get_typing_pause() const;

  // Word suggestions. Changing the switches ends the word being composed.
  SuggestSettings get_suggest_settings() const;
  void update_suggest_settings(const SuggestSettings& settings) const;
  // Runs f on the session's user words under the session lock (keep it short: the
  // hook thread waits for it); tells the words listener when they changed.
  template <class F>
  auto with_user_words(F&& f) const;
  // What changed of the user's words since the revisions given (the saver's snapshot).
  std::optional<UserWordsTexts> user_words_texts(std::uint64_t learned_revision,
                                                 std::uint64_t dictionary_revision) const;
};

template <class F>
auto HookController::with_user_words(F&& f) const {
  SharedSession& shared = global_session();
  std::unique_lock lock(shared.mutex);
  const std::uint64_t before = shared.session.user_words.revision();
  struct Tell {
    SharedSession& shared;
    std::unique_lock<std::mutex>& lock;
    std::uint64_t before;
    ~Tell() {
      const bool changed = shared.session.user_words.revision() != before;
      lock.unlock();
      if (changed) notify_words_changed();
    }
  } tell{shared, lock, before};
  return f(shared.session.user_words);
}

// start's work with the thread body given: body runs on a new thread named
// "quillmark-win32-hook" and reports to the signal; a body that ends or throws
// without reporting counts as a failure. When no report comes within timeout
// the thread is left running and counted as started, and the answer says so.
std::expected<void, std::string> start_hook_thread(HookController::RunningFlag& running,
                                                   std::function<void(HookStartSignal&)> body,
                                                   std::chrono::milliseconds timeout);

}  // namespace quillmark
