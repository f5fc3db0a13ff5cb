/*
 * Checks the portable drawing kit in memory, with no window: a PixelBuffer holds the pixels, its
 * canvas is handed to a primitive, and the result is read back pixel by pixel. Small tables hold
 * results worked out by hand, while the wider tests recompute each pixel from the plain formula
 * and demand equality. The signed distance of a rounded rectangle feeds both the shape tests and
 * the final alpha, so its own test comes early. Later groups check the artwork grids and their
 * samplers, the tray icon built from them, and the mapping from units to pixels at different
 * display scales.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstring>
#include <limits>
#include <vector>

#include "desktop/ui/render/canvas.hpp"
#include "desktop/ui/render/logo_icon.hpp"
#include "desktop/ui/render/tray_icon.hpp"

namespace quillmark {
namespace {

constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb RED{200, 30, 40};
constexpr Rgb FILL{10, 120, 200};
constexpr Rgb BORDER{250, 240, 5};
constexpr std::uint32_t MARK = 0x12345678;  // a pixel no primitive writes (alpha 0x12)

// ---------------------------------------------------------------- geometry

TEST(Geometry, RectAndPointInRect) {
  const Rect r = rect(2, 3, 5, 7);
  EXPECT_EQ(r, (Rect{2, 3, 5, 7}));
  // The left and top edges belong to the rectangle, the right and bottom do not: x runs 2 to 4 and
  // y 3 to 6. Each outside case breaks just one of the four bounds.
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{2, 3, true}, {4, 6, true}, {5, 3, false}, {2, 7, false}, {1, 4, false}, {3, 2, false}};
  for (const Case& c : cases) EXPECT_EQ(pt_in_rect(r, c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The distance is negative inside and is taken from the pixel's centre. For (5, 5) with radius 3,
// the centre 5.5 is 0.5 from the middle; the straight core reaches 5 - 3 = 2, so the distance is
// (0.5 - 2) - 3 = -4.5. For (9, 9) the offset 4.5 passes the core by 2.5 both ways, which puts it
// in the arc.
TEST(Geometry, SdfRoundRect) {
  const Rect r = rect(0, 0, 10, 10);
  struct Case {
    int px, py;
    float radius, expected;
  } cases[] = {
      {5, 5, 3.0f, -4.5f},                               // centre
      {0, 5, 3.0f, -0.5f},                               // edge pixel: its centre is half a pixel inside
      {-1, 5, 3.0f, 0.5f},                               // just outside
      {9, 9, 3.0f, std::hypot(2.5f, 2.5f) - 3.0f},        // in the corner arc
      {0, 0, 0.0f, -0.5f},                               // square corner
      {5, 5, 20.0f, std::hypot(0.5f, 0.5f) - 5.0f},       // radius held to half the side: a circle
      {0, 0, 20.0f, std::hypot(4.5f, 4.5f) - 5.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(sdf_round_rect(c.px, c.py, r, c.radius), c.expected) << c.px << "," << c.py << " r" << c.radius;
  // A radius of 20 behaves as 5 everywhere.
  for (int y = -2; y < 12; ++y)
    for (int x = -2; x < 12; ++x) EXPECT_EQ(sdf_round_rect(x, y, r, 20.0f), sdf_round_rect(x, y, r, 5.0f));
}

// ---------------------------------------------------------------- colours

TEST(Colour, PackBgraBytesInMemory) {
  // As an integer this is 0xFF123456. On a little-endian machine the lowest byte comes first, so
  // memory holds blue, green, red, alpha, which the copy into bytes makes visible.
  const std::uint32_t p = pack_bgra(Rgb{18, 52, 86});
  unsigned char bytes[4];
  std::memcpy(bytes, &p, 4);
  EXPECT_EQ(bytes[0], 86);
  EXPECT_EQ(bytes[1], 52);
  EXPECT_EQ(bytes[2], 18);
  EXPECT_EQ(bytes[3], 255);
  EXPECT_EQ(unpack_rgb(p), (Rgb{18, 52, 86}));
}

// GDI's colour order is the reverse of pack_bgra: the same colour gives 0x00563412, with the top
// byte zero. Mixing the two up would swap red and blue.
TEST(Colour, GdiColorHasRedLowest) {
  const std::uint32_t c = gdi_color(Rgb{18, 52, 86});
  EXPECT_EQ(c & 0xFF, 18u);
  EXPECT_EQ((c >> 8) & 0xFF, 52u);
  EXPECT_EQ((c >> 16) & 0xFF, 86u);
  EXPECT_EQ(c >> 24, 0u);
}

// The weight t runs from a at 0 to b at 1. Each channel is rounded by itself: at 0.25, 10 to 20
// gives 12.5 and so 13, while 20 to 40 gives exactly 25.
TEST(Colour, BlendRgb) {
  // NaN compares false with everything, so it can slip through an ordinary clamp. Here it must
  // count as 0 and give back the first colour.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Rgb a, b;
    float t;
    Rgb expected;
  } cases[] = {
      {RED, FILL, -1.0f, RED},                         // clamped to 0
      {RED, FILL, 2.0f, FILL},                         // clamped to 1
      {RED, FILL, nan, RED},
      {BLACK, WHITE, 0.5f, Rgb{128, 128, 128}},        // 127.5 rounds up
      {Rgb{10, 20, 30}, Rgb{20, 40, 60}, 0.25f, Rgb{13, 25, 38}},  // 12.5, 25, 37.5
      {Rgb{255, 0, 255}, Rgb{0, 255, 0}, 0.5f, Rgb{128, 128, 128}},
      {Rgb{0, 0, 0}, Rgb{255, 255, 255}, 0.001f, Rgb{0, 0, 0}},    // 0.255 rounds down
  };
  for (const Case& c : cases) EXPECT_EQ(blend_rgb(c.a, c.b, c.t), c.expected) << "t=" << c.t;
}

// The value 0.49999997 is the trap for rounding by adding a half: the float sum is exactly 1.0, so
// truncating it would give 1 instead of 0.
TEST(Colour, RoundToChannelIsHalfAwayFromZeroClamped) {
  struct Case {
    float v;
    int expected;
  } cases[] = {{-3.0f, 0}, {-0.4f, 0}, {0.0f, 0}, {0.49999997f, 0}, {0.5f, 1}, {1.5f, 2}, {2.5f, 3},
               {254.5f, 255}, {255.4f, 255}, {1e9f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(round_to_channel(c.v), c.expected) << c.v;
  // Sweeps 0.0 to 256.0 in tenths against the library rounding. At 255.5 std::round gives 256,
  // which is held to 255.
  for (int i = 0; i <= 2560; ++i) {
    const float v = static_cast<float>(i) / 10.0f;
    EXPECT_EQ(round_to_channel(v), static_cast<int>(std::fmin(std::round(v), 255.0f))) << v;
  }
}

// ---------------------------------------------------------------- canvas helpers

TEST(Canvas, FillsAndRulesAreClipped) {
  PixelBuffer buf(6, 4);
  Canvas c = buf.canvas();
  fill_canvas(c, RED);
  for (std::uint32_t p : buf.pixels) EXPECT_EQ(p, pack_bgra(RED));
  draw_hline(c, -3, 3, 1, FILL);    // x 0..2 on row 1
  // The end row 10 is past the canvas height of 4, so the line stops at the last row instead of
  // writing beyond the buffer.
  draw_vline(c, 5, 2, 10, BORDER);  // column 5, rows 2..3
  draw_hline(c, 0, 6, 9, FILL);     // off the canvas: nothing
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // Rebuilds the expected picture from the rules alone. The two lines do not cross, so the
      // order of the checks has no effect.
      Rgb want = RED;
      if (y == 1 && x < 3) want = FILL;
      if (x == 5 && y >= 2) want = BORDER;
      EXPECT_EQ(c.rgb_at(x, y), want) << x << "," << y;
    }
  fill_rect(Canvas{}, rect(0, 0, 5, 5), RED);  // an empty canvas is left alone
}

// ---------------------------------------------------------------- shapes

TEST(RoundRect, BorderOnOuterRowsFillInside) {
  PixelBuffer buf(20, 12);
  Canvas c = buf.canvas();
  std::fill(buf.pixels.begin(), buf.pixels.end(), MARK);
  // The far edges are exclusive, so the shape covers columns 2 to 17 and rows 1 to 10, and the
  // border is expected on exactly those outer lines.
  const Rect r = rect(2, 1, 18, 11);  // 10 pixels high
  draw_aa_round_rect_buf(c, r, 4.5f, FILL, BORDER);
  const int mid = 10;
  EXPECT_EQ(c.at(mid, 1), pack_bgra(BORDER));
  EXPECT_EQ(c.at(mid, 10), pack_bgra(BORDER));
  for (int y = 2; y <= 9; ++y) EXPECT_EQ(c.at(mid, y), pack_bgra(FILL)) << y;
  // The radius 4.5 takes the arcs from the top down to 5.5 and from the bottom up to 6.5, the
  // centres of rows 5 and 6. There the side pixels are at distance -0.5: fully covered and pure
  // border.
  for (int y = 5; y <= 6; ++y) {  // the straight part of the sides
    EXPECT_EQ(c.at(2, y), pack_bgra(BORDER)) << y;
    EXPECT_EQ(c.at(17, y), pack_bgra(BORDER)) << y;
  }
  // Nothing outside the rectangle is touched; the corner pixel is outside the arc.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      if (!pt_in_rect(r, x, y)) {
        EXPECT_EQ(c.at(x, y), MARK) << x << "," << y;
      }
  // The corner pixel's centre is 4 past the core both ways, so its distance is hypot(4, 4) - 4.5 =
  // 1.16. The coverage is 0 and the mark survives.
  EXPECT_EQ(c.at(2, 1), MARK);
}

TEST(RoundRect, CornersBlendWithWhatIsThere) {
  PixelBuffer buf(10, 10);
  Canvas c = buf.canvas();
  fill_canvas(c, BLACK);
  // Without a border argument the fill reaches the edge, so an edge pixel shows nothing but
  // coverage.
  draw_aa_round_rect_buf(c, rect(0, 0, 10, 10), 3.0f, WHITE);
  // Pixel (0, 1): d = hypot(2.5, 1.5) − 3 = −0.0845…, coverage 0.5845 → 149.
  const float d = sdf_round_rect(0, 1, rect(0, 0, 10, 10), 3.0f);
  EXPECT_EQ(c.rgb_at(0, 1), blend_rgb(BLACK, WHITE, 0.5f - d));
  EXPECT_EQ(c.rgb_at(0, 1).r, 149);
  // Distance hypot(2.5, 2.5) - 3 = 0.54, just over the half pixel at which coverage ends.
  EXPECT_EQ(c.rgb_at(0, 0), BLACK);  // coverage 0: unchanged
  EXPECT_EQ(c.rgb_at(5, 0), WHITE);
}

// With radius 0 every pixel of the rectangle that lies on the canvas is fully covered, so the
// count is the area of the overlap: columns 0 to 2 by rows 0 to 2 give 9.
TEST(RoundRect, ClippedOrOutsideCanvas) {
  struct Case {
    Rect r;
    int touched;
  } cases[] = {
      {rect(-5, -5, 3, 3), 9},      // corner cut off by the canvas; straight inside part
      {rect(20, 0, 30, 10), 0},     // wholly right of the canvas
      {rect(0, -20, 10, -10), 0},   // wholly above
      {rect(4, 4, 4, 9), 0},        // empty
  };
  for (const Case& k : cases) {
    PixelBuffer buf(8, 8);
    std::fill(buf.pixels.begin(), buf.pixels.end(), MARK);
    draw_aa_round_rect_buf(buf.canvas(), k.r, 0.0f, FILL);
    int n = 0;
    for (std::uint32_t p : buf.pixels) n += p != MARK;
    EXPECT_EQ(n, k.touched) << k.r.left << "," << k.r.top;
  }
}

// The rounded-rectangle algorithm written out pixel by pixel, to hold the kit's faster
// scan to the same result everywhere.
void reference_round_rect(PixelBuffer& buf, const Rect& r, float radius, Rgb fill, std::optional<Rgb> border) {
  // The loops run over the overlap of rectangle and buffer, so every index below is valid and an
  // empty overlap does nothing.
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, buf.height); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, buf.width); ++x) {
      const float d = sdf_round_rect(x, y, r, radius);
      // Coverage falls from 1 to 0 over one pixel: 1 at distance -0.5, a half on the outline
      // itself and 0 at 0.5.
      const float c = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (c <= 0.0f) continue;
      // The fill is the same shape shrunk by one pixel. On an edge pixel d = -0.5, so the fill
      // share is 0 and the border colour is pure; one pixel further in d = -1.5 and the share is
      // 1.
      const Rgb colour = border ? blend_rgb(*border, fill, std::clamp(0.5f - (d + 1.0f), 0.0f, 1.0f)) : fill;
      std::uint32_t& px = buf.pixels[static_cast<std::size_t>(y) * buf.width + x];
      // The blend starts from what is already in the buffer, and packing sets alpha to 255.
      // Skipped pixels keep their old alpha.
      px = pack_bgra(blend_rgb(unpack_rgb(px), colour, c));
    }
}

TEST(RoundRect, MatchesThePlainAlgorithmEverywhere) {
  // Besides ordinary sizes, the table has shapes hanging over the canvas on two sides, one a
  // single pixel wide, radii larger than the shape allows, and a zero and a negative radius.
  struct Case {
    Rect r;
    float radius;
    bool bordered;
  } cases[] = {
      {rect(0, 0, 368, 52), 6.0f, true},   {rect(133, 0, 368, 52), 6.0f, true}, {rect(1, 30, 367, 51), 5.0f, false},
      {rect(35, 5, 76, 26), 4.5f, true},   {rect(60, 32, 120, 49), 3.5f, false}, {rect(-7, -3, 20, 11), 20.0f, true},
      {rect(300, 40, 400, 60), 2.0f, false}, {rect(10, 10, 11, 40), 4.0f, true}, {rect(5, 5, 9, 9), 0.0f, true},
      {rect(0, 0, 368, 52), -3.0f, false},
  };
  for (const Case& k : cases) {
    PixelBuffer got(368, 52), want(368, 52);
    // Both buffers start with the same changing pattern. On a flat background a blend that read
    // the wrong pixel could still look right.
    for (std::size_t i = 0; i < got.pixels.size(); ++i)
      got.pixels[i] = want.pixels[i] = pack_bgra(Rgb{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i >> 3), 90});
    const std::optional<Rgb> border = k.bordered ? std::optional<Rgb>(BORDER) : std::nullopt;
    draw_aa_round_rect_buf(got.canvas(), k.r, k.radius, FILL, border);
    reference_round_rect(want, k.r, k.radius, FILL, border);
    // Differences are counted and reported once for each case, as a failing shape could otherwise
    // print thousands of lines.
    int differing = 0;
    for (std::size_t i = 0; i < got.pixels.size(); ++i) differing += got.pixels[i] != want.pixels[i];
    EXPECT_EQ(differing, 0) << k.r.left << "," << k.r.top << "," << k.r.right << "," << k.r.bottom << " r" << k.radius;
  }
}

TEST(Dot, CoverageAndBounds) {
  PixelBuffer buf(16, 16);
  Canvas c = buf.canvas();
  fill_canvas(c, BLACK);
  draw_aa_dot_buf(c, 8.0f, 8.0f, 3.0f, WHITE);
  EXPECT_EQ(c.rgb_at(7, 7), WHITE);  // centre distance 0.707: fully inside
  EXPECT_EQ(c.rgb_at(0, 0), BLACK);
  // Pixel (10, 7): distance hypot(2.5, 0.5) = 2.5495, coverage 0.5 − (2.5495 − 3) = 0.9505 → 242.
  EXPECT_EQ(c.rgb_at(10, 7).r, 242);
  EXPECT_EQ(c.rgb_at(12, 7), BLACK);  // distance 4.53: outside
  // A dot over the edge is clipped; one far away draws nothing.
  draw_aa_dot_buf(c, 0.0f, 15.5f, 2.0f, RED);
  // The pixel's centre is 0.5 from the dot's centre, well inside radius 2, so the clipped dot
  // still paints in full here.
  EXPECT_EQ(c.rgb_at(0, 15), RED);
  // Neither these coordinates nor NaN can be converted to int, and trying is undefined behaviour
  // in C++, so pixel bounds have to be limited while still floats.
  draw_aa_dot_buf(c, -1e30f, 1e30f, 2.0f, RED);
  draw_aa_dot_buf(c, std::numeric_limits<float>::quiet_NaN(), 3.0f, 2.0f, RED);
}

// Samplers take a position from 0 to 1 across and down the icon's rectangle and return the
// coverage there.
float full_cover(float, float) { return 1.0f; }
// Over black this moves a channel by one step at most, so no pixel can come out equal to RED.
float faint_cover(float, float) { return 0.004f; }
float left_half(float u, float) { return u < 0.5f ? 1.0f : 0.0f; }

TEST(MonoIcon, SamplesPixelCentresOfItsRectangle) {
  // The rectangle is 4 by 3 pixels, so full coverage paints 12. The column centres are at u =
  // 0.125, 0.375, 0.625 and 0.875; the first two are below a half, which gives 2 x 3 = 6.
  struct Case {
    CoverageSampler sampler;
    int painted;
  } cases[] = {{full_cover, 12}, {faint_cover, 0}, {left_half, 6}};
  for (const Case& k : cases) {
    PixelBuffer buf(8, 8);
    fill_canvas(buf.canvas(), BLACK);
    draw_mono_svg_icon_buf(buf.canvas(), rect(2, 2, 6, 5), RED, k.sampler);
    int n = 0;
    for (std::uint32_t p : buf.pixels) n += p == pack_bgra(RED);
    EXPECT_EQ(n, k.painted);
  }
  // The lambda below has no captures and can reach this list because it is static. It is cleared
  // first, since a static keeps its contents when a test is repeated in one process.
  static std::vector<std::pair<float, float>> seen;
  seen.clear();
  PixelBuffer buf(8, 8);
  // The positions are relative to the whole rectangle, not to its visible part: pixel 0 is at (0 +
  // 2 + 0.5) / 4 = 0.625. Measuring from the clipped edge would squeeze the icon at the border of
  // the canvas.
  draw_mono_svg_icon_buf(buf.canvas(), rect(-2, 0, 2, 2), RED, [](float u, float v) {
    seen.emplace_back(u, v);
    return 0.0f;
  });
  // Only the four pixels inside the canvas, at u = 0.625, 0.875 and v = 0.25, 0.75.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_FLOAT_EQ(seen[0].first, 0.625f);
  EXPECT_FLOAT_EQ(seen[0].second, 0.25f);
  EXPECT_FLOAT_EQ(seen[3].first, 0.875f);
  EXPECT_FLOAT_EQ(seen[3].second, 0.75f);
}

TEST(LogoIcon, LayersInOrderAndEmptyPixelsUntouched) {
  const Rect r = rect(0, 0, 64, 72);  // one pixel per grid cell
  PixelBuffer buf(64, 72);
  Canvas c = buf.canvas();
  std::fill(buf.pixels.begin(), buf.pixels.end(), MARK);
  draw_logo_icon_buf(c, r, RED, WHITE);
  int hex_only = 0, pencil_only = 0;
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 64; ++x) {
      // Samples at pixel centres, as the drawing does. The grid's outer cells lie at exactly 0 and
      // 1, so most samples fall between cells and edge values mix.
      const float u = (static_cast<float>(x) + 0.5f) / 64.0f, v = (static_cast<float>(y) + 0.5f) / 72.0f;
      const logo_icon::LogoCoverage s = logo_icon::sample_logo_icon(u, v);
      // Pixels where both layers are this faint must keep even their old alpha. The rest are
      // packed opaque.
      if (s.hexagon <= 0.001f && s.pencil <= 0.001f) {
        EXPECT_EQ(c.at(x, y), MARK) << x << "," << y;
        continue;
      }
      Rgb want = unpack_rgb(MARK);
      // The hexagon goes down first and the pencil is blended over that result. Where both have
      // partial coverage, swapping the two would give another colour.
      if (s.hexagon > 0) want = blend_rgb(want, RED, s.hexagon);
      if (s.pencil > 0) want = blend_rgb(want, WHITE, s.pencil);
      EXPECT_EQ(c.at(x, y), pack_bgra(want)) << x << "," << y;
      hex_only += s.hexagon > 0.99f && s.pencil == 0.0f;
      pencil_only += s.pencil > 0.99f && s.hexagon == 0.0f;
    }
  // These two counts make sure that both layers were really met; an empty logo would pass the
  // pixel checks above.
  EXPECT_GT(hex_only, 1000);
  EXPECT_GT(pencil_only, 300);
}

// ---------------------------------------------------------------- final alpha

TEST(FinalAlpha, OpacityAndRamp) {
  // Each row fills a canvas with one colour, applies the outline and opacity, and looks at a
  // single pixel. Half opacity gives alpha 127.5, rounded to 128 or 0x80; then 200 becomes 100
  // (0x64), 100 becomes 50 (0x32), and 1 becomes (128 + 127) / 255 = 1.
  struct Case {
    const char* what;
    Rect outline;
    float radius, opacity;
    int x, y;
    Rgb colour;
    std::uint32_t expected;
  } cases[] = {
      {"opacity 0 clears", rect(0, 0, 10, 10), 0, 0.0f, 5, 5, WHITE, 0},
      {"opacity below 0 clears", rect(0, 0, 10, 10), 0, -2.0f, 5, 5, WHITE, 0},
      {"deep inside keeps its colour", rect(0, 0, 10, 10), 3, 1.0f, 5, 5, RED, pack_bgra(RED)},
      {"opacity above 1 is 1", rect(0, 0, 10, 10), 3, 7.0f, 5, 5, RED, pack_bgra(RED)},
      {"white at 128", rect(0, 0, 10, 10), 0, 128.0f / 255.0f, 5, 5, WHITE, 0x80808080},
      {"edge pixel on the ramp", rect(0, 0, 10, 10), 0, 1.0f, 0, 5, WHITE, 0xEAEAEAEA},  // m 0.9167, A 234
      {"just outside the outline", rect(2, 2, 8, 8), 0, 1.0f, 1, 5, WHITE, 0x15151515},   // m 0.0833, A 21
      {"further outside", rect(2, 2, 8, 8), 0, 1.0f, 0, 5, WHITE, 0},
      {"premultiplied channels", rect(0, 0, 10, 10), 0, 0.5f, 5, 5, Rgb{200, 100, 1}, 0x80643201},
  };
  for (const Case& k : cases) {
    PixelBuffer buf(10, 10);
    fill_canvas(buf.canvas(), k.colour);
    finalize_premultiplied_alpha(buf.canvas(), k.outline, k.radius, k.opacity);
    EXPECT_EQ(buf.canvas().at(k.x, k.y), k.expected) << k.what;
  }
  // Opacity 0 clears every pixel.
  PixelBuffer buf(10, 10);
  fill_canvas(buf.canvas(), WHITE);
  finalize_premultiplied_alpha(buf.canvas(), rect(0, 0, 10, 10), 3, 0.0f);
  for (std::uint32_t p : buf.pixels) EXPECT_EQ(p, 0u);
}

TEST(FinalAlpha, MatchesTheFormulaEverywhere) {
  // Every pixel of a bar-sized canvas against the formula written out plainly.
  const int W = 60, H = 20;
  // The outlines are one starting right of the canvas edge, one filling the canvas and one
  // reaching past its left and bottom. Each is combined with every opacity.
  for (const Rect outline : {rect(7, 0, 60, 20), rect(0, 0, 60, 20), rect(-4, 3, 30, 40)})
  for (float opacity : {1.0f, 0.82f, 0.35f}) {
    PixelBuffer buf(W, H);
    // Red rises and blue falls along the buffer, both wrapping at 256, so the channels meet many
    // values and a swapped pair would show.
    for (int i = 0; i < W * H; ++i) buf.pixels[i] = pack_bgra(Rgb{static_cast<std::uint8_t>(i), 77, static_cast<std::uint8_t>(255 - i)});
    // The call overwrites colours with premultiplied ones, so the formula needs this copy of the
    // originals.
    const std::vector<std::uint32_t> before = buf.pixels;
    finalize_premultiplied_alpha(buf.canvas(), outline, 6.0f, opacity);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const float d = sdf_round_rect(x, y, outline, 6.0f);
        // The ramp is 1.2 pixels wide around the outline: full at distance -0.6, a half at 0 and
        // nothing at 0.6.
        const float m = std::clamp((0.6f - d) / 1.2f, 0.0f, 1.0f);
        const auto a = static_cast<std::uint32_t>(std::max(std::round(m * opacity * 255.0f), 0.0f));
        const std::uint32_t p = before[y * W + x];
        // Adding 127 before the integer division rounds to nearest: 77 at alpha 89 gives (6853 +
        // 127) / 255 = 27. The division binds tighter than the shift, so each channel is scaled
        // before it moves into place. Alpha 0 clears the colour as well.
        const std::uint32_t want = a == 0 ? 0
                                          : a << 24 | (((p >> 16) & 255) * a + 127) / 255 << 16 |
                                                (((p >> 8) & 255) * a + 127) / 255 << 8 | ((p & 255) * a + 127) / 255;
        ASSERT_EQ(buf.pixels[y * W + x], want) << x << "," << y << " opacity " << opacity;
      }
  }
}

// ---------------------------------------------------------------- grids and samplers

TEST(Bilerp, EndsAndInterpolation) {
  // As fractions these are 0, 0.2, 0.4 and 1. The middle averages all four: 408 / 4 = 102, which
  // is 0.4. Positions outside 0 to 1 read as 0 and are not held to the nearest edge.
  const std::uint8_t g[] = {0, 51, 102, 255};  // 2 × 2
  struct Case {
    float u, v, expected;
  } cases[] = {
      {0.0f, 0.0f, 0.0f},       {1.0f, 0.0f, 0.2f},        {0.0f, 1.0f, 0.4f},       {1.0f, 1.0f, 1.0f},
      {0.5f, 0.5f, 0.4f},       {0.5f, 0.0f, 0.1f},        {1.0001f, 1.0f, 0.0f},    {1.0f, 1.0001f, 0.0f},
      {-0.0001f, 0.5f, 0.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(logo_icon::bilerp_grid(g, 2, 2, c.u, c.v), c.expected, 1e-6f) << c.u << "," << c.v;
}

// Ties a grid of alpha bytes, stored row by row, to its size and to the function that should read
// it, so that the grid tests can share one loop.
struct GridCase {
  const char* name;
  const std::uint8_t* grid;
  int w, h;
  float (*sampler)(float, float);
};

// The logo sampler returns both layers at once; these two wrappers pick one each to fit the common
// function pointer type.
float logo_hex(float u, float v) { return logo_icon::sample_logo_icon(u, v).hexagon; }
float logo_pencil(float u, float v) { return logo_icon::sample_logo_icon(u, v).pencil; }

// The sizes are written out here, so a sampler that used another width or height for its grid
// would read wrong cells and fail.
const GridCase GRIDS[] = {
    {"hexagon", logo_icon::LOGO_HEX_ALPHA, 64, 72, logo_hex},
    {"pencil", logo_icon::LOGO_PENCIL_ALPHA, 64, 72, logo_pencil},
    {"keyboard", logo_icon::KEYBOARD_ICON_ALPHA, 64, 64, logo_icon::sample_keyboard_icon},
    {"wordmark", logo_icon::LOGO_WORDMARK_ALPHA, 160, 52, logo_icon::sample_logo_wordmark},
    {"settings", logo_icon::SETTINGS_ICON_ALPHA, 64, 64, logo_icon::sample_settings_icon},
};

TEST(Samplers, ReadTheirGridAtItsSize) {
  for (const GridCase& g : GRIDS) {
    const int last = g.w * g.h - 1;
    EXPECT_FLOAT_EQ(g.sampler(1.0f, 1.0f), g.grid[last] / 255.0f) << g.name;
    EXPECT_FLOAT_EQ(g.sampler(0.0f, 0.0f), g.grid[0] / 255.0f) << g.name;
    // A step past the edge must give nothing, or an icon would smear its last column outwards.
    EXPECT_EQ(g.sampler(1.0001f, 0.5f), 0.0f) << g.name;
    // Each cell centre of the grid is read back exactly.
    for (int y = 0; y < g.h; y += 7)
      for (int x = 0; x < g.w; x += 5) {
        // Dividing by the width less one puts the first column at 0 and the last at 1; in a grid
        // 64 wide, column 5 is at 5 / 63.
        const float u = static_cast<float>(x) / static_cast<float>(g.w - 1);
        const float v = static_cast<float>(y) / static_cast<float>(g.h - 1);
        EXPECT_NEAR(g.sampler(u, v), g.grid[y * g.w + x] / 255.0f, 1e-5f) << g.name << " " << x << "," << y;
      }
  }
}

TEST(Grids, ArtworkFillsTheGridWithEmptyMargins) {
  for (const GridCase& g : GRIDS) {
    int full = 0, edge_ink = 0;
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        const std::uint8_t a = g.grid[y * g.w + x];
        // For a layer of 64 x 72 = 4608 cells, between 461 and 4146 must be fully opaque, which
        // rules out an empty or solid grid.
        full += a == 255;
        if (x == 0 || y == 0 || x == g.w - 1 || y == g.h - 1) edge_ink += a > 0;
      }
    EXPECT_GT(full, g.w * g.h / 10) << g.name;  // a picture, not noise
    EXPECT_LT(full, g.w * g.h * 9 / 10) << g.name;
    EXPECT_LT(edge_ink, 12) << g.name;  // nothing is cut off at the border
  }
}

TEST(Grids, PencilFitsTheCutOut) {
  // In each cell at least one layer is zero. Samples taken between cells can still pick up a
  // little of both along the seam.
  for (int i = 0; i < logo_icon::LOGO_WIDTH * logo_icon::LOGO_HEIGHT; ++i)
    EXPECT_TRUE(logo_icon::LOGO_HEX_ALPHA[i] == 0 || logo_icon::LOGO_PENCIL_ALPHA[i] == 0) << i;
}

// ---------------------------------------------------------------- tray icon

TEST(TrayIcon, Pixels) {
  const Rgb accent{0xF9, 0x73, 0x16};
  const TrayIconPixels px = tray_icon_pixels(accent);
  int empty = 0, white = 0, accent_full = 0;
  for (int y = 0; y < TRAY_ICON_SIZE; ++y)
    for (int x = 0; x < TRAY_ICON_SIZE; ++x) {
      const std::uint32_t p = px[y * TRAY_ICON_SIZE + x];
      // The logo is 28 pixels wide with two columns free on each side: x = 0 gives a negative u,
      // which samples as 0, and x = 2 gives 0.5 / 28. Vertically it fills the icon, with rows 0
      // and 31 exactly on the ends of the grid.
      const float u = (static_cast<float>(x) + 0.5f - 2.0f) / 28.0f, v = static_cast<float>(y) / 31.0f;
      const logo_icon::LogoCoverage s = logo_icon::sample_logo_icon(u, v);
      if (s.hexagon + s.pencil <= 0.01f) {
        EXPECT_EQ(p, 0u) << x << "," << y;  // neither layer: fully transparent
        ++empty;
        continue;
      }
      const std::uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      // The layers' coverages are added and held at 1, so a seam between hexagon and pencil does
      // not turn into a transparent line.
      EXPECT_EQ(a, static_cast<std::uint32_t>(std::lround(std::min(s.hexagon + s.pencil, 1.0f) * 255.0f)));
      if (s.hexagon == 0.0f) {  // pencil only: white, so every channel equals alpha
        EXPECT_EQ(r, a) << x << "," << y;
        EXPECT_EQ(g, a);
        EXPECT_EQ(b, a);
        ++white;
      }
      if (s.pencil == 0.0f && a == 255) {
        // Fully opaque hexagon is the plain accent, as premultiplying by 255 changes nothing.
        EXPECT_EQ(p, pack_bgra(accent)) << x << "," << y;
        ++accent_full;
      }
    }
  EXPECT_EQ(px[0], 0u);  // the two-pixel margin on the left
  // The minimum counts show that each branch above was taken often enough to mean something.
  EXPECT_GT(empty, 100);
  EXPECT_GT(white, 20);
  EXPECT_GT(accent_full, 150);
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// ---------------------------------------------------------------- display scale

TEST(DisplayScale, UnitsRoundHalfAwayFromZeroAndPixelsMapBackToTheirUnit) {
  struct Case {
    int dpi, units, px;
  };
  // At 120 dpi the factor is 1.25, so 26 units are 32.5 and become 33. At 144 it is 1.5: 85 units
  // are 127.5 and become 128, and -3 units are -4.5 and become -5, away from zero.
  const Case cases[] = {{96, 368, 368}, {120, 5, 6},   {120, 26, 33},  {120, 368, 460}, {144, 85, 128},
                        {144, 15, 23},  {144, -3, -5}, {192, 52, 104}, {144, 1, 2},     {120, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(Scale{c.dpi}.px(c.units), c.px) << c.units << " at " << c.dpi;
  for (int dpi : {96, 120, 144, 168, 192, 240}) {
    const Scale s{dpi};
    EXPECT_GE(s.stroke(), 1);
    // to_units is the largest unit starting at or before the pixel.
    for (int p = -400; p <= 1200; ++p) {
      // At 144 dpi units 0, 1 and 2 start at pixels 0, 2 and 3, so pixel 1 still belongs to unit
      // 0. The negative half of the range catches division that truncates toward zero: pixel -1
      // belongs to unit -1.
      const int u = s.to_units(p);
      ASSERT_LE(s.px(u), p) << p << " at " << dpi;
      ASSERT_GT(s.px(u + 1), p) << p << " at " << dpi;
    }
    // A measured width in units never comes back narrower.
    for (int w = 0; w <= 300; ++w) ASSERT_GE(s.px(s.width_to_units(w)), w) << w << " at " << dpi;
  }
  // A dpi of zero or below 96 gives the 100 % scale, so nothing is drawn smaller than designed.
  EXPECT_EQ(scale_for_dpi(0), SCALE_100);
  EXPECT_EQ(scale_for_dpi(72), SCALE_100);
  EXPECT_EQ(scale_for_dpi(144).dpi, 144);
  // Font heights keep their negative sign through scaling: -12 x 1.5 = -18.
  EXPECT_EQ(Scale{144}.font(-12), -18);
  const int icons[][2] = {{96, 16}, {120, 20}, {144, 24}, {192, 32}};
  for (const auto& [dpi, size] : icons) EXPECT_EQ(small_icon_size(Scale{dpi}), size) << dpi;
}

TEST(DisplayScale, PrimitivesDrawUnitsAtTheCanvasScale) {
  // These hide the constants of the same kind at the top; pure red and blue share no channel.
  constexpr Rgb RED{255, 0, 0}, BLUE{0, 0, 255};
  PixelBuffer buf(30, 30);
  // At 150 % the 30 pixels are 20 units. Drawing through c takes units, while the checks below
  // count pixels.
  const Canvas c = buf.canvas(Scale{144});
  fill_canvas(c, BLUE);
  fill_rect(c, rect(2, 2, 4, 4), RED);  // pixels 3..5 both ways
  draw_hline(c, 0, 10, 10, RED);        // row 15, two pixels thick, to x 14
  // Reads through a canvas taken without a scale, so x and y are plain buffer pixels.
  auto at = [&](int x, int y) { return buf.canvas().rgb_at(x, y); };
  EXPECT_EQ(at(3, 3), RED);
  EXPECT_EQ(at(5, 5), RED);
  EXPECT_EQ(at(6, 6), BLUE);
  EXPECT_EQ(at(2, 3), BLUE);
  EXPECT_EQ(at(14, 15), RED);
  EXPECT_EQ(at(14, 16), RED);
  EXPECT_EQ(at(15, 15), BLUE);
  EXPECT_EQ(at(7, 17), BLUE);
  // A bordered rectangle's outline is a stroke (two pixels at 150 %) wide.
  fill_canvas(c, BLUE);
  // The rectangle covers the whole buffer. Columns 0 and 1 and columns 28 and 29 are border, so
  // the checks stand on both sides of each change.
  draw_aa_round_rect_buf(c, rect(0, 0, 20, 20), 0.0f, RED, BLUE);
  EXPECT_EQ(at(1, 15), BLUE);
  EXPECT_EQ(at(2, 15), RED);
  EXPECT_EQ(at(27, 15), RED);
  EXPECT_EQ(at(28, 15), BLUE);
}

// Runs both modes with eight themes. The on state must follow the accent, the off state must not,
// and the two must differ in shape too, so the state can be read without telling colours apart.
TEST(TrayIcon, OdiaOffIsAGreyHexagonWithThePencilCutOutInEveryTheme) {
  for (const char* mode : {"dark", "light"}) {
    for (const char* theme : {"charcoal", "midnight", "emerald", "royal", "crimson", "sunset", "ocean", "rose"}) {
      const Rgb accent = resolve_theme_colors(mode, theme).accent;
      const TrayIconPixels on = tray_icon_pixels(accent, true);
      const TrayIconPixels off = tray_icon_pixels(accent, false);
      EXPECT_EQ(on, tray_icon_pixels(accent)) << "on is the drawing the icon always had";
      // The accent here is an arbitrary one: equality shows that the off drawing ignores it.
      EXPECT_EQ(off, tray_icon_pixels(Rgb{1, 2, 3}, false)) << "off is the same in every theme";
      int pencil = 0, grey = 0;
      for (int y = 0; y < TRAY_ICON_SIZE; ++y)
        for (int x = 0; x < TRAY_ICON_SIZE; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * TRAY_ICON_SIZE + x;
          const float u = (static_cast<float>(x) + 0.5f - 2.0f) / 28.0f, v = static_cast<float>(y) / 31.0f;
          const logo_icon::LogoCoverage s = logo_icon::sample_logo_icon(u, v);
          // Within a few steps of a colour, opaque (neighbouring layers bleed in at edges).
          const auto near = [](std::uint32_t p, Rgb c) {
            // Both values are converted to int before subtracting; as unsigned numbers a small
            // negative difference would wrap to a huge one.
            const auto close = [](std::uint32_t got, std::uint8_t want) { return std::abs(int(got) - int(want)) <= 12; };
            return (p >> 24) >= 240 && close((p >> 16) & 255, c.r) && close((p >> 8) & 255, c.g) && close(p & 255, c.b);
          };
          // Pixels with nearly full coverage of one layer are compared; the mixed ones along the
          // edges belong to neither group.
          if (s.pencil > 0.99f) {
            // Where on shows the white pencil, off shows nothing: a shape, not only a colour.
            ++pencil;
            EXPECT_TRUE(near(on[i], WHITE)) << mode << " " << theme << " " << x << "," << y;
            // Neighbouring hexagon cells may bleed in a little, so up to 40 of 255 alpha still
            // counts as a hole.
            EXPECT_LE(off[i] >> 24, 40u) << mode << " " << theme << " " << x << "," << y;
          } else if (s.hexagon > 0.99f) {
            ++grey;
            EXPECT_TRUE(near(off[i], TRAY_ICON_OFF_GREY)) << x << "," << y;
            EXPECT_TRUE(near(on[i], accent)) << x << "," << y;
          }
        }
      EXPECT_GT(pencil, 20) << mode << " " << theme;
      EXPECT_GT(grey, 200) << mode << " " << theme;
    }
  }
}

TEST(TrayIcon, DrawnAtTheSmallIconSizeOfTheScale) {
  const Rgb accent{0xF9, 0x73, 0x16};
  const TrayIconPixels designed = tray_icon_pixels(accent);
  // An int as second argument selects the form that returns a vector for any size; at the design
  // size it must match the fixed array pixel for pixel.
  EXPECT_EQ(tray_icon_pixels(accent, TRAY_ICON_SIZE), std::vector<std::uint32_t>(designed.begin(), designed.end()));
  // These are the small icon sizes at 96, 120 and 144 dpi, all below the design size.
  for (int size : {16, 20, 24}) {
    const std::vector<std::uint32_t> px = tray_icon_pixels(accent, size);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(size * size));
    // The corners stay clear, the middle is the logo, opaque or nearly.
    EXPECT_EQ(px[0], 0u) << size;
    EXPECT_EQ(px.back(), 0u) << size;
    // For size 16 this is index 8 x 16 + 8 = 136. The limit is 200 and not 255 because shrinking
    // may mix in softer neighbours.
    EXPECT_GE(px[static_cast<std::size_t>(size / 2) * size + size / 2] >> 24, 200u) << size;
  }
}

}  // namespace
}  // namespace quillmark
