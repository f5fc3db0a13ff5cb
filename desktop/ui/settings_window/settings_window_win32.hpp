#pragma once
// The native settings window's Win32 shell: a fixed-size layered popup on the floating
// bar's thread, hidden rather than destroyed. Its decisions live in settings_zones.hpp,
// settings_actions.hpp and settings_scene.hpp.
// Windows builds only.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "desktop/ui/settings_window/clipboard_write.hpp"
#include "desktop/ui/settings_window/settings_window_state.hpp"

namespace quillmark {

// Shows the window, creating it (owned by `owner`, the bar) on first use with `state`
// as its own, which must outlive it. A window that is already visible keeps its place;
// a hidden one comes back centred. Bar thread only.
void open_native_settings_window(HWND owner, SettingsWindowState& state);

LRESULT CALLBACK settings_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Draws the whole window from its own state and the session and pushes it to the
// screen. Bar thread only (the window's state has no lock).
void render_settings_layered(HWND window);

// The clipboard's text (at most 65,536 UTF-16 units), or none when the clipboard cannot
// be opened or holds no text.
std::optional<std::string> read_clipboard_text(HWND window);
// Replaces the clipboard's content with the text; on any failure the content stays.
ClipboardWrite write_clipboard_text(HWND window, std::string_view text);

}  // namespace quillmark
