#pragma once
// The decisions of start-up, kept apart from main so that tests reach them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hook/toggle_key.hpp"

namespace quillmark {

// Any argument (the program path included) equal to "--headless".
bool is_headless(std::span<const std::string> args);

// The base port from the value of QUILLMARK_UI_PORT: a decimal number that fits
// in 16 bits, taken as it is (no trimming); anything else gives DEFAULT_UI_PORT.
std::uint16_t base_port_from(std::optional<std::string_view> env_value);

// The ports tried from base upwards: base to base + UI_PORT_SPAN, stopping at
// 65535. Port 0 is no port (it would bind whichever port the system picks), so
// it is left out.
std::vector<std::uint16_t> candidate_ports(std::uint16_t base);

// The six lines printed once the service listens, naming the toggle key chosen.
std::string banner_text(std::uint16_t port, ToggleKey toggle = ToggleKey::CtrlSpace);

// The line written to standard error when the keyboard hook cannot start.
std::string hook_warning_line(std::string_view error);

// Path text as UTF-8; on Windows invalid UTF-16 becomes U+FFFD.
std::string path_to_utf8(const std::filesystem::path& p);

// One pass of the versioned copies: exe beside itself as EXE_FILENAME (older versions'
// copies and renamed-aside files there removed), and as SETUP_FILENAME in the "dist"
// folder next to setup_root, which is made only when its parent folder exists. Existing
// files are never replaced. Returns the setup copy's path (or "dist\" + SETUP_FILENAME
// when the executable's path is unknown).
std::string ensure_versioned_setup_package_at(const std::optional<std::filesystem::path>& exe,
                                              const std::filesystem::path& setup_root);

// Whether a file beside the executable is one that earlier versions left behind: a
// versioned copy of another version ("quillmark-odia-v" + version + ".exe", not
// `current_copy`), or a program file that the setup renamed aside because it was running
// ("quillmark.exe." or "quillmark-cli.exe." + number + ".old"). Never `running_name`.
// Names compare ignoring ASCII case, as Windows does.
bool is_left_behind_file(std::string_view name, std::string_view current_copy, std::string_view running_name);
// Removes those files from folder; a file still in use simply stays for the next start.
void remove_left_behind_files(const std::filesystem::path& folder, std::string_view running_name);

// The running executable's path, if the system tells it (only the Windows build
// asks: elsewhere no copies are made).
std::optional<std::filesystem::path> running_executable_path();

// The pass above for the running executable and SETUP_PACKAGE_ROOT.
std::string ensure_versioned_setup_package();

}  // namespace quillmark

namespace quillmark {

// Standard output and error as byte streams: the banner's lines end in a bare
// line feed on every system.
void prepare_output_streams();

}  // namespace quillmark
