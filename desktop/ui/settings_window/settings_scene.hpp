#pragma once
// What the native settings window shows, apart from the platform: the view gathered
// for one paint, the scene of shapes and texts built from it, and the pixel work. The
// Win32 shell (settings_window_win32.hpp) draws the texts that the scene lists. Its
// zones are in settings_zones.hpp, what a click does in settings_actions.hpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"
#include "core/suggest.hpp"
#include "desktop/settings/appearance_config.hpp"
#include "desktop/settings/preferences.hpp"
#include "desktop/ui/render/canvas.hpp"
#include "desktop/ui/render/scene.hpp"
#include "desktop/ui/render/text_align.hpp"
#include "hook/toggle_key.hpp"
#include "desktop/ui/settings_window/settings_window_state.hpp"
#include "desktop/ui/settings_window/settings_zones.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

// What the window keeps: all of it, opaque.
inline constexpr LayerOutline SETTINGS_LAYER{rect(0, 0, SETTINGS_WIDTH, SETTINGS_HEIGHT), SETTINGS_RADIUS, 1.0f};

inline constexpr std::string_view CONVERT_DOCUMENT_LABEL = "Convert a document\u2026";
inline constexpr std::string_view LEARN_WORDS_LABEL = "Learn words from a document\u2026";
inline constexpr std::string_view EDIT_WORDS_LABEL = "Edit my words\u2026";

// What one paint shows, gathered before drawing.
struct SettingsView {
  UiAppearanceConfig appearance;
  ThemeColors colors;
  bool light = false;
  std::size_t tab = 0;
  SettingsZone hover;
  SettingsZone pressed;
  bool enabled = false;
  InputLayout layout = InputLayout::Phonetic;
  FontEncoding encoding = FontEncoding::Unicode;
  bool odia_numerals = false;
  SuggestSettings suggest;
  std::size_t personal_word_count = 0;
  ToggleKey toggle = ToggleKey::CtrlSpace;
  Preferences preferences;
  std::string preferences_feedback;
  std::string words_feedback;
  FontEncoding conv_source = FontEncoding::Unicode;
  FontEncoding conv_target = FontEncoding::Akruti99;
  std::string conv_input;
  std::string conv_output;
  std::string conv_feedback;
  std::string active_font;
  std::size_t unicode_font_count = 0;
  std::size_t legacy_font_count = 0;
  bool fonts_scanning = false;  // the first scan or a rescan has not come back yet
  bool auto_apply_to_apps = false;
  std::string last_target_app;
  std::optional<std::uint16_t> service_port;  // none while no port could be bound
  SettingsZone focus;                         // the keyboard's, ringed; None before Tab is used
};

// The appearance, the window's own state, then the typing configuration fresh from the
// session (defaults without a controller), then the fonts.
SettingsView gather_settings_view(const SettingsWindowState& state, const HookController* hook);

// The settings window's fonts.
namespace SettingsFont {
inline constexpr FontRole Inter11{FontFace::Inter, 11};
inline constexpr FontRole Inter10{FontFace::Inter, 10};
inline constexpr FontRole Odia13{FontFace::Odia, 13};
}  // namespace SettingsFont

// The font for a converter text: the Odia font when it holds Odia letters, Inter for
// anything else (legacy glyph codes are Latin-1 letters, which the Odia face may lack).
FontRole converter_text_font(std::string_view text);

// Glyphs the header and rows show that the Inter file lacks (▾ ◐ ─ ✕ ⇄): drawn as
// shapes, coverage over the unit square of a 10-pixel box.
float caret_down_coverage(float u, float v);
float half_circle_coverage(float u, float v);
float minimise_bar_coverage(float u, float v);
float close_cross_coverage(float u, float v);
float swap_arrows_coverage(float u, float v);

// The whole window: the canvas fill, shapes in painter's order, then the texts drawn
// over them.
Scene build_settings_scene(const SettingsView& view);
// The footer's name for the toggle key ("Ctrl + Space").
std::string settings_toggle_label(ToggleKey toggle);

}  // namespace quillmark
