#pragma once
// One window's picture, decided without the platform, the same words for every window:
// the canvas fill, shapes in painter's order, then texts, each in a font role. The
// shapes are drawn here into a canvas; the texts by the platform's one text pass
// (LayeredPaint::draw) over them, before the final alpha.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/ui/render/canvas.hpp"
#include "desktop/ui/render/color.hpp"
#include "desktop/ui/render/geometry.hpp"
#include "desktop/ui/render/text_align.hpp"

namespace quillmark {

enum class FontFace : std::uint8_t { Inter, Odia };  // the embedded Inter; the system's face covering Odia

// A face at a character height in units (pixels at 100 %).
struct FontRole {
  FontFace face = FontFace::Inter;
  int px = 12;
  friend constexpr bool operator==(const FontRole&, const FontRole&) = default;
};

struct RoundRectShape {
  ZoneRect rect;
  float radius = 0;
  Rgb fill;
  std::optional<Rgb> border;
  friend bool operator==(const RoundRectShape&, const RoundRectShape&) = default;
};
struct DotShape {
  float cx = 0, cy = 0, radius = 0;
  Rgb colour;
  friend bool operator==(const DotShape&, const DotShape&) = default;
};
// A glyph or an icon drawn from its coverage over the box.
struct GlyphShape {
  ZoneRect rect;
  CoverageSampler sampler = nullptr;
  Rgb colour;
  friend bool operator==(const GlyphShape&, const GlyphShape&) = default;
};
struct LogoShape {
  ZoneRect rect;
  Rgb hexagon;
  Rgb pencil;
  friend bool operator==(const LogoShape&, const LogoShape&) = default;
};
// Single pixels from (x, y): down a column when vertical, else along a row.
struct PixelRun {
  int x = 0, y = 0, length = 0;
  bool vertical = false;
  Rgb colour;
  friend bool operator==(const PixelRun&, const PixelRun&) = default;
};
// The keyboard's focus: two pixels wide, inside the rectangle.
struct FocusRingShape {
  ZoneRect rect;
  Rgb colour;
  friend bool operator==(const FocusRingShape&, const FocusRingShape&) = default;
};
using SceneShape = std::variant<RoundRectShape, DotShape, GlyphShape, LogoShape, PixelRun, FocusRingShape>;

struct SceneText {
  std::string text;
  FontRole font;
  ZoneRect rect;
  TextAlign align = TextAlign::Left;
  Rgb colour;
  // Drawn on from where the text before it ends (left-aligned texts only): a line whose
  // parts need different fonts, such as Latin followed by Odia digits.
  bool continues = false;
  // Not clipped to its box: a vowel sign may reach past its base's advance (right
  // alignment and clipping both drop such signs in Wine's text output).
  bool unclipped = false;
  friend bool operator==(const SceneText&, const SceneText&) = default;
};

struct Scene {
  Rgb background;
  std::vector<SceneShape> shapes;  // after the fill, in painter's order
  std::vector<SceneText> texts;    // after the shapes, in order
};

// A text's width in units in a font role, as the platform draws it.
using MeasureInFont = std::function<int(FontRole, std::string_view)>;

// The canvas fill, then every shape in order (the texts are the platform's).
void paint_scene_shapes(Canvas canvas, const Scene& scene);

}  // namespace quillmark
