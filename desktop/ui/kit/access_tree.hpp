#pragma once
// What a screen reader is told about a window that draws itself: one node per zone or
// drawn text, with the name the window shows, its kind, its state and its place on the
// screen. Each window builds its tree from its own state and layout on its own thread;
// the Win32 side (accessible_win32) only serves it.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/ui/render/dpi.hpp"
#include "desktop/ui/render/geometry.hpp"

namespace quillmark {

enum class AccessRole : std::uint8_t {
  Button,      // acts when pressed
  MenuButton,  // opens a list to choose from
  CheckBox,    // a switch: checked while on
  Radio,       // one of a group: checked while chosen
  Tab,         // a page of the window: selected while shown
  Slider,      // a value, in value
  Graphic,     // a picture that does nothing
  Text,        // a drawn text that does nothing
};

struct AccessNode {
  std::string name;
  AccessRole role = AccessRole::Text;
  std::string value;  // what a switch or slider stands at ("Odia on", "62%"); empty for most
  bool checked = false;
  bool selected = false;
  bool focused = false;
  bool unavailable = false;
  bool is_default = false;  // Enter presses it
  Rect bounds;              // screen pixels
  int id = 0;               // what the node stands for in its window (its zone); 0 for nothing
  friend bool operator==(const AccessNode&, const AccessNode&) = default;
};

struct AccessTree {
  std::string name;  // the window's title
  Rect bounds;       // screen pixels
  std::vector<AccessNode> nodes;
  friend bool operator==(const AccessTree&, const AccessTree&) = default;
};

// Whether a node acts when invoked, and the verb a screen reader names for that.
bool access_node_acts(const AccessNode& node);
std::string_view access_default_action(const AccessNode& node);

// Where a window is on the screen: its top-left pixel and its scale.
struct AccessPlace {
  int x = 0;
  int y = 0;
  Scale scale;
};
// A zone in window units as screen pixels.
Rect access_bounds(const AccessPlace& place, const ZoneRect& zone);
// The whole window (width and height in units) as screen pixels.
Rect access_window_bounds(const AccessPlace& place, int width, int height);
// A tree with no nodes yet: the window's title and place.
AccessTree access_window(std::string_view title, const AccessPlace& place, int width, int height);

// A text as a window draws it, in its units.
struct DrawnText {
  std::string_view text;
  ZoneRect rect;
  bool continues = false;  // drawn on from the end of the text before it, in one line
};
// Whether a drawn text lies in a zone: its box does, whole.
bool text_in_zone(const ZoneRect& text, const ZoneRect& zone);
// The texts drawn in a zone, in drawing order: continued texts joined as drawn, others
// with a blank between.
std::string texts_in_zone(std::span<const DrawnText> texts, const ZoneRect& zone);
// The drawn texts that lie in none of the zones, as text nodes in drawing order (a
// continued text joins the one before it).
std::vector<AccessNode> loose_text_nodes(std::span<const DrawnText> texts, std::span<const ZoneRect> zones,
                                         const AccessPlace& place);
// A drawn label without the marks that only draw a role: a drop-down's " ▾", a radio's
// leading "● " or "○ ", a chosen item's " ✓".
std::string_view access_label(std::string_view drawn);

// What a screen reader is told when a window's tree changed. child is 1-based; 0 means
// the window itself (its nodes came or went).
struct AccessChange {
  enum class Kind : std::uint8_t { Name, State, Value, Focus, Reorder };
  Kind kind = Kind::Name;
  std::size_t child = 0;
  friend bool operator==(const AccessChange&, const AccessChange&) = default;
};
// The changes from one tree to the next: a reorder when the nodes differ in number or
// kind, else per node its name, state and value changes, and the node that newly has
// the focus.
std::vector<AccessChange> access_changes(const AccessTree& before, const AccessTree& now);

}  // namespace quillmark
