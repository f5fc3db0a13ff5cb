/*
 * Turns the keyboard viewer's state into the flat list of nodes a screen reader walks: title,
 * close button, then one text per keycap of the chart picked by view.layout. Boxes are given in
 * window units and become screen pixels through place. The order of the pushes is the reading
 * order.
 */
#include "desktop/ui/keyboard_viewer/viewer_access.hpp"

#include "desktop/ui/keyboard_viewer/keyboard_chart.hpp"
#include "desktop/ui/kit/access_names.hpp"

namespace quillmark {

AccessTree viewer_access_tree(const KbdView& view, const AccessPlace& place) {
  AccessTree tree = access_window(KBD_WINDOW_TITLE, place, KBD_WIDTH, KBD_HEIGHT);
  const KeyChart& chart = key_chart_for(view.layout);
  AccessNode title;
  title.role = AccessRole::Text;
  title.name = std::string(chart.title);
  title.bounds = access_bounds(place, KBD_TITLE_BOX);
  tree.nodes.push_back(std::move(title));
  AccessNode close;
  close.role = AccessRole::Button;
  close.name = ACCESS_CLOSE;
  close.id = KBD_ACCESS_CLOSE;
  close.bounds = access_bounds(place, KBD_CLOSE_ZONE);
  tree.nodes.push_back(std::move(close));
  // Each keycap as its texts are drawn: the key, then what it types (Odia, then a sign's
  // Latin name).
  for (std::size_t i = 0; i < KEY_CHART_CELLS; ++i) {
    const KbdGlyphParts parts = kbd_split_glyph_text(chart.cells[i].glyphs);
    AccessNode n;
    n.role = AccessRole::Text;
    const std::string_view label = chart.cells[i].label;
    for (std::string_view part : {label, parts.odia, parts.latin}) {
      if (part.empty()) continue;
      // An empty part is skipped before this, so a name has no doubled or trailing blank.
      if (!n.name.empty()) n.name += ' ';
      n.name += part;
    }
    // Cells run row by row: were there 10 columns, cell 23 would be row 2, column 3.
    n.bounds = access_bounds(place, kbd_keycap_rect(i / KEY_CHART_COLUMNS, i % KEY_CHART_COLUMNS));
    tree.nodes.push_back(std::move(n));
  }
  return tree;
}

}  // namespace quillmark
