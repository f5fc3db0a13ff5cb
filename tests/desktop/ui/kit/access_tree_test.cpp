/*
 * Checks what assistive technology is told about a window's drawn zones: where they are, what they
 * are called, what they do and what has changed. Names are built from the texts drawn inside a
 * zone, and texts outside the zones become nodes of their own. Changes are found by comparing two
 * whole AccessTree snapshots, so no node has to report its own updates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "desktop/ui/kit/access_tree.hpp"

namespace quillmark {
namespace {

using Kind = AccessChange::Kind;

TEST(AccessTree, ZonesAndWindowsArePlacedInScreenPixelsAtTheWindowsScale) {
  // Offsets are scaled by 1.5, rounded and then added to the window's origin: 10 becomes 15 and
  // lands at 115, while 5 becomes 7.5, rounds to 8 and lands at 48. A default AccessPlace has no
  // offset and no scaling.
  const AccessPlace at_150{100, 40, Scale{144}};
  EXPECT_EQ(access_bounds(at_150, rect(10, 5, 29, 26)), rect(115, 48, 144, 79));
  EXPECT_EQ(access_window_bounds(at_150, 368, 52), rect(100, 40, 652, 118));
  EXPECT_EQ(access_bounds(AccessPlace{}, rect(10, 5, 29, 26)), rect(10, 5, 29, 26));
}

TEST(AccessTree, AZonesNameIsTheTextsDrawnInItInOrder) {
  const std::vector<DrawnText> texts = {
      {"Use Odia Numerals (0\u20139 \u2192 ", {10, 0, 50, 20}},
      {"\u0B66\u2013\u0B6F)", {10, 0, 50, 20}, true},  // drawn on in another font
      {"ON", {60, 2, 100, 18}},
      {"Outside", {200, 0, 260, 20}},
  };
  // The flag on the second text joins it to the first without a space, so one phrase drawn in two
  // fonts reads as one. Separate texts, such as "ON", are joined with a space.
  EXPECT_EQ(texts_in_zone(texts, {0, 0, 55, 20}), "Use Odia Numerals (0\u20139 \u2192 \u0B66\u2013\u0B6F)");
  EXPECT_EQ(texts_in_zone(texts, {0, 0, 110, 20}),
            "Use Odia Numerals (0\u20139 \u2192 \u0B66\u2013\u0B6F) ON");
  EXPECT_EQ(texts_in_zone(texts, {300, 0, 400, 20}), "");
  // A label whose box reaches into a zone beside it is not the zone's.
  EXPECT_EQ(texts_in_zone(texts, {180, 0, 230, 20}), "");

  const std::vector<AccessNode> loose = loose_text_nodes(texts, std::vector<ZoneRect>{{0, 0, 110, 20}}, AccessPlace{});
  ASSERT_EQ(loose.size(), 1u);
  EXPECT_EQ(loose[0].name, "Outside");
  EXPECT_EQ(loose[0].role, AccessRole::Text);
  EXPECT_EQ(loose[0].bounds, rect(200, 0, 260, 20));
}

TEST(AccessTree, LabelsLoseTheMarksThatOnlyDrawARole) {
  const struct {
    const char* drawn;
    const char* label;
  } cases[] = {
      {"Phonetic (Odia) \u25BE", "Phonetic (Odia)"},
      {"\u25CF Dark Mode", "Dark Mode"},
      {"\u25CB Light Mode", "Light Mode"},
      {"2. \u0B2E\u0B41\u0B28 \u2713", "2. \u0B2E\u0B41\u0B28"},
      {"Cancel", "Cancel"},
      {"\u25BE", "\u25BE"},
  };
  // A mark at either end goes together with the space beside it. A label that is nothing but a
  // mark is kept, since removing it would leave no name.
  for (const auto& c : cases) EXPECT_EQ(access_label(c.drawn), c.label) << c.drawn;
}

TEST(AccessTree, DefaultActionsFollowTheRoleAndState) {
  AccessNode n;
  const struct {
    AccessRole role;
    bool checked;
    bool unavailable;
    const char* action;
  } cases[] = {
      {AccessRole::Button, false, false, "Press"},       {AccessRole::MenuButton, false, false, "Open"},
      {AccessRole::CheckBox, false, false, "Check"},     {AccessRole::CheckBox, true, false, "Uncheck"},
      {AccessRole::Radio, false, false, "Select"},       {AccessRole::Tab, false, false, "Switch"},
      {AccessRole::Slider, false, false, ""},            {AccessRole::Text, false, false, ""},
      {AccessRole::Graphic, false, false, ""},           {AccessRole::Button, false, true, ""},
  };
  for (const auto& c : cases) {
    n.role = c.role;
    n.checked = c.checked;
    n.unavailable = c.unavailable;
    EXPECT_EQ(access_default_action(n), c.action);
    EXPECT_EQ(access_node_acts(n), std::string_view(c.action) != "");
  }
}

AccessTree two_buttons() {
  AccessTree t;
  t.nodes.resize(2);
  t.nodes[0].role = AccessRole::CheckBox;
  t.nodes[0].name = "EN";
  t.nodes[1].role = AccessRole::Button;
  t.nodes[1].name = "Close";
  return t;
}

TEST(AccessTree, ChangesAreToldPerNodeAndANewShapeAsAReorder) {
  const AccessTree before = two_buttons();
  EXPECT_TRUE(access_changes(before, before).empty());

  AccessTree toggled = before;
  toggled.nodes[0].name = "OD";
  toggled.nodes[0].checked = true;
  toggled.nodes[0].value = "Odia on";
  // Changes name a node by its position counted from 1, so nodes[0] is reported as 1. The number 0
  // stands for the tree as a whole, as in the Reorder below.
  EXPECT_EQ(access_changes(before, toggled),
            (std::vector<AccessChange>{{Kind::Name, 1}, {Kind::State, 1}, {Kind::Value, 1}}));

  AccessTree focused = before;
  focused.nodes[1].focused = true;
  EXPECT_EQ(access_changes(before, focused), (std::vector<AccessChange>{{Kind::State, 2}, {Kind::Focus, 2}}));
  // Losing the focus is a state change only: the focus is told where it goes.
  EXPECT_EQ(access_changes(focused, before), (std::vector<AccessChange>{{Kind::State, 2}}));

  // Moving on the screen is no change a reader is told of.
  AccessTree moved = before;
  moved.nodes[1].bounds = rect(5, 5, 10, 10);
  EXPECT_TRUE(access_changes(before, moved).empty());

  AccessTree other_tab = before;
  other_tab.nodes.push_back(AccessNode{});
  other_tab.nodes.back().focused = true;
  // When the number of nodes differs, one Reorder replaces the comparison node by node. The focus
  // is still told, here on the new third node, because a reader must follow it into the new shape.
  EXPECT_EQ(access_changes(before, other_tab), (std::vector<AccessChange>{{Kind::Reorder, 0}, {Kind::Focus, 3}}));
}

}  // namespace
}  // namespace quillmark
