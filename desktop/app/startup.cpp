/*
 * Turns the start-up inputs (arguments, an environment value, file names) into plain decisions and
 * texts for main, and keeps the versioned program copies in order. base_port_from gives the number
 * that candidate_ports spreads into the ports to try. ensure_versioned_setup_package hands the
 * running program's path to the pass that copies it under this version's names and then clears out
 * what older versions left. Errors of copying, listing and deleting land in an error_code that
 * nothing reports.
 */
#include "desktop/app/startup.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/text.hpp"
#include "desktop/product/product.hpp"

namespace quillmark {

namespace fs = std::filesystem;

bool is_headless(std::span<const std::string> args) {
  return std::ranges::any_of(args, [](const std::string& a) { return a == "--headless"; });
}

std::uint16_t base_port_from(std::optional<std::string_view> env_value) {
  if (!env_value || env_value->empty()) return DEFAULT_UI_PORT;
  std::string_view s = *env_value;
  if (!std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; })) return DEFAULT_UI_PORT;
  std::uint16_t port = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), port);
  // from_chars refuses a number past 16 bits: "65535" is taken, "65536" gives the default. "0" is
  // taken too, and candidate_ports then leaves port 0 out.
  if (ec != std::errc() || end != s.data() + s.size()) return DEFAULT_UI_PORT;
  return port;
}

std::vector<std::uint16_t> candidate_ports(std::uint16_t base) {
  std::vector<std::uint16_t> ports;
  // The sum is made wider than 16 bits, so it cannot wrap: base 65530 gives 65550, cut to 65535,
  // thus six ports. The default 41990 gives 41990 to 42010.
  unsigned last = std::min<unsigned>(base + UI_PORT_SPAN, 65535u);
  // q is wider than a port as well: a 16-bit counter would wrap to 0 after 65535 and never end the
  // loop.
  for (unsigned q = base; q <= last; ++q)
    if (q != 0) ports.push_back(static_cast<std::uint16_t>(q));
  return ports;
}

std::string banner_text(std::uint16_t port, ToggleKey toggle) {
  const std::string rule(61, '=');
  std::string out;
  out += rule + "\n";
  out += "  Quillmark Odia Desktop IME " + std::string(BUILD_TAG) + "\n";
  out += "  Setup Package    : " + std::string(SETUP_FILENAME) + "\n";
  out += "  Global Hotkey    : " + toggle_key_spaced_label(toggle) + " (Toggle Odia / English)\n";
  out += "  Settings & UI    : http://127.0.0.1:" + std::to_string(port) + "\n";
  out += rule + "\n";
  return out;
}

std::string hook_warning_line(std::string_view error) {
  return "[Quillmark] Warning starting keyboard hook: " + std::string(error) + "\n";
}

namespace {

// A template, so that only the branch fitting the platform's path type is compiled: two-byte units
// go through from_utf16, bytes through sanitize_utf8.
template <class Native>
std::string native_to_utf8(const Native& s) {
  if constexpr (sizeof(typename Native::value_type) == sizeof(char16_t))
    return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(s.data()), s.size()));
  else
    return sanitize_utf8(s);
}

}  // namespace

std::string path_to_utf8(const fs::path& p) { return native_to_utf8(p.native()); }

namespace {

bool starts_with_ci(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && ascii_iequals(s.substr(0, prefix.size()), prefix);
}
bool ends_with_ci(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && ascii_iequals(s.substr(s.size() - suffix.size()), suffix);
}
bool all_of_chars(std::string_view s, std::string_view allowed) {
  return !s.empty() && s.find_first_not_of(allowed) == std::string_view::npos;
}

// prefix + middle + suffix, with the middle made of the allowed characters only.
bool matches(std::string_view name, std::string_view prefix, std::string_view allowed, std::string_view suffix) {
  // Refuses an empty middle, and a prefix and suffix that overlap: "quillmark.exe.old" has 17
  // characters against 14 + 4, its last dot serving both. It also keeps the length below from
  // wrapping.
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (!starts_with_ci(name, prefix) || !ends_with_ci(name, suffix)) return false;
  return all_of_chars(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()), allowed);
}

}  // namespace

bool is_left_behind_file(std::string_view name, std::string_view current_copy, std::string_view running_name) {
  // Tested first, so the running program is spared even when its name is that of an older version.
  if (ascii_iequals(name, running_name)) return false;
  constexpr std::string_view digits = "0123456789";
  // With v1.0.15 as the current copy, "quillmark-odia-v1.0.14.exe" is left behind; a name with
  // letters in its version is not.
  if (matches(name, "quillmark-odia-v", "0123456789.", ".exe")) return !ascii_iequals(name, current_copy);
  return matches(name, "quillmark.exe.", digits, ".old") || matches(name, "quillmark-cli.exe.", digits, ".old");
}

void remove_left_behind_files(const fs::path& folder, std::string_view running_name) {
  std::error_code ec;
  // Collected first and removed after the loop, so that the folder does not change while it is
  // being listed.
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (is_left_behind_file(path_to_utf8(it->path().filename()), EXE_FILENAME, running_name))
      stale.push_back(it->path());
  }
  for (const fs::path& p : stale) fs::remove(p, ec);
}

std::string ensure_versioned_setup_package_at(const std::optional<fs::path>& exe, const fs::path& setup_root) {
  if (!exe) return default_setup_file_path();
  std::error_code ec;
  // copy_file without overwrite options refuses an existing target, so an earlier
  // copy is never replaced even if it appears between the check and the copy.
  auto copy_if_absent = [&](const fs::path& to) {
    // symlink_status looks at a link itself, so even a dangling link counts as present and nothing
    // is copied through it.
    if (fs::symlink_status(to, ec).type() == fs::file_type::not_found) fs::copy_file(*exe, to, ec);
  };
  if (exe->has_parent_path()) {
    copy_if_absent(exe->parent_path() / fs::path(std::string(EXE_FILENAME)));
    remove_left_behind_files(exe->parent_path(), path_to_utf8(exe->filename()));
  }
  // "C:\Quillmark\desktop" gives "C:\Quillmark" here, and so "C:\Quillmark\dist" below.
  fs::path root_parent = setup_root.has_parent_path() ? setup_root.parent_path() : setup_root;
  fs::path dist = root_parent / "dist";
  // Only where the build tree's folder already exists (a developer's machine): a user's
  // machine gains no folders, since the installer is how the program reaches users.
  if (fs::is_directory(root_parent, ec)) fs::create_directory(dist, ec);
  fs::path setup = dist / fs::path(std::string(SETUP_FILENAME));
  copy_if_absent(setup);
  // The path is returned whether or not a copy was made.
  return path_to_utf8(setup);
}

std::string ensure_versioned_setup_package() {
  return ensure_versioned_setup_package_at(running_executable_path(), fs::path(std::string(SETUP_PACKAGE_ROOT)));
}

}  // namespace quillmark
