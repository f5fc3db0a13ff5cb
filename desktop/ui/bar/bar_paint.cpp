/*
 * Turns a BarView into a list of shapes and texts, drawing nothing itself. build_bar_scene adds
 * shapes from back to front: panel, toggle pill, highlight, icons, rules and then the strip's
 * chips. layout_strip decides what the strip says and is also used for the screen reader's text,
 * so it must stay free of drawing. Colours follow the pointer through the same pressed and hovered
 * tests for shapes and labels, which keeps a label readable on its fill.
 */
#include "desktop/ui/bar/bar_paint.hpp"

#include <algorithm>
#include <cmath>

#include "desktop/settings/program_status.hpp"
#include "desktop/ui/kit/pause_text.hpp"
#include "desktop/ui/render/logo_icon.hpp"

namespace quillmark {

namespace {

constexpr float BUTTON_RADIUS = 4.5f;
constexpr float CHIP_RADIUS = 3.5f;
constexpr ZoneRect ENABLED_LABEL_RECT{49, 5, 74, 26};
// bar_access.cpp has the same rectangle as STRIP_RECT; the two must change together, or a reader's
// bounds leave the drawn strip.
constexpr ZoneRect HINT_RECT{10, 31, STRIP_RIGHT, 50};
constexpr ZoneRect KEYBOARD_ICON_RECT{322, 8, 337, 23};
constexpr ZoneRect SETTINGS_ICON_RECT{345, 8, 360, 23};
constexpr int SEPARATOR_XS[] = {80, 315};
constexpr int SEPARATOR_TOP = 8;
constexpr int SEPARATOR_BOTTOM = 22;  // inclusive
constexpr int STRIP_RULE_Y = 30;
// Equal to HINT_RECT's left edge, so the typed word starts where the hint did.
constexpr int STRIP_TEXT_LEFT = 10;

// Text colour of a plain button label: white while pressed, the accent under the
// pointer, else the given rest colour.
Rgb label_colour(HitZone zone, const PressTracker<HitZone>& pointer, Rgb hovered, Rgb rest) {
  // Pressed is asked first, so it wins should both tests hold.
  if (zone_is_pressed(zone, pointer.hover, pointer.pressed)) return WHITE;
  if (zone_is_hovered(zone, pointer.hover, pointer.pressed)) return hovered;
  return rest;
}

}  // namespace

std::string bar_hint(bool enabled, ToggleKey toggle) {
  // Without a key the templates cannot be used, since both name one; these texts leave out that
  // part.
  if (toggle == ToggleKey::None)
    return enabled ? "mun → ମୁଁ (Tab: ମୁନ) · khaibi → ଖାଇବି" : "English Active · Click EN for Odia";
  std::string hint(enabled ? HINT_ENABLED : HINT_DISABLED);
  constexpr std::string_view DEFAULT_KEY = "Ctrl+Space";
  // Both templates must contain DEFAULT_KEY: if find() came back with npos, replace() would throw
  // std::out_of_range.
  hint.replace(hint.find(DEFAULT_KEY), DEFAULT_KEY.size(), toggle_key_label(toggle));
  return hint;
}

std::string_view layout_label(InputLayout layout) {
  return layout == InputLayout::Remington ? "Remington ▾" : "Phonetic (Odia) ▾";
}

// The first case that applies fills the strip alone: a failed hook, then a pause, then the hint,
// then the word with its chips. In the last case x runs from left to right, and measure must use
// the font that draws the text, or chips would overlap or cut their words.
StripLayout layout_strip(const BarView& view, const ThemeColors& t, const MeasureInFont& measure) {
  StripLayout out;
  const SessionSnapshot& session = view.bar.shown;
  const LiveCandidates& word = session.word;
  if (view.hook_failed) {
    out.texts.push_back({std::string(HOOK_FAILED_TEXT), BarFont::Odia, HINT_RECT, TextAlign::Left, t.text_primary});
    return out;
  }
  // Nothing of the keys, only why they are not composed.
  if (const auto pause = typing_pause_text(session.config.enabled, session.pause)) {
    out.texts.push_back({std::string(*pause), BarFont::Odia, HINT_RECT, TextAlign::Left, t.accent});
    return out;
  }
  // A raw word without candidates still shows the hint, so the loop below has at least one chip to
  // try.
  if (word.raw_word.empty() || word.candidates.empty()) {
    out.texts.push_back({bar_hint(session.config.enabled, session.toggle), BarFont::Odia, HINT_RECT,
                         TextAlign::Left, t.text_muted});
    return out;
  }
  int x = STRIP_TEXT_LEFT;
  std::string label = word.raw_word + " →";
  // 6 pixels of slack, then a gap of 4: a label measured at 40 fills 10 to 56, and the first chip
  // starts at 60.
  const int label_w = measure(BarFont::Odia, label) + 6;
  out.texts.push_back({std::move(label), BarFont::Odia, {x, 31, x + label_w, 50}, TextAlign::Left, t.accent});
  x += label_w + 4;
  for (std::size_t i = 0; i < word.candidates.size(); ++i) {
    const bool selected = i == word.selected;
    std::string chip = std::to_string(i + 1) + ". " + word.candidates[i];
    if (selected) chip += " ✓";
    // Measured after the tick is added, so the selected chip is wide enough for it. A text of 30
    // gives a chip of 40, and the next one starts 44 further on.
    const int w = measure(BarFont::Odia, chip) + 10;
    // Stops at the first chip that does not fit instead of trying shorter ones after it, so the
    // numbers shown have no gaps. A chip ending exactly at 320 is still drawn.
    if (x + w > STRIP_RIGHT) break;
    const ZoneRect rect{x, 32, x + w, 49};
    // Suggestions wear a green outline and text, as completions do elsewhere; the
    // selection's tint and accent text win over the green text.
    const bool suggestion = i < word.suggested.size() && word.suggested[i];
    // word.suggested may be shorter than the candidates; a chip past its end counts as no
    // suggestion. A chip neither selected nor suggested gets no shape, only its text.
    const Rgb tint = selected ? blend_rgb(t.bg_window, t.accent, 0.18f) : t.bg_window;
    if (suggestion)
      out.shapes.push_back({rect, CHIP_RADIUS, tint, blend_rgb(t.bg_window, t.odia_green, 0.6f)});
    else if (selected)
      out.shapes.push_back({rect, CHIP_RADIUS, tint, std::nullopt});
    const Rgb ink = selected ? t.accent : suggestion ? t.odia_green : t.text_primary;
    out.texts.push_back({std::move(chip), BarFont::Odia, rect, TextAlign::Centered, ink});
    x += w + 4;
  }
  return out;
}

BarScene build_bar_scene(const BarView& view, const ThemeColors& t, const MeasureInFont& measure) {
  BarScene scene;
  const BarState& bar = view.bar;
  const PressTracker<HitZone>& pointer = bar.pointer;
  const bool enabled = bar.shown.config.enabled;
  const OpenGeometry geom = open_geometry(bar.expand_progress);
  // While the bar opens only the left edge moves. Buttons and texts keep their final places, and
  // bar_layer limits the picture to the panel.
  const int left = geom.left;
  scene.background = t.bg_window;
  scene.panel = {left, 0, BAR_WIDTH, BAR_HEIGHT};
  // The two fades multiply: an opacity of 0.8 halfway through a fade of 0.5 gives 0.4.
  scene.opacity = bar.current_opacity * geom.alpha_factor;

  const auto pressed = [&](HitZone z) { return zone_is_pressed(z, pointer.hover, pointer.pressed); };
  const auto hovered = [&](HitZone z) { return zone_is_hovered(z, pointer.hover, pointer.pressed); };
  auto& shapes = scene.shapes;

  shapes.push_back(RoundRectShape{scene.panel, static_cast<float>(BAR_RADIUS), t.bg_window, t.border_outer});
  // The strip's ground, one pixel in from the sides and the bottom so that the panel's border
  // stays visible.
  shapes.push_back(RoundRectShape{{left + 1, 30, BAR_WIDTH - 1, BAR_HEIGHT - 1}, 5.0f,
                                  blend_rgb(t.bg_window, t.bg_keycap, 0.45f), std::nullopt});

  // The language toggle's pill and status dot.
  Rgb pill;
  // A press wins over hovering, and hovering over the on or off colour. Only the pressed and
  // resting fills depend on enabled.
  if (pressed(HitZone::ToggleOdia)) {
    pill = enabled ? blend_rgb(t.bg_hover, t.odia_green, 0.42f) : blend_rgb(t.bg_hover, t.accent, 0.38f);
  } else if (hovered(HitZone::ToggleOdia)) {
    pill = t.bg_hover;
  } else if (enabled) {
    pill = blend_rgb(t.bg_window, t.odia_green, 0.14f);
  } else {
    pill = t.bg_keycap;
  }
  const Rgb pill_border = enabled ? blend_rgb(t.border_outer, t.odia_green, 0.45f) : t.border_outer;
  shapes.push_back(RoundRectShape{hit_zone_rect(HitZone::ToggleOdia), BUTTON_RADIUS, pill, pill_border});
  const Rgb dot = pressed(HitZone::ToggleOdia) ? WHITE : enabled ? t.odia_green : t.text_muted;
  shapes.push_back(DotShape{44.0f, 15.5f, 3.0f, dot});

  // Marks the open keyboard map while the pointer is elsewhere. It comes before the highlight,
  // which would lie over it.
  if (view.viewer_shown && !hovered(HitZone::ToggleKeyboardMap)) {
    shapes.push_back(RoundRectShape{hit_zone_rect(HitZone::ToggleKeyboardMap), BUTTON_RADIUS,
                                    blend_rgb(t.bg_window, t.accent, 0.16f), std::nullopt});
  }

  // At most one zone is highlighted. Its fill must come before the icons, or it would cover them.
  if (const HitZone h = highlighted_zone(pointer.hover, pointer.pressed); h != HitZone::None) {
    const bool close = h == HitZone::CloseBar;
    Rgb fill;
    if (pressed(h)) {
      fill = close ? CLOSE_PRESSED : blend_rgb(t.bg_hover, t.accent, 0.38f);
    } else {
      fill = close ? close_hover_fill(t) : t.bg_hover;
    }
    shapes.push_back(RoundRectShape{hit_zone_rect(h), BUTTON_RADIUS, fill, std::nullopt});
  }

  shapes.push_back(LogoShape{hit_zone_rect(HitZone::BrandIcon), t.accent, WHITE});
  // An open viewer keeps the icon in the accent colour even at rest, to go with the tint behind
  // it.
  const Rgb keyboard = pressed(HitZone::ToggleKeyboardMap)                         ? WHITE
                       : (hovered(HitZone::ToggleKeyboardMap) || view.viewer_shown) ? t.accent
                                                                                 : t.text_primary;
  shapes.push_back(GlyphShape{KEYBOARD_ICON_RECT, &logo_icon::sample_keyboard_icon, keyboard});
  const Rgb settings = pressed(HitZone::OpenSettings)   ? WHITE
                       : hovered(HitZone::OpenSettings) ? t.accent
                                                        : t.text_primary;
  shapes.push_back(GlyphShape{SETTINGS_ICON_RECT, &logo_icon::sample_settings_icon, settings});

  const Rgb separator = blend_rgb(t.bg_window, t.divider, 0.7f);
  for (int x : SEPARATOR_XS) {
    // A separator left of the opening panel is skipped: with left at 100 the one at 80 is missing
    // and the one at 315 is drawn. Both ends count, so a run is 22 - 8 + 1 = 15 pixels long.
    if (x > left) shapes.push_back(PixelRun{x, SEPARATOR_TOP, SEPARATOR_BOTTOM - SEPARATOR_TOP + 1, true, separator});
  }
  // Runs from left + 1 to BAR_WIDTH - 2 inclusive, which keeps the border's column free on both
  // sides.
  shapes.push_back(PixelRun{left + 1, STRIP_RULE_Y, (BAR_WIDTH - 2) - (left + 1) + 1, false,
                            blend_rgb(t.bg_window, t.divider, 0.75f)});

  // The chips go in after the strip's ground and rule so that they lie on top; their texts wait
  // for the text list below.
  StripLayout strip = layout_strip(view, t, measure);
  for (RoundRectShape& chip : strip.shapes) shapes.push_back(std::move(chip));

  auto& texts = scene.texts;
  // label_colour does not serve here, because the hovered and resting colours both change with
  // enabled.
  Rgb enabled_colour;
  if (pressed(HitZone::ToggleOdia)) {
    enabled_colour = WHITE;
  } else if (hovered(HitZone::ToggleOdia)) {
    enabled_colour = enabled ? blend_rgb(t.odia_green, WHITE, 0.35f) : t.accent;
  } else {
    enabled_colour = enabled ? t.odia_green : t.text_primary;
  }
  texts.push_back({enabled ? "OD" : "EN", BarFont::Inter, ENABLED_LABEL_RECT, TextAlign::Centered, enabled_colour});
  texts.push_back({std::string(layout_label(bar.shown.config.layout)), BarFont::Inter, hit_zone_rect(HitZone::LayoutDropdown),
                   TextAlign::Centered, label_colour(HitZone::LayoutDropdown, pointer, t.accent, t.text_primary)});
  texts.push_back({std::string(encoding_short_name(bar.shown.config.encoding)) + " ▾", BarFont::Inter, hit_zone_rect(HitZone::EncodingDropdown),
                   TextAlign::Centered, label_colour(HitZone::EncodingDropdown, pointer, t.accent, t.text_primary)});
  for (SceneText& text : strip.texts) texts.push_back(std::move(text));
  texts.push_back({"─", BarFont::Inter, hit_zone_rect(HitZone::MinimizeBar), TextAlign::Centered,
                   label_colour(HitZone::MinimizeBar, pointer, t.accent, t.text_muted)});
  // Hovering takes CLOSE_GLYPH_HOVER and not the accent, as the fill behind it is the close
  // button's own.
  texts.push_back({"✕", BarFont::Inter, hit_zone_rect(HitZone::CloseBar), TextAlign::Centered,
                   label_colour(HitZone::CloseBar, pointer, CLOSE_GLYPH_HOVER, t.text_muted)});
  return scene;
}

// The radius is the one the panel was drawn with, so the cut follows the border. The opacity is
// handed on here and is not mixed into the scene's colours.
LayerOutline bar_layer(const BarScene& scene) {
  return {scene.panel, static_cast<float>(BAR_RADIUS), scene.opacity};
}

}  // namespace quillmark
