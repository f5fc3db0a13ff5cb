/*
 * Answers where each control of the settings window lies, turns clicks into state changes, and
 * turns that state into a scene of shapes and texts. A click goes from hit test to press, to
 * release, to perform_settings_action; a paint goes from gather_settings_view to
 * build_settings_scene to paint_settings_scene. Both paths take their rectangles from
 * settings_zone_rect, so what is drawn and what is clickable agree. They share the BarContext
 * behind BarLock, which is released before popups, file dialogs, clipboard access and document
 * conversion. Platform callbacks are tested for being set before they are called.
 */
#include "desktop/ui/settings_window.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "desktop/app/app_state.hpp"
#include "desktop/document/docx_convert.hpp"
#include "desktop/document/file_io.hpp"
#include "desktop/fonts/font_manager.hpp"
#include "desktop/ui/render/color.hpp"
#include "desktop/ui/render/logo_icon.hpp"
#include "desktop/ui/work_area.hpp"

namespace quillmark {

namespace {

using Kind = SettingsZone::Kind;

// Two columns by four rows, filled row by row. Index 5 takes the second column (5 % 2 = 1, left
// 162) and the third row (5 / 2 = 2, top 204), giving {162, 204, 296, 240}. The % 4 keeps the
// table lookup in range for an index past 7; settings_zone_rect has already turned such an index
// away.
constexpr ZoneRect swatch_rect(std::uint8_t i) {
  constexpr int lefts[2] = {22, 162};
  constexpr int tops[4] = {116, 160, 204, 248};
  const int left = lefts[i % 2];
  const int top = tops[(i / 2) % 4];
  return {left, top, left + 134, top + 36};
}

// The zones a tab shows, in the order the hit test tries them; none overlap.
constexpr SettingsZone HEADER_ZONES[] = {
    SettingsZone::TabTyping,     SettingsZone::TabAppearance, SettingsZone::TabConverter, SettingsZone::TabInfo,
    SettingsZone::BtnToggleHook, SettingsZone::BtnQuickTheme, SettingsZone::BtnMinimize,  SettingsZone::BtnClose,
};
// A zone has to stand in its tab's list to be clickable. One that has a rectangle and is drawn,
// but is absent here, would look like a button and not react.
constexpr SettingsZone TYPING_ZONES[] = {
    SettingsZone::CmbLayout,        SettingsZone::CmbEncoding,     SettingsZone::CmbSystemFont,
    SettingsZone::BtnRescanFonts,   SettingsZone::ChkAutoApplyFont, SettingsZone::ChkOdiaNumerals,
    SettingsZone::BtnOpenKbdViewer,
};
constexpr SettingsZone APPEARANCE_ZONES[] = {
    SettingsZone::BtnModeDark,    SettingsZone::BtnModeLight,   SettingsZone::Swatch(0),
    SettingsZone::Swatch(1),      SettingsZone::Swatch(2),      SettingsZone::Swatch(3),
    SettingsZone::Swatch(4),      SettingsZone::Swatch(5),      SettingsZone::Swatch(6),
    SettingsZone::Swatch(7),      SettingsZone::ChkTransparent, SettingsZone::BtnOpacityDown,
    SettingsZone::BtnOpacityBar,  SettingsZone::BtnOpacityUp,   SettingsZone::ChkOpaqueHover,
};
constexpr SettingsZone CONVERTER_ZONES[] = {
    SettingsZone::BtnConvSource, SettingsZone::BtnConvSwap,     SettingsZone::BtnConvTarget,
    SettingsZone::BtnConvPaste,  SettingsZone::BtnConvCopy,     SettingsZone::BtnSampleAkruti,
    SettingsZone::BtnSampleUnicode, SettingsZone::BtnConvDocument,
};

// Left and top edges belong to the rectangle, right and bottom edges do not, so an empty rectangle
// contains no point. TabTyping ends at 218 and TabAppearance starts at 220: x = 217 hits the
// first, 218 and 219 hit neither, 220 hits the second.
bool inside(const ZoneRect& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

// Taking the array by reference lets N follow the length of the list, so adding a zone to a list
// needs no count to be changed here.
template <std::size_t N>
SettingsZone first_zone_at(const SettingsZone (&zones)[N], int x, int y) {
  for (SettingsZone z : zones) {
    if (inside(settings_zone_rect(z), x, y)) return z;
  }
  return SettingsZone::None;
}

// Takes an int so that a value outside the byte range is clamped before it is narrowed, not after.
std::uint8_t clamp_opacity(int percent) {
  return static_cast<std::uint8_t>(std::clamp(percent, int{OPACITY_MIN}, int{OPACITY_MAX}));
}

}  // namespace

// The window's size and margin go through the scale before centring, so the placement uses the
// scaled sizes and not the layout units that settings_zone_rect works in.
WindowOrigin settings_window_origin(const Rect& work, Scale scale) {
  const WindowCorner at =
      centred_on_work_area(work, scale.px(SETTINGS_WIDTH), scale.px(SETTINGS_HEIGHT), scale.px(SETTINGS_MARGIN));
  return {at.x, at.y};
}

// The one table of control positions, in unscaled window coordinates; the hit test, the scene
// builder and the popup placement read it. Zones of different tabs may share an area (CmbLayout
// and BtnModeDark both start at 22, 76), so a rectangle means something only together with its
// tab. None and a swatch index of 8 or more give an empty rectangle, which no point can hit.
ZoneRect settings_zone_rect(SettingsZone zone) {
  switch (zone.kind) {
    case Kind::None: return {};
    case Kind::TabTyping: return {126, 6, 218, 32};
    case Kind::TabAppearance: return {220, 6, 298, 32};
    case Kind::TabConverter: return {300, 6, 372, 32};
    case Kind::TabInfo: return {374, 6, 462, 32};
    case Kind::BtnToggleHook: return {516, 7, 556, 31};
    case Kind::BtnQuickTheme: return {560, 7, 578, 31};
    case Kind::BtnMinimize: return {580, 7, 598, 31};
    case Kind::BtnClose: return {600, 7, 618, 31};
    case Kind::CmbLayout: return {22, 76, 296, 106};
    case Kind::CmbEncoding: return {22, 114, 296, 144};
    case Kind::CmbSystemFont: return {22, 152, 254, 182};
    case Kind::BtnRescanFonts: return {260, 152, 296, 182};
    case Kind::ChkAutoApplyFont: return {22, 190, 296, 220};
    case Kind::ChkOdiaNumerals: return {22, 228, 296, 258};
    case Kind::BtnOpenKbdViewer: return {22, 264, 296, 292};
    case Kind::BtnModeDark: return {22, 76, 156, 106};
    case Kind::BtnModeLight: return {162, 76, 296, 106};
    case Kind::Swatch: return zone.index < 8 ? swatch_rect(zone.index) : ZoneRect{};
    case Kind::ChkTransparent: return {328, 76, 602, 114};
    case Kind::BtnOpacityDown: return {328, 150, 362, 178};
    case Kind::BtnOpacityBar: return {368, 152, 562, 176};
    case Kind::BtnOpacityUp: return {568, 150, 602, 178};
    case Kind::ChkOpaqueHover: return {328, 194, 602, 232};
    case Kind::BtnConvSource: return {22, 54, 184, 84};
    case Kind::BtnConvSwap: return {190, 54, 222, 84};
    case Kind::BtnConvTarget: return {228, 54, 390, 84};
    case Kind::BtnConvPaste: return {398, 54, 502, 84};
    case Kind::BtnConvCopy: return {508, 54, 602, 84};
    case Kind::BtnSampleAkruti: return {22, 260, 156, 290};
    case Kind::BtnSampleUnicode: return {162, 260, 296, 290};
    // In the output panel's label row.
    case Kind::BtnConvDocument: return {458, 95, 596, 117};
  }
  return {};
}

// The numbers have to agree with the tab cases in hit_test_settings_zone and in
// SceneBuilder::build. Header zones and None belong to no single tab and give nullopt. The info
// tab, number 3, has no zones of its own and so does not occur here.
std::optional<std::size_t> settings_zone_tab(SettingsZone zone) {
  switch (zone.kind) {
    case Kind::CmbLayout:
    case Kind::CmbEncoding:
    case Kind::CmbSystemFont:
    case Kind::BtnRescanFonts:
    case Kind::ChkAutoApplyFont:
    case Kind::ChkOdiaNumerals:
    case Kind::BtnOpenKbdViewer: return 0;
    case Kind::BtnModeDark:
    case Kind::BtnModeLight:
    case Kind::Swatch:
    case Kind::ChkTransparent:
    case Kind::BtnOpacityDown:
    case Kind::BtnOpacityBar:
    case Kind::BtnOpacityUp:
    case Kind::ChkOpaqueHover: return 1;
    case Kind::BtnConvSource:
    case Kind::BtnConvSwap:
    case Kind::BtnConvTarget:
    case Kind::BtnConvPaste:
    case Kind::BtnConvCopy:
    case Kind::BtnSampleAkruti:
    case Kind::BtnSampleUnicode:
    case Kind::BtnConvDocument: return 2;
    default: return std::nullopt;
  }
}

// The header is tried first because its zones are present on every tab. Below it the tab decides:
// the point (100, 90) is CmbLayout on tab 0, BtnModeDark on tab 1, and nothing on tabs 2 and 3.
// The coordinates must be in the same unscaled units as settings_zone_rect.
SettingsZone hit_test_settings_zone(std::size_t tab, int x, int y) {
  if (SettingsZone z = first_zone_at(HEADER_ZONES, x, y); z != SettingsZone::None) return z;
  switch (tab) {
    case 0: return first_zone_at(TYPING_ZONES, x, y);
    case 1: return first_zone_at(APPEARANCE_ZONES, x, y);
    case 2: return first_zone_at(CONVERTER_ZONES, x, y);
    default: return SettingsZone::None;
  }
}

// At most one of the two flags comes back set. A zone looks pressed while the button is held on it
// and the pointer is still over it. Dragging off makes it plain again, and while another zone is
// held the zone under the pointer shows no hover either, since a release there would not count as
// a click.
ZoneLook settings_zone_look(SettingsZone zone, SettingsZone hover, SettingsZone pressed) {
  if (zone == SettingsZone::None || hover != zone) return {};
  if (pressed == zone) return {false, true};
  return {pressed == SettingsZone::None, false};
}

// The position in this table is the swatch index of the zone, so reordering the entries moves them
// on screen: entry 2 sits in the first column of the second row. The key is what gets stored as
// color_theme and compared when the current swatch is marked; the label is only shown.
const std::array<ThemeSwatch, 8> THEME_SWATCHES = {{
    {"charcoal", "Charcoal", {0xF9, 0x73, 0x16}},
    {"midnight", "Midnight", {0x38, 0xBD, 0xF8}},
    {"emerald", "Emerald", {0x10, 0xB9, 0x81}},
    {"royal", "Royal", {0xA8, 0x55, 0xF7}},
    {"crimson", "Crimson", {0xF4, 0x3F, 0x5E}},
    {"sunset", "Sunset", {0xF5, 0x9E, 0x0B}},
    {"ocean", "Ocean", {0x06, 0xB6, 0xD4}},
    {"rose", "Rose", {0xEC, 0x48, 0x99}},
}};

// --- opacity

std::uint8_t opacity_after_step_down(std::uint8_t percent) {
  // The subtraction is done in int, because a byte would wrap round to a large value when the step
  // exceeds the percentage. The clamp then stops at OPACITY_MIN.
  return clamp_opacity(std::max(int{percent} - OPACITY_STEP, 0));
}

std::uint8_t opacity_after_step_up(std::uint8_t percent) {
  // The sum is likewise formed in int, so a step near the top of the byte range cannot wrap to a
  // small value before the clamp to OPACITY_MAX.
  return clamp_opacity(std::min(int{percent} + OPACITY_STEP, 255));
}

// Maps a position on the track linearly to 35 to 96 percent. The offset is clamped first, so a
// click left or right of the slider's span counts as its nearest end. A quarter of the way along
// gives 35 + 15.25 = 50.25, hence 50.
std::uint8_t opacity_at_slider_x(int x) {
  const float t = static_cast<float>(std::clamp(x - OPACITY_SLIDER_LEFT, 0, OPACITY_SLIDER_SPAN)) /
                  static_cast<float>(OPACITY_SLIDER_SPAN);
  // std::lround: half-way values away from zero, so the middle of the track gives 66.
  return clamp_opacity(static_cast<int>(std::lround(35.0f + 61.0f * t)));
}

// Width in pixels of the filled part of the track, 0 at OPACITY_MIN and about 3.1 pixels for each
// point above it. Thirty points above the minimum give 190 * 30 / 61 = 93.4, hence 93. The 61 is
// the same span of percentages that opacity_at_slider_x uses, so the two must change together.
int opacity_fill_width(std::uint8_t percent) {
  const int p = clamp_opacity(percent);
  return static_cast<int>(std::lround(190.0f * static_cast<float>(p - OPACITY_MIN) / 61.0f));
}

// Works on its own copy of the configuration and stores nothing; the caller saves the result.
// nullopt means that the zone does not concern the appearance, so there is nothing to save. The x
// coordinate matters for the opacity bar alone. Choosing the mode or theme that is already set
// still returns a configuration.
std::optional<UiAppearanceConfig> appearance_after_settings_click(SettingsZone zone, int x,
                                                                  UiAppearanceConfig current) {
  switch (zone.kind) {
    // Any mode other than "light", compared without regard to case, counts as dark here, so an
    // unknown mode switches to light.
    case Kind::BtnQuickTheme: current.mode = ascii_iequals(current.mode, "light") ? "dark" : "light"; break;
    case Kind::BtnModeDark: current.mode = "dark"; break;
    case Kind::BtnModeLight: current.mode = "light"; break;
    case Kind::Swatch:
      if (zone.index >= THEME_SWATCHES.size()) return std::nullopt;
      current.color_theme = std::string(THEME_SWATCHES[zone.index].key);
      break;
    case Kind::ChkTransparent: current.transparent = !current.transparent; break;
    case Kind::BtnOpacityDown: current.opacity_percent = opacity_after_step_down(current.opacity_percent); break;
    case Kind::BtnOpacityBar: current.opacity_percent = opacity_at_slider_x(x); break;
    case Kind::BtnOpacityUp: current.opacity_percent = opacity_after_step_up(current.opacity_percent); break;
    case Kind::ChkOpaqueHover: current.opaque_on_hover = !current.opaque_on_hover; break;
    default: return std::nullopt;
  }
  return current;
}

// --- converter

const std::string& akruti_sample_text() {
  // Built once, on the first call, and then shared by reference. The bytes are character codes of
  // a legacy font, so they go through the cp1252 table into UTF-8, the form in which the converter
  // keeps its other text.
  static const std::string text = [] {
    static constexpr unsigned char bytes[] = {0x43, 0xFB, 0xA4, 0xF9, 0x4D, 0xFB, 0xFB, 0x66, 0xF2,
                                              0x20, 0x5F, 0x65, 0xF2, 0x62, 0xFB, 0x68, 0xFB, 0x20,
                                              0x49, 0x20, 0x4B, 0xF5, 0x5F, 0xEA, 0xA5, 0x55, 0x65};
    std::string s;
    for (unsigned char b : bytes) append_utf8(s, cp1252_char_for_byte(b));
    return s;
  }();
  return text;
}

// Must run after each change of conv_input, conv_source or conv_target, otherwise the shown output
// belongs to older settings. The caller holds the context's lock. The result is a warning about
// characters that the target cannot represent, or an empty string when there is nothing to warn
// about.
std::string reconvert(BarContext& ctx) {
  ConversionResult r = convert_batch(ctx.conv_input, ctx.conv_source, ctx.conv_target);
  ctx.conv_output = std::move(r.output);
  // The name without its parenthesis, so that the line fits beside the samples.
  const std::string_view name = encoding_short_name(ctx.conv_target);
  // The output has already been moved out of r, so the warning has to come from r's other members.
  // For a name without " (" find returns npos, and substr then keeps the whole name.
  return describe_unrepresentable(r, name.substr(0, name.find(" (")), 8);
}

namespace {

// A conversion's own warning stands in the feedback line in place of the action's.
void reconvert_and_say(BarContext& ctx, std::string_view done) {
  std::string warning = reconvert(ctx);
  // With an empty done and no warning the line becomes empty, which is how a change of source or
  // target clears the message of an earlier action.
  ctx.conv_feedback = warning.empty() ? std::string(done) : std::move(warning);
}

}  // namespace

// Changes the context in place, so the caller must hold its lock. True means that the zone was
// handled here, even if nothing changed. Copy and document conversion return false, because they
// need platform calls that must not run under the lock. Clipboard text is passed in for the same
// reason.
bool apply_converter_click(BarContext& ctx, SettingsZone zone, const std::optional<std::string>& clipboard_text) {
  switch (zone.kind) {
    case Kind::BtnConvSource:
      // cycle_encoding is given one side only, so source and target can come to hold the same
      // encoding.
      ctx.conv_source = cycle_encoding(ctx.conv_source);
      reconvert_and_say(ctx, {});
      return true;
    case Kind::BtnConvTarget:
      ctx.conv_target = cycle_encoding(ctx.conv_target);
      reconvert_and_say(ctx, {});
      return true;
    case Kind::BtnConvSwap:
      std::swap(ctx.conv_source, ctx.conv_target);
      // The former output becomes the input. This has to come before the conversion, which
      // overwrites conv_output. Text that did not survive the first conversion is therefore not
      // restored by swapping back.
      ctx.conv_input = ctx.conv_output;
      reconvert_and_say(ctx, FEEDBACK_SWAPPED);
      return true;
    case Kind::BtnConvPaste:
      // Without text on the clipboard the input, the output and the feedback line stay as they
      // were.
      if (!clipboard_text) return true;
      ctx.conv_input = *clipboard_text;
      reconvert_and_say(ctx, FEEDBACK_PASTED);
      return true;
    case Kind::BtnSampleAkruti:
      // A sample sets both encodings as well as the input, so that it converts properly whatever
      // pair was selected before.
      ctx.conv_source = FontEncoding::Akruti99;
      ctx.conv_target = FontEncoding::Unicode;
      ctx.conv_input = akruti_sample_text();
      reconvert_and_say(ctx, FEEDBACK_SAMPLE_AKRUTI);
      return true;
    case Kind::BtnSampleUnicode:
      ctx.conv_source = FontEncoding::Unicode;
      ctx.conv_target = FontEncoding::Akruti99;
      ctx.conv_input = UNICODE_SAMPLE_TEXT;
      reconvert_and_say(ctx, FEEDBACK_SAMPLE_UNICODE);
      return true;
    default: return false;
  }
}

// Second half of a copy, called under the lock once the clipboard write has finished without it.
// It replaces the feedback line, including a conversion warning that stood there, and leaves the
// input and output alone.
void converter_copy_done(BarContext& ctx, ClipboardWrite result) {
  switch (result) {
    case ClipboardWrite::Copied: ctx.conv_feedback = FEEDBACK_COPIED; break;
    case ClipboardWrite::Busy: ctx.conv_feedback = FEEDBACK_COPY_BUSY; break;
    case ClipboardWrite::Failed: ctx.conv_feedback = FEEDBACK_COPY_FAILED; break;
  }
}

// --- clipboard

std::string clipboard_units_to_text(const char16_t* units, std::size_t available) {
  // The text ends at the first zero unit or at the limit, whichever comes first, so a block
  // without a terminator is not read past its end. With 10 units available and a zero at index 2
  // the result has two units. The limit also keeps a huge clipboard from being copied whole.
  if (!units) return {};
  const std::size_t limit = std::min(available, CLIPBOARD_MAX_UNITS);
  std::size_t n = 0;
  while (n < limit && units[n] != 0) ++n;
  return from_utf16(std::u16string_view(units, n));
}

// Windows expects its Unicode clipboard text to end in a zero unit. Here the zero is part of the
// string's size, so a caller that copies block.size() units takes it along: "ab" gives three
// units.
std::u16string clipboard_block_for_text(std::string_view text) {
  std::u16string block = to_utf16(text);
  block.push_back(0);
  return block;
}

// --- clicks

SettingsZone settings_zone_under(LockedBarContext* shared, int x, int y) {
  if (!shared) return SettingsZone::None;
  BarLock lock(*shared);
  return hit_test_settings_zone(lock->settings_tab, x, y);
}

// Remembers the zone under the pointer until settings_button_up compares it with the zone of the
// release. Returns whether a control was hit; a press on empty space or without a context gives
// false.
bool settings_button_down(LockedBarContext* shared, int x, int y) {
  if (!shared) return false;
  BarLock lock(*shared);
  const SettingsZone zone = hit_test_settings_zone(lock->settings_tab, x, y);
  // Stored even when it is None, so that a press on empty space clears a zone left over from a
  // press whose release did not arrive.
  lock->settings_pressed = zone;
  if (zone == SettingsZone::None) return false;
  // settings_zone_look shows a zone as pressed only when it is also the hovered one, so the hover
  // is set here in case no pointer move came before the press.
  lock->settings_hover = zone;
  return true;
}

// True only when the pointer has entered a different zone, so movement within one control gives
// the caller no reason to repaint. The pressed zone is left as it is: dragging off a held button
// and back shows it pressed again.
bool settings_pointer_moved(LockedBarContext* shared, int x, int y) {
  if (!shared) return false;
  BarLock lock(*shared);
  const SettingsZone zone = hit_test_settings_zone(lock->settings_tab, x, y);
  if (zone == lock->settings_hover) return false;
  lock->settings_hover = zone;
  return true;
}

// Ends a press. A click results only if the release lies on the zone that was pressed; otherwise
// release.zone is None, which perform_settings_action ignores. The bar's handle is read under the
// same lock, so the caller can carry out the action afterwards without holding it.
SettingsRelease settings_button_up(LockedBarContext* shared, int x, int y) {
  if (!shared) return {};
  BarLock lock(*shared);
  const SettingsZone zone = hit_test_settings_zone(lock->settings_tab, x, y);
  const SettingsZone pressed = lock->settings_pressed;
  SettingsRelease release;
  release.zone = (pressed != SettingsZone::None && pressed == zone) ? zone : SettingsZone::None;
  release.bar = lock->hwnd;
  // Cleared whether or not the release made a click, since a remembered zone would keep the hover
  // look away from the other controls.
  lock->settings_pressed = SettingsZone::None;
  lock->settings_hover = zone;
  return release;
}

namespace {

// A handle of 0 stands for no bar, and the callback may be unset; in both cases there is nothing
// to repaint. Its callers release the context's lock first.
void repaint_bar(const SettingsPlatform& platform, WindowHandle bar) {
  if (bar != 0 && platform.repaint_bar) platform.repaint_bar(bar);
}

// Shows a list popup at the current value of one configuration field and applies the
// pick through the controller; the windows' mirrors follow on the next tick, which also
// repaints an open viewer. False when the popup was dismissed.
template <typename T>
bool choose_config_value(LockedBarContext& shared, const std::function<std::optional<T>(T, const Rect&)>& popup,
                         T TypingConfig::*field, SettingsZone row) {
  // The value is copied out in its own block, so that the lock is free while the popup is open and
  // waiting for the user.
  T current;
  {
    BarLock lock(shared);
    const auto config = lock->hook.get_config();
    if (!config) return false;
    current = (*config).*field;
  }
  const std::optional<T> chosen = popup(current, settings_zone_rect(row));
  if (!chosen) return false;
  // The lock is taken anew and only the chosen field is written into the configuration handed to
  // the lambda. Writing back a whole copy from before the popup would undo changes made to other
  // fields in the meantime.
  BarLock lock(shared);
  (void)change_typing_config(lock->hook, [&](TypingConfig& c) { c.*field = *chosen; });
  return true;
}

}  // namespace

// Proposes a name for the save dialog from the file's own name and the target encoding. The
// extension is removed in any letter case, so "Letter.DOCX" becomes "Letter-", the encoding's name
// and ".docx". A name that is just ".docx" is kept whole, as nothing would remain of it, and
// another extension stays part of the name.
std::string converted_document_name(const std::string& path, FontEncoding target) {
  std::string name = file_name_of(path);
  if (name.size() > 5 && ascii_iequals(std::string_view(name).substr(name.size() - 5), ".docx"))
    name.resize(name.size() - 5);
  return name + "-" + std::string(font_encoding_json_name(target)) + ".docx";
}

namespace {

// The converter's encodings, the system's dialogs, a progress line, then the report (or
// what went wrong) in the feedback line. No lock is held across a dialog or the conversion.
void convert_document_click(LockedBarContext* shared, const SettingsPlatform& platform) {
  // Both dialogs are required: without either, or without a context to read from and report to,
  // the click does nothing.
  if (!shared || !platform.choose_document_to_open || !platform.choose_document_to_save) return;
  DocumentOptions options;
  {
    // The encodings are copied once, before the dialogs. The proposed file name, the font and the
    // conversion thus use the same target, even if the converter's settings change while a dialog
    // is open.
    BarLock lock(*shared);
    options.source = lock->conv_source;
    options.target = lock->conv_target;
  }
  const auto in = platform.choose_document_to_open();
  // Cancelling either dialog ends here or below with the feedback line unchanged and no file
  // written.
  if (!in) return;
  const auto out = platform.choose_document_to_save(converted_document_name(*in, options.target));
  if (!out) return;
  options.target_font = document_font_for(options.target, get_font_catalog(false).all_fonts);
  {
    // The block releases the lock before the repaint, which reads the feedback line under that
    // same lock. The repaint has to come before the conversion, because the conversion runs on
    // this thread and the window could not show the progress line meanwhile.
    BarLock lock(*shared);
    lock->conv_feedback = "Converting " + file_name_of(*in) + "\u2026";
  }
  if (platform.repaint) platform.repaint();
  auto report = convert_document_file(*in, *out, options);
  BarLock lock(*shared);
  lock->conv_feedback = report ? "\u2713 " + document_report_summary(*report) : "\u2717 " + report.error();
}

}  // namespace

// Carries out a completed click. It must be called without the context's lock, since the branches
// take it themselves for as short a time as they need. False comes back for minimise and close
// only; the other zones give true, even where a missing context or callback meant that nothing was
// done. The x coordinate is used by the opacity bar.
bool perform_settings_action(LockedBarContext* shared, SettingsZone zone, int x, WindowHandle bar,
                             const SettingsPlatform& platform) {
  switch (zone.kind) {
    case Kind::None: return true;
    case Kind::TabTyping:
    case Kind::TabAppearance:
    case Kind::TabConverter:
    case Kind::TabInfo:
      if (shared) {
        BarLock lock(*shared);
        // The tab number is the distance from TabTyping, so the four tab kinds must stay
        // consecutive and in tab order in the enumeration. TabConverter lies two after TabTyping
        // and gives tab 2, as settings_zone_tab expects.
        lock->settings_tab = static_cast<std::size_t>(zone.kind) - static_cast<std::size_t>(Kind::TabTyping);
      }
      return true;
    case Kind::BtnToggleHook:
      if (shared) {
        BarLock lock(*shared);
        (void)lock->hook.toggle_enabled();
      }
      repaint_bar(platform, bar);
      return true;
    case Kind::BtnMinimize:
      if (platform.minimize) platform.minimize();
      return false;
    case Kind::BtnClose:
      if (platform.hide) platform.hide();
      return false;
    case Kind::CmbLayout:
      if (!shared || !platform.show_layout_popup) return true;
      if (choose_config_value(*shared, platform.show_layout_popup, &TypingConfig::layout, zone))
        repaint_bar(platform, bar);
      return true;
    case Kind::CmbEncoding:
    // The system font row changes the encoding too, through the same popup; only the row at which
    // the popup is placed differs.
    case Kind::CmbSystemFont:
      if (!shared || !platform.show_encoding_popup) return true;
      if (choose_config_value(*shared, platform.show_encoding_popup, &TypingConfig::encoding, zone))
        repaint_bar(platform, bar);
      return true;
    case Kind::BtnRescanFonts: (void)get_font_catalog(true); return true;
    // The new value is the opposite of what the font catalogue holds now, not of what the last
    // paint showed.
    case Kind::ChkAutoApplyFont: set_auto_apply_to_apps(!get_font_catalog(false).auto_apply_to_apps); return true;
    case Kind::ChkOdiaNumerals:
      if (shared) {
        BarLock lock(*shared);
        (void)change_typing_config(lock->hook, [](TypingConfig& c) { c.odia_numerals = !c.odia_numerals; });
      }
      return true;
    case Kind::BtnOpenKbdViewer:
      if (bar != 0 && platform.toggle_keyboard_viewer) platform.toggle_keyboard_viewer(bar);
      return true;
    case Kind::BtnQuickTheme:
    case Kind::BtnModeDark:
    case Kind::BtnModeLight:
    case Kind::Swatch:
    case Kind::ChkTransparent:
    case Kind::BtnOpacityDown:
    case Kind::BtnOpacityBar:
    case Kind::BtnOpacityUp:
    case Kind::ChkOpaqueHover:
      // Every open window repaints on being told, this one included: no lock here.
      if (auto changed = appearance_after_settings_click(zone, x, get_appearance()))
        (void)save_and_set_appearance(std::move(*changed), AppearanceSave::Soon);
      return true;
    case Kind::BtnConvPaste: {
      if (!shared) return true;
      // The clipboard is read before the lock is taken, because opening it can mean waiting for
      // another program. A missing callback is treated like a clipboard without text.
      std::optional<std::string> text = platform.read_clipboard ? platform.read_clipboard() : std::nullopt;
      BarLock lock(*shared);
      apply_converter_click(lock.ctx(), zone, text);
      return true;
    }
    case Kind::BtnConvCopy: {
      if (!shared) return true;
      std::string output;
      {
        // The output is copied under the lock and written without it, and the result is recorded
        // under a second lock. The text on the clipboard is therefore the output as it was at the
        // moment of the click.
        BarLock lock(*shared);
        output = lock->conv_output;
      }
      // With no output the write is skipped, so what the user had on the clipboard is not replaced
      // by an empty text.
      if (output.empty() || !platform.write_clipboard) return true;
      const ClipboardWrite result = platform.write_clipboard(output);
      BarLock lock(*shared);
      converter_copy_done(lock.ctx(), result);
      return true;
    }
    case Kind::BtnConvSource:
    case Kind::BtnConvTarget:
    case Kind::BtnConvSwap:
    case Kind::BtnSampleAkruti:
    case Kind::BtnSampleUnicode:
      if (shared) {
        BarLock lock(*shared);
        // None of these zones reads the clipboard argument, so nullopt is enough.
        apply_converter_click(lock.ctx(), zone, std::nullopt);
      }
      return true;
    case Kind::BtnConvDocument: convert_document_click(shared, platform); return true;
  }
  return true;
}

// --- glyphs drawn as shapes

namespace {

// A point in a glyph's unit square: x runs to the right and y downwards, so the caret's tip has
// the larger y.
struct Pt {
  float x, y;
};

// Coverage from a signed distance in unit-square units, one pixel being a tenth.
float coverage_at(float d) { return std::clamp(0.5f - d * 10.0f, 0.0f, 1.0f); }

// Distance from (u, v) to the nearest point of the segment from a to b. t is the position of that
// point along the segment; clamping it to 0 to 1 makes points beyond an end measure to the end
// itself, which gives strokes round ends. For the segment (0.12, 0.5) to (0.88, 0.5) the point
// (0.5, 0.6) has t = 0.5 and distance 0.1. The two ends must differ, or the division is by zero.
float segment_distance(float u, float v, Pt a, Pt b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float t = std::clamp(((u - a.x) * dx + (v - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(u - (a.x + t * dx), v - (a.y + t * dy));
}

// Signed distance to a triangle (outside positive), as the largest distance to its
// three edge lines: exact inside and along the edges, a little short near the corners.
float triangle_distance(float u, float v, Pt a, Pt b, Pt c) {
  const Pt pts[3] = {a, b, c};
  float d = -1e9f;
  for (int i = 0; i < 3; ++i) {
    const Pt p = pts[i], q = pts[(i + 1) % 3], r = pts[(i + 2) % 3];
    float nx = q.y - p.y, ny = p.x - q.x;
    // The length is zero if two corners coincide, so the three corners have to be distinct.
    const float len = std::hypot(nx, ny);
    nx /= len;
    ny /= len;
    // Thanks to this test the corners may be given in either direction of rotation; the two heads
    // in swap_arrows_coverage do in fact run in opposite directions.
    if (nx * (r.x - p.x) + ny * (r.y - p.y) > 0) {  // point the normal away from the third corner
      nx = -nx;
      ny = -ny;
    }
    d = std::max(d, nx * (u - p.x) + ny * (v - p.y));
  }
  return d;
}

}  // namespace

// At the centre (0.5, 0.5) the nearest edges are the slanted ones, at a distance of about -0.157,
// so the coverage is clamped to 1.
float caret_down_coverage(float u, float v) {
  return coverage_at(triangle_distance(u, v, {0.12f, 0.30f}, {0.88f, 0.30f}, {0.5f, 0.74f}));
}

// A ring with its left half filled. max intersects the disc with the half-plane left of the
// middle, and min unites that with the ring, whose stroke reaches from radius 0.35 to 0.45. At
// (0.3, 0.5) the half disc gives -0.2 and full coverage; at (0.7, 0.5) the smaller distance is the
// ring's 0.15 and the coverage is 0.
float half_circle_coverage(float u, float v) {
  const float r = std::hypot(u - 0.5f, v - 0.5f);
  const float ring = std::fabs(r - 0.40f) - 0.05f;
  const float left_half = std::max(r - 0.40f, u - 0.5f);
  return coverage_at(std::min(ring, left_half));
}

// Subtracting 0.05 from the distance to the centre line makes a stroke 0.1 thick, one pixel in a
// 10-pixel box.
float minimise_bar_coverage(float u, float v) {
  return coverage_at(segment_distance(u, v, {0.12f, 0.5f}, {0.88f, 0.5f}) - 0.05f);
}

// The smaller of the two distances unites the diagonals before the stroke width is applied, so the
// crossing is no darker than the arms.
float close_cross_coverage(float u, float v) {
  const float d = std::min(segment_distance(u, v, {0.16f, 0.16f}, {0.84f, 0.84f}),
                           segment_distance(u, v, {0.84f, 0.16f}, {0.16f, 0.84f}));
  return coverage_at(d - 0.055f);
}

// The smallest of the four distances unites two shafts and two heads. The soft edge stays a tenth
// of the box, so in the 14-pixel box used by the converter tab it spans 1.4 pixels.
float swap_arrows_coverage(float u, float v) {
  // A right arrow above a left arrow.
  const float d = std::min({segment_distance(u, v, {0.08f, 0.30f}, {0.74f, 0.30f}) - 0.045f,
                            triangle_distance(u, v, {0.62f, 0.12f}, {0.94f, 0.30f}, {0.62f, 0.48f}),
                            segment_distance(u, v, {0.26f, 0.70f}, {0.92f, 0.70f}) - 0.045f,
                            triangle_distance(u, v, {0.38f, 0.52f}, {0.06f, 0.70f}, {0.38f, 0.88f})});
  return coverage_at(d);
}

// U+0B00 to U+0B7F is the Odia block. The first such character settles the font for the whole
// text, so a warning in Latin letters that names one Odia character is drawn in the Odia font. An
// empty text gives Inter.
SettingsFont converter_text_font(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t ch = next_scalar(text, pos);
    if (ch >= 0x0B00 && ch <= 0x0B7F) return SettingsFont::Odia13;
  }
  return SettingsFont::Inter11;
}

// --- painting

SettingsView gather_settings_view(LockedBarContext* shared) {
  // Without a context the fields that come from it keep the defaults of SettingsView, so the
  // window can still be painted. The appearance and the fonts are fetched outside the block that
  // holds the lock.
  SettingsView view;
  view.appearance = get_appearance();
  view.light = ascii_iequals(view.appearance.mode, "light");
  view.colors = resolve_theme_colors(view.appearance.mode, view.appearance.color_theme);
  if (shared) {
    BarLock lock(*shared);
    // The reference is valid only inside this block. What the paint needs later is copied into the
    // view, so drawing does not depend on the lock.
    const BarContext& ctx = lock.ctx();
    view.tab = ctx.settings_tab;
    view.hover = ctx.settings_hover;
    view.pressed = ctx.settings_pressed;
    view.enabled = ctx.enabled;
    view.layout = ctx.layout;
    view.encoding = ctx.encoding;
    view.odia_numerals = ctx.odia_numerals;
    view.conv_source = ctx.conv_source;
    view.conv_target = ctx.conv_target;
    view.conv_input = ctx.conv_input;
    view.conv_output = ctx.conv_output;
    view.conv_feedback = ctx.conv_feedback;
    // Fresh from the controller: a change made here shows at once, before the tick's mirror.
    if (auto config = ctx.hook.get_config()) {
      view.enabled = config->enabled;
      view.layout = config->layout;
      view.encoding = config->encoding;
      view.odia_numerals = config->odia_numerals;
    }
  }
  QuickBarFonts fonts = get_quick_bar_fonts();
  view.active_font = std::move(fonts.active_font);
  view.unicode_font_count = fonts.odia_unicode_fonts.size();
  view.legacy_font_count = fonts.akruti_and_legacy_fonts.size();
  SystemFontCatalog catalog = get_font_catalog(false);
  view.auto_apply_to_apps = catalog.auto_apply_to_apps;
  view.last_target_app = std::move(catalog.last_target_app);
  return view;
}

namespace {

// The close button's reds are fixed and do not come from ThemeColors, so it looks the same warning
// colour in each theme.
constexpr Rgb CLOSE_PRESSED{0xDC, 0x26, 0x26};
constexpr Rgb CLOSE_HOVER_TINT{0xEF, 0x44, 0x44};
constexpr Rgb CLOSE_HOVER_TEXT{0xF8, 0x71, 0x71};

// The first n characters of a text.
// The first n characters; a longer text ends in an ellipsis, so a cut name never
// looks whole.
std::string first_chars(std::string_view text, std::size_t n) {
  // The first pass finds out whether the text has more than n characters; a text that fits is
  // returned unchanged. Counting goes by whole characters, so a multi-byte one is not split.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < text.size(); ++i) (void)next_scalar(text, pos);
  if (pos >= text.size()) return std::string(text);
  std::size_t kept = 0;
  // One character fewer is kept, to leave room for the ellipsis. With n = 4, "abcdef" becomes
  // "abc…"; "ab cdef" is cut to "ab " and, without its trailing space, becomes "ab…".
  for (std::size_t i = 0; i + 1 < n && kept < text.size(); ++i) (void)next_scalar(text, kept);
  std::string out(text.substr(0, kept));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + "…";
}

// Collects the scene of one paint. Shapes are painted in the order in which they are added and
// texts go over them afterwards, so a panel must be added before whatever shape lies on it. The
// builder keeps references into the view, which must outlive it.
class SceneBuilder {
 public:
  explicit SceneBuilder(const SettingsView& view) : v_(view), c_(view.colors) {}

  // The frame comes first because its panel covers the whole window. A tab number outside 0 to 3
  // leaves the space between header and footer empty. The scene is moved out at the end, so a
  // builder serves for one call.
  SettingsScene build() {
    scene_.background = c_.bg_window;
    frame();
    header();
    footer();
    switch (v_.tab) {
      case 0: typing_tab(); break;
      case 1: appearance_tab(); break;
      case 2: converter_tab(); break;
      case 3: info_tab(); break;
      default: break;
    }
    return std::move(scene_);
  }

 private:
  const SettingsView& v_;
  const ThemeColors& c_;
  SettingsScene scene_;

  void panel(ZoneRect r, float radius, Rgb fill, std::optional<Rgb> border) {
    SettingsShape s;
    s.kind = SettingsShape::Kind::RoundRect;
    s.rect = r;
    s.radius = radius;
    s.fill = fill;
    s.border = border;
    scene_.shapes.push_back(s);
  }
  void dot(float cx, float cy, float radius, Rgb colour) {
    SettingsShape s;
    s.kind = SettingsShape::Kind::Dot;
    s.cx = cx;
    s.cy = cy;
    s.radius = radius;
    s.fill = colour;
    scene_.shapes.push_back(s);
  }
  // A text with continues set starts where the previous entry of the list ends, so nothing may be
  // added between the two.
  void text(std::string t, ZoneRect r, Rgb colour, SettingsFont font, TextAlign align, bool continues = false) {
    scene_.texts.push_back(SettingsText{std::move(t), r, colour, font, align, continues});
  }
  // A glyph shape of `size` pixels centred on (cx, cy).
  void glyph(CoverageSampler sampler, int cx, int cy, Rgb colour, int size = 10) {
    SettingsShape s;
    s.kind = SettingsShape::Kind::Glyph;
    s.glyph = sampler;
    // The right and bottom edges are measured from the left and top ones, so an odd size keeps its
    // full width: size 11 runs from cx - 5 to cx + 6.
    s.rect = {cx - size / 2, cy - size / 2, cx - size / 2 + size, cy - size / 2 + size};
    s.fill = colour;
    scene_.shapes.push_back(s);
  }
  static int mid_x(ZoneRect r) { return (r.left + r.right) / 2; }
  static int mid_y(ZoneRect r) { return (r.top + r.bottom) / 2; }

  ZoneLook look(SettingsZone z) const { return settings_zone_look(z, v_.hover, v_.pressed); }

  // A button or row on its zone: fill and outline by state, returns the text colour.
  Rgb zone_button(SettingsZone z, float radius = 4.5f) {
    const ZoneLook l = look(z);
    const ZoneRect r = settings_zone_rect(z);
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
    // Adds the row's panel, so it has to come before the switch, which would otherwise be painted
    // over.
    const Rgb label_colour = zone_button(z);
    const ZoneRect r = settings_zone_rect(z);
    const int mid = (r.top + r.bottom) / 2;
    const ZoneRect label_rect{r.left + 10, r.top, r.right - 56, r.bottom};
    text(std::move(label), label_rect, label_colour, SettingsFont::Inter11, TextAlign::Left);
    if (!odia_tail.empty())
      text(std::move(odia_tail), label_rect, label_colour, SettingsFont::Odia13, TextAlign::Left, true);
    // For a row from 22 to 296 the switch spans 246 to 286 and the label ends at 240, leaving a
    // gap of 6. The switch is 18 high with a corner radius of 9, which makes its ends half
    // circles.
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
    // The label stops 22 pixels before the right edge. The caret, 10 pixels wide around a point 14
    // pixels from that edge, begins at 19, so a long label does not run into it.
    text(std::move(label), {r.left + 10, r.top, r.right - 22, r.bottom}, colour, SettingsFont::Inter11,
         TextAlign::Left);
    glyph(&caret_down_coverage, r.right - 14, mid_y(r), colour);
  }

  void centred_button(SettingsZone z, std::string label, SettingsFont font = SettingsFont::Inter11) {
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

  // The zones inside the cards are inset by 10 pixels from these edges (22 to 296 and 328 to 602),
  // so moving or resizing a card means changing settings_zone_rect as well.
  static constexpr ZoneRect LEFT_CARD{12, 46, 306, 300};
  static constexpr ZoneRect RIGHT_CARD{318, 46, 612, 300};

  void frame() {
    panel({0, 0, SETTINGS_WIDTH, SETTINGS_HEIGHT}, SETTINGS_RADIUS, c_.bg_window, c_.border_outer);
    const Rgb band = blend_rgb(c_.bg_window, c_.bg_keycap, 0.6f);
    const Rgb band_edge = blend_rgb(c_.bg_window, c_.divider, 0.6f);
    // The header and footer bands start one pixel in, which leaves the outline of the window panel
    // visible around them.
    panel({1, 1, SETTINGS_WIDTH - 1, 38}, 5.0f, band, band_edge);
    panel({1, 308, SETTINGS_WIDTH - 1, SETTINGS_HEIGHT - 1}, 5.0f, band, band_edge);
  }

  void header() {
    SettingsShape logo;
    logo.kind = SettingsShape::Kind::Logo;
    logo.rect = {12, 8, 32, 30};
    logo.fill = c_.accent;
    logo.border = WHITE;
    scene_.shapes.push_back(logo);
    SettingsShape wordmark;
    wordmark.kind = SettingsShape::Kind::Wordmark;
    wordmark.rect = {36, 8, 112, 30};
    wordmark.fill = c_.text_primary;
    scene_.shapes.push_back(wordmark);

    panel({124, 5, 464, 33}, 5.0f, c_.bg_window, c_.border_outer);
    static constexpr std::string_view labels[] = {"Typing & Fonts", "Appearance", "Converter", "Info"};
    for (std::size_t i = 0; i < SETTINGS_TAB_COUNT; ++i) {
      // Relies on the same consecutive order of the tab kinds as perform_settings_action. The
      // labels must follow that order too, with at least SETTINGS_TAB_COUNT entries.
      const SettingsZone z(static_cast<Kind>(static_cast<std::size_t>(Kind::TabTyping) + i));
      const ZoneRect r = settings_zone_rect(z);
      const ZoneLook l = look(z);
      Rgb colour = c_.text_muted;
      // The selected tab is tested first and shows no hover; a press only deepens its tint from
      // 0.2 to 0.38. The other tabs have no panel of their own until the pointer reaches them.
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
      Rgb fill = v_.enabled ? blend_rgb(c_.bg_window, c_.odia_green, 0.14f) : c_.bg_keycap;
      if (l.pressed)
        fill = v_.enabled ? blend_rgb(c_.bg_hover, c_.odia_green, 0.42f) : blend_rgb(c_.bg_hover, c_.accent, 0.38f);
      else if (l.hovered)
        fill = c_.bg_hover;
      // The green outline stays while typing is on, even when a hover replaces the green fill, so
      // the state can still be told from the border.
      const Rgb border = v_.enabled ? blend_rgb(c_.border_outer, c_.odia_green, 0.45f) : c_.border_outer;
      panel(r, 4.5f, fill, border);
      const Rgb colour = l.pressed ? WHITE : l.hovered ? c_.accent : v_.enabled ? c_.odia_green : c_.text_primary;
      text(v_.enabled ? "OD" : "EN", r, colour, SettingsFont::Inter11, TextAlign::Centered);
    }
    glyph_button(SettingsZone::BtnQuickTheme, &half_circle_coverage, false);
    glyph_button(SettingsZone::BtnMinimize, &minimise_bar_coverage, false);
    glyph_button(SettingsZone::BtnClose, &close_cross_coverage, true);
  }

  // At rest only the glyph is drawn and the header band shows through; hover and press add a panel
  // beneath it. is_close exchanges the theme's colours for the fixed reds.
  void glyph_button(SettingsZone z, CoverageSampler sampler, bool is_close) {
    const ZoneRect r = settings_zone_rect(z);
    const ZoneLook l = look(z);
    Rgb colour = c_.text_muted;
    if (l.pressed) {
      panel(r, 4.0f, is_close ? CLOSE_PRESSED : blend_rgb(c_.bg_hover, c_.accent, 0.38f), std::nullopt);
      colour = WHITE;
    } else if (l.hovered) {
      panel(r, 4.0f, is_close ? blend_rgb(c_.bg_hover, CLOSE_HOVER_TINT, 0.22f) : c_.bg_hover, std::nullopt);
      colour = is_close ? CLOSE_HOVER_TEXT : c_.accent;
    }
    glyph(sampler, mid_x(r), mid_y(r), colour);
  }

  void footer() {
    text("Global Toggle: Ctrl + Space  \u00B7  Candidate Cycle: Tab / 1\u20139", {14, 308, 330, 335}, c_.text_muted,
         SettingsFont::Inter10, TextAlign::Left);
    text("Quillmark Odia " + std::string(BUILD_TAG), {330, 308, 610, 335}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Right);
  }

  void typing_tab() {
    two_cards();
    card_title(LEFT_CARD, "Keyboard Layout & Font Encoding");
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
    // The sample is converted afresh for each scene, so the line follows the selected encoding.
    // The font is chosen from the result, because legacy output consists of Latin-1 letters, not
    // Odia ones.
    const std::string stream = convert_batch(sample, FontEncoding::Unicode, v_.encoding).output;
    text(stream, {338, 168, 594, 198}, c_.text_primary, converter_text_font(stream), TextAlign::Left);
    text("DETECTED FONTS:  " + std::to_string(v_.unicode_font_count) + " Unicode  \u00B7  " +
             std::to_string(v_.legacy_font_count) + " Akruti",
         {338, 218, 594, 240}, c_.accent, SettingsFont::Inter10, TextAlign::Left);
    text("Selected Font:  " + v_.active_font, {338, 242, 594, 264}, c_.text_primary, SettingsFont::Inter10,
         TextAlign::Left);
    text(v_.last_target_app.empty() ? std::string("Target App:  Auto-detect active window")
                                    : "Target App:  " + first_chars(v_.last_target_app, 34),
         {338, 266, 594, 286}, c_.text_muted, SettingsFont::Inter10, TextAlign::Left);
  }

  void appearance_tab() {
    two_cards();
    card_title(LEFT_CARD, "Surface Mode & 8 Color Themes");
    mode_button(SettingsZone::BtnModeDark, "Dark Mode", !v_.light);
    mode_button(SettingsZone::BtnModeLight, "Light Mode", v_.light);
    for (std::uint8_t i = 0; i < THEME_SWATCHES.size(); ++i) swatch(i);

    card_title(RIGHT_CARD, "Floating Bar Transparency");
    switch_row(SettingsZone::ChkTransparent, "Semi-Transparent Floating Bar", v_.appearance.transparent);
    text("Idle Opacity Level:  " + std::to_string(v_.appearance.opacity_percent) + "%", {330, 120, 602, 146},
         c_.text_primary, SettingsFont::Inter11, TextAlign::Left);
    centred_button(SettingsZone::BtnOpacityDown, "\u2212");
    // The track, then its fill from the left end in proportion to the idle opacity.
    const ZoneRect track = settings_zone_rect(SettingsZone::BtnOpacityBar);
    const ZoneLook track_look = look(SettingsZone::BtnOpacityBar);
    panel(track, 4.5f, track_look.hovered || track_look.pressed ? c_.bg_hover : c_.bg_window,
          track_look.hovered || track_look.pressed ? c_.accent : c_.border_outer);
    const int w = opacity_fill_width(v_.appearance.opacity_percent);
    // A fill of 4 pixels or less is left out, being too narrow for its rounded corners. One point
    // above OPACITY_MIN gives 3 pixels and shows nothing; two points give 6. The fill lies two
    // pixels inside the track, so its greatest width is 190 of the track's 194.
    if (w > 4) panel({370, 154, 370 + w, 174}, 3.5f, c_.accent, std::nullopt);
    centred_button(SettingsZone::BtnOpacityUp, "+");
    switch_row(SettingsZone::ChkOpaqueHover, "100% Opaque on Mouse Hover", v_.appearance.opaque_on_hover);
    text("Live Sync: All theme & opacity changes update", {330, 244, 602, 262}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Left);
    text("both Settings and the Floating Bar immediately.", {330, 262, 602, 280}, c_.text_muted,
         SettingsFont::Inter10, TextAlign::Left);
  }

  void mode_button(SettingsZone z, std::string_view label, bool active) {
    const ZoneLook l = look(z);
    const ZoneRect r = settings_zone_rect(z);
    // The tint of the active mode is only the resting fill: hover and press replace it below. The
    // accent outline and the filled circle in the label still mark the active mode then.
    Rgb fill = active ? blend_rgb(c_.bg_window, c_.accent, 0.16f) : c_.bg_window;
    if (l.pressed)
      fill = blend_rgb(c_.bg_hover, c_.accent, 0.38f);
    else if (l.hovered)
      fill = c_.bg_hover;
    panel(r, 4.5f, fill, active || l.hovered || l.pressed ? c_.accent : c_.border_outer);
    const Rgb colour = active || l.hovered ? c_.accent : c_.text_primary;
    text(std::string(active ? "\u25CF " : "\u25CB ") + std::string(label), r, colour, SettingsFont::Inter11,
         TextAlign::Centered);
  }

  void swatch(std::uint8_t i) {
    const SettingsZone z = SettingsZone::Swatch(i);
    const ZoneRect r = settings_zone_rect(z);
    const ZoneLook l = look(z);
    // An exact comparison, case included. A stored theme name that matches no key leaves all eight
    // swatches unmarked.
    const bool current = v_.appearance.color_theme == THEME_SWATCHES[i].key;
    Rgb fill = l.pressed ? blend_rgb(c_.bg_hover, c_.accent, 0.38f) : l.hovered ? c_.bg_hover : c_.bg_window;
    if (current) {
      // A two-pixel accent outline: the accent panel, the fill inset by two pixels.
      panel(r, 4.5f, c_.accent, std::nullopt);
      panel({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, 3.0f, fill, std::nullopt);
    } else {
      panel(r, 4.5f, fill, l.hovered || l.pressed ? c_.accent : c_.border_outer);
    }
    const float cy = static_cast<float>(r.top + r.bottom) / 2.0f;
    dot(static_cast<float>(r.left) + 17.0f, cy, 6.0f, THEME_SWATCHES[i].dot);
    text(std::string(THEME_SWATCHES[i].label), {r.left + 30, r.top, r.right - 6, r.bottom},
         current ? c_.accent : c_.text_primary, SettingsFont::Inter11, TextAlign::Left);
  }

  void converter_tab() {
    card({12, 46, 612, 300});
    centred_button(SettingsZone::BtnConvSource, std::string(encoding_short_name(v_.conv_source)));
    {
      const Rgb colour = zone_button(SettingsZone::BtnConvSwap);
      const ZoneRect r = settings_zone_rect(SettingsZone::BtnConvSwap);
      glyph(&swap_arrows_coverage, mid_x(r), mid_y(r), colour, 14);
    }
    centred_button(SettingsZone::BtnConvTarget, std::string(encoding_short_name(v_.conv_target)));
    centred_button(SettingsZone::BtnConvPaste, "Paste Clipboard");
    centred_button(SettingsZone::BtnConvCopy, "Copy Output");
    text_panel({22, 92, 306, 252}, "SOURCE TEXT", v_.conv_input, "Click 'Paste Clipboard' or 'Sample' below...");
    text_panel({318, 92, 602, 252}, "CONVERTED OUTPUT", v_.conv_output, "Converted output appears here...");
    // This button lies inside the output panel's label row, so it must be added after text_panel;
    // the other way round the panel would cover it.
    centred_button(SettingsZone::BtnConvDocument, std::string(CONVERT_DOCUMENT_LABEL), SettingsFont::Inter10);
    centred_button(SettingsZone::BtnSampleAkruti, "Sample Akruti");
    centred_button(SettingsZone::BtnSampleUnicode, "Sample Unicode");
    // Odia characters the target cannot show are named in the Odia font.
    if (!v_.conv_feedback.empty())
      text(v_.conv_feedback, {308, 260, 602, 290}, c_.accent, converter_text_font(v_.conv_feedback), TextAlign::Left);
  }

  // For the source panel {22, 92, 306, 252} the label takes 96 to 114 and the body 118 to 244. An
  // empty content shows the hint in the muted colour, so the hint is not mistaken for converted
  // text.
  void text_panel(ZoneRect r, std::string label, const std::string& content, std::string hint) {
    panel(r, 4.5f, c_.bg_window, c_.border_outer);
    text(std::move(label), {r.left + 10, r.top + 4, r.right - 10, r.top + 22}, c_.text_muted, SettingsFont::Inter10,
         TextAlign::Left);
    const ZoneRect body{r.left + 10, r.top + 26, r.right - 10, r.bottom - 8};
    if (content.empty())
      text(std::move(hint), body, c_.text_muted, SettingsFont::Inter10, TextAlign::Wrapped);
    else
      text(content, body, c_.text_primary, converter_text_font(content), TextAlign::Wrapped);
  }

  void info_tab() {
    two_cards();
    card_title(LEFT_CARD, "Version Control & Build Artifacts");
    const std::string lines[] = {
        "Build Version:  " + std::string(BUILD_TAG),
        "App Binary:  " + std::string(EXE_FILENAME),
        "Setup File:  " + std::string(SETUP_FILENAME),
        "Output Path:  " + default_setup_file_path(),
        "Phonetic Dictionary:  v" + std::string(DICTIONARY_VERSION),
    };
    // The lines start at 80, 108, 136, 164 and 192, and the last one ends at 214. The card reaches
    // to 300, so three more lines at this spacing would fit.
    int top = 80;
    for (const std::string& line : lines) {
      text(line, {22, top, 302, top + 22}, c_.text_primary, SettingsFont::Inter10, TextAlign::Left);
      top += 28;
    }
    // The right card carries the logo and the wordmark at their own proportions.
    SettingsShape logo;
    logo.kind = SettingsShape::Kind::Logo;
    // Logo and wordmark are both centred on x = 465, the middle of the right card: (433 + 497) / 2
    // and (385 + 545) / 2.
    logo.rect = {433, 84, 497, 156};
    logo.fill = c_.accent;
    logo.border = WHITE;
    scene_.shapes.push_back(logo);
    SettingsShape wordmark;
    wordmark.kind = SettingsShape::Kind::Wordmark;
    wordmark.rect = {385, 176, 545, 228};
    wordmark.fill = c_.text_primary;
    scene_.shapes.push_back(wordmark);
  }
};

}  // namespace

// The builder refers to the view only during this call. The scene holds its own copies of the
// texts and colours, so it may outlive the view.
SettingsScene build_settings_scene(const SettingsView& view) { return SceneBuilder(view).build(); }

// Paints the background first and then the shapes in list order, so later ones cover earlier ones.
// Coordinates are passed on as the scene has them, without scaling. An empty canvas is left alone.
void paint_settings_scene(Canvas canvas, const SettingsScene& scene) {
  if (canvas.empty()) return;
  fill_canvas(canvas, scene.background);
  for (const SettingsShape& s : scene.shapes) {
    const Rect r = rect(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom);
    switch (s.kind) {
      case SettingsShape::Kind::RoundRect: draw_aa_round_rect_buf(canvas, r, s.radius, s.fill, s.border); break;
      case SettingsShape::Kind::Dot: draw_aa_dot_buf(canvas, s.cx, s.cy, s.radius, s.fill); break;
      // A logo shape without a border colour gets a white pencil.
      case SettingsShape::Kind::Logo: draw_logo_icon_buf(canvas, r, s.fill, s.border.value_or(WHITE)); break;
      case SettingsShape::Kind::Wordmark: draw_mono_svg_icon_buf(canvas, r, s.fill, &logo_icon::sample_logo_wordmark); break;
      case SettingsShape::Kind::Glyph:
        // A glyph shape whose sampler was not set is skipped, as there is no function to sample.
        if (s.glyph) draw_mono_svg_icon_buf(canvas, r, s.fill, s.glyph);
        break;
    }
  }
}

}  // namespace quillmark
