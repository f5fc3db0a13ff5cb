/*
 * Turns the settings window's state into a list of shapes and texts to paint. gather_settings_view
 * first collects the window state, appearance, preferences, font catalogue and typing settings
 * into one SettingsView; build_settings_scene then lets SceneBuilder lay out the frame, header and
 * footer, the current tab and, last, the focus ring. Controls take their place from
 * settings_zone_rect and their hovered or pressed look from settings_zone_look, so the drawing
 * follows the zones that the pointer and keyboard code use. The small icons are coverage functions
 * over a unit square, handed to the scene as samplers.
 */
#include "desktop/ui/settings_window/settings_scene.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "core/user_words.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/settings/program_status.hpp"
#include "desktop/product/product.hpp"
#include "desktop/ui/kit/popups.hpp"
#include "desktop/ui/kit/window_requests.hpp"
#include "desktop/ui/render/color.hpp"
#include "desktop/ui/render/logo_icon.hpp"
#include "desktop/ui/settings_window/settings_actions.hpp"

namespace quillmark {

namespace {

using Kind = SettingsZone::Kind;

}  // namespace

// --- glyphs drawn as shapes

namespace {

// A point in the icons' unit square, where y grows downwards.
struct Pt {
  float x, y;
};

// Coverage from a signed distance in unit-square units, one pixel being a tenth.
float coverage_at(float d) { return std::clamp(0.5f - d * 10.0f, 0.0f, 1.0f); }

// Unsigned distance from (u, v) to the segment from a to b. Callers subtract half a stroke width
// to turn the line into a stroke with round ends. a and b must differ, because the squared length
// is the divisor.
float segment_distance(float u, float v, Pt a, Pt b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  // The projection of the point on the line, held to the segment. For the minimise bar and the
  // point (0.5, 0.6), t is 0.5, the nearest point is (0.5, 0.5) and the distance 0.1.
  const float t = std::clamp(((u - a.x) * dx + (v - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(u - (a.x + t * dx), v - (a.y + t * dy));
}

// Signed distance to a triangle (outside positive), as the largest distance to its
// three edge lines: exact inside and along the edges, a little short near the corners.
float triangle_distance(float u, float v, Pt a, Pt b, Pt c) {
  const Pt pts[3] = {a, b, c};
  // Starts below any real distance, so the first edge always replaces it.
  float d = -1e9f;
  for (int i = 0; i < 3; ++i) {
    const Pt p = pts[i], q = pts[(i + 1) % 3], r = pts[(i + 2) % 3];
    // The edge's perpendicular, made unit length below so that the products are true distances. No
    // two corners may coincide, or the length would be zero.
    float nx = q.y - p.y, ny = p.x - q.x;
    const float len = std::hypot(nx, ny);
    nx /= len;
    ny /= len;
    // Thanks to this turn the corners may be given in either winding order; swap_arrows_coverage
    // uses both.
    if (nx * (r.x - p.x) + ny * (r.y - p.y) > 0) {  // point the normal away from the third corner
      nx = -nx;
      ny = -ny;
    }
    // The largest of the three wins because a point is inside only when it lies behind every edge.
    d = std::max(d, nx * (u - p.x) + ny * (v - p.y));
  }
  return d;
}

}  // namespace

// The two upper corners share v = 0.30 and the tip lies at 0.74, so the triangle points down.
float caret_down_coverage(float u, float v) {
  return coverage_at(triangle_distance(u, v, {0.12f, 0.30f}, {0.88f, 0.30f}, {0.5f, 0.74f}));
}

// A ring with its left half filled, for the quick theme button. Both parts are signed distances
// from the centre (0.5, 0.5), negative inside.
float half_circle_coverage(float u, float v) {
  const float r = std::hypot(u - 0.5f, v - 0.5f);
  // A band 0.05 to either side of radius 0.40, so the ring covers radii 0.35 to 0.45.
  const float ring = std::fabs(r - 0.40f) - 0.05f;
  // The maximum of two distances is their intersection: inside the disc and left of the middle.
  const float left_half = std::max(r - 0.40f, u - 0.5f);
  // The minimum joins the two parts. Joining them before the coverage is taken avoids a seam where
  // the half disc meets the ring.
  return coverage_at(std::min(ring, left_half));
}

// A stroke 0.1 thick, one pixel at the usual icon size of 10. At (0.5, 0.55) the distance is 0,
// which gives a coverage of one half; at (0.5, 0.6) it is 0.05 and the coverage is 0.
float minimise_bar_coverage(float u, float v) {
  return coverage_at(segment_distance(u, v, {0.12f, 0.5f}, {0.88f, 0.5f}) - 0.05f);
}

// The nearer of the two diagonals counts, so the crossing is no darker than the arms.
float close_cross_coverage(float u, float v) {
  const float d = std::min(segment_distance(u, v, {0.16f, 0.16f}, {0.84f, 0.84f}),
                           segment_distance(u, v, {0.84f, 0.16f}, {0.16f, 0.84f}));
  return coverage_at(d - 0.055f);
}

// Drawn at 14 pixels by converter_tab. The edge ramp of coverage_at is a tenth of the square, so
// there it spans about 1.4 pixels.
float swap_arrows_coverage(float u, float v) {
  // A right arrow above a left arrow.
  const float d = std::min({segment_distance(u, v, {0.08f, 0.30f}, {0.74f, 0.30f}) - 0.045f,
                            triangle_distance(u, v, {0.62f, 0.12f}, {0.94f, 0.30f}, {0.62f, 0.48f}),
                            segment_distance(u, v, {0.26f, 0.70f}, {0.92f, 0.70f}) - 0.045f,
                            triangle_distance(u, v, {0.38f, 0.52f}, {0.06f, 0.70f}, {0.38f, 0.88f})});
  return coverage_at(d);
}

// Picks one font for a whole text: a single character of the Odia block (U+0B00 to U+0B7F) is
// enough for the Odia font. Text in a legacy glyph encoding is made of other characters and stays
// in Inter, as does empty text.
FontRole converter_text_font(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // next_scalar moves pos past the character it reads, which is what ends the loop.
    const char32_t ch = next_scalar(text, pos);
    if (ch >= 0x0B00 && ch <= 0x0B7F) return SettingsFont::Odia13;
  }
  return SettingsFont::Inter11;
}

// --- painting

SettingsView gather_settings_view(const SettingsWindowState& state, const HookController* hook) {
  // A snapshot for one painting. SceneBuilder reads the view for everything that can change, apart
  // from the zone geometry and build constants, so a new value to show must be filled in here.
  SettingsView view;
  view.appearance = windows_appearance();
  // Letter case does not matter, and every mode other than light is shown as dark.
  view.light = ascii_iequals(view.appearance.mode, "light");
  view.colors = resolve_theme_colors(view.appearance.mode, view.appearance.color_theme);
  view.tab = state.tab;
  view.hover = state.pointer.hover;
  view.pressed = state.pointer.pressed;
  view.conv_source = state.converter.source;
  view.conv_target = state.converter.target;
  view.conv_input = state.converter.input;
  view.conv_output = state.converter.output;
  view.conv_feedback = state.converter.feedback;
  view.service_port = service_port();
  view.focus = state.focus;
  // Without a hook the typing, suggestion and personal word fields keep the defaults of
  // SettingsView.
  if (hook) {
    // Fresh from the controller: a change made here shows at once, before the bar hears of it.
    const TypingConfig config = hook->get_config();
    view.enabled = config.enabled;
    view.layout = config.layout;
    view.encoding = config.encoding;
    view.odia_numerals = config.odia_numerals;
    view.suggest = hook->get_suggest_settings();
    // Only the count leaves the callback, so no reference to the dictionary outlives it.
    view.personal_word_count = hook->with_user_words([](UserWords& w) { return w.personal_words().size(); });
  }
  view.toggle = toggle_key();
  view.preferences = get_preferences();
  view.preferences_feedback = state.preferences_feedback;
  view.words_feedback = state.words_feedback;
  // Never waits for a scan: until the first is in, and while a rescan runs, the tab says so.
  std::optional<SystemFontCatalog> catalog = font_catalog_if_scanned();
  // During a rescan an earlier catalogue still fills the fields below, but this flag makes the
  // Typing tab show its scanning note in place of the counts.
  view.fonts_scanning = !catalog || font_rescan_work().busy();
  if (catalog) {
    // The catalogue is a local copy, so its strings can be moved out. They must not be read from
    // it after this.
    view.active_font = std::move(catalog->active_font);
    view.unicode_font_count = catalog->odia_unicode_fonts.size();
    view.legacy_font_count = catalog->akruti_and_legacy_fonts.size();
    view.auto_apply_to_apps = catalog->auto_apply_to_apps;
    view.last_target_app = std::move(catalog->last_target_app);
  }
  return view;
}

std::string settings_toggle_label(ToggleKey toggle) { return toggle_key_spaced_label(toggle); }

namespace {

// The first n characters; a longer text ends in an ellipsis, so a cut name never
// looks whole.
std::string first_chars(std::string_view text, std::size_t n) {
  // A first pass finds out whether the text fits at all; only then is it known whether room for
  // the ellipsis is needed.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < text.size(); ++i) (void)next_scalar(text, pos);
  // A text of exactly n characters is returned whole.
  if (pos >= text.size()) return std::string(text);
  // The second pass keeps one character fewer, so that the result with its ellipsis has at most n.
  // With n = 34, a name of 35 characters keeps 33. Counting by scalar never cuts a UTF-8 sequence
  // in two.
  std::size_t kept = 0;
  for (std::size_t i = 0; i + 1 < n && kept < text.size(); ++i) (void)next_scalar(text, kept);
  std::string out(text.substr(0, kept));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // Spaces before the cut are gone by now, so the ellipsis follows a visible character.
  return out + "…";
}

// Builds one scene from one view. The helpers append to scene_, and the order of the appends
// matters where shapes overlap: a background has to be added before what lies on it. The view is
// held by reference and must outlive the builder.
class SceneBuilder {
 public:
  explicit SceneBuilder(const SettingsView& view) : v_(view), c_(view.colors) {}

  // Call it once per builder, since the finished scene is moved out at the end.
  Scene build() {
    scene_.background = c_.bg_window;
    // The window panel comes first, because everything else lies on it.
    frame();
    header();
    footer();
    // The numbers are those of the header's labels and of the keyboard's tab order. An unknown tab
    // leaves the middle of the window empty.
    switch (v_.tab) {
      case 0: typing_tab(); break;
      case 1: appearance_tab(); break;
      case 2: converter_tab(); break;
      case 3: info_tab(); break;
      case 4: words_tab(); break;
      default: break;
    }
    focus_ring();
    return std::move(scene_);
  }

 private:
  const SettingsView& v_;
  // Refers into the view's own colours, so it lives as long as v_ does.
  const ThemeColors& c_;
  Scene scene_;

  void panel(ZoneRect r, float radius, Rgb fill, std::optional<Rgb> border) {
    scene_.shapes.push_back(RoundRectShape{r, radius, fill, border});
  }
  void dot(float cx, float cy, float radius, Rgb colour) { scene_.shapes.push_back(DotShape{cx, cy, radius, colour}); }
  // The logo in the accent with its white mark, at the rectangle's proportions.
  void logo(ZoneRect r) { scene_.shapes.push_back(LogoShape{r, c_.accent, WHITE}); }
  // The wordmark in the primary text colour.
  void wordmark(ZoneRect r) {
    scene_.shapes.push_back(GlyphShape{r, &logo_icon::sample_logo_wordmark, c_.text_primary});
  }
  // continues marks a run that goes on after the text added just before it, in the same rectangle
  // but possibly another font. Nothing may be added to the texts between the two.
  void text(std::string t, ZoneRect r, Rgb colour, FontRole font, TextAlign align, bool continues = false) {
    scene_.texts.push_back(SceneText{std::move(t), font, r, align, colour, continues});
  }
  // A glyph shape of `size` pixels centred on (cx, cy).
  void glyph(CoverageSampler sampler, int cx, int cy, Rgb colour, int size = 10) {
    // The right and bottom edges are counted from the left and top ones, so the box is exactly
    // size pixels wide even for an odd size: 11 around 100 gives 95 to 106.
    const ZoneRect box{cx - size / 2, cy - size / 2, cx - size / 2 + size, cy - size / 2 + size};
    scene_.shapes.push_back(GlyphShape{box, sampler, colour});
  }
  static int mid_x(ZoneRect r) { return (r.left + r.right) / 2; }
  static int mid_y(ZoneRect r) { return (r.top + r.bottom) / 2; }

  // Goes through the view's hover and press, so every control reacts to the pointer by the same
  // rule.
  ZoneLook look(SettingsZone z) const { return settings_zone_look(z, v_.hover, v_.pressed); }

  // A button or row on its zone: fill and outline by state, returns the text colour.
  Rgb zone_button(SettingsZone z, float radius = 4.5f) {
    const ZoneLook l = look(z);
    const ZoneRect r = settings_zone_rect(z);
    // Tested before hovered, because a press makes its zone hovered as well and would otherwise
    // never show.
    if (l.pressed) {
      panel(r, radius, blend_rgb(c_.bg_hover, c_.accent, 0.38f), c_.accent);
      return c_.text_primary;
    }
    if (l.hovered) {
      panel(r, radius, c_.bg_hover, c_.accent);
      return c_.accent;
    }
    panel(r, radius, c_.bg_window, c_.border_outer);
    return c_.text_primary;
  }

  // A row with a label at the left and an ON/OFF switch at its right end.
  // odia_tail, when given, ends the label in the Odia font.
  void switch_row(SettingsZone z, std::string label, bool on, std::string odia_tail = {}) {
    // Called first, since it adds the row's panel, which the switch drawn later has to cover.
    const Rgb label_colour = zone_button(z);
    const ZoneRect r = settings_zone_rect(z);
    const int mid = (r.top + r.bottom) / 2;
    // Ends 6 pixels short of the switch, which begins 50 from the right edge.
    const ZoneRect label_rect{r.left + 10, r.top, r.right - 56, r.bottom};
    text(std::move(label), label_rect, label_colour, SettingsFont::Inter11, TextAlign::Left);
    if (!odia_tail.empty())
      text(std::move(odia_tail), label_rect, label_colour, SettingsFont::Odia13, TextAlign::Left, true);
    // 40 by 18 pixels around the row's middle; a radius of 9 is half its height and makes the ends
    // round.
    const ZoneRect pill{r.right - 50, mid - 9, r.right - 10, mid + 9};
    if (on) {
      panel(pill, 9.0f, c_.accent, std::nullopt);
      text("ON", pill, WHITE, SettingsFont::Inter10, TextAlign::Centered);
    } else {
      panel(pill, 9.0f, c_.bg_hover, c_.border_outer);
      text("OFF", pill, c_.text_muted, SettingsFont::Inter10, TextAlign::Centered);
    }
  }

  // A drop-down row: the label and a "▾" at its right end.
  void combo_row(SettingsZone z, std::string label) {
    const Rgb colour = zone_button(z);
    const ZoneRect r = settings_zone_rect(z);
    // The 22 pixels left free hold the caret, whose 10-pixel box runs from 19 to 9 pixels before
    // the right edge.
    text(std::move(label), {r.left + 10, r.top, r.right - 22, r.bottom}, colour, SettingsFont::Inter11,
         TextAlign::Left);
    glyph(&caret_down_coverage, r.right - 14, mid_y(r), colour);
  }

  void centred_button(SettingsZone z, std::string label, FontRole font = SettingsFont::Inter11) {
    const Rgb colour = zone_button(z);
    text(std::move(label), settings_zone_rect(z), colour, font, TextAlign::Centered);
  }

  void card(ZoneRect r) { panel(r, 5.5f, c_.bg_keycap, c_.border_outer); }
  void card_title(ZoneRect card_rect, std::string title) {
    text(std::move(title), {card_rect.left + 10, card_rect.top + 4, card_rect.right - 10, card_rect.top + 26},
         c_.text_primary, SettingsFont::Inter11, TextAlign::Left);
  }
  void two_cards() {
    card(LEFT_CARD);
    card(RIGHT_CARD);
  }

  // The cards leave a gap of 12 pixels between them and end at 300, above the footer band that
  // starts at 308. Texts on the tabs use fixed window coordinates, so moving a card means moving
  // its texts too.
  static constexpr ZoneRect LEFT_CARD{12, 46, 306, 300};
  static constexpr ZoneRect RIGHT_CARD{318, 46, 612, 300};

  // The outlined window, then the header and footer bands. The bands are inset by one pixel so
  // that they do not cover the window's outline.
  void frame() {
    panel({0, 0, SETTINGS_WIDTH, SETTINGS_HEIGHT}, SETTINGS_RADIUS, c_.bg_window, c_.border_outer);
    const Rgb band = blend_rgb(c_.bg_window, c_.bg_keycap, 0.6f);
    const Rgb band_edge = blend_rgb(c_.bg_window, c_.divider, 0.6f);
    panel({1, 1, SETTINGS_WIDTH - 1, 38}, 5.0f, band, band_edge);
    panel({1, 308, SETTINGS_WIDTH - 1, SETTINGS_HEIGHT - 1}, 5.0f, band, band_edge);
  }

  void header() {
    logo({12, 8, 32, 30});
    wordmark({36, 8, 112, 30});

    panel({124, 5, 514, 33}, 5.0f, c_.bg_window, c_.border_outer);
    static constexpr std::string_view labels[] = {"Typing & Fonts", "Appearance", "Converter", "Info", "Words"};
    // The labels have one entry for each tab and must keep the order of the tab kinds.
    for (std::size_t i = 0; i < SETTINGS_TAB_COUNT; ++i) {
      // Counts on from TabTyping, which works only while the tab kinds follow one another in the
      // enumeration.
      const SettingsZone z(static_cast<Kind>(static_cast<std::size_t>(Kind::TabTyping) + i));
      const ZoneRect r = settings_zone_rect(z);
      const ZoneLook l = look(z);
      Rgb colour = c_.text_muted;
      // The current tab comes before the pointer's states: hovering does not change it, and a
      // press only deepens its tint.
      if (i == v_.tab) {
        panel(r, 4.0f, blend_rgb(c_.bg_window, c_.accent, l.pressed ? 0.38f : 0.2f), c_.accent);
        colour = c_.accent;
      } else if (l.pressed) {
        panel(r, 4.0f, blend_rgb(c_.bg_hover, c_.accent, 0.38f), std::nullopt);
        colour = c_.text_primary;
      } else if (l.hovered) {
        panel(r, 4.0f, c_.bg_hover, std::nullopt);
        colour = c_.accent;
      }
      text(std::string(labels[i]), r, colour, SettingsFont::Inter11, TextAlign::Centered);
    }

    // Typing toggle: a pill like the bar's, green while Odia typing is on.
    {
      const SettingsZone z = SettingsZone::BtnToggleHook;
      const ZoneRect r = settings_zone_rect(z);
      const ZoneLook l = look(z);
      // The resting fill; a press or hover replaces it below, while the border keeps telling
      // whether Odia typing is on.
      Rgb fill = v_.enabled ? blend_rgb(c_.bg_window, c_.odia_green, 0.14f) : c_.bg_keycap;
      if (l.pressed)
        fill = v_.enabled ? blend_rgb(c_.bg_hover, c_.odia_green, 0.42f) : blend_rgb(c_.bg_hover, c_.accent, 0.38f);
      else if (l.hovered)
        fill = c_.bg_hover;
      const Rgb border = v_.enabled ? blend_rgb(c_.border_outer, c_.odia_green, 0.45f) : c_.border_outer;
      panel(r, 4.5f, fill, border);
      // The first condition that holds decides: pressed, then hovered, then the typing state.
      const Rgb colour = l.pressed ? WHITE : l.hovered ? c_.accent : v_.enabled ? c_.odia_green : c_.text_primary;
      text(v_.enabled ? "OD" : "EN", r, colour, SettingsFont::Inter11, TextAlign::Centered);
    }
    glyph_button(SettingsZone::BtnQuickTheme, &half_circle_coverage, false);
    glyph_button(SettingsZone::BtnMinimize, &minimise_bar_coverage, false);
    glyph_button(SettingsZone::BtnClose, &close_cross_coverage, true);
  }

  // A header button that has no panel at rest, only its icon. is_close exchanges the accent for
  // the close button's own colours, both for the fill and for the icon under the pointer.
  void glyph_button(SettingsZone z, CoverageSampler sampler, bool is_close) {
    const ZoneRect r = settings_zone_rect(z);
    const ZoneLook l = look(z);
    Rgb colour = c_.text_muted;
    if (l.pressed) {
      panel(r, 4.0f, is_close ? CLOSE_PRESSED : blend_rgb(c_.bg_hover, c_.accent, 0.38f), std::nullopt);
      colour = WHITE;
    } else if (l.hovered) {
      panel(r, 4.0f, is_close ? close_hover_fill(c_) : c_.bg_hover, std::nullopt);
      colour = is_close ? CLOSE_GLYPH_HOVER : c_.accent;
    }
    glyph(sampler, mid_x(r), mid_y(r), colour);
  }

  void footer() {
    // Shows the key reported by toggle_key(), whereas the Info tab's row shows the one held in the
    // preferences.
    text("Global Toggle: " + settings_toggle_label(v_.toggle) + "  \u00B7  Candidate Cycle: Tab / 1\u20139",
         {14, 308, 330, 335}, c_.text_muted, SettingsFont::Inter10, TextAlign::Left);
    text("Quillmark Odia " + std::string(BUILD_TAG), {330, 308, 610, 335}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Right);
  }

  // The left card holds the controls, the right one a sample and the state of the fonts. The
  // sample text is fixed; only its converted form follows the settings.
  void typing_tab() {
    two_cards();
    card_title(LEFT_CARD, "Keyboard Layout & Font Encoding");
    // Any layout other than Remington is labelled Phonetic.
    combo_row(SettingsZone::CmbLayout, v_.layout == InputLayout::Remington ? "Layout:  Remington (Srilipi Typewriter)"
                                                                           : "Layout:  Phonetic (Roman \u2192 Odia)");
    combo_row(SettingsZone::CmbEncoding, "Encoding:  " + std::string(encoding_short_name(v_.encoding)));
    combo_row(SettingsZone::CmbSystemFont, "System Font:  " + v_.active_font);
    centred_button(SettingsZone::BtnRescanFonts, "\u21BB");
    switch_row(SettingsZone::ChkAutoApplyFont, "Auto-Apply Font to Active App", v_.auto_apply_to_apps);
    // Inter has no Odia digits: the label ends in the Odia font.
    switch_row(SettingsZone::ChkOdiaNumerals, "Use Odia Numerals (0\u20139 \u2192 ", v_.odia_numerals,
               "\u0B66\u2013\u0B6F)");
    centred_button(SettingsZone::BtnOpenKbdViewer, "Open Floating Keyboard Layout Map");

    card_title(RIGHT_CARD, "Live Odia Phonetic Engine & Fonts");
    static constexpr std::string_view sample = "\u0B2E\u0B41\u0B01 \u0B06\u0B1C\u0B3F \u0B15\u0B23 "
                                               "\u0B16\u0B3E\u0B07\u0B2C\u0B3F?";
    text("ROMAN PHONETIC:  mu~ aaji kaNa khaibi?", {338, 78, 594, 100}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Left);
    text(std::string(sample), {338, 102, 594, 140}, c_.text_primary, SettingsFont::Odia13, TextAlign::Left);
    text("ACTIVE STREAM (" + std::string(encoding_short_name(v_.encoding)) + ")", {338, 148, 594, 166},
         c_.text_muted, SettingsFont::Inter10, TextAlign::Left);
    // Converted anew for each scene, so the line follows the chosen encoding without a stored
    // result that could go stale.
    const std::string stream = convert_batch(sample, FontEncoding::Unicode, v_.encoding).output;
    // The font is chosen from the result rather than from the encoding, so a stream that holds
    // Odia characters gets a font that has them.
    text(stream, {338, 168, 594, 198}, c_.text_primary, converter_text_font(stream), TextAlign::Left);
    // With 12 Unicode and 3 legacy fonts the line ends in "12 Unicode  ·  3 Akruti". Counts are
    // withheld while scanning, when they may be missing or about to change.
    text(v_.fonts_scanning ? "DETECTED FONTS:  " + std::string(SCANNING_FONTS_NOTE)
                           : "DETECTED FONTS:  " + std::to_string(v_.unicode_font_count) + " Unicode  \u00B7  " +
                                 std::to_string(v_.legacy_font_count) + " Akruti",
         {338, 218, 594, 240}, c_.accent, SettingsFont::Inter10, TextAlign::Left);
    text("Selected Font:  " + v_.active_font, {338, 242, 594, 264}, c_.text_primary, SettingsFont::Inter10,
         TextAlign::Left);
    // An empty name means that no target program is recorded. A known one is cut to 34 characters
    // to fit the line.
    text(v_.last_target_app.empty() ? std::string("Target App:  Auto-detect active window")
                                    : "Target App:  " + first_chars(v_.last_target_app, 34),
         {338, 266, 594, 286}, c_.text_muted, SettingsFont::Inter10, TextAlign::Left);
  }

  void words_tab() {
    two_cards();
    card_title(LEFT_CARD, "Word Suggestions");
    switch_row(SettingsZone::ChkSuggestWords, "Suggest words", v_.suggest.suggest);
    switch_row(SettingsZone::ChkLearnChoices, "Learn from my choices", v_.suggest.learn);
    switch_row(SettingsZone::ChkBestFirst, "Best suggestion first", v_.suggest.best_first);
    text("Tab steps to a suggestion, Shift+Tab back.", {32, 192, 296, 214}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Left);

    card_title(RIGHT_CARD, "Personal Dictionary");
    // The singular is for exactly one, so an empty dictionary reads "0 words".
    text(std::to_string(v_.personal_word_count) + (v_.personal_word_count == 1 ? " word" : " words"),
         {338, 78, 594, 100}, c_.accent, SettingsFont::Inter11, TextAlign::Left);
    text("Your own words, found as you type like", {338, 104, 594, 124}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Left);
    text("the lexicon's: add them here or learn them.", {338, 122, 594, 142}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Left);
    centred_button(SettingsZone::BtnLearnWords, std::string(LEARN_WORDS_LABEL));
    // Both button labels are shared constants, as the report drawn below them is limited text: it
    // is cut at 120 characters and wrapped, starting at y = 224.
    centred_button(SettingsZone::BtnEditWords, std::string(EDIT_WORDS_LABEL));
    // The report's words are Latin; a file's name may hold Odia.
    if (!v_.words_feedback.empty())
      text(first_chars(v_.words_feedback, 120), {332, 224, 602, 292}, c_.accent,
           converter_text_font(v_.words_feedback), TextAlign::Wrapped);
  }

  void appearance_tab() {
    two_cards();
    card_title(LEFT_CARD, "Surface Mode & 8 Color Themes");
    mode_button(SettingsZone::BtnModeDark, "Dark Mode", !v_.light);
    mode_button(SettingsZone::BtnModeLight, "Light Mode", v_.light);
    // Follows the table's size, but each swatch also needs a zone of its own to be drawn in.
    for (std::uint8_t i = 0; i < THEME_SWATCHES.size(); ++i) swatch(i);

    card_title(RIGHT_CARD, "Floating Bar Transparency");
    switch_row(SettingsZone::ChkTransparent, "Semi-Transparent Floating Bar", v_.appearance.transparent);
    text("Idle Opacity Level:  " + std::to_string(v_.appearance.opacity_percent) + "%", {330, 120, 602, 146},
         c_.text_primary, SettingsFont::Inter11, TextAlign::Left);
    centred_button(SettingsZone::BtnOpacityDown, "\u2212");
    // The track, then its fill from the left end in proportion to the idle opacity.
    const ZoneRect track = settings_zone_rect(SettingsZone::BtnOpacityBar);
    // The track reacts to the pointer like a button but treats hover and press alike, so that its
    // fill stays easy to tell from it.
    const ZoneLook track_look = look(SettingsZone::BtnOpacityBar);
    panel(track, 4.5f, track_look.hovered || track_look.pressed ? c_.bg_hover : c_.bg_window,
          track_look.hovered || track_look.pressed ? c_.accent : c_.border_outer);
    // Turns the percentage into pixels of fill, measured from the track's left end.
    const int w = opacity_fill_width(v_.appearance.opacity_percent);
    // A fill of 4 pixels or less is left out, leaving the bare track. The rectangle is written out
    // in numbers, so if the slider's zone moves, 370, 154 and 174 have to move with it.
    if (w > 4) panel({370, 154, 370 + w, 174}, 3.5f, c_.accent, std::nullopt);
    centred_button(SettingsZone::BtnOpacityUp, "+");
    switch_row(SettingsZone::ChkOpaqueHover, "100% Opaque on Mouse Hover", v_.appearance.opaque_on_hover);
    text("Live Sync: All theme & opacity changes update", {330, 244, 602, 262}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Left);
    text("both Settings and the Floating Bar immediately.", {330, 262, 602, 280}, c_.text_muted,
         SettingsFont::Inter10, TextAlign::Left);
  }

  // One of a pair that behaves like radio buttons: the filled or hollow circle tells the choice
  // even when hover gives both the same colours.
  void mode_button(SettingsZone z, std::string_view label, bool active) {
    const ZoneLook l = look(z);
    const ZoneRect r = settings_zone_rect(z);
    // The active button has a tint at rest. Hover and press replace the tint, but its accent
    // border remains.
    Rgb fill = active ? blend_rgb(c_.bg_window, c_.accent, 0.16f) : c_.bg_window;
    if (l.pressed)
      fill = blend_rgb(c_.bg_hover, c_.accent, 0.38f);
    else if (l.hovered)
      fill = c_.bg_hover;
    panel(r, 4.5f, fill, active || l.hovered || l.pressed ? c_.accent : c_.border_outer);
    // A press without hover leaves the inactive label in the primary colour, while the active one
    // keeps the accent.
    const Rgb colour = active || l.hovered ? c_.accent : c_.text_primary;
    text(std::string(active ? "\u25CF " : "\u25CB ") + std::string(label), r, colour, SettingsFont::Inter11,
         TextAlign::Centered);
  }

  void swatch(std::uint8_t i) {
    const SettingsZone z = SettingsZone::Swatch(i);
    const ZoneRect r = settings_zone_rect(z);
    const ZoneLook l = look(z);
    // Compared by the theme's key, not by its label. A stored theme that matches no key leaves
    // every swatch unmarked.
    const bool current = v_.appearance.color_theme == THEME_SWATCHES[i].key;
    // Chosen before the outline, so the current swatch shows hover and press in its inner panel
    // too.
    Rgb fill = l.pressed ? blend_rgb(c_.bg_hover, c_.accent, 0.38f) : l.hovered ? c_.bg_hover : c_.bg_window;
    if (current) {
      // A two-pixel accent outline: the accent panel, the fill inset by two pixels.
      panel(r, 4.5f, c_.accent, std::nullopt);
      panel({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, 3.0f, fill, std::nullopt);
    } else {
      panel(r, 4.5f, fill, l.hovered || l.pressed ? c_.accent : c_.border_outer);
    }
    // Halved as a float, so a row of odd height keeps its true middle: edges 80 and 107 give 93.5,
    // where integers would give 93.
    const float cy = static_cast<float>(r.top + r.bottom) / 2.0f;
    dot(static_cast<float>(r.left) + 17.0f, cy, 6.0f, THEME_SWATCHES[i].dot);
    // Starts 30 pixels in, clear of the dot, whose right edge lies at 17 + 6 = 23.
    text(std::string(THEME_SWATCHES[i].label), {r.left + 30, r.top, r.right - 6, r.bottom},
         current ? c_.accent : c_.text_primary, SettingsFont::Inter11, TextAlign::Left);
  }

  // One wide card in place of two. It shows the converter's texts as the view holds them; no
  // conversion is run while painting.
  void converter_tab() {
    card({12, 46, 612, 300});
    centred_button(SettingsZone::BtnConvSource, std::string(encoding_short_name(v_.conv_source)));
    {
      const Rgb colour = zone_button(SettingsZone::BtnConvSwap);
      const ZoneRect r = settings_zone_rect(SettingsZone::BtnConvSwap);
      // Larger than the other icons, since two arrows share its square. It takes the colour that
      // zone_button returned and so follows hover and press.
      glyph(&swap_arrows_coverage, mid_x(r), mid_y(r), colour, 14);
    }
    centred_button(SettingsZone::BtnConvTarget, std::string(encoding_short_name(v_.conv_target)));
    centred_button(SettingsZone::BtnConvPaste, "Paste Clipboard");
    centred_button(SettingsZone::BtnConvCopy, "Copy Output");
    text_panel({22, 92, 306, 252}, "SOURCE TEXT", v_.conv_input, "Click 'Paste Clipboard' or 'Sample' below...");
    text_panel({318, 92, 602, 252}, "CONVERTED OUTPUT", v_.conv_output, "Converted output appears here...");
    centred_button(SettingsZone::BtnConvDocument, std::string(CONVERT_DOCUMENT_LABEL), SettingsFont::Inter10);
    centred_button(SettingsZone::BtnSampleAkruti, "Sample Akruti");
    centred_button(SettingsZone::BtnSampleUnicode, "Sample Unicode");
    // Odia characters the target cannot show are named in the Odia font.
    if (!v_.conv_feedback.empty())
      text(v_.conv_feedback, {308, 260, 602, 290}, c_.accent, converter_text_font(v_.conv_feedback), TextAlign::Left);
  }

  // A read-only box for either side of the converter. It belongs to no zone and so has no hover or
  // press look.
  void text_panel(ZoneRect r, std::string label, const std::string& content, std::string hint) {
    panel(r, 4.5f, c_.bg_window, c_.border_outer);
    text(std::move(label), {r.left + 10, r.top + 4, r.right - 10, r.top + 22}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Left);
    // Begins 4 pixels below the label's line, which ends at top + 22.
    const ZoneRect body{r.left + 10, r.top + 26, r.right - 10, r.bottom - 8};
    // The hint is muted and in Inter; real content takes the primary colour and the font its
    // characters need.
    if (content.empty())
      text(std::move(hint), body, c_.text_muted, SettingsFont::Inter10, TextAlign::Wrapped);
    else
      text(content, body, c_.text_primary, converter_text_font(content), TextAlign::Wrapped);
  }

  // The keyboard's focus, around its zone and over everything else.
  void focus_ring() {
    // No ring is drawn before the keyboard has given a zone the focus, or after it was cleared.
    if (v_.focus == SettingsZone::None) return;
    // The ring lies two pixels outside the control, so the control's own border stays visible.
    const ZoneRect z = settings_zone_rect(v_.focus);
    scene_.shapes.push_back(FocusRingShape{{z.left - 2, z.top - 2, z.right + 2, z.bottom + 2}, c_.accent});
  }

  // Build details on the left, preferences on the right. The switches show the stored preferences:
  // "Start with Odia on" is about the next start and may differ from the live state in the header.
  void info_tab() {
    two_cards();
    card_title(LEFT_CARD, "Version Control & Build Artifacts");
    const std::string lines[] = {
        "Build Version:  " + std::string(BUILD_TAG),
        "App Binary:  " + std::string(EXE_FILENAME),
        "Setup File:  " + std::string(SETUP_FILENAME),
        "Output Path:  " + default_setup_file_path(),
        "Phonetic Dictionary:  v" + std::string(DICTIONARY_VERSION),
        settings_page_line(v_.service_port),
    };
    // Rows are 28 pixels apart. The sixth starts at 80 + 5 * 28 = 220 and ends at 242; the card
    // has room for eight, the last ending at 298.
    int top = 80;
    for (const std::string& line : lines) {
      text(line, {22, top, 302, top + 22}, c_.text_primary, SettingsFont::Inter10, TextAlign::Left);
      top += 28;
    }
    card_title(RIGHT_CARD, "Your Settings");
    const Preferences& p = v_.preferences;
    switch_row(SettingsZone::ChkRememberTyping, "Remember typing settings", p.remember_typing);
    switch_row(SettingsZone::ChkStartOn, "Start with Odia on", p.start_enabled);
    switch_row(SettingsZone::ChkPauseFullScreen, "Pause in full screen", p.pause_full_screen);
    // One click steps to the next key, as a cycling button does elsewhere here.
    const Rgb key_colour = zone_button(SettingsZone::BtnToggleKey);
    const ZoneRect key_row = settings_zone_rect(SettingsZone::BtnToggleKey);
    text("Toggle key:  " + std::string(toggle_key_label(p.toggle_key)),
         {key_row.left + 10, key_row.top, key_row.right - 10, key_row.bottom}, key_colour, SettingsFont::Inter11,
         TextAlign::Left);
    centred_button(SettingsZone::BtnOffInFront, "Always off in this program");
    // Counts the list of programs itself, so the line changes as soon as the saved list does.
    const std::size_t n = p.off_in_programs.size();
    text("Odia stays off in " + std::to_string(n) + (n == 1 ? " program" : " programs"), {338, 254, 594, 274},
         c_.text_muted, SettingsFont::Inter10, TextAlign::Left);
    // Feedback has a single line below the count, hence the cut at 44 characters.
    if (!v_.preferences_feedback.empty())
      text(first_chars(v_.preferences_feedback, 44), {338, 274, 594, 294}, c_.accent, SettingsFont::Inter10,
           TextAlign::Left);
  }
};

}  // namespace

// The view is needed only during the call: the scene owns copies of its texts and colours.
Scene build_settings_scene(const SettingsView& view) { return SceneBuilder(view).build(); }

}  // namespace quillmark
