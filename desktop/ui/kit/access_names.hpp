#pragma once
// The names a screen reader gives the controls that draw an icon or a symbol instead of
// a word, the same in every window that has one.
#include <string_view>

namespace quillmark {

inline constexpr std::string_view ACCESS_LOGO = "Quillmark Odia";
inline constexpr std::string_view ACCESS_KEYBOARD_MAP = "Keyboard Layout";
inline constexpr std::string_view ACCESS_SETTINGS = "Settings";
inline constexpr std::string_view ACCESS_MINIMISE = "Minimise";
inline constexpr std::string_view ACCESS_CLOSE = "Close";
inline constexpr std::string_view ACCESS_QUICK_THEME = "Switch light and dark";
inline constexpr std::string_view ACCESS_SWAP = "Swap encodings";
inline constexpr std::string_view ACCESS_RESCAN_FONTS = "Rescan fonts";
inline constexpr std::string_view ACCESS_OPACITY = "Idle Opacity Level";
inline constexpr std::string_view ACCESS_OPACITY_DOWN = "Less opaque";
inline constexpr std::string_view ACCESS_OPACITY_UP = "More opaque";
// A typing toggle's value.
inline constexpr std::string_view ACCESS_ODIA_ON = "Odia on";
inline constexpr std::string_view ACCESS_ODIA_OFF = "Odia off";

}  // namespace quillmark
