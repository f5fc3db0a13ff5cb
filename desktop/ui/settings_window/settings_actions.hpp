#pragma once
// What a click on the native settings window changes, apart from the platform: the
// appearance record, the converter, the clipboard's text, the pointer's zones and the
// actions. The Win32 shell carries out the few platform effects through SettingsPlatform.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/converter.hpp"
#include "core/encoding.hpp"
#include "desktop/settings/appearance_config.hpp"
#include "desktop/settings/preferences.hpp"
#include "desktop/ui/kit/background_work.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "hook/hook_controller.hpp"
#include "desktop/ui/settings_window/clipboard_write.hpp"
#include "desktop/ui/settings_window/settings_window_state.hpp"
#include "desktop/ui/settings_window/settings_zones.hpp"

namespace quillmark {

// The record after a click on one of the appearance zones (quick theme, mode buttons,
// swatches, transparency and opacity controls); none for every other zone. x is the
// release point, used by the slider.
std::optional<UiAppearanceConfig> appearance_after_settings_click(SettingsZone zone, int x,
                                                                  UiAppearanceConfig current);

// --- preferences (the Info tab)

// The key after this one in the preferences' order, the last followed by the first.
ToggleKey next_toggle_key(ToggleKey key);

// What a click on one of the preferences zones does: the record to save, none when it
// stays as it is; feedback is the line for "Always off in this program" (empty for the
// others). program_in_front is the executable path of the program the user was in
// before, as the page's button asks for it.
struct PreferencesClick {
  std::optional<Preferences> changed;
  std::string feedback;
};
PreferencesClick preferences_after_settings_click(SettingsZone zone, const Preferences& current,
                                                  const std::optional<std::string>& program_in_front);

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
inline constexpr std::string_view FEEDBACK_CONVERT_BUSY = "\u2717 Converter busy \u2014 one document at a time";
inline constexpr std::string_view FEEDBACK_CONVERT_NO_THREAD = "\u2717 Could not start the conversion";

// The long work the window starts, one of each at a time (background_work.hpp): a
// document conversion, and a rescan of the installed fonts.
WorkSlot& document_conversion_work();
WorkSlot& font_rescan_work();

// The name offered for a converted copy: the document's own with the target's name.
std::string converted_document_name(const std::string& path, FontEncoding target);

// The output from the input, source and target; returns the line that names the
// characters the target font cannot show, empty when it shows them all.
std::string reconvert(ConverterState& conv);
// The converter zones that change only the converter: source and target cycling, swap,
// both samples, and paste with what the clipboard gave (none: nothing changes). False
// for every other zone.
bool apply_converter_click(ConverterState& conv, SettingsZone zone, const std::optional<std::string>& clipboard_text);
// After Copy Output handed the output to the clipboard: the feedback tells how it went
// (a failed copy left the clipboard as it was).
void converter_copy_done(ConverterState& conv, ClipboardWrite result);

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
  // The executable path of the program the user was in before; none when unknown.
  std::function<std::optional<std::string>()> program_in_front;
  // Paints this window again when it is shown (bar thread).
  std::function<void()> repaint;
  // Hands the result of long work to the bar thread; without it no long work starts.
  PostToWindows post_to_windows;
  // The Words tab: the system's open dialog for a file to learn from (text files and
  // documents, learned on a worker), and the dialog that edits the personal dictionary.
  std::function<std::optional<std::string>()> choose_file_to_learn;
  std::function<void()> edit_words;
};

// --- words

// Learns the Odia words of the file at path into the personal dictionary the hook
// holds (any thread: the words are read and spelled before the dictionary is locked);
// returns the Words tab's line: the file's name and what was learned, or why not.
std::string learn_words_from_file(const std::string& path, const HookController& hook);
// Whether a file's words are being learned (one file at a time).
bool learning_words();

// The zone under the pointer on the current tab.
SettingsZone settings_zone_under(const SettingsWindowState& state, int x, int y);
// Button down: over a zone it becomes pressed and hovered (true: repaint and capture);
// over empty space nothing is pressed and the caller starts a window drag (false).
bool settings_button_down(SettingsWindowState& state, int x, int y);
// Pointer move: true when the hovered zone changed (repaint).
bool settings_pointer_moved(SettingsWindowState& state, int x, int y);

struct SettingsRelease {
  SettingsZone zone;      // the zone to act on: None unless the press began on it
  WindowHandle bar = 0;   // the floating bar, for the actions that repaint it (0 without one)
};
// Button up: clears the press, hovers the zone under the pointer and tells which zone
// was clicked, with the bar to repaint.
SettingsRelease settings_button_up(SettingsWindowState& state, WindowHandle bar, int x, int y);

// Carries out a click (bar thread only). The typing changes go to the session through
// hook; without one (null) only the window's own state changes. Returns whether the
// window is to be painted again (every action but Minimise and Close).
bool perform_settings_action(SettingsWindowState& state, const HookController* hook, SettingsZone zone, int x,
                             WindowHandle bar, const SettingsPlatform& platform);

// Unicode -> Akruti99 -> Akruti98 -> Akruti06 -> Srilipi -> Unicode.
FontEncoding cycle_encoding(FontEncoding encoding);

}  // namespace quillmark
