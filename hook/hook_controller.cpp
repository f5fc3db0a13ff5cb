/*
 * Keeps the one typing session of the process behind a mutex, starts the keyboard hook thread and
 * tells registered listeners of changes. Controller methods lock the session, read or change it,
 * and notify only after unlocking, so a listener may call back into them. Listeners, toggle key
 * and pause states are atomics outside that lock. Starting the hook waits for the new thread to
 * signal success or failure, up to a timeout.
 */
#include "hook/hook_controller.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "hook/win32_hook.hpp"

namespace quillmark {

// The reference alone gives no protection: the session may be touched only while its mutex is
// held.
SharedSession& global_session() {
  // Lives until the process ends; the hook thread may still use it at exit.
  static SharedSession* const shared = new SharedSession{{}, TypingSession(TypingConfig{})};
  return *shared;
}

namespace {
// A null pointer means nobody listens, and the notify functions then do nothing.
std::atomic<SessionListener> session_listener{nullptr};
std::atomic<SessionListener> words_listener{nullptr};
}

void set_session_listener(SessionListener listener) noexcept {
  // Release here pairs with the acquire in the notify function, so what the registering thread
  // wrote beforehand is visible to the listener.
  session_listener.store(listener, std::memory_order_release);
}

void notify_session_changed() noexcept {
  if (SessionListener listener = session_listener.load(std::memory_order_acquire)) listener();
}

namespace {
std::atomic<HookHealthListener> hook_health_listener{nullptr};
}

void set_hook_health_listener(HookHealthListener listener) noexcept {
  hook_health_listener.store(listener, std::memory_order_release);
}

void notify_hook_health(bool running) noexcept {
  if (HookHealthListener listener = hook_health_listener.load(std::memory_order_acquire)) listener(running);
}

namespace {
std::atomic<ConfigListener> config_listener{nullptr};

void notify_config_changed(const TypingConfig& config) {
  if (ConfigListener listener = config_listener.load(std::memory_order_acquire)) listener(config);
}
}  // namespace

void set_config_listener(ConfigListener listener) noexcept {
  config_listener.store(listener, std::memory_order_release);
}

namespace {
std::atomic<ToggleKey> current_toggle_key{ToggleKey::CtrlSpace};
}

void set_toggle_key(ToggleKey key) noexcept {
  // The exchange returns the old key, so only a real change notifies: setting CtrlSpace while
  // CtrlSpace is current tells nobody.
  if (current_toggle_key.exchange(key, std::memory_order_acq_rel) != key) notify_session_changed();
}
ToggleKey toggle_key() noexcept { return current_toggle_key.load(std::memory_order_acquire); }

namespace {
std::atomic<bool> full_screen_pauses{false};
}

// Unlike the toggle key and the typing pause, a change here notifies nobody; readers see it when
// they next ask.
void set_pause_full_screen(bool on) noexcept { full_screen_pauses.store(on, std::memory_order_release); }
bool pause_full_screen() noexcept { return full_screen_pauses.load(std::memory_order_acquire); }

namespace {
std::atomic<TypingPause> current_pause{TypingPause::None};
}

void set_typing_pause(TypingPause pause) noexcept {
  if (current_pause.exchange(pause, std::memory_order_acq_rel) != pause) notify_session_changed();
}

TypingPause typing_pause() noexcept { return current_pause.load(std::memory_order_acquire); }

TypingPause HookController::get_typing_pause() const { return typing_pause(); }

void set_words_listener(SessionListener listener) noexcept {
  words_listener.store(listener, std::memory_order_release);
}

void notify_words_changed() noexcept {
  if (SessionListener listener = words_listener.load(std::memory_order_acquire)) listener();
}

void HookStartSignal::report(std::expected<void, std::string> result) {
  {
    std::lock_guard lock(mutex_);
    // The first report wins. A later one, such as the message sent when the thread's body returns
    // after a successful start, is dropped.
    if (result_) return;
    result_ = std::move(result);
  }
  reported_.notify_all();
}

std::optional<std::expected<void, std::string>> HookStartSignal::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate also catches a report made before the wait began. After a timeout the result is
  // still empty, which tells the caller that nothing was reported.
  reported_.wait_for(lock, timeout, [this] { return result_.has_value(); });
  return result_;
}

// Starts the thread at most once per flag and returns its first report. Success and timeout both
// set the flag; a reported failure or a thread that could not be created leaves it clear.
std::expected<void, std::string> start_hook_thread(HookController::RunningFlag& running,
                                                   std::function<void(HookStartSignal&)> body,
                                                   std::chrono::milliseconds timeout) {
  // Held through the whole wait, so a second caller blocks until the first start is decided and
  // then sees its flag.
  std::lock_guard lock(running.mutex);
  if (running.value) return {};
  // Shared with the thread, which may outlive this call.
  auto signal = std::make_shared<HookStartSignal>();
  try {
    std::thread([signal, body = std::move(body)] {
      set_current_thread_name(HOOK_THREAD_NAME);
      try {
        body(*signal);
        // Reached when the body returns. It counts only if the body reported nothing itself, and
        // it spares the caller from waiting out the timeout.
        signal->report(std::unexpected(std::string("Keyboard hook thread ended without installing the hook")));
      } catch (const std::exception& e) {
        signal->report(std::unexpected("Keyboard hook thread failed: " + std::string(e.what())));
      } catch (...) {
        signal->report(std::unexpected(std::string("Keyboard hook thread failed")));
      }
    }).detach();
  } catch (const std::system_error& e) {
    // No thread exists, so a later call may try again instead of reporting a hook that is not there.
    return std::unexpected("Failed to spawn hook thread: " + e.code().message());
  }
  const auto result = signal->wait_for(timeout);
  if (!result) {
    // The thread may still install its hook; a second thread would install a second one.
    running.value = true;
    return std::unexpected("Keyboard hook not installed after " + std::to_string(timeout.count()) + " ms");
  }
  // After a failure the thread has ended: a later call may try again.
  if (*result) running.value = true;
  return *result;
}

std::expected<void, std::string> HookController::start() {
  return start_hook_thread(*running, [](HookStartSignal& signal) { run_message_loop(signal); }, HOOK_START_TIMEOUT);
}

TypingConfig HookController::get_config() const {
  SharedSession& shared = global_session();
  std::lock_guard lock(shared.mutex);
  return shared.session.config;
}

// Replaces the whole configuration. To alter one member use change_config, since a separate get
// and update could overwrite a change made in between.
void HookController::update_config(const TypingConfig& config) const {
  SharedSession& shared = global_session();
  {
    std::lock_guard lock(shared.mutex);
    shared.session.set_config(config);
  }
  notify_session_changed();
  notify_config_changed(config);
}

bool HookController::toggle_enabled() const {
  SharedSession& shared = global_session();
  bool enabled = false;
  {
    std::lock_guard lock(shared.mutex);
    shared.session.config.enabled = !shared.session.config.enabled;
    // Ends the word in progress, so keys typed after the switch do not continue it.
    shared.session.reset();
    enabled = shared.session.config.enabled;
  }
  // Only the session listener hears of a toggle; the config listener is not called here.
  notify_session_changed();
  return enabled;
}

LiveCandidates HookController::get_live_candidates() const {
  SharedSession& shared = global_session();
  std::lock_guard lock(shared.mutex);
  return shared.session.get_live_candidates();
}

SessionSnapshot HookController::snapshot() const {
  SharedSession& shared = global_session();
  std::lock_guard lock(shared.mutex);
  // Configuration and candidates come from one moment under the lock. Pause and toggle key are
  // separate atomics and may change independently of them.
  return {shared.session.config, shared.session.get_live_candidates(), typing_pause(), toggle_key()};
}

// Reads, changes and stores under one lock, so no concurrent update is lost. The callback
// therefore must not call controller methods that lock the session. It works on a copy: if it
// throws, the session keeps its old configuration and nobody is notified.
void HookController::change_config(const std::function<void(TypingConfig&)>& change) const {
  SharedSession& shared = global_session();
  TypingConfig config;
  {
    std::lock_guard lock(shared.mutex);
    config = shared.session.config;
    change(config);
    shared.session.set_config(config);
  }
  notify_session_changed();
  notify_config_changed(config);
}

SuggestSettings HookController::get_suggest_settings() const {
  SharedSession& shared = global_session();
  std::lock_guard lock(shared.mutex);
  return shared.session.suggest_settings;
}

namespace {
// What the shared session suggests from while the shipped lexicon is being read: no
// words, so that a key typed meanwhile goes without suggestions instead of waiting.
const Lexicon LEXICON_BEING_READ;

// Reads the shipped lexicon once, on a thread of its own, then lets the session use it.
void read_shipped_lexicon_for(SharedSession& shared) {
  static std::once_flag started;
  std::call_once(started, [&shared] {
    auto use_it = [&shared] {
      std::lock_guard lock(shared.mutex);
      // Only the placeholder is replaced, so a lexicon set by someone else meanwhile stays. Null
      // makes the session use the shipped lexicon.
      if (shared.session.lexicon == &LEXICON_BEING_READ) shared.session.lexicon = nullptr;
    };
    try {
      std::thread([use_it] {
        (void)shipped_lexicon();
        // The slow reading is done before this without the session lock; only the pointer swap
        // takes it.
        use_it();
      }).detach();
    } catch (const std::system_error&) {
      // Without a thread the session reads it on its next key, as it would unasked.
      use_it();
    }
  });
}
}  // namespace

// Turning suggestions on for the first time puts the empty lexicon in place and starts the
// reading. A second call during the reading finds a lexicon pointer that is not null and starts
// nothing.
void HookController::update_suggest_settings(const SuggestSettings& settings) const {
  SharedSession& shared = global_session();
  bool read_lexicon = false;
  {
    std::lock_guard lock(shared.mutex);
    shared.session.suggest_settings = settings;
    // Seen unread under the lock, the reader has yet to take the lock to hand it over.
    if (settings.suggest && shared.session.lexicon == nullptr && !shipped_lexicon_if_read()) {
      shared.session.lexicon = &LEXICON_BEING_READ;
      read_lexicon = true;
    }
    // Drops the word in progress, whose candidates were made under the old settings.
    shared.session.reset();
  }
  // Must come after the lock is released: if no thread can be created, the handover runs on this
  // thread and takes the same mutex.
  if (read_lexicon) read_shipped_lexicon_for(shared);
  notify_session_changed();
}

// Both revisions are handled in one call under one lock, so the texts returned belong to the same
// moment.
std::optional<UserWordsTexts> HookController::user_words_texts(std::uint64_t learned_revision,
                                                               std::uint64_t dictionary_revision) const {
  SharedSession& shared = global_session();
  std::lock_guard lock(shared.mutex);
  return shared.session.user_words.texts_since(learned_revision, dictionary_revision);
}

}  // namespace quillmark
