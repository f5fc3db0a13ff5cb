#pragma once
// The pointer over a window's zones, the same for every window: the zone under the
// pointer, the zone the button went down on, and a click when the button comes up on
// the zone where it went down. Zone{} is no zone. Each window hit-tests its own zones
// and decides what a click does.
namespace quillmark {

template <class Zone>
struct PressTracker {
  Zone hover{};
  Zone pressed{};

  // The pointer moved onto zone: true when the hovered zone changed.
  bool move(Zone zone) {
    if (hover == zone) return false;
    hover = zone;
    return true;
  }
  // The button went down on zone: true when it is a zone, now pressed and hovered; on no
  // zone nothing is pressed (the window is dragged).
  bool down(Zone zone) {
    if (zone == Zone{}) {
      pressed = Zone{};
      return false;
    }
    pressed = zone;
    hover = zone;
    return true;
  }
  // The button came up on zone: the zone clicked, or Zone{} when it is not the one where
  // the button went down. The zone under the pointer is hovered either way.
  Zone up(Zone zone) {
    const Zone clicked = pressed != Zone{} && pressed == zone ? zone : Zone{};
    pressed = Zone{};
    hover = zone;
    return clicked;
  }

  // A zone is pressed while the button that went down on it is still over it, and
  // hovered while the pointer is over it and no other zone holds the button.
  bool is_pressed(Zone zone) const { return zone != Zone{} && pressed == zone && hover == zone; }
  bool is_hovered(Zone zone) const { return zone != Zone{} && hover == zone && (pressed == Zone{} || pressed == zone); }

  friend bool operator==(const PressTracker&, const PressTracker&) = default;
};

}  // namespace quillmark
