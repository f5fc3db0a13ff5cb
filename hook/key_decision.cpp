#include "hook/key_decision.hpp"

#include "core/text.hpp"

namespace quillmark {

bool is_navigation_or_commit_vk(std::uint16_t vk) {
  return vk == VKEY_RETURN || vk == VKEY_ESCAPE || (vk >= 0x21 && vk <= 0x28);
}

bool is_examined_key_press(const KeyEvent& event) {
  if (event.code != HC_ACTION_CODE) return false;
  if (event.message != MSG_KEYDOWN && event.message != MSG_SYSKEYDOWN) return false;
  // Our own injected keys (and anyone else's) come back through the hook; they
  // must never reach the session, which is locked while we inject.
  if (event.extra_info == INJECTION_MARKER) return false;
  if ((event.flags & FLAG_LLKHF_INJECTED) != 0) return false;
  return true;
}

KeyRoute route_key(const KeyEvent& event, const ModifierState& mods) {
  if (!is_examined_key_press(event)) return KeyRoute::PassOn;
  const auto vk = static_cast<std::uint16_t>(event.vk_code & 0xFFFF);
  if (mods.ctrl && !mods.alt && !mods.win && vk == VKEY_SPACE) return KeyRoute::Toggle;
  if (mods.ctrl || mods.alt || mods.win) return KeyRoute::ResetAndPassOn;
  if (is_navigation_or_commit_vk(vk)) return KeyRoute::ResetAndPassOn;
  if (vk == VKEY_TAB) return mods.shift ? KeyRoute::TabBack : KeyRoute::TabCycle;
  if (vk == VKEY_BACK) return KeyRoute::Backspace;
  if (vk == VKEY_SHIFT || vk == VKEY_CAPITAL || vk == VKEY_LSHIFT || vk == VKEY_RSHIFT) return KeyRoute::PassOn;
  return KeyRoute::Translate;
}

std::array<std::uint8_t, 256> translation_keyboard_state(bool shift_down, bool caps_on) {
  std::array<std::uint8_t, 256> state{};
  if (shift_down) {
    state[VKEY_SHIFT] = 0x80;
    state[VKEY_LSHIFT] = 0x80;
    state[VKEY_RSHIFT] = 0x80;
  }
  if (caps_on) state[VKEY_CAPITAL] = 0x01;
  return state;
}

CharDecision route_translation(const Translation& translation) {
  // No character at all (function keys, Delete) or a dead key: nothing appears
  // in the application yet, so the word stays as it is.
  if (translation.result <= 0) return {CharRoute::PassOn, 0};
  // Several units, a lone surrogate or a non-ASCII character reach the
  // application uncomposed and move its caret: the word must be forgotten, or
  // the next delta would erase the wrong characters.
  if (translation.result != 1) return {CharRoute::ResetAndPassOn, 0};
  const char32_t ch = translation.units[0];
  if (ch >= 0x20 && ch <= 0x7E) return {CharRoute::Compose, ch};
  if (ch > 0x7F) return {CharRoute::ResetAndPassOn, 0};
  return {CharRoute::PassOn, 0};  // ASCII control character
}

std::vector<KeyInputRecord> build_injection(const KeyDelta& delta) {
  const std::u16string units = to_utf16(delta.insert_text);
  std::vector<KeyInputRecord> records;
  records.reserve(2 * delta.backspaces + 2 * units.size());
  for (std::size_t i = 0; i < delta.backspaces; ++i) {
    records.push_back({VKEY_BACK, BACKSPACE_SCAN_CODE, 0});
    records.push_back({VKEY_BACK, BACKSPACE_SCAN_CODE, KEYEVENT_KEYUP});
  }
  for (char16_t u : units) {
    records.push_back({0, static_cast<std::uint16_t>(u), KEYEVENT_UNICODE});
    records.push_back({0, static_cast<std::uint16_t>(u), KEYEVENT_UNICODE | KEYEVENT_KEYUP});
  }
  return records;
}

std::size_t injection_event_count(const KeyDelta& delta) {
  return 2 * delta.backspaces + 2 * to_utf16(delta.insert_text).size();
}

InjectionOutcome injection_outcome(std::size_t sent, std::size_t total) {
  if (sent >= total) return InjectionOutcome::Written;
  // SendInput answers 0 when the input was blocked (another desktop, a
  // privileged window): the application got nothing, so it may as well get
  // the key the user pressed.
  if (sent == 0) return InjectionOutcome::NothingWritten;
  return InjectionOutcome::PartlyWritten;
}

bool is_mouse_button_press(std::uintptr_t message) {
  return message == MSG_LBUTTONDOWN || message == MSG_RBUTTONDOWN || message == MSG_MBUTTONDOWN ||
         message == MSG_XBUTTONDOWN;
}

bool WordGuard::must_end_before(const FocusSnapshot& here) {
  const bool moved = written_ && *written_ != here;
  const bool end = pending_ || moved;
  pending_ = false;
  return end;
}

bool call_was_slow(std::uint64_t started_ms, std::uint64_t ended_ms) {
  return ended_ms > started_ms && ended_ms - started_ms > SLOW_CALL_MS;
}

bool key_arrived_late(std::uint32_t event_time, std::uint32_t now_tick, std::uint64_t lock_wait_ms) {
  return lock_wait_ms > LATE_KEY_MS || static_cast<std::int32_t>(now_tick - event_time) > static_cast<std::int32_t>(LATE_KEY_MS);
}

std::uint32_t later_tick(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(a - b) >= 0 ? a : b;
}

bool hook_missed_input(std::uint32_t last_input_tick, std::uint32_t last_seen_tick, std::uint32_t now_tick,
                       std::uint32_t grace_ms) {
  if (static_cast<std::int32_t>(last_input_tick - last_seen_tick) <= 0) return false;
  return static_cast<std::int32_t>(now_tick - last_input_tick) >= static_cast<std::int32_t>(grace_ms);
}

bool injection_reaches(std::optional<std::uint32_t> own_level, std::optional<std::uint32_t> target_level) {
  if (!target_level) return false;
  // Without our own level there is nothing to compare; the system decides.
  if (!own_level) return true;
  return *target_level <= *own_level;
}

}  // namespace quillmark
