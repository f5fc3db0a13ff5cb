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
// call that has run past its budget was given up on: the system has passed the key on.
bool must_pass_uncomposed(KeyPort& port, std::uint64_t started_ms) {
  return port.foreground_is_own() || call_overran(started_ms, port.now_ms(), port.call_budget_ms);
}

// Keys that would use the word, where it cannot be: in a password field they pass
// untouched and the word ends (nothing of them is shown); a window our input cannot
// reach gets the key itself, and the word is left alone, since a swallowed key would
// simply be lost there.
std::optional<KeyVerdict> paused_verdict(KeyPort& port, TypingSession& session, WordGuard& guard) {
  switch (port.pause()) {
    case TypingPause::None:
      return std::nullopt;
    case TypingPause::PasswordField:
    case TypingPause::ProgramOff:
    case TypingPause::FullScreen:
      return end_word_and_pass(session, guard);
    case TypingPause::Unreachable:
      return KeyVerdict::PassOn;
  }
  return KeyVerdict::PassOn;
}

KeyVerdict handle_routed_key(const KeyEvent& event, KeyRoute route, KeyPort& port, SharedSession& shared,
                             HookMemory& memory, std::uint64_t started_ms) {
  if (route == KeyRoute::PassOn) return KeyVerdict::PassOn;
  // Every swallowed press of such a toggle, repeats too: the modifiers' release comes after the last.
  if (route == KeyRoute::Toggle && toggle_needs_mask(toggle_key()) && port.send_mask) port.send_mask();
  // A held toggle key repeats: swallowed like the press, without switching again.
  if (route == KeyRoute::Toggle && !memory.toggle.press()) return KeyVerdict::Swallow;

  WordGuard& guard = memory.word;
  std::lock_guard lock(shared.mutex);
  // Destroyed before the lock is released: marks a key that changed the user's words.
  struct WordsWatch {
    SharedSession& shared;
    std::uint64_t before;
    ~WordsWatch() {
      if (shared.session.user_words.revision() != before) shared.words_changed.store(true, std::memory_order_release);
    }
  } words_watch{shared, shared.session.user_words.revision()};
  TypingSession& session = shared.session;
  switch (route) {
    case KeyRoute::PassOn:
      return KeyVerdict::PassOn;
    case KeyRoute::Toggle:
    case KeyRoute::ToggleAndPassOn:
      session.config.enabled = !session.config.enabled;
      session.reset();
      guard.word_ended();
      // A modifier's release must reach the system, or it would count Ctrl as held.
      return route == KeyRoute::Toggle ? KeyVerdict::Swallow : KeyVerdict::PassOn;
    case KeyRoute::ResetAndPassOn:
      return end_word_and_pass(session, guard);
    case KeyRoute::TabCycle:
    case KeyRoute::TabBack:
    case KeyRoute::Backspace: {
      // Typing off: the session would answer pass-through anyway.
      if (!session.config.enabled) return KeyVerdict::PassOn;
      if (auto paused = paused_verdict(port, session, guard)) return *paused;
      if (must_pass_uncomposed(port, started_ms)) return end_word_and_pass(session, guard);
      const FocusSnapshot here = settle_word(port, session, guard);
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
      if (auto paused = paused_verdict(port, session, guard)) return *paused;
      // In the Remington layout a dead key keeps its accent for the application.
      const bool compose_dead_keys = session.config.layout == InputLayout::Phonetic;
      const CharDecision decision = route_translation(port.translate(event), compose_dead_keys);
      if (decision.route == CharRoute::PassOn) return KeyVerdict::PassOn;
      if (decision.route == CharRoute::ResetAndPassOn) return end_word_and_pass(session, guard);
      if (must_pass_uncomposed(port, started_ms)) return end_word_and_pass(session, guard);
      const FocusSnapshot here = settle_word(port, session, guard);
      return inject_or_pass(session.process_char(decision.ch), here, port, session, guard);
    }
  }
  return KeyVerdict::PassOn;
}

}  // namespace

// What comes before a key's route: the toggle key going up frees the toggle; Right
// Ctrl, when it is the toggle, switches on its release if nothing came between.
KeyRoute route_of(const KeyEvent& event, KeyPort& port, HookMemory& memory) {
  const ToggleKey toggle = toggle_key();
  if (auto vk = toggle_press_vk(toggle); vk && is_key_release(event, *vk)) memory.toggle.release();
  if (toggle == ToggleKey::RightCtrl && is_key_release(event, VKEY_RCONTROL))
    return memory.right_ctrl.release() ? KeyRoute::ToggleAndPassOn : KeyRoute::PassOn;
  if (!is_examined_key_press(event)) return KeyRoute::PassOn;
  memory.right_ctrl.press((event.vk_code & 0xFFFF) == VKEY_RCONTROL);
  const KeyRoute route = route_key(event, port.modifiers(), toggle);
  if (route != KeyRoute::Toggle) memory.toggle.release();
  return route;
}

KeyVerdict handle_key(const KeyEvent& event, KeyPort& port, SharedSession& shared, HookMemory& memory) {
  const std::uint64_t started = port.now_ms();
  return handle_routed_key(event, route_of(event, port, memory), port, shared, memory, started);
}

KeyVerdict run_keyboard_procedure(const KeyEvent& event, KeyPort& port, SharedSession& shared,
                                  HookMemory& memory) noexcept {
  try {
    const std::uint64_t started = port.now_ms();
    memory.word.event_seen(event.time);
    const KeyRoute route = route_of(event, port, memory);
    const KeyVerdict verdict = handle_routed_key(event, route, port, shared, memory, started);
    // A key that reached the session may have changed the word or the configuration:
    // told once its lock is released.
    if (route != KeyRoute::PassOn) notify_session_changed();
    if (shared.words_changed.exchange(false, std::memory_order_acq_rel)) notify_words_changed();
    // The system gives up on a hook that keeps it waiting and passes the key
    // on itself; the application may then hold the Latin letter too.
    if (call_overran(started, port.now_ms(), port.call_budget_ms)) memory.word.end_word();
    return verdict;
  } catch (...) {
    // Whatever the session and the application hold now may differ.
    memory.word.end_word();
    return KeyVerdict::PassOn;
  }
}

void run_mouse_procedure(std::uintptr_t message, std::uint32_t event_tick, WordGuard& guard) noexcept {
  guard.event_seen(event_tick);
  if (is_mouse_button_press(message)) guard.end_word();
}

bool HookWatchdog::tick(WatchdogPort& port, WordGuard& guard) {
  const std::uint32_t now = port.now();
  if (probe_sent_) {
    if (port.probe_seen()) {
      probe_sent_.reset();
    } else if (static_cast<std::int32_t>(now - *probe_sent_) >= static_cast<std::int32_t>(PROBE_WAIT_MS)) {
      // The probe went past a hook that is gone (or blocked it: a later tick tries again).
      if (!port.reinstall()) return false;
      probe_sent_.reset();
      port.mark_seen(port.last_input());
      guard.end_word();
      return true;
    }
  }
  const std::uint32_t last_input = port.last_input();
  if (!hook_missed_input(last_input, port.last_seen(), now, WATCHDOG_GRACE_MS)) return false;
  // Counted once; whether the caret may have moved, the next event tells.
  port.mark_seen(last_input);
  guard.unseen_input(last_input);
  if (!probe_sent_ && port.input_reachable() && port.send_probe()) probe_sent_ = now;
  return false;
}

}  // namespace quillmark
