#include "hook/key_handler.hpp"

#include <mutex>

namespace quillmark {

namespace {

// Injects a handled delta while the caller holds the session lock. When the
// system refuses part of it the application does not hold what the session
// believes, so the word is forgotten and the next key starts afresh.
KeyVerdict inject_or_pass(const KeyDelta& delta, KeyPort& port, TypingSession& session) {
  if (!delta.handled) return KeyVerdict::PassOn;
  if (!port.inject(delta)) session.reset();
  return KeyVerdict::Swallow;
}

}  // namespace

KeyVerdict handle_key(const KeyEvent& event, KeyPort& port, SharedSession& shared) {
  if (!is_examined_key_press(event)) return KeyVerdict::PassOn;
  const KeyRoute route = route_key(event, port.modifiers());
  if (route == KeyRoute::PassOn) return KeyVerdict::PassOn;

  std::lock_guard lock(shared.mutex);
  TypingSession& session = shared.session;
  switch (route) {
    case KeyRoute::PassOn:
      return KeyVerdict::PassOn;
    case KeyRoute::Toggle:
      session.config.enabled = !session.config.enabled;
      session.reset();
      return KeyVerdict::Swallow;
    case KeyRoute::ResetAndPassOn:
      session.reset();
      return KeyVerdict::PassOn;
    case KeyRoute::TabCycle:
    case KeyRoute::Backspace: {
      // A window that refuses synthetic input gets the key itself, and the word
      // is left alone: a swallowed key would simply be lost there.
      if (session.config.enabled && !port.foreground_accepts_injection()) return KeyVerdict::PassOn;
      const KeyDelta delta =
          route == KeyRoute::TabCycle ? session.process_tab_cycle() : session.process_backspace();
      return inject_or_pass(delta, port, session);
    }
    case KeyRoute::Translate: {
      // Translating while typing is off could only disturb the keyboard.
      if (!session.config.enabled) return KeyVerdict::PassOn;
      const CharDecision decision = route_translation(port.translate(event));
      if (decision.route == CharRoute::PassOn) return KeyVerdict::PassOn;
      if (decision.route == CharRoute::ResetAndPassOn) {
        session.reset();
        return KeyVerdict::PassOn;
      }
      if (!port.foreground_accepts_injection()) return KeyVerdict::PassOn;
      return inject_or_pass(session.process_char(decision.ch), port, session);
    }
  }
  return KeyVerdict::PassOn;
}

bool watchdog_tick(WatchdogPort& port) {
  const std::uint32_t last_input = port.last_input();
  if (!hook_missed_input(last_input, port.last_seen(), port.now(), WATCHDOG_GRACE_MS)) return false;
  if (!port.reinstall()) return false;
  port.mark_seen(last_input);
  return true;
}

}  // namespace quillmark
