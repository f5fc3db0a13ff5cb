#include "desktop/ui/keyboard_viewer/viewer_access.hpp"

#include "desktop/ui/kit/access_names.hpp"

namespace quillmark {

AccessTree viewer_access_tree(const KbdView& view, const AccessPlace& place) {
  AccessTree tree = access_window(KBD_WINDOW_TITLE, place, KBD_WIDTH, KBD_HEIGHT);
  const std::vector<KbdText> texts = keyboard_viewer_texts(ThemeColors{}, view);
  for (const KbdText& t : texts) {
    AccessNode n;
    n.bounds = access_bounds(place, t.box);
    if (t.box == KBD_CLOSE_ZONE) {
      n.role = AccessRole::Button;
      n.name = ACCESS_CLOSE;
      n.id = KBD_ACCESS_CLOSE;
    } else {
      n.role = AccessRole::Text;
      n.name = std::string(t.text);
    }
    tree.nodes.push_back(std::move(n));
  }
  for (const KbdCellText& cell : keyboard_viewer_cells(ThemeColors{}, view)) {
    AccessNode n;
    n.role = AccessRole::Text;
    for (std::string_view part : {cell.label, cell.glyphs, cell.latin}) {
      if (part.empty()) continue;
      if (!n.name.empty()) n.name += ' ';
      n.name += part;
    }
    n.bounds = access_bounds(place, cell.keycap);
    tree.nodes.push_back(std::move(n));
  }
  return tree;
}

}  // namespace quillmark
