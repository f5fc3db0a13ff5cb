#include "hook/key_decision.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace quillmark {

bool is_navigation_or_commit_vk(std::uint16_t vk) {
  return vk == VKEY_RETURN || vk == VKEY_ESCAPE || (vk >= 0x21 && vk <= 0x28);
}

bool is_lone_modifier_key(std::uint16_t vk, bool shift_down) {
  switch (vk) {
    case VKEY_SHIFT:
    case VKEY_CONTROL:
    case VKEY_MENU:
    case VKEY_CAPITAL:
    case VKEY_LWIN:
    case VKEY_RWIN:
    case VKEY_NUMLOCK:
    case VKEY_SCROLL:
    case VKEY_LSHIFT:
    case VKEY_RSHIFT:
    case VKEY_LCONTROL:
    case VKEY_RCONTROL:
    case VKEY_LMENU:
    case VKEY_RMENU:
      return true;
    case VKEY_INSERT:
      return !shift_down;
    default:
      return false;
  }
}

bool is_watchdog_probe(const KeyEvent& event) {
  return event.code == HC_ACTION_CODE && event.extra_info == PROBE_MARKER;
}

bool is_key_release(const KeyEvent& event, std::uint16_t vk) {
  return event.code == HC_ACTION_CODE && (event.message == MSG_KEYUP || event.message == MSG_SYSKEYUP) &&
         (event.vk_code & 0xFFFF) == vk && (event.flags & FLAG_LLKHF_INJECTED) == 0 &&
         event.extra_info != INJECTION_MARKER;
}

std::optional<std::uint16_t> toggle_press_vk(ToggleKey key) {
  switch (key) {
    case ToggleKey::CtrlSpace:
    case ToggleKey::CtrlShiftSpace:
      return VKEY_SPACE;
    case ToggleKey::AltShiftO:
      return VKEY_O;
    case ToggleKey::ScrollLock:
      return VKEY_SCROLL;
    case ToggleKey::RightCtrl:
    case ToggleKey::None:
      return std::nullopt;
  }
  return std::nullopt;
}

bool toggle_needs_mask(ToggleKey key) { return key == ToggleKey::AltShiftO || key == ToggleKey::CtrlShiftSpace; }

bool is_toggle_press(std::uint16_t vk, const ModifierState& mods, ToggleKey key) {
  if (toggle_press_vk(key) != vk) return false;
  ModifierState wanted;
  switch (key) {
    case ToggleKey::CtrlSpace:
      wanted.ctrl = true;
      break;
    case ToggleKey::CtrlShiftSpace:
      wanted.ctrl = wanted.shift = true;
      break;
    case ToggleKey::AltShiftO:
      wanted.alt = wanted.shift = true;
      break;
    default:
      break;
  }
  return mods.ctrl == wanted.ctrl && mods.alt == wanted.alt && mods.win == wanted.win && mods.shift == wanted.shift;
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

KeyRoute route_key(const KeyEvent& event, const ModifierState& mods, ToggleKey toggle) {
  if (!is_examined_key_press(event)) return KeyRoute::PassOn;
  const auto vk = static_cast<std::uint16_t>(event.vk_code & 0xFFFF);
  // Any other combination belongs to the applications: Ctrl+Shift+Space is a
  // non-breaking space in word processors, and the keys not chosen pass like any other.
  if (is_toggle_press(vk, mods, toggle)) return KeyRoute::Toggle;
  if (mods.ctrl || mods.alt || mods.win) return KeyRoute::ResetAndPassOn;
  if (is_lone_modifier_key(vk, mods.shift)) return KeyRoute::PassOn;
  if (is_navigation_or_commit_vk(vk)) return KeyRoute::ResetAndPassOn;
  if (vk == VKEY_TAB) return mods.shift ? KeyRoute::TabBack : KeyRoute::TabCycle;
  if (vk == VKEY_BACK) return KeyRoute::Backspace;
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

namespace {
bool is_composable(char32_t ch) { return ch >= 0x20 && ch <= 0x7E; }
}  // namespace

CharDecision route_translation(const Translation& translation, bool compose_dead_keys) {
  // A dead key: swallowed and composed, the application never holds its accent;
  // left to the application, nothing appears there yet and the word stays.
  if (translation.result < 0) {
    const char32_t spacing = translation.units[0];
    if (compose_dead_keys && is_composable(spacing)) return {CharRoute::Compose, spacing};
    return {CharRoute::PassOn, 0};
  }
  // No character (Delete, the function keys, Menu, the media keys, Shift+Insert):
  // such keys edit, paste or act on the text around the caret, so what stands
  // before it may no longer be the word.
  if (translation.result == 0) return {CharRoute::ResetAndPassOn, 0};
  // Several units, a lone surrogate or a non-ASCII character reach the
  // application uncomposed and move its caret: the word must be forgotten, or
  // the next delta would erase the wrong characters.
  if (translation.result != 1) return {CharRoute::ResetAndPassOn, 0};
  const char32_t ch = translation.units[0];
  if (is_composable(ch)) return {CharRoute::Compose, ch};
  return {CharRoute::ResetAndPassOn, 0};  // a control character or one beyond ASCII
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

void WordGuard::event_seen(std::uint32_t event_tick) {
  if (!unseen_) return;
  const auto after = static_cast<std::int32_t>(event_tick - *unseen_);
  if (after < -SAME_INPUT_TICKS_MS) return;  // older input, still being delivered
  if (after > SAME_INPUT_TICKS_MS) pending_ = true;  // the unseen input never came
  unseen_.reset();
}

std::uint64_t hook_call_budget_ms(std::optional<std::uint32_t> configured_timeout_ms) {
  std::uint32_t timeout = DEFAULT_HOOK_TIMEOUT_MS;
  if (configured_timeout_ms && *configured_timeout_ms > 0)
    timeout = std::min(*configured_timeout_ms, MAX_HOOK_TIMEOUT_MS);
  return std::max<std::uint64_t>(MIN_HOOK_BUDGET_MS, timeout > HOOK_TIMEOUT_MARGIN_MS ? timeout - HOOK_TIMEOUT_MARGIN_MS : 0);
}

bool call_overran(std::uint64_t started_ms, std::uint64_t now_ms, std::uint64_t budget_ms) {
  return now_ms > started_ms && now_ms - started_ms > budget_ms;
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

namespace quillmark {

namespace {
std::u16string lower_ascii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}
}  // namespace

bool is_password_control(std::u16string_view class_name, std::uint32_t style) {
  if ((style & EDIT_STYLE_PASSWORD) == 0) return false;
  const std::u16string name = lower_ascii(class_name);
  // "Edit", "RichEdit20W", "RICHEDIT50W", "WindowsForms10.EDIT.app.0.1a2b3c".
  return name == u"edit" || name.starts_with(u"richedit") || name.find(u".edit.") != std::u16string::npos;
}

bool is_full_screen_notification_state(int state) { return state == 2 || state == 3 || state == 4; }

TypingPause typing_pause_for(const ForegroundFacts& facts) {
  if (!facts.input_desktop_ours || !facts.injection_reaches) return TypingPause::Unreachable;
  if (facts.full_screen) return TypingPause::FullScreen;
  if (facts.program_off) return TypingPause::ProgramOff;
  if (facts.password_field) return TypingPause::PasswordField;
  return TypingPause::None;
}

}  // namespace quillmark
