// The drawing kit's Win32 side against real GDI (under Wine for the Windows build).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include "desktop/ui/render/gdi_win32.hpp"
#include "desktop/ui/render/tray_icon.hpp"

namespace quillmark {
namespace {

// The three Odia code points, the space and "ok" are each one UTF-16 unit, so the length is 6. The
// last check feeds a lone high surrogate, which has no UTF-8 form of its own and must come back as
// the three bytes of U+FFFD.
TEST(GdiWin32, WideTextRoundTrip) {
  const std::string odia = "ମୁଁ ok";
  const std::wstring w = to_wide(odia);
  EXPECT_EQ(w.size(), 6u);
  EXPECT_EQ(w.c_str()[w.size()], L'\0');
  EXPECT_EQ(from_wide(w), odia);
  EXPECT_EQ(from_wide(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

// Returns the name of the face GDI really chose for the font. GetTextFaceW reports on the font
// selected into the DC, so the selection has to happen first; a LOGFONTW would merely echo the
// name that was asked for.
std::wstring face_of(HDC dc, HFONT font) {
  SelectedObject sel(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  return face;
}

// Checks fonts at two levels: the LOGFONTW fields show what the create functions request, and
// face_of at the end shows what the font mapper delivers. Registration comes first because the
// mapping depends on it.
TEST(GdiWin32, FontsAndThePrivateInterRegistration) {
  ASSERT_TRUE(register_embedded_inter_font());
  UniqueFont inter(create_inter_font(-12));
  UniqueFont odia(create_odia_font(-11));
  ASSERT_TRUE(inter);
  ASSERT_TRUE(odia);
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(inter.get(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
  // A negative lfHeight asks for the character height rather than the cell height, so the sign
  // matters as much as the 12.
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
  EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
  EXPECT_STREQ(lf.lfFaceName, L"Inter");
  ASSERT_EQ(GetObjectW(odia.get(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_STREQ(lf.lfFaceName, L"Nirmala UI");
  // The registered file is what "Inter" maps to, even though no such font is installed.
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  EXPECT_EQ(face_of(dc.get(), inter.get()), L"Inter");
}

// Owns one small layered popup for the length of a test. It is created without WS_VISIBLE and
// never shown; hwnd stays null if creation fails, and the test has to check that.
struct TestWindow {
  HWND hwnd = nullptr;
  TestWindow() {
    // A function-local static runs the registration once per process. A second RegisterClassExW
    // with the same class name would fail.
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"QuillmarkRenderTestClass";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"QuillmarkRenderTestClass", L"render test", WS_POPUP,
                           10, 10, 64, 24, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TestWindow() {
    if (hwnd) DestroyWindow(hwnd);
  }
};

TEST(GdiWin32, LayeredPaintDrawsTextIntoTheCanvasAndPushesIt) {
  register_embedded_inter_font();
  TestWindow win;
  // The skip needs both conditions: no window and no DISPLAY variable. If a display is set and the
  // window still fails, the assertion below reports it as an error.
  if (win.hwnd == nullptr && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0)
    GTEST_SKIP() << "no display for windows: run under Xvfb";
  ASSERT_NE(win.hwnd, nullptr);
  LayeredPaint paint(64, 24);
  const Canvas c = paint.canvas();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.width, 64);
  EXPECT_EQ(c.height, 24);
  // Remembered before the first measure, which changes the selected font, so that the end of the
  // test can check that present puts this one back.
  const HGDIOBJ before = GetCurrentObject(paint.dc(), OBJ_FONT);
  constexpr FontRole inter{FontFace::Inter, 12};
  const int width_od = paint.measure(inter, "OD");
  const int width_odod = paint.measure(inter, "ODOD");
  EXPECT_NE(GetCurrentObject(paint.dc(), OBJ_FONT), before);  // the role's font, for the text pass
  EXPECT_EQ(GetBkMode(paint.dc()), TRANSPARENT);
  Scene scene;
  scene.background = Rgb{0, 0, 0};
  // The canvas is split at x = 32: "OD" is centred in the left half and an empty Odia text gets
  // the right half, so any light on the right is a spill.
  scene.texts.push_back({"OD", inter, rect(0, 0, 32, 24), TextAlign::Centered, Rgb{255, 255, 255}});
  scene.texts.push_back({"", FontRole{FontFace::Odia, 11}, rect(32, 0, 64, 24), TextAlign::Left, Rgb{255, 255, 255}});
  paint.draw(scene);
  EXPECT_EQ(GetTextColor(paint.dc()), RGB(255, 255, 255));
  EXPECT_GT(width_od, 4);
  // Twice the letters should give twice the width; the 2 pixels of slack leave room for rounding
  // and spacing between the pairs.
  EXPECT_NEAR(width_odod, 2 * width_od, 2);
  // GDI may batch its drawing, so the pixels in memory are read after a flush.
  GdiFlush();
  int lit_left = 0, lit_right = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool lit = unpack_rgb(c.at(x, y)).g > 100;
      (x < 32 ? lit_left : lit_right) += lit;
    }
  EXPECT_GT(lit_left, 10);  // the text landed in its rectangle
  EXPECT_EQ(lit_right, 0);  // and nowhere else
  EXPECT_TRUE(paint.present(win.hwnd, {rect(0, 0, 64, 24), 6.0f, 1.0f}));
  EXPECT_EQ(GetCurrentObject(paint.dc(), OBJ_FONT), before);  // original font back
  // After the final alpha the corners are transparent and the middle is opaque.
  EXPECT_EQ(c.at(0, 0), 0u);
  EXPECT_EQ(c.at(40, 12) >> 24, 255u);
}

// Columns and count of the lit pixels of a canvas.
struct Ink {
  // The start values are beyond any canvas column, so the first lit pixel replaces both. With no
  // ink, right stays -1 and count 0.
  int left = 1 << 30;
  int right = -1;
  int count = 0;
};
Ink ink_of(const Canvas& c) {
  Ink ink;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // Faint antialiased edges, with green at 100 or less, do not count as ink. Callers therefore
      // compare positions with a tolerance.
      if (unpack_rgb(c.at(x, y)).g <= 100) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ++ink.count;
    }
  return ink;
}

// Returns a copy, so that one drawing can be kept while the same canvas is cleared and drawn
// again.
std::vector<std::uint32_t> pixels_of(const Canvas& c) {
  GdiFlush();
  return std::vector<std::uint32_t>(c.pixels, c.pixels + static_cast<std::size_t>(c.width) * c.height);
}

// Compares the kit's text drawing with plain DrawTextW for covered text, then checks width,
// position and clipping for a line that needs two fonts. It skips when Inter itself has the
// triangle, since no fallback would happen.
TEST(GdiWin32, GlyphsTheFontLacksComeFromTheFallbackFace) {
  register_embedded_inter_font();
  LayeredPaint paint(200, 40);
  const Canvas c = paint.canvas();
  if (c.empty()) GTEST_SKIP() << "no DIB section";
  {
    UniqueFont probe(create_inter_font(-12));
    // Declared after probe, so it is destroyed first and the font's selection ends before the font
    // is deleted.
    SelectedObject sel(paint.dc(), probe.get());
    WORD glyph = 0;
    // With this flag GDI writes 0xFFFF for a character the font lacks.
    ASSERT_NE(GetGlyphIndicesW(paint.dc(), L"\u25BE", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS), GDI_ERROR);
    if (glyph != 0xFFFF) GTEST_SKIP() << "this Inter has U+25BE: nothing to fall back for";
  }
  const Rgb white{255, 255, 255};
  // A measure starts the text pass with the role's font selected.
  paint.measure(FontRole{FontFace::Inter, 12}, "");
  [&](HDC dc) {
    // A text the font covers is one DrawTextW, pixel for pixel.
    const Rect r = rect(0, 0, 200, 40);
    fill_canvas(c, Rgb{0, 0, 0});
    draw_text_in_rect(dc, "Phonetic (Odia)", r, white, TEXT_CENTERED);
    const std::vector<std::uint32_t> ours = pixels_of(c);
    fill_canvas(c, Rgb{0, 0, 0});
    RECT rc = to_win_rect(r);
    DrawTextW(dc, L"Phonetic (Odia)", -1, &rc, TEXT_CENTERED);
    EXPECT_EQ(ours, pixels_of(c));
    // DT_CALCRECT draws nothing and stretches the rectangle to the text. As left is 0, right is
    // the width.
    RECT m{0, 0, 0, 0};
    DrawTextW(dc, L"Phonetic (Odia)", -1, &m, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(measure_text_width(dc, "Phonetic (Odia)"), m.right);

    // A missing glyph: measured in the fallback face, added to the rest.
    int triangle = 0;
    {
      UniqueFont symbol(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                    L"Segoe UI Symbol"));
      SelectedObject sel(dc, symbol.get());
      RECT m{0, 0, 0, 0};
      DrawTextW(dc, L"\u25BE", 1, &m, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
      triangle = m.right;
    }
    const int head = measure_text_width(dc, "Odia Unicode ");
    EXPECT_GT(triangle, 0);
    EXPECT_EQ(measure_text_width(dc, "Odia Unicode \u25BE"), head + triangle);

    // Drawn as one text: centred as a whole, clipped to its rectangle, the selected font
    // still selected afterwards.
    const HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
    struct Case {
      UINT format;
      // With a head of 80 and a triangle of 10, the centred line would start at (200 - 90) / 2 =
      // 55.
      int left;  // where the line starts
    } cases[] = {{TEXT_CENTERED, (200 - head - triangle) / 2}, {TEXT_LEFT, 0}};
    for (const Case& k : cases) {
      fill_canvas(c, Rgb{0, 0, 0});
      draw_text_in_rect(dc, "Odia Unicode \u25BE", r, white, k.format);
      GdiFlush();
      const Ink ink = ink_of(c);
      // Ink seldom starts exactly at the text origin because glyphs have side bearings, hence the
      // slack here and on the right.
      EXPECT_NEAR(ink.left, k.left, 2) << k.format;
      EXPECT_NEAR(ink.right, k.left + head + triangle, 3) << k.format;
      EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), selected);
    }
    fill_canvas(c, Rgb{0, 0, 0});
    // The canvas is 200 wide but the rectangle ends at 40, so text that escaped the clip would
    // light columns from 40 on.
    draw_text_in_rect(dc, "Odia Unicode \u25BE", rect(0, 0, 40, 40), white, TEXT_LEFT);
    GdiFlush();
    EXPECT_LT(ink_of(c).right, 40);
  }(paint.dc());
}

TEST(GdiWin32, TrayIconCarriesThePortablePixels) {
  const Rgb accent{0x38, 0xBD, 0xF8};
  UniqueIcon icon(create_quillmark_tray_hicon(accent));
  ASSERT_TRUE(icon);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon.get(), &info));
  // GetIconInfo makes new bitmaps that the caller must delete, so both go into owners at once,
  // including the mask that is not examined.
  UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
  ASSERT_TRUE(colour);
  BITMAP bm{};
  ASSERT_TRUE(GetObjectW(colour.get(), sizeof(bm), &bm));
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmHeight, 32);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 32;
  // A negative height asks for top-down rows, the order of the portable pixel array. A positive
  // one would return the picture upside down.
  bmi.bmiHeader.biHeight = -32;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  TrayIconPixels got{};
  WindowDc screen;
  ASSERT_EQ(GetDIBits(screen.get(), colour.get(), 0, 32, got.data(), &bmi, DIB_RGB_COLORS), 32);
  EXPECT_EQ(got, tray_icon_pixels(accent));
}

}  // namespace
}  // namespace quillmark
#endif
