/*
 * Turns a scene's background and shape list into canvas calls, with std::visit picking the
 * painter's overload for each shape. A new alternative in SceneShape doesn't compile until the
 * painter has an overload for it.
 */
#include "desktop/ui/render/scene.hpp"


namespace quillmark {
namespace {

struct ShapePainter {
  Canvas canvas;
  void operator()(const RoundRectShape& s) const { draw_aa_round_rect_buf(canvas, s.rect, s.radius, s.fill, s.border); }
  void operator()(const DotShape& s) const { draw_aa_dot_buf(canvas, s.cx, s.cy, s.radius, s.colour); }
  void operator()(const GlyphShape& s) const {
    // The sampler defaults to null; such a glyph is skipped.
    if (s.sampler) draw_mono_svg_icon_buf(canvas, s.rect, s.colour, s.sampler);
  }
  void operator()(const LogoShape& s) const { draw_logo_icon_buf(canvas, s.rect, s.hexagon, s.pencil); }
  void operator()(const PixelRun& s) const {
    if (s.vertical) {
      draw_vline(canvas, s.x, s.y, s.y + s.length, s.colour);
    } else {
      draw_hline(canvas, s.x, s.x + s.length, s.y, s.colour);
    }
  }
  void operator()(const FocusRingShape& s) const {
    const Rect& r = s.rect;
    // Pass 0 draws the outer edge, pass 1 the one inside it. Right and bottom are exclusive, hence
    // the - 1: right = 100 gives columns 99 and 98.
    for (std::int32_t i = 0; i < 2; ++i) {
      draw_hline(canvas, r.left, r.right, r.top + i, s.colour);
      draw_hline(canvas, r.left, r.right, r.bottom - 1 - i, s.colour);
      draw_vline(canvas, r.left + i, r.top, r.bottom, s.colour);
      draw_vline(canvas, r.right - 1 - i, r.top, r.bottom, s.colour);
    }
  }
};

}  // namespace

void paint_scene_shapes(Canvas canvas, const Scene& scene) {
  if (canvas.empty()) return;
  fill_canvas(canvas, scene.background);
  const ShapePainter painter{canvas};
  for (const SceneShape& shape : scene.shapes) std::visit(painter, shape);
}

}  // namespace quillmark
