/*
 * Checks what the bar draws for a given state, with no window involved. The tests fill in a
 * BarState, let build_bar_scene or layout_strip turn it into lists of shapes and texts, and
 * compare rectangles, colours and strings with worked-out values. The lists are in painting order,
 * so an index in an expectation also fixes what lies over what. Text is measured through a
 * callback, here a fixed width per character, which lets the rectangles be computed by hand. The
 * last tests paint a scene's shapes into a pixel buffer, and two of them then run
 * finalize_premultiplied_alpha, which works on the pixels the painting left.
 */
#include "desktop/ui/bar/bar_paint.hpp"
#include "desktop/settings/program_status.hpp"
#include "desktop/ui/settings_window/settings_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/text.hpp"
#include "desktop/ui/render/color.hpp"
#include "desktop/ui/render/logo_icon.hpp"

namespace quillmark {
namespace {

// The theme is resolved on the first call and kept in a function-local static, so the reference
// stays valid for the whole run and a test can hold it as const ThemeColors& without a copy.
const ThemeColors& dark() {
  static const ThemeColors t = resolve_theme_colors("dark", "charcoal");
  return t;
}

// Seven pixels per character: enough to tell chips apart and to reach x = 320.
int fixed_width(FontRole, std::string_view text) { return 7 * static_cast<int>(count_scalars(text)); }

// Full progress gives the panel its whole width, 368 from x = 0. The other fields keep their
// defaults: no word, no pause, nothing hovered or pressed, full opacity. A test then changes just
// the fields it is about.
BarState open_bar(bool enabled) {
  BarState s;
  s.shown.config.enabled = enabled;
  s.expand_progress = 1.0f;
  return s;
}

// Picks one alternative out of the shape variant and keeps the scene's order, so at(0) is the
// first of that kind to be painted. The result holds copies and may outlive the scene.
template <class Shape>
std::vector<Shape> shapes_of(const BarScene& scene) {
  std::vector<Shape> out;
  for (const SceneShape& shape : scene.shapes)
    if (auto* s = std::get_if<Shape>(&shape)) out.push_back(*s);
  return out;
}

// Finds a shape by its exact rectangle and returns the first match, the one painted earliest. A
// second shape on the same rectangle goes unnoticed, so tests that care about doubles count them
// instead. The pointer leads into scene.shapes and is good only while that scene lives unchanged.
const RoundRectShape* round_rect_at(const BarScene& scene, ZoneRect rect) {
  for (const SceneShape& shape : scene.shapes)
    if (auto* s = std::get_if<RoundRectShape>(&shape); s && s->rect == rect) return s;
  return nullptr;
}

// Looks for the whole string, arrow and tick included, so a changed label gives nullptr rather
// than a near match. The pointer leads into scene.texts, with the same lifetime limit as
// round_rect_at.
const SceneText* text_of(const BarScene& scene, std::string_view text) {
  for (const SceneText& t : scene.texts)
    if (t.text == text) return &t;
  return nullptr;
}

// Fixes the full inventory of a bar at rest: ten shapes and six texts. An element added in the
// middle moves the indices after it, here and in the other tests that read shapes or texts by
// position.
TEST(BarPaint, AnOpenIdleBarDrawsEveryElementInPainterOrder) {
  const ThemeColors& t = dark();
  const BarScene scene = build_bar_scene(open_bar(false), t, fixed_width);
  EXPECT_EQ(scene.background, t.bg_window);
  EXPECT_EQ(scene.panel, (ZoneRect{0, 0, 368, 52}));
  EXPECT_FLOAT_EQ(scene.opacity, 1.0f);

  // Nothing hovered, no viewer, no word: no highlight, no mark, no chip.
  ASSERT_EQ(scene.shapes.size(), 10u);
  // std::get throws if the shape at an index is of another kind, so these lines check the type as
  // well as the place. The size check before them is an ASSERT because going on with a shorter
  // list would read past its end.
  const auto& panel = std::get<RoundRectShape>(scene.shapes[0]);
  EXPECT_EQ(panel.rect, (ZoneRect{0, 0, 368, 52}));
  EXPECT_FLOAT_EQ(panel.radius, 6.0f);
  EXPECT_EQ(panel.fill, t.bg_window);
  EXPECT_EQ(panel.border, t.border_outer);
  const auto& strip = std::get<RoundRectShape>(scene.shapes[1]);
  // The strip sits one pixel inside the panel on the left, right and bottom (1, 367 = 368 - 1, 51
  // = 52 - 1), which leaves the panel's border visible. Its radius is one less than the panel's 6
  // for the same inset.
  EXPECT_EQ(strip.rect, (ZoneRect{1, 30, 367, 51}));
  EXPECT_FLOAT_EQ(strip.radius, 5.0f);
  EXPECT_EQ(strip.fill, blend_rgb(t.bg_window, t.bg_keycap, 0.45f));
  EXPECT_FALSE(strip.border);
  const auto& pill = std::get<RoundRectShape>(scene.shapes[2]);
  EXPECT_EQ(pill.rect, hit_zone_rect(HitZone::ToggleOdia));
  EXPECT_FLOAT_EQ(pill.radius, 4.5f);
  const auto& dot = std::get<DotShape>(scene.shapes[3]);
  // With radius 3 around (44, 15.5) the dot covers x from 41 to 47, which leaves two pixels before
  // the label's box starts at 49.
  EXPECT_FLOAT_EQ(dot.cx, 44.0f);
  EXPECT_FLOAT_EQ(dot.cy, 15.5f);
  EXPECT_FLOAT_EQ(dot.radius, 3.0f);
  const auto& logo = std::get<LogoShape>(scene.shapes[4]);
  EXPECT_EQ(logo.rect, (ZoneRect{10, 5, 29, 26}));
  EXPECT_EQ(logo.hexagon, t.accent);
  EXPECT_EQ(logo.pencil, WHITE);
  const auto& keyboard = std::get<GlyphShape>(scene.shapes[5]);
  EXPECT_EQ(keyboard.rect, (ZoneRect{322, 8, 337, 23}));
  // Both icons are GlyphShapes with boxes of 15 by 15, so the sampler's address is what tells the
  // keyboard from the settings icon.
  EXPECT_EQ(keyboard.sampler, &logo_icon::sample_keyboard_icon);
  EXPECT_EQ(keyboard.colour, t.text_primary);
  const auto& settings = std::get<GlyphShape>(scene.shapes[6]);
  EXPECT_EQ(settings.rect, (ZoneRect{345, 8, 360, 23}));
  EXPECT_EQ(settings.sampler, &logo_icon::sample_settings_icon);
  EXPECT_EQ(settings.colour, t.text_primary);
  const auto& sep1 = std::get<PixelRun>(scene.shapes[7]);
  const auto& sep2 = std::get<PixelRun>(scene.shapes[8]);
  // A vertical run is one pixel wide and goes down from y: 8 with length 15 covers rows 8 to 22,
  // the same rows as the icons.
  EXPECT_EQ((std::tuple{sep1.x, sep1.y, sep1.length, sep1.vertical}), (std::tuple{80, 8, 15, true}));
  EXPECT_EQ((std::tuple{sep2.x, sep2.y, sep2.length, sep2.vertical}), (std::tuple{315, 8, 15, true}));
  EXPECT_EQ(sep1.colour, blend_rgb(t.bg_window, t.divider, 0.7f));
  const auto& rule = std::get<PixelRun>(scene.shapes[9]);
  // Starting at x = 1 with length 366, the rule ends on pixel 366, the last one inside the right
  // border. It lies on row 30, the top row of the strip, and comes after the strip in the list so
  // that it is painted over it.
  EXPECT_EQ((std::tuple{rule.x, rule.y, rule.length, rule.vertical}), (std::tuple{1, 30, 366, false}));
  EXPECT_EQ(rule.colour, blend_rgb(t.bg_window, t.divider, 0.75f));

  ASSERT_EQ(scene.texts.size(), 6u);
  const std::vector<std::string> texts = {"EN", "Phonetic (Odia) ▾", "Odia Unicode ▾", std::string(HINT_DISABLED),
                                          "─", "✕"};
  // The positions matter beyond this test: 0 is the toggle's label, 1 the layout, 2 the encoding,
  // and the strip's texts start at 3. With a hint the strip gives one text, so the two window
  // buttons follow at 4 and 5.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(scene.texts[i].text, texts[i]);
  EXPECT_EQ(scene.texts[0].rect, (ZoneRect{49, 5, 74, 26}));
  EXPECT_EQ(scene.texts[1].rect, hit_zone_rect(HitZone::LayoutDropdown));
  EXPECT_EQ(scene.texts[2].rect, hit_zone_rect(HitZone::EncodingDropdown));
  // The hint's box ends at 320, the same limit that the candidate chips keep to. Being
  // left-aligned, it starts at x = 10, where the typed word starts too.
  EXPECT_EQ(scene.texts[3].rect, (ZoneRect{10, 31, 320, 50}));
  EXPECT_EQ(scene.texts[3].align, TextAlign::Left);
  EXPECT_EQ(scene.texts[3].font, BarFont::Odia);
  EXPECT_EQ(scene.texts[3].colour, t.text_muted);
  EXPECT_EQ(scene.texts[4].rect, hit_zone_rect(HitZone::MinimizeBar));
  EXPECT_EQ(scene.texts[5].rect, hit_zone_rect(HitZone::CloseBar));
  // Index 3 is left out because the strip's text is the exception: it uses the Odia font and is
  // aligned left.
  for (std::size_t i : {0u, 1u, 2u, 4u, 5u}) {
    EXPECT_EQ(scene.texts[i].font, BarFont::Inter);
    EXPECT_EQ(scene.texts[i].align, TextAlign::Centered);
  }
  EXPECT_EQ(scene.texts[4].colour, t.text_muted);
  EXPECT_EQ(scene.texts[5].colour, t.text_muted);
}

// Runs the toggle through both typing states at rest, hovered and pressed. The pill's fill, the
// label and the dot change with the pointer, while the border depends on the typing state alone. A
// press counts only while the pointer is still on the toggle, as the last row shows.
TEST(BarPaint, TheToggleShowsTheTypingStateAndItsPress) {
  const ThemeColors& t = dark();
  struct Case {
    bool enabled;
    HitZone hovered, pressed;
    Rgb pill, border, dot, label;
    const char* text;
  };
  // Shared by the rows with typing enabled, since neither hover nor press changes the border
  // there.
  const Rgb green_border = blend_rgb(t.border_outer, t.odia_green, 0.45f);
  const Case cases[] = {
      {false, HitZone::None, HitZone::None, t.bg_keycap, t.border_outer, t.text_muted, t.text_primary, "EN"},
      {true, HitZone::None, HitZone::None, blend_rgb(t.bg_window, t.odia_green, 0.14f), green_border, t.odia_green,
       t.odia_green, "OD"},
      {false, HitZone::ToggleOdia, HitZone::None, t.bg_hover, t.border_outer, t.text_muted, t.accent, "EN"},
      {true, HitZone::ToggleOdia, HitZone::None, t.bg_hover, green_border, t.odia_green,
       blend_rgb(t.odia_green, WHITE, 0.35f), "OD"},
      {false, HitZone::ToggleOdia, HitZone::ToggleOdia, blend_rgb(t.bg_hover, t.accent, 0.38f), t.border_outer, WHITE,
       WHITE, "EN"},
      {true, HitZone::ToggleOdia, HitZone::ToggleOdia, blend_rgb(t.bg_hover, t.odia_green, 0.42f), green_border,
       WHITE, WHITE, "OD"},
      // Pressed, then moved off: back to the resting look.
      {true, HitZone::None, HitZone::ToggleOdia, blend_rgb(t.bg_window, t.odia_green, 0.14f), green_border,
       t.odia_green, t.odia_green, "OD"},
  };
  for (const Case& c : cases) {
    BarState s = open_bar(c.enabled);
    s.pointer.hover = c.hovered;
    s.pointer.pressed = c.pressed;
    // This scene has exactly three round rectangles: panel, strip and pill. A button highlight on
    // the toggle would be a fourth with the pill's own rectangle, and round_rect_at would not
    // reveal it, hence the count at the end of the loop.
    const BarScene scene = build_bar_scene(s, t, fixed_width);
    const RoundRectShape* pill = round_rect_at(scene, hit_zone_rect(HitZone::ToggleOdia));
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->fill, c.pill);
    EXPECT_EQ(pill->border, c.border);
    // The scene has a single dot. Should it vanish, at(0) throws and the test fails instead of
    // reading past the end.
    EXPECT_EQ(shapes_of<DotShape>(scene).at(0).colour, c.dot);
    EXPECT_EQ(scene.texts.at(0).text, c.text);
    EXPECT_EQ(scene.texts.at(0).colour, c.label);
    // The toggle never gets the button highlight.
    EXPECT_EQ(shapes_of<RoundRectShape>(scene).size(), 3u);
  }
}

// Each row puts the pointer on one button, with or without the mouse button held there, and
// expects a backing on exactly that button's hit zone. So the area that reacts and the area that
// lights up cannot drift apart unnoticed.
TEST(BarPaint, ButtonsHighlightUnderThePointerAndWhilePressed) {
  const ThemeColors& t = dark();
  struct Case {
    HitZone zone;
    bool pressed;
    Rgb highlight;
  };
  // The usual pressed colour, worked out from the theme. The close button does not use it: its
  // pressed fill is a fixed red that is the same in any theme, and its hover fill mixes another
  // red into the theme's hover colour.
  const Rgb press = blend_rgb(t.bg_hover, t.accent, 0.38f);
  const Case cases[] = {
      {HitZone::LayoutDropdown, false, t.bg_hover},
      {HitZone::LayoutDropdown, true, press},
      {HitZone::EncodingDropdown, false, t.bg_hover},
      {HitZone::EncodingDropdown, true, press},
      {HitZone::ToggleKeyboardMap, false, t.bg_hover},
      {HitZone::OpenSettings, true, press},
      {HitZone::MinimizeBar, false, t.bg_hover},
      {HitZone::MinimizeBar, true, press},
      {HitZone::CloseBar, false, blend_rgb(t.bg_hover, Rgb{0xEF, 0x44, 0x44}, 0.22f)},
      {HitZone::CloseBar, true, Rgb{0xDC, 0x26, 0x26}},
  };
  for (const Case& c : cases) {
    BarState s = open_bar(true);
    s.pointer.hover = c.zone;
    // A press is set together with the hover, because a pressed zone without the pointer over it
    // shows no highlight.
    s.pointer.pressed = c.pressed ? c.zone : HitZone::None;
    const BarScene scene = build_bar_scene(s, t, fixed_width);
    const RoundRectShape* h = round_rect_at(scene, hit_zone_rect(c.zone));
    // The zone's number is streamed in so that a failure names the row. ASSERT is needed here, as
    // the next lines dereference the pointer.
    ASSERT_NE(h, nullptr) << static_cast<int>(c.zone);
    EXPECT_EQ(h->fill, c.highlight) << static_cast<int>(c.zone);
    EXPECT_FLOAT_EQ(h->radius, 4.5f);
    EXPECT_FALSE(h->border);
  }
}

// Colours of labels and icons over three states. At rest and hovered they come from the table;
// pressed, the answer is white for each row, so the table has no column for it.
TEST(BarPaint, LabelAndIconColoursFollowTheirZones) {
  const ThemeColors& t = dark();
  struct Case {
    HitZone zone;
    std::string_view text;  // empty: an icon
    // Read only for rows whose text is empty. In the rows with a label the value is a filler that
    // no check looks at.
    CoverageSampler icon;
    Rgb rest, hovered;
  };
  const Case cases[] = {
      {HitZone::LayoutDropdown, "Phonetic (Odia) ▾", &logo_icon::sample_keyboard_icon, t.text_primary, t.accent},
      {HitZone::EncodingDropdown, "Odia Unicode ▾", &logo_icon::sample_keyboard_icon, t.text_primary, t.accent},
      {HitZone::MinimizeBar, "─", &logo_icon::sample_keyboard_icon, t.text_muted, t.accent},
      {HitZone::CloseBar, "✕", &logo_icon::sample_keyboard_icon, t.text_muted, Rgb{0xF8, 0x71, 0x71}},
      {HitZone::ToggleKeyboardMap, "", &logo_icon::sample_keyboard_icon, t.text_primary, t.accent},
      {HitZone::OpenSettings, "", &logo_icon::sample_settings_icon, t.text_primary, t.accent},
  };
  for (const Case& c : cases) {
    for (int state = 0; state < 3; ++state) {  // rest, hovered, pressed
      BarState s = open_bar(true);
      // State 1 sets hover alone and state 2 sets hover and pressed, so the press is always one
      // with the pointer still on the zone.
      s.pointer.hover = state > 0 ? c.zone : HitZone::None;
      s.pointer.pressed = state > 1 ? c.zone : HitZone::None;
      const BarScene scene = build_bar_scene(s, t, fixed_width);
      const Rgb expected = state == 0 ? c.rest : state == 1 ? c.hovered : WHITE;
      if (!c.text.empty()) {
        ASSERT_NE(text_of(scene, c.text), nullptr);
        EXPECT_EQ(text_of(scene, c.text)->colour, expected) << c.text << " state " << state;
      } else {
        const auto icons = shapes_of<GlyphShape>(scene);
        // The icons are told apart by comparing sampler addresses. The iterator points into the
        // local vector of copies, which lives until the end of this branch.
        const auto it = std::find_if(icons.begin(), icons.end(), [&](const GlyphShape& i) { return i.sampler == c.icon; });
        ASSERT_NE(it, icons.end());
        EXPECT_EQ(it->colour, expected) << "icon state " << state;
      }
    }
  }
}

// The mark and the hover highlight use the same rectangle, that of the keyboard button. The test
// checks that hovering replaces the mark rather than laying the highlight over it.
TEST(BarPaint, AnOpenViewerIsMarkedUnlessItsButtonIsHovered) {
  const ThemeColors& t = dark();
  BarState s = open_bar(true);
  // The braces build the paint's input from the bar's state and the flag for an open viewer.
  // Passing a bare BarState, as most tests do, means no viewer and no failed hook.
  BarScene scene = build_bar_scene({s, true}, t, fixed_width);
  const RoundRectShape* mark = round_rect_at(scene, hit_zone_rect(HitZone::ToggleKeyboardMap));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->fill, blend_rgb(t.bg_window, t.accent, 0.16f));
  auto icons = shapes_of<GlyphShape>(scene);
  // The keyboard icon comes before the settings icon in the scene, so it is the first glyph.
  EXPECT_EQ(icons.at(0).colour, t.accent);

  s.pointer.hover = HitZone::ToggleKeyboardMap;
  scene = build_bar_scene({s, true}, t, fixed_width);
  const auto rects = shapes_of<RoundRectShape>(scene);
  // Counting is needed because round_rect_at stops at the first match: with mark and highlight
  // both present it would return just one of them and the check on the fill could not show the
  // double.
  EXPECT_EQ(std::count_if(rects.begin(), rects.end(),
                          [](const RoundRectShape& r) { return r.rect == hit_zone_rect(HitZone::ToggleKeyboardMap); }),
            1);  // the hover highlight only
  EXPECT_EQ(round_rect_at(scene, hit_zone_rect(HitZone::ToggleKeyboardMap))->fill, t.bg_hover);
}

// Each row checks both labels, so a changed encoding is also shown to leave the layout's text
// alone. The arrow at the end is part of the text.
TEST(BarPaint, LabelsNameTheLayoutAndEncoding) {
  struct Case {
    InputLayout layout;
    FontEncoding encoding;
    const char* layout_text;
    const char* encoding_text;
  };
  const Case cases[] = {
      {InputLayout::Phonetic, FontEncoding::Unicode, "Phonetic (Odia) ▾", "Odia Unicode ▾"},
      {InputLayout::Remington, FontEncoding::Akruti99, "Remington ▾", "Akruti 99 (Sarala) ▾"},
      {InputLayout::Phonetic, FontEncoding::Akruti98, "Phonetic (Odia) ▾", "Akruti 98 (OR-TT) ▾"},
      {InputLayout::Phonetic, FontEncoding::Akruti06, "Phonetic (Odia) ▾", "Akruti 06 (Aprant) ▾"},
      {InputLayout::Phonetic, FontEncoding::Srilipi, "Phonetic (Odia) ▾", "ShreeLipi (Ori) ▾"},
  };
  for (const Case& c : cases) {
    BarState s = open_bar(true);
    s.shown.config.layout = c.layout;
    s.shown.config.encoding = c.encoding;
    const BarScene scene = build_bar_scene(s, dark(), fixed_width);
    EXPECT_EQ(scene.texts.at(1).text, c.layout_text);
    EXPECT_EQ(scene.texts.at(2).text, c.encoding_text);
  }
}

// A word takes the strip over only when there are both typed letters and candidates. With one of
// the two missing the hint stays, and a failed hook overrides everything in the table, a complete
// word included.
TEST(BarPaint, TheStripShowsTheHintWithoutAWordWithCandidates) {
  const ThemeColors& t = dark();
  struct Case {
    bool enabled;
    std::string raw;
    std::vector<std::string> candidates;
    std::string_view hint;
    // The default lets the rows about ordinary typing leave this field out.
    bool hook_failed = false;
  };
  const Case cases[] = {
      {true, "", {}, HINT_ENABLED},
      {false, "", {}, HINT_DISABLED},
      {true, "mun", {}, HINT_ENABLED},
      {true, "", {"ମୁଁ"}, HINT_ENABLED},
      // Nothing is typed once the hook failed: the notice, whatever the word or the state.
      {true, "", {}, HOOK_FAILED_TEXT, true},
      {false, "", {}, HOOK_FAILED_TEXT, true},
      {true, "mun", {"ମୁଁ"}, HOOK_FAILED_TEXT, true},
  };
  for (const Case& c : cases) {
    BarState s = open_bar(c.enabled);
    s.shown.word.raw_word = c.raw;
    s.shown.word.candidates = c.candidates;
    // Calls the strip's layout directly, which gives its texts from index 0 without the bar's
    // other labels. The braces hold the state, the viewer flag and the hook flag, in that order.
    const StripLayout strip = layout_strip({s, false, c.hook_failed}, t, fixed_width);
    ASSERT_EQ(strip.texts.size(), 1u);
    EXPECT_EQ(strip.texts[0].text, c.hint);
    // Shapes in the strip are chip backings, so a hint or a notice must come without them.
    EXPECT_TRUE(strip.shapes.empty());
  }
}

// HINT_ENABLED and HINT_DISABLED are the texts for Ctrl+Space; another key changes the part that
// names it. With no toggle key that part drops out, and the hint for disabled typing then speaks
// only of the click.
TEST(BarPaint, TheHintNamesTheChosenToggleKey) {
  struct Case {
    ToggleKey key;
    bool enabled;
    std::string_view hint;
  };
  const Case cases[] = {
      {ToggleKey::CtrlSpace, true, HINT_ENABLED},
      {ToggleKey::CtrlSpace, false, HINT_DISABLED},
      {ToggleKey::AltShiftO, true, "mun → ମୁଁ (Tab: ମୁନ) · khaibi → ଖାଇବି · Alt+Shift+O: EN"},
      {ToggleKey::RightCtrl, false, "English Active · Press Right Ctrl or click EN for Odia"},
      {ToggleKey::ScrollLock, false, "English Active · Press Scroll Lock or click EN for Odia"},
      {ToggleKey::None, true, "mun → ମୁଁ (Tab: ମୁନ) · khaibi → ଖାଇବି"},
      {ToggleKey::None, false, "English Active · Click EN for Odia"},
  };
  for (const Case& c : cases) {
    BarState s = open_bar(c.enabled);
    s.shown.toggle = c.key;
    const StripLayout strip = layout_strip(s, dark(), fixed_width);
    ASSERT_EQ(strip.texts.size(), 1u);
    EXPECT_EQ(strip.texts[0].text, c.hint);
  }
  // The settings window spells the same keys with spaces round the plus sign, "Ctrl + Space",
  // while the strip writes "Alt+Shift+O" without them. The two texts are not interchangeable.
  EXPECT_EQ(settings_toggle_label(ToggleKey::CtrlSpace), "Ctrl + Space");
  EXPECT_EQ(settings_toggle_label(ToggleKey::CtrlShiftSpace), "Ctrl + Shift + Space");
  EXPECT_EQ(settings_toggle_label(ToggleKey::RightCtrl), "Right Ctrl");
}

// While typing is enabled, a pause goes before the word: even a complete one with candidates is
// replaced by the reason. With typing disabled the pause is ignored and the usual hint appears.
TEST(BarPaint, ThePausedStripSaysWhyAndNothingOfTheKeys) {
  const ThemeColors& t = dark();
  struct Case {
    bool enabled;
    TypingPause pause;
    std::string_view text;
  };
  const Case cases[] = {
      {true, TypingPause::PasswordField, "Odia paused in password fields"},
      {true, TypingPause::Unreachable, "Odia not available in this window (administrator)"},
      {true, TypingPause::ProgramOff, "Odia off in this program"},
      // Odia off composes nowhere: there is nothing to pause.
      {false, TypingPause::PasswordField, HINT_DISABLED},
      {false, TypingPause::Unreachable, HINT_DISABLED},
  };
  for (const Case& c : cases) {
    BarState s = open_bar(c.enabled);
    s.shown.pause = c.pause;
    // Even a word still held from before the field took the focus stays hidden.
    s.shown.word.raw_word = c.enabled ? "secret" : "";
    // The rows with typing disabled need an empty word. The strip shows a complete word even when
    // typing is disabled, so a held one would take the place of the hint that is expected there.
    s.shown.word.candidates = c.enabled ? std::vector<std::string>{"ସେକ୍ରେଟ"} : std::vector<std::string>{};
    const StripLayout strip = layout_strip(s, t, fixed_width);
    ASSERT_EQ(strip.texts.size(), 1u);
    EXPECT_EQ(strip.texts[0].text, c.text);
    EXPECT_TRUE(strip.shapes.empty());
  }
}

// Traces the strip's layout from left to right: the typed word with its arrow, then one numbered
// chip per candidate, where the selected one also gets a tick, the accent colour and a backing.
// The tick is part of the measured text, so selecting a chip makes it wider.
TEST(BarPaint, TheStripShowsTheWordAndNumberedChipsWithTheSelectedOneMarked) {
  const ThemeColors& t = dark();
  BarState s = open_bar(true);
  s.shown.word.raw_word = "mun";
  s.shown.word.candidates = {"ମୁଁ", "ମୁନ"};
  s.shown.word.selected = 0;
  const StripLayout strip = layout_strip(s, t, fixed_width);
  ASSERT_EQ(strip.texts.size(), 3u);
  EXPECT_EQ(strip.texts[0].text, "mun →");
  EXPECT_EQ(strip.texts[1].text, "1. ମୁଁ ✓");
  EXPECT_EQ(strip.texts[2].text, "2. ମୁନ");
  // mun → is 5 characters: 35 + 6 wide from x = 10, then a gap of 4.
  EXPECT_EQ(strip.texts[0].rect, (ZoneRect{10, 31, 51, 50}));
  EXPECT_EQ(strip.texts[0].align, TextAlign::Left);
  EXPECT_EQ(strip.texts[0].colour, t.accent);
  // "1. ମୁଁ ✓" is 8 characters: 56 + 10.
  EXPECT_EQ(strip.texts[1].rect, (ZoneRect{55, 32, 121, 49}));
  EXPECT_EQ(strip.texts[1].align, TextAlign::Centered);
  EXPECT_EQ(strip.texts[1].colour, t.accent);
  // The second chip starts at 121 + 4 = 125. Its text has six characters, since the vowel sign
  // counts as one of its own: 42 + 10 = 52 wide, so it ends at 177.
  EXPECT_EQ(strip.texts[2].rect, (ZoneRect{125, 32, 125 + 6 * 7 + 10, 49}));
  EXPECT_EQ(strip.texts[2].colour, t.text_primary);
  for (const SceneText& text : strip.texts) EXPECT_EQ(text.font, BarFont::Odia);
  ASSERT_EQ(strip.shapes.size(), 1u);
  // The backing has the very rectangle of the chip's text, which keeps the centred text in its
  // middle.
  EXPECT_EQ(strip.shapes[0].rect, strip.texts[1].rect);
  EXPECT_FLOAT_EQ(strip.shapes[0].radius, 3.5f);
  EXPECT_EQ(strip.shapes[0].fill, blend_rgb(t.bg_window, t.accent, 0.18f));

  // In the scene the chip's backing comes after every other shape, under its text.
  const BarScene scene = build_bar_scene(s, t, fixed_width);
  const auto& last = std::get<RoundRectShape>(scene.shapes.back());
  EXPECT_EQ(last.rect, strip.texts[1].rect);
  // The strip's texts are inserted where the hint was, so the word is at 3 and the chips follow at
  // 4 and 5. The window buttons move back but stay at the end.
  EXPECT_EQ(scene.texts.at(3).text, "mun →");
  EXPECT_EQ(scene.texts.back().text, "✕");
}

TEST(BarPaint, SuggestionChipsAreOutlinedAndGreenInEitherTheme) {
  // The list holds copies of both themes and lives as long as the loop, so binding a reference to
  // the temporary light theme is fine.
  for (const ThemeColors& t : {dark(), resolve_theme_colors("light", "charcoal")}) {
    BarState s = open_bar(true);
    s.shown.word.raw_word = "bhasa";
    s.shown.word.candidates = {"ଭସ", "ଭାଷା", "ଭସ୍"};
    s.shown.word.suggested = {false, true};  // shorter than the list: the rest are the layout's
    const Rgb outline = blend_rgb(t.bg_window, t.odia_green, 0.6f);
    // Reduces each backing to its fill and border, so that one comparison covers the number of
    // shapes, their order and their colours.
    const auto chips = [&](const StripLayout& strip) {
      std::vector<std::pair<Rgb, std::optional<Rgb>>> out;  // (fill, border) per shape
      for (const RoundRectShape& r : strip.shapes) out.emplace_back(r.fill, r.border);
      return out;
    };

    s.shown.word.selected = 0;
    StripLayout strip = layout_strip(s, t, fixed_width);
    ASSERT_EQ(strip.texts.size(), 4u);
    EXPECT_EQ(strip.texts[1].colour, t.accent);
    EXPECT_EQ(strip.texts[2].colour, t.odia_green);
    EXPECT_EQ(strip.texts[3].colour, t.text_primary);
    // Without this, a theme in which both colours were equal would let the checks on the text
    // colours pass while telling nothing.
    EXPECT_NE(t.odia_green, t.text_primary);
    // Three chips give two shapes: the selected one is tinted without a border, the suggestion is
    // outlined over the window's colour, and the plain third has none. Entry n of the texts is
    // chip n, because entry 0 is the word.
    EXPECT_EQ(chips(strip), (std::vector<std::pair<Rgb, std::optional<Rgb>>>{
                                {blend_rgb(t.bg_window, t.accent, 0.18f), std::nullopt}, {t.bg_window, outline}}));
    EXPECT_EQ(strip.shapes[1].rect, strip.texts[2].rect);

    // Selected, a suggestion keeps its outline under the selection's tint and text.
    s.shown.word.selected = 1;
    strip = layout_strip(s, t, fixed_width);
    EXPECT_EQ(strip.texts[2].colour, t.accent);
    // The first chip is now neither selected nor suggested and loses its shape, so one entry is
    // left. It carries the tint and the outline together, instead of two shapes on top of each
    // other.
    EXPECT_EQ(chips(strip), (std::vector<std::pair<Rgb, std::optional<Rgb>>>{
                                {blend_rgb(t.bg_window, t.accent, 0.18f), outline}}));
  }
}

// A chip is either drawn in full or not at all; none is shortened to fit. The limit is on its
// right edge, and an edge equal to STRIP_RIGHT still counts as fitting.
TEST(BarPaint, ChipsThatWouldPassX320AreLeftOutWhole) {
  const ThemeColors& t = dark();
  BarState s = open_bar(true);
  s.shown.word.raw_word = "k";  // "k →": 3 chars, 21 + 6 = 27 wide; chips start at 41
  // Each chip "n. xxxxx" is 8 characters: 66 wide, then a gap of 4.
  s.shown.word.candidates = {"aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee"};
  s.shown.word.selected = 4;  // never shown: no backing either
  StripLayout strip = layout_strip(s, t, fixed_width);
  // 41 + 66 = 107, 111 + 66 = 177, 181 + 66 = 247, 251 + 66 = 317 <= 320; the next would end at 387.
  ASSERT_EQ(strip.texts.size(), 5u);
  EXPECT_EQ(strip.texts.back().rect.right, 317);
  EXPECT_TRUE(strip.shapes.empty());
  // Holds for the word as well as the chips, as the word is the first of these texts.
  for (const SceneText& text : strip.texts) EXPECT_LE(text.rect.right, STRIP_RIGHT);

  // A chip that ends exactly at 320 is drawn; one pixel more and it is not.
  for (int extra : {3, 4}) {
    // Widens the fourth chip alone, found by its number at the start of the text. It ends at 317
    // normally, so 3 more pixels give 320 and it stays, while 4 give 321 and it goes, leaving the
    // word and three chips.
    auto measure = [extra](FontRole font, std::string_view text) {
      EXPECT_EQ(font, BarFont::Odia) << "chips are measured in the strip's font";
      return fixed_width(font, text) + (text.starts_with("4.") ? extra : 0);
    };
    strip = layout_strip(s, t, measure);
    EXPECT_EQ(strip.texts.size(), extra == 3 ? 5u : 4u) << extra;
  }
}

// At progress 0 the panel is 103 wide and keeps its right edge, so it begins at 368 - 103 = 265.
// The opacity is the product of the bar's own 0.8 and the animation's 0.15, which makes 0.12.
TEST(BarPaint, ACollapsingBarNarrowsFromTheLeftAndFades) {
  const ThemeColors& t = dark();
  BarState s = open_bar(true);
  s.expand_progress = 0.0f;
  s.current_opacity = 0.8f;
  const BarScene scene = build_bar_scene(s, t, fixed_width);
  EXPECT_EQ(scene.panel, (ZoneRect{265, 0, 368, 52}));
  EXPECT_NEAR(scene.opacity, 0.8f * 0.15f, 1e-6);
  EXPECT_EQ(std::get<RoundRectShape>(scene.shapes[0]).rect, scene.panel);
  EXPECT_EQ(std::get<RoundRectShape>(scene.shapes[1]).rect, (ZoneRect{266, 30, 367, 51}));
  const auto runs = shapes_of<PixelRun>(scene);
  ASSERT_EQ(runs.size(), 2u);  // x = 80 lies left of the panel; x = 315 is kept
  EXPECT_EQ(runs[0].x, 315);
  // The rule is cut rather than dropped: it starts one pixel inside the panel, at 266, and still
  // ends before 367, so 367 - 266 = 101 pixels remain.
  EXPECT_EQ((std::tuple{runs[1].x, runs[1].length}), (std::tuple{266, 101}));
}

// The paint reads the bar's state where it is: the session it last took, the pointer,
// the animation, and the viewer's presence beside them.
TEST(BarPaint, TheSceneFollowsTheBarsStateAndTheViewersPresence) {
  const ThemeColors& t = dark();
  BarState bar;
  bar.shown.config.enabled = false;
  bar.shown.config.layout = InputLayout::Remington;
  bar.shown.config.encoding = FontEncoding::Srilipi;
  // The values are, in order, the typed letters, the candidates, the index of the selected one and
  // the flags for suggestions.
  bar.shown.word = LiveCandidates{"mun", {"ମୁଁ"}, 0, {}};
  bar.pointer.hover = HitZone::CloseBar;
  bar.pointer.pressed = HitZone::CloseBar;
  bar.expand_progress = 0.3f;
  bar.current_opacity = 0.6f;
  const BarScene scene = build_bar_scene({bar, true}, t, fixed_width);
  EXPECT_EQ(scene.texts.at(0).text, "EN");
  EXPECT_EQ(scene.texts.at(1).text, layout_label(InputLayout::Remington));
  EXPECT_EQ(scene.texts.at(2).text, std::string(encoding_short_name(FontEncoding::Srilipi)) + " ▾");
  EXPECT_EQ(scene.texts.at(3).text, "mun →");
  // The bar is only partly open here, yet the button is found at its usual hit zone: the panel's
  // left edge moves during the animation, the controls do not.
  const RoundRectShape* close = round_rect_at(scene, hit_zone_rect(HitZone::CloseBar));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->fill, (Rgb{0xDC, 0x26, 0x26}));  // pressed
  // The expected edge and opacity come from open_geometry itself, so this test checks that the
  // scene uses them and not the easing curve.
  const OpenGeometry geom = open_geometry(0.3f);
  EXPECT_EQ(scene.panel.left, geom.left);
  EXPECT_NEAR(scene.opacity, 0.6f * geom.alpha_factor, 1e-6);
  ASSERT_NE(round_rect_at(scene, hit_zone_rect(HitZone::ToggleKeyboardMap)), nullptr);  // the viewer's mark

  // The same state without the viewer flag gives no mark. The temporary scene lives until the end
  // of this statement, long enough for comparing the pointer with nullptr but not for keeping it.
  EXPECT_EQ(round_rect_at(build_bar_scene(bar, t, fixed_width), hit_zone_rect(HitZone::ToggleKeyboardMap)), nullptr);
}

// Pixel probes of a painted bar at points where one element alone decides the colour.
TEST(BarPaint, PaintedPixelsCarryTheElementsColours) {
  for (const char* mode : {"dark", "light"}) {
    const ThemeColors t = resolve_theme_colors(mode, "ocean");
    BarState s = open_bar(true);
    s.shown.word.raw_word = "mun";
    s.shown.word.candidates = {"ମୁଁ", "ମୁନ"};
    const BarScene scene = build_bar_scene(s, t, fixed_width);
    PixelBuffer buffer(BAR_WIDTH, BAR_HEIGHT);
    // Paints the shapes and none of the texts. That is why points inside a label or a chip can be
    // probed for the plain colour behind it.
    paint_scene_shapes(buffer.canvas(), scene);
    const Canvas c = buffer.canvas();
    EXPECT_EQ(c.rgb_at(200, 3), t.bg_window) << mode;  // panel, upper row
    // Row 20 is far from the corners with radius 6, so the left column shows the border's pure
    // colour without smoothing.
    EXPECT_EQ(c.rgb_at(0, 20), t.border_outer) << mode;  // panel border, straight edge
    EXPECT_EQ(c.rgb_at(200, 45), blend_rgb(t.bg_window, t.bg_keycap, 0.45f)) << mode;  // strip
    EXPECT_EQ(c.rgb_at(60, 15), blend_rgb(t.bg_window, t.odia_green, 0.14f)) << mode;  // pill, enabled
    EXPECT_EQ(c.rgb_at(60, 5), blend_rgb(t.border_outer, t.odia_green, 0.45f)) << mode;  // pill border
    // The centre x = 44 is the boundary between pixels 43 and 44. The middle of pixel 43 is half a
    // pixel away from it, deep inside the radius of 3, so no edge blending touches the colour.
    EXPECT_EQ(c.rgb_at(43, 15), t.odia_green) << mode;  // the status dot's centre
    EXPECT_EQ(c.rgb_at(80, 15), blend_rgb(t.bg_window, t.divider, 0.7f)) << mode;
    EXPECT_EQ(c.rgb_at(315, 8), blend_rgb(t.bg_window, t.divider, 0.7f)) << mode;
    EXPECT_EQ(c.rgb_at(80, 23), t.bg_window) << mode;  // the separator ends at y = 22
    EXPECT_EQ(c.rgb_at(200, 30), blend_rgb(t.bg_window, t.divider, 0.75f)) << mode;
    // The selected chip's backing, away from its rounded corners.
    const ZoneRect chip = scene.texts.at(4).rect;
    // Entry 4 is the first chip, after three labels and the word. Five pixels in from its left
    // edge is past the corner radius of 3.5.
    EXPECT_EQ(c.rgb_at(chip.left + 5, 40), blend_rgb(t.bg_window, t.accent, 0.18f)) << mode;
    // The second chip has none: the strip shows through.
    const ZoneRect plain = scene.texts.at(5).rect;
    EXPECT_EQ(c.rgb_at(plain.left + 5, 40), blend_rgb(t.bg_window, t.bg_keycap, 0.45f)) << mode;
  }
}

// Painting must come first: the final step scales what was painted by the layer's opacity, writes
// the alpha, and clears the pixels outside the panel's rounded shape. The panel of a collapsed bar
// starts at x = 265, so 263 is just outside.
TEST(BarPaint, FinalAlphaCutsAwayWhatLiesLeftOfACollapsedPanel) {
  const ThemeColors& t = dark();
  BarState s = open_bar(false);
  s.expand_progress = 0.0f;
  const BarScene scene = build_bar_scene(s, t, fixed_width);
  PixelBuffer buffer(BAR_WIDTH, BAR_HEIGHT);
  paint_scene_shapes(buffer.canvas(), scene);
  finalize_premultiplied_alpha(buffer.canvas(), bar_layer(scene));
  const Canvas c = buffer.canvas();
  EXPECT_EQ(c.at(100, 20), 0u);  // left of the panel: transparent
  EXPECT_EQ(c.at(263, 20), 0u);
  // The point (330, 3) is bare panel above the keyboard icon. The alpha is the top byte of the
  // pixel, and 0.15 * 255 = 38.25 is rounded to 38.
  const std::uint32_t inside = c.at(330, 3);
  EXPECT_EQ(inside >> 24, static_cast<std::uint32_t>(std::lround(0.15f * 255)));  // a collapsed bar is faint

  s.expand_progress = 1.0f;
  const BarScene open = build_bar_scene(s, t, fixed_width);
  // Paints over the same buffer, whose left part the first pass had cleared, so the opened bar has
  // to fill those pixels again. The canvas c is a view and not a copy: it shows the new pixels
  // below without being taken anew.
  paint_scene_shapes(buffer.canvas(), open);
  finalize_premultiplied_alpha(buffer.canvas(), bar_layer(open));
  EXPECT_EQ(c.at(200, 3), pack_bgra(t.bg_window));  // fully opaque: unchanged colour, alpha 255
  EXPECT_EQ(c.at(0, 0), 0u);                         // the rounded corner is cut
}

// Both functions must cope with a canvas that has nothing to draw on, whether it is default-made
// or has pixels but a zero dimension.
TEST(BarPaint, AnEmptyCanvasIsLeftAlone) {
  const BarScene scene = build_bar_scene(open_bar(true), dark(), fixed_width);
  paint_scene_shapes(Canvas{}, scene);
  finalize_premultiplied_alpha(Canvas{}, bar_layer(scene));
  // Pixels but no width or no height: empty as well, and nothing of them is written.
  std::vector<std::uint32_t> pixels(368 * 52, 0x12345678u);
  // Each canvas points at real memory with one dimension zero, so a function that looked only at
  // the pointer would go on to draw. The fill value lets the check below see any pixel that was
  // changed.
  for (const Canvas& canvas : {Canvas{pixels.data(), 0, 52}, Canvas{pixels.data(), 368, 0}}) {
    paint_scene_shapes(canvas, scene);
    finalize_premultiplied_alpha(canvas, bar_layer(scene));
  }
  EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint32_t p) { return p == 0x12345678u; }));
}

}  // namespace
}  // namespace quillmark
