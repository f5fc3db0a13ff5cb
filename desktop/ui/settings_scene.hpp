#pragma once
// The native settings window, apart from the platform: where its zones are, what a
// click on each of them changes, and what each tab shows. The Win32 shell
// (settings_window_win32.hpp) only feeds it pointer positions, carries out the few
// platform effects (popups, clipboard, showing and hiding) and draws the texts that
// the scene lists.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/ui/bar_context.hpp"
#include "desktop/ui/clipboard_write.hpp"
#include "desktop/ui/render/canvas.hpp"
#include "desktop/ui/render/text_align.hpp"
#include "desktop/ui/settings_zone.hpp"

namespace quillmark {

inline constexpr int SETTINGS_WIDTH = 624;
inline constexpr int SETTINGS_HEIGHT = 336;
inline constexpr float SETTINGS_RADIUS = 6.0f;
inline constexpr std::string_view SETTINGS_WINDOW_TITLE = "Quillmark Odia \u2014 Settings";
inline constexpr std::size_t SETTINGS_TAB_COUNT = 4;

// Where an opening places a window that is not shown (pixels): centred, at its scale, on
// the work area of the bar's monitor, never closer than 10 units to its top-left corner.
inline constexpr int SETTINGS_MARGIN = 10;
struct WindowOrigin {
  int x = 0;
  int y = 0;
  friend bool operator==(const WindowOrigin&, const WindowOrigin&) = default;
};
WindowOrigin settings_window_origin(const Rect& work, Scale scale);

// --- zones

// The zone's rectangle in window pixels (right and bottom exclusive); all zero for None.
ZoneRect settings_zone_rect(SettingsZone zone);
// The tab a zone belongs to; none for the header zones, which every tab shows.
std::optional<std::size_t> settings_zone_tab(SettingsZone zone);
// The zone at a window point: the header zones on every tab, the tab's own zones, None
// elsewhere (and everywhere below the header for a tab past the last).
SettingsZone hit_test_settings_zone(std::size_t tab, int x, int y);

// A zone is drawn pressed while the button that went down on it is still over it, and
// hovered while the pointer is over it and no other zone holds the press.
struct ZoneLook {
  bool hovered = false;
  bool pressed = false;
};
ZoneLook settings_zone_look(SettingsZone zone, SettingsZone hover, SettingsZone pressed);

// --- colour themes

struct ThemeSwatch {
  std::string_view key;  // stored in color_theme
  std::string_view label;
  Rgb dot;
};
extern const std::array<ThemeSwatch, 8> THEME_SWATCHES;

// --- opacity arithmetic (results always within 35..96)

inline constexpr std::uint8_t OPACITY_MIN = 35;
inline constexpr std::uint8_t OPACITY_MAX = 96;
inline constexpr std::uint8_t OPACITY_STEP = 6;
// The slider track's active span: x from 368, 194 pixels wide.
inline constexpr int OPACITY_SLIDER_LEFT = 368;
inline constexpr int OPACITY_SLIDER_SPAN = 194;

std::uint8_t opacity_after_step_down(std::uint8_t percent);
std::uint8_t opacity_after_step_up(std::uint8_t percent);
std::uint8_t opacity_at_slider_x(int x);
// Width in pixels of the track's accent fill for a stored percentage (0..190).
int opacity_fill_width(std::uint8_t percent);

// The record after a click on one of the appearance zones (quick theme, mode buttons,
// swatches, transparency and opacity controls); none for every other zone. x is the
// release point, used by the slider.
std::optional<UiAppearanceConfig> appearance_after_settings_click(SettingsZone zone, int x,
                                                                  UiAppearanceConfig current);

// --- converter

// The 38-character Unicode sample and the 27-character Akruti 99 sample (glyph bytes as
// code page 1252 characters).
inline constexpr std::string_view UNICODE_SAMPLE_TEXT = CONVERTER_SAMPLE_TEXT;
const std::string& akruti_sample_text();

inline constexpr std::string_view FEEDBACK_SWAPPED = "\u2713 Swapped Source & Target";
inline constexpr std::string_view FEEDBACK_PASTED = "\u2713 Converted from Clipboard";
inline constexpr std::string_view FEEDBACK_COPIED = "\u2713 Copied to Clipboard!";
inline constexpr std::string_view FEEDBACK_COPY_BUSY = "\u2717 Clipboard busy \u2014 not copied";
inline constexpr std::string_view FEEDBACK_COPY_FAILED = "\u2717 Could not copy to Clipboard";
inline constexpr std::string_view FEEDBACK_SAMPLE_AKRUTI = "Loaded Sample Akruti";
inline constexpr std::string_view FEEDBACK_SAMPLE_UNICODE = "Loaded Sample Unicode";

inline constexpr std::string_view CONVERT_DOCUMENT_LABEL = "Convert a Word file\u2026";

// The name offered for a converted copy: the document's own with the target's name.
std::string converted_document_name(const std::string& path, FontEncoding target);

// conv_output from conv_input, conv_source and conv_target; returns the line that names
// the characters the target font cannot show, empty when it shows them all.
std::string reconvert(BarContext& ctx);
// The converter zones that change only the context: source and target cycling, swap,
// both samples, and paste with what the clipboard gave (none: nothing changes). False
// for every other zone.
bool apply_converter_click(BarContext& ctx, SettingsZone zone, const std::optional<std::string>& clipboard_text);
// After Copy Output handed the output to the clipboard: the feedback tells how it went
// (a failed copy left the clipboard as it was).
void converter_copy_done(BarContext& ctx, ClipboardWrite result);

// --- clipboard text, the decisions of the Win32 calls

inline constexpr std::size_t CLIPBOARD_MAX_UNITS = 65536;
// The clipboard's UTF-16 block as text: up to its first zero, never past `available`
// units nor past CLIPBOARD_MAX_UNITS; unpaired surrogates become U+FFFD.
std::string clipboard_units_to_text(const char16_t* units, std::size_t available);
// The zero-terminated UTF-16 block that Copy places on the clipboard.
std::u16string clipboard_block_for_text(std::string_view text);

// --- clicks

// What the Win32 shell carries out for the actions; tests record the calls instead.
struct SettingsPlatform {
  // A menu at the current value, under the row (window units) that opened it.
  std::function<std::optional<InputLayout>(InputLayout current, const Rect& row)> show_layout_popup;
  std::function<std::optional<FontEncoding>(FontEncoding current, const Rect& row)> show_encoding_popup;
  std::function<std::optional<std::string>()> read_clipboard;
  std::function<ClipboardWrite(const std::string& text)> write_clipboard;
  std::function<void()> minimize;
  std::function<void()> hide;
  std::function<void(WindowHandle bar)> toggle_keyboard_viewer;
  std::function<void(WindowHandle bar)> repaint_bar;
  // The system's open and save dialogs for Word documents; none when cancelled.
  std::function<std::optional<std::string>()> choose_document_to_open;
  std::function<std::optional<std::string>(const std::string& suggested_name)> choose_document_to_save;
  // Paints this window now, for a progress line before a long step.
  std::function<void()> repaint;
};

// The zone under the pointer on the current tab (None without a context).
SettingsZone settings_zone_under(LockedBarContext* shared, int x, int y);
// Button down: over a zone it becomes pressed and hovered (true: repaint and capture);
// over empty space nothing is pressed and the caller starts a window drag (false).
bool settings_button_down(LockedBarContext* shared, int x, int y);
// Pointer move: true when the hovered zone changed (repaint).
bool settings_pointer_moved(LockedBarContext* shared, int x, int y);

struct SettingsRelease {
  SettingsZone zone;      // the zone to act on: None unless the press began on it
  WindowHandle bar = 0;   // the floating bar, for the actions that repaint it
};
// Button up: clears the press, hovers the zone under the pointer and tells which zone
// was clicked.
SettingsRelease settings_button_up(LockedBarContext* shared, int x, int y);

// Carries out a click. Takes the context's lock only for its own updates (the hook
// controller is called under it, which the lock order allows) and never holds it across
// a popup, the clipboard or a repaint. Returns whether the window is to be painted again
// (every action but Minimise and Close).
bool perform_settings_action(LockedBarContext* shared, SettingsZone zone, int x, WindowHandle bar,
                             const SettingsPlatform& platform);

// --- painting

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
  FontEncoding conv_source = FontEncoding::Unicode;
  FontEncoding conv_target = FontEncoding::Akruti99;
  std::string conv_input;
  std::string conv_output;
  std::string conv_feedback;
  std::string active_font;
  std::size_t unicode_font_count = 0;
  std::size_t legacy_font_count = 0;
  bool auto_apply_to_apps = false;
  std::string last_target_app;
};

// The appearance, then the context under its lock (defaults without one), then the
// fonts; no lock is held when it returns.
SettingsView gather_settings_view(LockedBarContext* shared);

enum class SettingsFont : std::uint8_t { Inter11, Inter10, Odia13 };
// Right sets the footer's version at the window's right edge; Wrapped breaks a converter
// text into lines within its panel.

struct SettingsText {
  std::string text;
  ZoneRect rect;
  Rgb colour;
  SettingsFont font = SettingsFont::Inter11;
  TextAlign align = TextAlign::Left;
  // Drawn on from where the text before it ends (left-aligned texts only): a line whose
  // parts need different fonts, such as Latin followed by Odia digits.
  bool continues = false;
  friend bool operator==(const SettingsText&, const SettingsText&) = default;
};

// The font for a converter text: the Odia font when it holds Odia letters, Inter for
// anything else (legacy glyph codes are Latin-1 letters, which the Odia face may lack).
SettingsFont converter_text_font(std::string_view text);

// Glyphs the header and rows show that the Inter file lacks (▾ ◐ ─ ✕ ⇄): drawn as
// shapes, coverage over the unit square of a 10-pixel box.
float caret_down_coverage(float u, float v);
float half_circle_coverage(float u, float v);
float minimise_bar_coverage(float u, float v);
float close_cross_coverage(float u, float v);
float swap_arrows_coverage(float u, float v);

struct SettingsShape {
  enum class Kind : std::uint8_t { RoundRect, Dot, Logo, Wordmark, Glyph };
  Kind kind = Kind::RoundRect;
  CoverageSampler glyph = nullptr;  // Glyph
  ZoneRect rect;               // RoundRect, Logo, Wordmark, Glyph
  float radius = 0.0f;         // RoundRect corner, Dot radius
  Rgb fill;                    // also the colour of a dot, a glyph, the wordmark, the logo's hexagon
  std::optional<Rgb> border;   // RoundRect outline; the logo's pencil colour
  float cx = 0.0f;             // Dot centre
  float cy = 0.0f;
  friend bool operator==(const SettingsShape&, const SettingsShape&) = default;
};

// The whole window: the canvas fill, shapes in painter's order, then the texts drawn
// over them.
struct SettingsScene {
  Rgb background;
  std::vector<SettingsShape> shapes;
  std::vector<SettingsText> texts;
};
SettingsScene build_settings_scene(const SettingsView& view);

// The pixel work of one paint: the fill and the shapes (the texts are the platform's).
// The final alpha pass comes after the texts.
void paint_settings_scene(Canvas canvas, const SettingsScene& scene);

}  // namespace quillmark
