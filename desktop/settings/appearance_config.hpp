#pragma once
// The appearance record alone, for the parts that show it without storing or reading
// it (the settings window's scene and actions): no JSON library comes with it.
#include <cstdint>
#include <string>

namespace quillmark {

struct UiAppearanceConfig {
  std::string mode = "dark";
  std::string color_theme = "charcoal";
  bool transparent = false;
  std::uint8_t opacity_percent = 82;
  bool opaque_on_hover = true;

  friend bool operator==(const UiAppearanceConfig&, const UiAppearanceConfig&) = default;
};

}  // namespace quillmark
