#pragma once
// Build constants and the state that the request loop owns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hook/hook_controller.hpp"

namespace quillmark {

inline constexpr std::string_view VERSION = "1.0.15";
inline constexpr std::string_view BUILD_NUMBER = "15";
inline constexpr std::string_view BUILD_TAG = "v1.0.15 (Build #15 \xC2\xB7 Release)";  // U+00B7 MIDDLE DOT
inline constexpr std::string_view EXE_FILENAME = "quillmark-odia-v1.0.15.exe";
inline constexpr std::string_view SETUP_FILENAME = "Quillmark_Odia_Setup_v1.0.15.exe";
inline constexpr std::string_view DICTIONARY_VERSION = "2026.10.1";
inline constexpr std::uint16_t DEFAULT_UI_PORT = 41990;
inline constexpr std::uint16_t UI_PORT_SPAN = 20;
// The setup copy goes to the "dist" folder beside this one.
inline constexpr std::string_view SETUP_PACKAGE_ROOT = "C:\\Quillmark\\desktop";

static_assert(BUILD_TAG.size() == 30);

// The settings page, embedded at build time.
std::string_view index_html();

struct AppState {
  HookController hook;
  std::string setup_file_path;
  // The port the service is bound to: requests must name it in Host (and Origin).
  std::uint16_t port = 0;
};

// "dist\" followed by SETUP_FILENAME: the path the state reply reports.
std::string default_setup_file_path();

}  // namespace quillmark
