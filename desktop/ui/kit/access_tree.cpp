/*
 * Holds the platform-free half of screen reader support: building a window's tree from its zones
 * and drawn texts, and comparing two trees. A window starts with access_window, adds a node per
 * zone, and can gather leftover texts with loose_text_nodes. The Win32 side then feeds the last
 * told tree and the new one to access_changes. Nothing here keeps state between calls.
 */
#include "desktop/ui/kit/access_tree.hpp"

namespace quillmark {

bool access_node_acts(const AccessNode& node) {
  // A slider is set by its buttons: pressing it would jump to its middle.
  return !node.unavailable && node.role != AccessRole::Graphic && node.role != AccessRole::Text &&
         node.role != AccessRole::Slider;
}

std::string_view access_default_action(const AccessNode& node) {
  if (!access_node_acts(node)) return {};
  switch (node.role) {
    case AccessRole::MenuButton: return "Open";
    case AccessRole::CheckBox: return node.checked ? "Uncheck" : "Check";
    case AccessRole::Radio: return "Select";
    case AccessRole::Tab: return "Switch";
    case AccessRole::Button:
    case AccessRole::Slider:
    case AccessRole::Graphic:
    // Of these only Button gets here and falls out to "Press"; the other three were turned away
    // above and are listed to name every role.
    case AccessRole::Text: break;
  }
  return "Press";
}

Rect access_bounds(const AccessPlace& place, const ZoneRect& zone) {
  const Rect px = place.scale.rect(zone);
  // The zone is scaled first and the window's corner added after, because that corner is already
  // in pixels: a left edge scaled to 30 in a window at x 100 gives 130.
  return rect(place.x + px.left, place.y + px.top, place.x + px.right, place.y + px.bottom);
}

Rect access_window_bounds(const AccessPlace& place, int width, int height) {
  return access_bounds(place, rect(0, 0, width, height));
}

AccessTree access_window(std::string_view title, const AccessPlace& place, int width, int height) {
  AccessTree tree;
  tree.name = std::string(title);
  tree.bounds = access_window_bounds(place, width, height);
  return tree;
}

bool text_in_zone(const ZoneRect& text, const ZoneRect& zone) {
  // Inside, not by its centre: a left-aligned label's box may reach across a button beside it.
  return zone.left <= text.left && text.right <= zone.right && zone.top <= text.top && text.bottom <= zone.bottom &&
         text.left < text.right && text.top < text.bottom;
}

std::string texts_in_zone(std::span<const DrawnText> texts, const ZoneRect& zone) {
  std::string out;
  for (const DrawnText& t : texts) {
    if (t.text.empty() || !text_in_zone(t.rect, zone)) continue;
    if (!out.empty() && !t.continues) out += ' ';
    out += t.text;
  }
  return out;
}

std::vector<AccessNode> loose_text_nodes(std::span<const DrawnText> texts, std::span<const ZoneRect> zones,
                                         const AccessPlace& place) {
  std::vector<AccessNode> out;
  bool last_kept = false;
  for (const DrawnText& t : texts) {
    bool in_zone = false;
    for (const ZoneRect& z : zones) in_zone = in_zone || text_in_zone(t.rect, z);
    if (in_zone || t.text.empty()) {
      // A text that continues a skipped one must not be glued to an earlier loose node, so it
      // starts its own.
      last_kept = false;
      continue;
    }
    if (t.continues && last_kept) {
      out.back().name += t.text;
      continue;
    }
    AccessNode n;
    n.role = AccessRole::Text;
    n.name = std::string(t.text);
    n.bounds = access_bounds(place, t.rect);
    out.push_back(std::move(n));
    last_kept = true;
  }
  return out;
}

std::string_view access_label(std::string_view drawn) {
  for (std::string_view mark : {"\u25CF ", "\u25CB "})
    if (drawn.starts_with(mark)) drawn.remove_prefix(mark.size());
  // Each mark is tried once, in this order: "A ✓ ▾" becomes "A", but "A ▾ ✓" keeps its " ▾". The
  // result is a view into the caller's text.
  for (std::string_view mark : {" \u25BE", " \u2713"})
    if (drawn.ends_with(mark)) drawn.remove_suffix(mark.size());
  return drawn;
}

std::vector<AccessChange> access_changes(const AccessTree& before, const AccessTree& now) {
  using Kind = AccessChange::Kind;
  std::vector<AccessChange> out;
  // Nodes are matched by position, so they are compared one by one only when number and roles
  // agree. A change of bounds alone is not reported.
  bool same_shape = before.nodes.size() == now.nodes.size();
  for (std::size_t i = 0; same_shape && i < now.nodes.size(); ++i)
    same_shape = before.nodes[i].role == now.nodes[i].role;
  if (!same_shape) {
    out.push_back({Kind::Reorder, 0});
  } else {
    for (std::size_t i = 0; i < now.nodes.size(); ++i) {
      const AccessNode& a = before.nodes[i];
      const AccessNode& b = now.nodes[i];
      if (a.name != b.name) out.push_back({Kind::Name, i + 1});
      if (a.checked != b.checked || a.selected != b.selected || a.unavailable != b.unavailable ||
          a.focused != b.focused || a.is_default != b.is_default)
        out.push_back({Kind::State, i + 1});
      if (a.value != b.value) out.push_back({Kind::Value, i + 1});
    }
  }
  for (std::size_t i = 0; i < now.nodes.size(); ++i) {
    // After a reorder the old positions mean nothing, so a focused node is told again. Otherwise a
    // node gaining the focus yields both State and Focus, and the one losing it only State.
    const bool had = same_shape && before.nodes[i].focused;
    if (now.nodes[i].focused && !had) out.push_back({Kind::Focus, i + 1});
  }
  return out;
}

}  // namespace quillmark
