// Without a window system there is no menu to show and no tray: nothing is chosen.
#include "desktop/ui/popups.hpp"

namespace quillmark {

std::optional<InputLayout> show_layout_popup(WindowHandle, InputLayout, MenuAnchor) { return std::nullopt; }
std::optional<FontEncoding> show_encoding_popup(WindowHandle, FontEncoding, MenuAnchor) { return std::nullopt; }
bool add_tray_icon(WindowHandle) { return false; }
bool tray_speaks_version4() { return false; }
void update_tray_tip(WindowHandle) {}
void update_tray_icon_theme(WindowHandle) {}
void remove_tray_icon(WindowHandle) {}
void show_tray_context_menu(WindowHandle) {}

}  // namespace quillmark
