#pragma once
// The native settings window's own state: its handle, the tab shown, the zones under the
// pointer and pressed, and the converter tab's texts. The window set keeps it and hands it to
// the window's procedure at creation; only the bar thread, which runs that window,
// reads or writes it, so it needs no lock.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/converter.hpp"
#include "core/encoding.hpp"
#include "desktop/ui/kit/press_tracker.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/settings_window/settings_zone.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

// The converter's first text, and the encodings it starts between.
inline constexpr std::string_view CONVERTER_SAMPLE_TEXT = "ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ";

struct ConverterState {
  FontEncoding source = FontEncoding::Unicode;
  FontEncoding target = FontEncoding::Akruti99;
  std::string input{CONVERTER_SAMPLE_TEXT};
  std::string output;
  std::string feedback;
};

struct SettingsWindowState {
  WindowHandle window = 0;  // created once, then hidden and shown
  HookController hook;      // where the typing changes go
  std::size_t tab = 0;
  PressTracker<SettingsZone> pointer;
  SettingsZone focus;  // the keyboard's (settings_keyboard.hpp); None until Tab or an arrow is used
  ConverterState converter;
  std::string preferences_feedback;  // the Info tab's line under "Always off in this program"
  // The Words tab's line under its buttons.
  std::string words_feedback;
};

// The state as the window first shows it: the first tab, nothing hovered or pressed,
// and the converter's output for its sample text.
inline SettingsWindowState make_settings_window_state() {
  SettingsWindowState state;
  ConverterState& c = state.converter;
  c.output = convert_batch(c.input, c.source, c.target).output;
  return state;
}

}  // namespace quillmark
