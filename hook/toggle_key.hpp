#pragma once
// The keys a user may choose to switch Odia typing on and off, and their names in
// the preferences (file and API).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

enum class ToggleKey : std::uint8_t {
  CtrlSpace,
  CtrlShiftSpace,
  AltShiftO,
  RightCtrl,   // pressed and released alone
  ScrollLock,
  None,        // the bar and the tray only
};

struct ToggleKeyName {
  ToggleKey key;
  std::string_view json;   // in the preferences
  std::string_view label;  // as the windows and the page show it
};

inline constexpr std::array<ToggleKeyName, 6> TOGGLE_KEY_NAMES = {{
    {ToggleKey::CtrlSpace, "ctrl_space", "Ctrl+Space"},
    {ToggleKey::CtrlShiftSpace, "ctrl_shift_space", "Ctrl+Shift+Space"},
    {ToggleKey::AltShiftO, "alt_shift_o", "Alt+Shift+O"},
    {ToggleKey::RightCtrl, "right_ctrl", "Right Ctrl"},
    {ToggleKey::ScrollLock, "scroll_lock", "Scroll Lock"},
    {ToggleKey::None, "none", "none"},
}};

constexpr std::string_view toggle_key_json_name(ToggleKey key) {
  for (const ToggleKeyName& n : TOGGLE_KEY_NAMES)
    if (n.key == key) return n.json;
  return TOGGLE_KEY_NAMES[0].json;
}

constexpr std::string_view toggle_key_label(ToggleKey key) {
  for (const ToggleKeyName& n : TOGGLE_KEY_NAMES)
    if (n.key == key) return n.label;
  return TOGGLE_KEY_NAMES[0].label;
}

// The label spaced as the footer and the console banner write it: "Ctrl + Space".
inline std::string toggle_key_spaced_label(ToggleKey key) {
  std::string label;
  for (char c : toggle_key_label(key)) {
    if (c == '+') label += " + ";
    else label += c;
  }
  return label;
}

constexpr std::optional<ToggleKey> parse_toggle_key(std::string_view json) {
  for (const ToggleKeyName& n : TOGGLE_KEY_NAMES)
    if (n.json == json) return n.key;
  return std::nullopt;
}

}  // namespace quillmark
