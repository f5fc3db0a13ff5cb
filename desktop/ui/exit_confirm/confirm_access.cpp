/*
 * Builds the confirmation's accessibility tree from the same scene that gets painted, so the names
 * a screen reader gets follow the words on screen. Text outside the buttons becomes loose nodes;
 * text inside a button's rectangle becomes that button's name.
 */
#include "desktop/ui/exit_confirm/confirm_access.hpp"

#include <array>

namespace quillmark {

namespace {

constexpr std::array<ConfirmZone, 2> BUTTONS = {ConfirmZone::CancelBtn, ConfirmZone::ConfirmExitBtn};

// The scene's texts, which the list below points into.
std::vector<DrawnText> drawn(const Scene& scene) {
  std::vector<DrawnText> out;
  for (const SceneText& t : scene.texts) out.push_back({t.text, t.rect, t.continues});
  return out;
}

std::array<ZoneRect, BUTTONS.size()> button_rects() {
  std::array<ZoneRect, BUTTONS.size()> out{};
  for (std::size_t i = 0; i < BUTTONS.size(); ++i) out[i] = confirm_zone_rect(BUTTONS[i]);
  return out;
}

}  // namespace

AccessTree confirm_access_tree(const ConfirmSnapshot& snap, const AccessPlace& place) {
  AccessTree tree = access_window(CONFIRM_TITLE, place, CONFIRM_WIDTH, CONFIRM_HEIGHT);
  // Must outlive texts, whose entries point into it. Only wording and positions are read here, and
  // neither depends on the theme, so default colours will do.
  const Scene scene = confirm_scene(ThemeColors{}, snap);
  const std::vector<DrawnText> texts = drawn(scene);
  const auto zones = button_rects();
  tree.nodes = loose_text_nodes(texts, zones, place);
  for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
    AccessNode n;
    n.role = AccessRole::Button;
    // The invoke handler compares this id with the same ConfirmZone casts to choose its action.
    n.id = static_cast<int>(BUTTONS[i]);
    n.name = texts_in_zone(texts, zones[i]);
    n.bounds = access_bounds(place, zones[i]);
    n.focused = snap.focus == BUTTONS[i];
    n.is_default = BUTTONS[i] == ConfirmZone::ConfirmExitBtn;
    tree.nodes.push_back(std::move(n));
  }
  return tree;
}

}  // namespace quillmark
