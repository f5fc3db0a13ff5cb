#pragma once
// The appearance of every native window: the record the user edits, the process-wide
// current value, its JSON form (also the content of the appearance file) and the
// opacity rule. The palettes its names choose are the drawing kit's (render/color.hpp).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/settings/appearance_config.hpp"

namespace quillmark {

// The longest mode or theme name read (the real ones have at most eight letters):
// the record is saved and sent with every state reply, so it must stay small.
inline constexpr std::size_t MAX_APPEARANCE_NAME_BYTES = 32;

// The reader's defaults for the two optional members.
bool default_true();
std::uint8_t default_opacity();

// APPEARANCE_STATE, created on first use (with the default, or with the record given
// to init_appearance).
UiAppearanceConfig get_appearance();
// When save_and_set_appearance writes the appearance file.
enum class AppearanceSave : std::uint8_t {
  Now,   // before it returns, with the outcome: for a caller that reports how the save went
  Soon,  // on a thread of its own, changes made meanwhile folded into one save, failures
         // ignored: for the bar thread, which never waits for the disk
};
// The one way the appearance changes: stores the record, writes the appearance file and
// tells the listener once, with the stored record. The record changes even when the
// file cannot be written.
std::expected<void, std::string> save_and_set_appearance(UiAppearanceConfig config,
                                                         AppearanceSave when = AppearanceSave::Now);
// Who is told of every change (the program's start-up wires the windows here); none
// at first. Called on the thread that made the change, with no lock of this module held.
using AppearanceListener = std::function<void(const UiAppearanceConfig&)>;
void set_appearance_listener(AppearanceListener listener);
// Returns once every change made so far is in the file (or its save has failed):
// before the process ends, and in tests.
void wait_for_appearance_saves();
// Stores the record only: no file, no listener. Called once at start-up.
void init_appearance(UiAppearanceConfig config);

// Window opacity in 0..1 for a record; the idle value is held to 35..96 %.
float target_opacity_for(const UiAppearanceConfig& config, bool hovered);
// The same for the current record.
float compute_target_opacity(bool hovered);

// JSON form, members always in declared order.
nlohmann::ordered_json appearance_to_json(const UiAppearanceConfig& config);
// The file form: seven lines, two-space indent, no line feed at the end.
std::string appearance_to_pretty_json(const UiAppearanceConfig& config);
// Reads the JSON form: mode, color_theme and transparent required; the other two
// default; unknown members skipped; duplicates, wrong types, opacity outside 0..255 and
// names longer than MAX_APPEARANCE_NAME_BYTES are errors whose text names the member.
std::expected<UiAppearanceConfig, std::string> parse_ui_appearance_config(std::string_view text);

}  // namespace quillmark
