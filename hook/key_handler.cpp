#include "hook/key_handler.hpp"

#include <mutex>

namespace quillmark {

namespace {

// Injects a handled delta while the caller holds the session lock. When the
// system refuses any of it the application does not hold what the session
// believes, so the word is forgotten and the next key starts afresh; when it
// refused all of it, the key itself is the user's best remaining answer.
KeyVerdict inject_or_pass(const KeyDelta& delta, const FocusSnapshot& here, KeyPort& port, TypingSession& session,
                          WordGuard& guard) {
  if (!delta.handled) return KeyVerdict::PassOn;
  switch (injection_outcome(port.inject(delta), injection_event_count(delta))) {
    case InjectionOutcome::Written:
      guard.written_at(here);
      return KeyVerdict::Swallow;
    case InjectionOutcome::NothingWritten:
      session.reset();
      return KeyVerdict::PassOn;
    case InjectionOutcome::PartlyWritten:
      session.reset();
      return KeyVerdict::Swallow;
  }
  return KeyVerdict::Swallow;
}

// Before a key that uses the word: the word ends when a click, a slow call or
// a move to another window or control happened since our last injection, since
// erasing it now would erase whatever stands before the caret. Returns where
// the key goes.
FocusSnapshot settle_word(KeyPort& port, TypingSession& session, WordGuard& guard) {
  const FocusSnapshot here = port.focus();
  if (guard.must_end_before(here)) session.reset();
  return here;
}

// A key that is not to be composed after all: the word ends as it stands (a choice
// made with Tab is learned) and the key goes on.
KeyVerdict end_word_and_pass(TypingSession& session, WordGuard& guard) {
  session.commit_word();
  guard.word_ended();
  return KeyVerdict::PassOn;
}

// Before a key would be composed: keys typed into our own windows are theirs, and a
// key that waited too long may already stand in the application as it was typed.
bool must_pass_uncomposed(const KeyEvent& event, KeyPort& port, std::uint64_t lock_wait_ms) {
  return port.foreground_is_own() || key_arrived_late(event.time, port.tick_now(), lock_wait_ms);
}

KeyVerdict handle_routed_key(const KeyEvent& event, KeyRoute route, KeyPort& port, SharedSession& shared,
                             WordGuard& guard) {
  if (route == KeyRoute::PassOn) return KeyVerdict::PassOn;

  const std::uint64_t before_lock = port.now_ms();
  std::lock_guard lock(shared.mutex);
  // Destroyed before the lock is released: marks a key that changed the user's words.
  struct WordsWatch {
    SharedSession& shared;
    std::uint64_t before;
    ~WordsWatch() {
      if (shared.session.user_words.revision() != before) shared.words_changed.store(true, std::memory_order_release);
    }
  } words_watch{shared, shared.session.user_words.revision()};
  const std::uint64_t after_lock = port.now_ms();
  const std::uint64_t lock_wait_ms = after_lock > before_lock ? after_lock - before_lock : 0;
  TypingSession& session = shared.session;
  switch (route) {
    case KeyRoute::PassOn:
      return KeyVerdict::PassOn;
    case KeyRoute::Toggle:
      session.config.enabled = !session.config.enabled;
      session.reset();
      guard.word_ended();
      return KeyVerdict::Swallow;
    case KeyRoute::ResetAndPassOn:
      return end_word_and_pass(session, guard);
    case KeyRoute::TabCycle:
    case KeyRoute::TabBack:
    case KeyRoute::Backspace: {
      // Typing off: the session would answer pass-through anyway.
      if (!session.config.enabled) return KeyVerdict::PassOn;
      if (must_pass_uncomposed(event, port, lock_wait_ms)) return end_word_and_pass(session, guard);
      const FocusSnapshot here = settle_word(port, session, guard);
      // A window that refuses synthetic input gets the key itself, and the word
      // is left alone: a swallowed key would simply be lost there.
      if (!port.foreground_accepts_injection()) return KeyVerdict::PassOn;
      // Shift+Tab walks back only where suggestions made the list long; otherwise it
      // is the Tab of the phonetic layout.
      const bool back = route == KeyRoute::TabBack &&
                        (session.suggest_settings.suggest || session.suggest_settings.learn);
      const KeyDelta delta = route == KeyRoute::Backspace ? session.process_backspace()
                             : back                       ? session.process_tab_back()
                                                          : session.process_tab_cycle();
      return inject_or_pass(delta, here, port, session, guard);
    }
    case KeyRoute::Translate: {
      // Translating while typing is off could only disturb the keyboard.
      if (!session.config.enabled) return KeyVerdict::PassOn;
      const CharDecision decision = route_translation(port.translate(event));
      if (decision.route == CharRoute::PassOn) return KeyVerdict::PassOn;
      if (decision.route == CharRoute::ResetAndPassOn) return end_word_and_pass(session, guard);
      if (must_pass_uncomposed(event, port, lock_wait_ms)) return end_word_and_pass(session, guard);
      const FocusSnapshot here = settle_word(port, session, guard);
      if (!port.foreground_accepts_injection()) return KeyVerdict::PassOn;
      return inject_or_pass(session.process_char(decision.ch), here, port, session, guard);
    }
  }
  return KeyVerdict::PassOn;
}

}  // namespace

KeyVerdict handle_key(const KeyEvent& event, KeyPort& port, SharedSession& shared, WordGuard& guard) {
  if (!is_examined_key_press(event)) return KeyVerdict::PassOn;
  return handle_routed_key(event, route_key(event, port.modifiers()), port, shared, guard);
}

KeyVerdict run_keyboard_procedure(const KeyEvent& event, KeyPort& port, SharedSession& shared,
                                  WordGuard& guard) noexcept {
  try {
    const std::uint64_t started = port.now_ms();
    const KeyRoute route = is_examined_key_press(event) ? route_key(event, port.modifiers()) : KeyRoute::PassOn;
    const KeyVerdict verdict = handle_routed_key(event, route, port, shared, guard);
    // A key that reached the session may have changed the word or the configuration:
    // told once its lock is released.
    if (route != KeyRoute::PassOn) notify_session_changed();
    if (shared.words_changed.exchange(false, std::memory_order_acq_rel)) notify_words_changed();
    // The system gives up on a hook that keeps it waiting and passes the key
    // on itself; the application may then hold the Latin letter too.
    if (call_was_slow(started, port.now_ms())) guard.end_word();
    return verdict;
  } catch (...) {
    // Whatever the session and the application hold now may differ.
    guard.end_word();
    return KeyVerdict::PassOn;
  }
}

void run_mouse_procedure(std::uintptr_t message, WordGuard& guard) noexcept {
  if (is_mouse_button_press(message)) guard.end_word();
}

bool watchdog_tick(WatchdogPort& port, WordGuard& guard) {
  const std::uint32_t last_input = port.last_input();
  if (!hook_missed_input(last_input, port.last_seen(), port.now(), WATCHDOG_GRACE_MS)) return false;
  if (!port.reinstall()) return false;
  port.mark_seen(last_input);
  guard.end_word();
  return true;
}

}  // namespace quillmark
