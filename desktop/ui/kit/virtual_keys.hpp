#pragma once
// The system's virtual-key codes the windows' portable parts decide on, one table for all
// of them (the same numbers as the VK_ names of the Windows headers).
#include <cstdint>

namespace quillmark {

inline constexpr unsigned VIRTUAL_KEY_LBUTTON = 0x01;
inline constexpr unsigned VIRTUAL_KEY_RBUTTON = 0x02;
inline constexpr unsigned VIRTUAL_KEY_TAB = 0x09;
inline constexpr unsigned VIRTUAL_KEY_RETURN = 0x0D;
inline constexpr unsigned VIRTUAL_KEY_ESCAPE = 0x1B;
inline constexpr unsigned VIRTUAL_KEY_SPACE = 0x20;
inline constexpr unsigned VIRTUAL_KEY_LEFT = 0x25;
inline constexpr unsigned VIRTUAL_KEY_UP = 0x26;
inline constexpr unsigned VIRTUAL_KEY_RIGHT = 0x27;
inline constexpr unsigned VIRTUAL_KEY_DOWN = 0x28;

}  // namespace quillmark
