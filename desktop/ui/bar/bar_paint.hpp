#pragma once
// The floating bar's picture, decided without the platform: a snapshot of the bar's
// state, then a scene of shapes (drawn into the canvas in painter's order)
// and texts (drawn by the platform into the same canvas before the final alpha).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/ui/render/color.hpp"
#include "desktop/ui/bar/bar_state.hpp"
#include "desktop/ui/render/canvas.hpp"
#include "desktop/ui/render/scene.hpp"
#include "desktop/ui/render/text_align.hpp"

namespace quillmark {

// What one paint shows: the bar's own state as it is (the session it last took, the
// pointer, the animation), read in place, and what lies outside the bar.
struct BarView {
  BarView(const BarState& bar, bool viewer_shown = false, bool hook_failed = false)
      : bar(bar), viewer_shown(viewer_shown), hook_failed(hook_failed) {}
  const BarState& bar;
  bool viewer_shown = false;
  bool hook_failed = false;  // nothing is typed: the strip says so instead of its hint
};

// The bar's two fonts.
namespace BarFont {
inline constexpr FontRole Inter{FontFace::Inter, 12};
inline constexpr FontRole Odia{FontFace::Odia, 11};  // the strip
}  // namespace BarFont

struct BarScene : Scene {
  ZoneRect panel;                 // the outline for the final alpha, radius BAR_RADIUS
  float opacity = 1.0f;           // current opacity times the opening fade
};

inline constexpr std::string_view HINT_ENABLED =
    "mun → ମୁଁ (Tab: ମୁନ) · khaibi → ଖାଇବି · Ctrl+Space: EN";
inline constexpr std::string_view HINT_DISABLED = "English Active · Press Ctrl+Space or click EN for Odia";
// The hint with the chosen toggle key in Ctrl+Space's place (the texts above for it);
// without a key, only the bar's button is named.
std::string bar_hint(bool enabled, ToggleKey toggle);
// Chips that would reach past this x are not drawn, not even partly.
inline constexpr int STRIP_RIGHT = 320;

std::string_view layout_label(InputLayout layout);

// The lower strip: a failed hook's notice, the hint, or the raw word's label and the candidate chips that
// fit. Shapes are the selected chip's backing, drawn under its text.
struct StripLayout {
  std::vector<RoundRectShape> shapes;
  std::vector<SceneText> texts;
};
StripLayout layout_strip(const BarView& view, const ThemeColors& t, const MeasureInFont& measure);

BarScene build_bar_scene(const BarView& view, const ThemeColors& t, const MeasureInFont& measure);

// What the window keeps: the panel as far as it is open, at the scene's opacity.
LayerOutline bar_layer(const BarScene& scene);

}  // namespace quillmark
