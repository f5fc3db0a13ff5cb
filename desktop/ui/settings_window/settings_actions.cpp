/*
 * Carries out clicks in the settings window, with the converter, clipboard and word-learning steps
 * behind them. The pointer functions turn a point into a zone on the shown tab;
 * perform_settings_action then dispatches on the zone's kind, changing the window state, the
 * typing configuration through the HookController, or the stored appearance and preferences.
 * Popups, dialogs and repaints go through SettingsPlatform. Long jobs hold a static WorkSlot, run
 * on a worker and post their result back to the windows. A started document or learning job keeps
 * a reference to the window's state, which must live until the job has reported.
 */
#include "desktop/ui/settings_window/settings_actions.hpp"

#include <algorithm>
#include <utility>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "desktop/document/docx_convert.hpp"
#include "desktop/document/document_words.hpp"
#include "desktop/document/file_io.hpp"
#include "desktop/fonts/font_apply.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/settings/persistence.hpp"
#include "desktop/settings/user_words_store.hpp"

namespace quillmark {

namespace {

using Kind = SettingsZone::Kind;

}  // namespace

// Edits its own copy of the record and hands it back, so nothing takes effect until the caller
// saves it. An empty result means that the zone has no say in the appearance.
std::optional<UiAppearanceConfig> appearance_after_settings_click(SettingsZone zone, int x,
                                                                  UiAppearanceConfig current) {
  switch (zone.kind) {
    // The comparison ignores ASCII case, and a stored mode other than "light" counts as dark, so
    // the first click on it gives "light".
    case Kind::BtnQuickTheme: current.mode = ascii_iequals(current.mode, "light") ? "dark" : "light"; break;
    case Kind::BtnModeDark: current.mode = "dark"; break;
    case Kind::BtnModeLight: current.mode = "light"; break;
    case Kind::Swatch:
      // A zone can carry an index past the table, for example one rebuilt from a number, so it is
      // checked before the lookup.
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
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  // Each byte becomes a character and then UTF-8, which makes the string longer in bytes than the
  // table.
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

// Overwrites the output and leaves the feedback alone; the caller decides where the returned
// warning goes.
std::string reconvert(ConverterState& conv) {
  ConversionResult r = convert_batch(conv.input, conv.source, conv.target);
  conv.output = std::move(r.output);
  // The name without its parenthesis, so that the line fits beside the samples.
  const std::string_view name = encoding_short_name(conv.target);
  // Without " (" in the name, find gives npos and substr keeps the whole name; "Name (x)" would
  // become "Name".
  return describe_unrepresentable(r, name.substr(0, name.find(" (")), 8);
}

namespace {

// A conversion's own warning stands in the feedback line in place of the action's.
void reconvert_and_say(ConverterState& conv, std::string_view done) {
  // An empty done text with no warning clears the line, so an old message does not outlive a
  // change of source or target.
  std::string warning = reconvert(conv);
  conv.feedback = warning.empty() ? std::string(done) : std::move(warning);
}

}  // namespace

// True means that the zone belongs to the converter, not that something changed: a paste without
// clipboard text returns true and leaves input, output and feedback as they were.
bool apply_converter_click(ConverterState& conv, SettingsZone zone, const std::optional<std::string>& clipboard_text) {
  switch (zone.kind) {
    case Kind::BtnConvSource:
      conv.source = cycle_encoding(conv.source);
      reconvert_and_say(conv, {});
      return true;
    case Kind::BtnConvTarget:
      conv.target = cycle_encoding(conv.target);
      reconvert_and_say(conv, {});
      return true;
    case Kind::BtnConvSwap:
      std::swap(conv.source, conv.target);
      // The old output has to be taken as input before the conversion overwrites it. After Unicode
      // to Akruti99, a swap feeds the Akruti99 text back in and converts it to Unicode.
      conv.input = conv.output;
      reconvert_and_say(conv, FEEDBACK_SWAPPED);
      return true;
    case Kind::BtnConvPaste:
      if (!clipboard_text) return true;
      conv.input = *clipboard_text;
      reconvert_and_say(conv, FEEDBACK_PASTED);
      return true;
    case Kind::BtnSampleAkruti:
      conv.source = FontEncoding::Akruti99;
      conv.target = FontEncoding::Unicode;
      conv.input = akruti_sample_text();
      reconvert_and_say(conv, FEEDBACK_SAMPLE_AKRUTI);
      return true;
    case Kind::BtnSampleUnicode:
      conv.source = FontEncoding::Unicode;
      conv.target = FontEncoding::Akruti99;
      conv.input = UNICODE_SAMPLE_TEXT;
      reconvert_and_say(conv, FEEDBACK_SAMPLE_UNICODE);
      return true;
    default: return false;
  }
}

void converter_copy_done(ConverterState& conv, ClipboardWrite result) {
  switch (result) {
    case ClipboardWrite::Copied: conv.feedback = FEEDBACK_COPIED; break;
    case ClipboardWrite::Busy: conv.feedback = FEEDBACK_COPY_BUSY; break;
    case ClipboardWrite::Failed: conv.feedback = FEEDBACK_COPY_FAILED; break;
  }
}

// --- clipboard

std::string clipboard_units_to_text(const char16_t* units, std::size_t available) {
  if (!units) return {};
  // The smaller bound wins, and the loop tests it before it reads a unit, so a block without a
  // terminator is not read past its end. With 5 units available and a zero at index 2, two units
  // are converted.
  const std::size_t limit = std::min(available, CLIPBOARD_MAX_UNITS);
  std::size_t n = 0;
  while (n < limit && units[n] != 0) ++n;
  return from_utf16(std::u16string_view(units, n));
}

std::u16string clipboard_block_for_text(std::string_view text) {
  std::u16string block = to_utf16(text);
  // The terminator is a counted element, so block.size() is the full number of units to copy: "ab"
  // gives 3.
  block.push_back(0);
  return block;
}

// --- clicks

SettingsZone settings_zone_under(const SettingsWindowState& state, int x, int y) {
  return hit_test_settings_zone(state.tab, x, y);
}

bool settings_button_down(SettingsWindowState& state, int x, int y) {
  return state.pointer.down(hit_test_settings_zone(state.tab, x, y));
}

bool settings_pointer_moved(SettingsWindowState& state, int x, int y) {
  return state.pointer.move(hit_test_settings_zone(state.tab, x, y));
}

// The point is tested again at release, because the pointer may have left the zone where the press
// began. The bar's handle is only passed along for the action that follows.
SettingsRelease settings_button_up(SettingsWindowState& state, WindowHandle bar, int x, int y) {
  return {state.pointer.up(hit_test_settings_zone(state.tab, x, y)), bar};
}

namespace {

// A handle of 0 stands for no bar. The function is tested as well, since calling an empty
// std::function throws.
void repaint_bar(const SettingsPlatform& platform, WindowHandle bar) {
  if (bar != 0 && platform.repaint_bar) platform.repaint_bar(bar);
}

// Shows a list popup at the current value of one configuration field and applies the
// pick through the controller; the bar, told of the change, repaints what shows it (an
// open viewer too). False when the popup was dismissed.
template <typename T>
bool choose_config_value(const HookController& hook, const std::function<std::optional<T>(T, const Rect&)>& popup,
                         T TypingConfig::*field, SettingsZone row) {
  // The popup is called without a test, so callers must check first that it is set.
  const std::optional<T> chosen = popup(hook.get_config().*field, settings_zone_rect(row));
  if (!chosen) return false;
  // Sets one field inside change_config instead of writing back the configuration read before the
  // popup, so other fields changed while the popup was open keep their new values.
  hook.change_config([&](TypingConfig& c) { c.*field = *chosen; });
  return true;
}

}  // namespace

// Takes the file name without its folder and puts the target's name before the extension:
// "report.odt" gives "report-", the target's name, then ".odt". A name with none of the listed
// extensions gets ".docx" added.
std::string converted_document_name(const std::string& path, FontEncoding target) {
  std::string name = file_name_of(path);
  std::string extension = ".docx";
  for (std::string_view known : {".docx", ".pptx", ".xlsx", ".odt", ".ods", ".odp"}) {
    // The name must be longer than the extension, so a file called just ".docx" is not cut down to
    // an empty name.
    if (name.size() > known.size() && ascii_iequals(std::string_view(name).substr(name.size() - known.size()), known)) {
      extension = known;
      name.resize(name.size() - known.size());
    }
  }
  return name + "-" + std::string(font_encoding_json_name(target)) + extension;
}

namespace {

// The converter's encodings, the system's dialogs and a progress line; the conversion
// runs on a worker, and its report (or what went wrong) replaces the progress line when
// it is back on the bar thread. The encodings are copied before the dialogs, whose
// message loops may run this window's procedure again.
void convert_document_click(ConverterState& conv, const SettingsPlatform& platform) {
  if (!platform.choose_document_to_open || !platform.choose_document_to_save || !platform.post_to_windows) return;
  // Asked before the dialogs, so that the user does not pick two files only to be refused.
  if (document_conversion_work().busy()) {
    conv.feedback = FEEDBACK_CONVERT_BUSY;
    return;
  }
  DocumentOptions options;
  options.source = conv.source;
  options.target = conv.target;
  const auto in = platform.choose_document_to_open();
  if (!in) return;
  const auto out = platform.choose_document_to_save(converted_document_name(*in, options.target));
  if (!out) return;
  using Outcome = std::expected<DocumentReport, std::string>;
  // The slot can have been taken while the dialogs were open, so the start may still answer Busy
  // and that case is handled below. Paths and options are copied into the worker; conv is held by
  // reference and is touched only by the report.
  const WorkStart started = start_work<Outcome>(
      document_conversion_work(),
      [in = *in, out = *out, options]() mutable {
        // The first font scan may still run: the worker waits for it, not the window.
        options.target_font = document_font_for(options.target, get_font_catalog(false).all_fonts);
        return convert_document_file(in, out, options);
      },
      [&conv, repaint = platform.repaint](Outcome report) {
        conv.feedback = report ? "\u2713 " + document_report_summary(*report) : "\u2717 " + report.error();
        if (repaint) repaint();
      },
      platform.post_to_windows);
  switch (started) {
    case WorkStart::Started: conv.feedback = "Converting " + file_name_of(*in) + "\u2026"; break;
    case WorkStart::Busy: conv.feedback = FEEDBACK_CONVERT_BUSY; break;
    case WorkStart::NoThread: conv.feedback = FEEDBACK_CONVERT_NO_THREAD; break;
  }
}

// A rescan while one runs is the same rescan: the Typing tab says "Scanning fonts…" until
// the result is in.
void rescan_fonts_click(const SettingsPlatform& platform) {
  if (!platform.post_to_windows) return;
  (void)start_work<bool>(
      font_rescan_work(),
      [] {
        (void)get_font_catalog(true);
        // The value says nothing about the scan: the report ignores it and just repaints, and the
        // paint reads the catalogue afresh.
        return true;
      },
      [repaint = platform.repaint](bool) {
        if (repaint) repaint();
      },
      platform.post_to_windows);
}

// One file at a time: a second click while the first is read only says so.
WorkSlot& words_learning_work() {
  static WorkSlot slot;  // a worker may outlive the windows: never destroyed before it
  return slot;
}

// One file at a time, learned on a worker: the dialog, a progress line, and the worker's
// line in its place when it is back on the bar thread.
void learn_words_click(SettingsWindowState& state, const HookController* hook, const SettingsPlatform& platform) {
  if (!hook || !platform.choose_file_to_learn || !platform.post_to_windows || words_learning_work().busy()) return;
  const auto path = platform.choose_file_to_learn();
  if (!path) return;
  // The worker gets its own copies of the path and the controller, so it does not depend on the
  // caller's pointer once this function has returned. The state is used only in the report.
  const WorkStart started = start_work<std::string>(
      words_learning_work(), [path = *path, hook = *hook] { return learn_words_from_file(path, hook); },
      [&state, repaint = platform.repaint](std::string line) {
        state.words_feedback = std::move(line);
        if (repaint) repaint();
      },
      platform.post_to_windows);
  if (started == WorkStart::Started) state.words_feedback = "Reading the words of " + file_name_of(*path) + "\u2026";
  if (started == WorkStart::NoThread) state.words_feedback = "\u2717 no thread to read the file on";
}

// Typing follows the switch at once; the file is written as the page's route writes it.
void toggle_suggest_setting(const HookController& hook, SettingsZone zone) {
  // The settings are copied, one flag is flipped and the whole record goes back. The controller is
  // updated before the file is written and the result of the write is dropped, so typing follows
  // the switch even if saving fails.
  SuggestSettings s = hook.get_suggest_settings();
  if (zone == SettingsZone::ChkSuggestWords) s.suggest = !s.suggest;
  if (zone == SettingsZone::ChkLearnChoices) s.learn = !s.learn;
  if (zone == SettingsZone::ChkBestFirst) s.best_first = !s.best_first;
  hook.update_suggest_settings(s);
  (void)save_suggest_settings(app_data_dir(), s);
}

}  // namespace

WorkSlot& document_conversion_work() {
  static WorkSlot slot;  // a worker may outlive the windows: never destroyed before it
  return slot;
}

// Separate from the slots for documents and word learning, so a rescan can start while one of
// those jobs runs.
WorkSlot& font_rescan_work() {
  static WorkSlot slot;
  return slot;
}

// Steps through the table and wraps at its end: with three names, index 2 leads to (2 + 1) % 3 =
// 0. A key that is not in the table leads to the first entry.
ToggleKey next_toggle_key(ToggleKey key) {
  for (std::size_t i = 0; i < TOGGLE_KEY_NAMES.size(); ++i)
    if (TOGGLE_KEY_NAMES[i].key == key) return TOGGLE_KEY_NAMES[(i + 1) % TOGGLE_KEY_NAMES.size()].key;
  return TOGGLE_KEY_NAMES[0].key;
}

// Decides without saving: the first member is the record to store, empty when there is nothing to
// store, and the second is the line to show.
PreferencesClick preferences_after_settings_click(SettingsZone zone, const Preferences& current,
                                                  const std::optional<std::string>& program_in_front) {
  Preferences p = current;
  switch (zone.kind) {
    case Kind::ChkRememberTyping: p.remember_typing = !p.remember_typing; break;
    case Kind::ChkStartOn: p.start_enabled = !p.start_enabled; break;
    case Kind::ChkPauseFullScreen: p.pause_full_screen = !p.pause_full_screen; break;
    case Kind::BtnToggleKey: p.toggle_key = next_toggle_key(p.toggle_key); break;
    case Kind::BtnOffInFront: {
      // The route's wording for the same failures.
      if (!program_in_front) return {std::nullopt, "\u2717 no program in front to add"};
      auto added = with_program_off(std::move(p), *program_in_front);
      if (!added) return {std::nullopt, "\u2717 " + added.error()};
      // Compares with current because p has been moved from. If the list grew from 2 to 3 entries,
      // the last one is the name to report; if it stayed at 2, the program was there already and
      // nothing needs saving. This relies on new entries going to the end.
      std::string name = added->off_in_programs.size() > current.off_in_programs.size()
                             ? added->off_in_programs.back()
                             : std::string();
      if (name.empty()) return {std::nullopt, "\u2713 already on the list"};
      return {std::move(*added), "\u2713 " + name + " added"};
    }
    default: return {};
  }
  return {std::move(p), {}};
}

bool perform_settings_action(SettingsWindowState& state, const HookController* hook, SettingsZone zone, int x,
                             WindowHandle bar, const SettingsPlatform& platform) {
  switch (zone.kind) {
    case Kind::None: return true;
    case Kind::TabTyping:
    case Kind::TabAppearance:
    case Kind::TabConverter:
    case Kind::TabInfo:
    case Kind::TabWords:
      // The subtraction gives the tab's index only while the tab kinds stand next to each other in
      // the enum, in tab order and starting with TabTyping.
      state.tab = static_cast<std::size_t>(zone.kind) - static_cast<std::size_t>(Kind::TabTyping);
      return true;
    case Kind::BtnToggleHook:
      if (hook) hook->toggle_enabled();
      repaint_bar(platform, bar);
      return true;
    case Kind::BtnMinimize:
      if (platform.minimize) platform.minimize();
      return false;
    case Kind::BtnClose:
      if (platform.hide) platform.hide();
      return false;
    case Kind::CmbLayout:
      if (!hook || !platform.show_layout_popup) return true;
      if (choose_config_value(*hook, platform.show_layout_popup, &TypingConfig::layout, zone))
        repaint_bar(platform, bar);
      return true;
    case Kind::CmbEncoding:
    // Both rows open the same popup and set the same encoding; the zone matters only for the
    // rectangle the popup is given.
    case Kind::CmbSystemFont:
      if (!hook || !platform.show_encoding_popup) return true;
      if (choose_config_value(*hook, platform.show_encoding_popup, &TypingConfig::encoding, zone))
        repaint_bar(platform, bar);
      return true;
    case Kind::BtnRescanFonts: rescan_fonts_click(platform); return true;
    case Kind::ChkAutoApplyFont:
      // Before the first scan is in there is no setting to flip yet.
      if (const auto catalog = font_catalog_if_scanned()) set_auto_apply_to_apps(!catalog->auto_apply_to_apps);
      return true;
    case Kind::ChkOdiaNumerals:
      // The flip happens inside change_config, on the value held at that moment, not on a copy
      // read earlier.
      if (hook) hook->change_config([](TypingConfig& c) { c.odia_numerals = !c.odia_numerals; });
      return true;
    case Kind::ChkSuggestWords:
    case Kind::ChkLearnChoices:
    case Kind::ChkBestFirst:
      if (hook) toggle_suggest_setting(*hook, zone);
      return true;
    case Kind::ChkRememberTyping:
    case Kind::ChkStartOn:
    case Kind::ChkPauseFullScreen:
    case Kind::BtnToggleKey:
    case Kind::BtnOffInFront: {
      // Only BtnOffInFront asks for the program in front. If the platform has no such function,
      // the empty answer leads to the "no program in front" line.
      const bool asks = zone == SettingsZone::BtnOffInFront && platform.program_in_front;
      PreferencesClick click =
          preferences_after_settings_click(zone, get_preferences(), asks ? platform.program_in_front() : std::nullopt);
      // The other preferences return an empty text, which would wipe the line left by the last
      // attempt to add a program, so only this button writes it.
      if (zone == SettingsZone::BtnOffInFront) state.preferences_feedback = std::move(click.feedback);
      if (click.changed) set_preferences_and_save_later(*click.changed);
      // The bar's strip names the toggle key.
      if (zone == SettingsZone::BtnToggleKey) repaint_bar(platform, bar);
      return true;
    }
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
      // Every open window repaints with the new appearance, this one included.
      if (auto changed = appearance_after_settings_click(zone, x, get_appearance()))
        (void)save_and_set_appearance(std::move(*changed), AppearanceSave::Soon);
      return true;
    case Kind::BtnConvPaste:
      apply_converter_click(state.converter, zone,
                            platform.read_clipboard ? platform.read_clipboard() : std::nullopt);
      return true;
    case Kind::BtnConvCopy:
      // With no output there is nothing to copy, so the clipboard keeps what it holds and the
      // feedback stays as it is.
      if (state.converter.output.empty() || !platform.write_clipboard) return true;
      converter_copy_done(state.converter, platform.write_clipboard(state.converter.output));
      return true;
    case Kind::BtnConvSource:
    case Kind::BtnConvTarget:
    case Kind::BtnConvSwap:
    case Kind::BtnSampleAkruti:
    // These zones never look at the clipboard text, so it is not read for them.
    case Kind::BtnSampleUnicode: apply_converter_click(state.converter, zone, std::nullopt); return true;
    case Kind::BtnConvDocument: convert_document_click(state.converter, platform); return true;
    case Kind::BtnLearnWords: learn_words_click(state, hook, platform); return true;
    case Kind::BtnEditWords:
      if (platform.edit_words) platform.edit_words();
      return true;
  }
  // The cases above all return, so this is reached only by a kind without a case; it changes
  // nothing and asks for a repaint.
  return true;
}

// Reading the file, extracting its words and planning come before with_user_words, so a failure
// returns its message with the user's words untouched and the callback only has to apply the
// finished plan. It runs on a worker and therefore returns its line instead of writing to the
// window's state.
std::string learn_words_from_file(const std::string& path, const HookController& hook) {
  const std::string name = file_name_of(path);
  auto bytes = read_whole_file(path);
  if (!bytes) return "\u2717 " + name + ": " + bytes.error();
  auto words = document_words(*bytes);
  if (!words) return "\u2717 " + name + ": " + words.error();
  const LearnPlan plan = plan_learning(*words, shipped_lexicon());
  const LearnReport report = hook.with_user_words([&](UserWords& w) { return apply_learning(plan, w); });
  return "\u2713 " + name + ": " + learn_report_summary(report);
}

bool learning_words() { return words_learning_work().busy(); }

// The encodings form a ring, so five clicks from any of them lead back to it.
FontEncoding cycle_encoding(FontEncoding encoding) {
  switch (encoding) {
    case FontEncoding::Unicode: return FontEncoding::Akruti99;
    case FontEncoding::Akruti99: return FontEncoding::Akruti98;
    case FontEncoding::Akruti98: return FontEncoding::Akruti06;
    case FontEncoding::Akruti06: return FontEncoding::Srilipi;
    case FontEncoding::Srilipi: return FontEncoding::Unicode;
  }
  return FontEncoding::Unicode;
}

}  // namespace quillmark
