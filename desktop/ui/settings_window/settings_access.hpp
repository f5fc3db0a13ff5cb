#pragma once
// The native settings window as a screen reader sees it: the header's tabs and buttons,
// then the shown tab's controls and texts as they read, the left card before the right.
// Names are the labels the scene draws in each zone; a switch's drawn "ON" or "OFF" is
// its state, not part of its name.
#include "desktop/ui/kit/access_tree.hpp"
#include "desktop/ui/settings_window/settings_scene.hpp"

namespace quillmark {

// A zone as a node's id and back (never 0 for a zone; None for an id of no zone).
int settings_access_id(SettingsZone zone);
SettingsZone settings_zone_of_access_id(int id);

AccessTree settings_access_tree(const SettingsView& view, const Scene& scene, const AccessPlace& place);

}  // namespace quillmark
