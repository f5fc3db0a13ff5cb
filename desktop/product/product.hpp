#pragma once
// The product's constants: the build texts and the fixed names, ports and paths every
// part may show or use. A leaf: it includes nothing of the program.
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/product/build_info.hpp"

namespace quillmark {

inline constexpr std::string_view DICTIONARY_VERSION = "2026.10.1";
inline constexpr std::uint16_t DEFAULT_UI_PORT = 41990;
inline constexpr std::uint16_t UI_PORT_SPAN = 20;
// The setup copy goes to the "dist" folder beside this one.
inline constexpr std::string_view SETUP_PACKAGE_ROOT = "C:\\Quillmark\\desktop";

// "dist\" followed by SETUP_FILENAME: the path the state reply reports.
inline std::string default_setup_file_path() { return "dist\\" + std::string(SETUP_FILENAME); }

}  // namespace quillmark
