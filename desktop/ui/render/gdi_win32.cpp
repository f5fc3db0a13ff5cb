#include "desktop/ui/render/gdi_win32.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <span>
#include <vector>

#include "core/text.hpp"
#include "desktop/ui/render/text_runs.hpp"
#include "desktop/ui/render/tray_icon.hpp"

// The Inter Regular file, embedded by the build.
extern const unsigned char INTER_FONT_DATA[];
extern const std::size_t INTER_FONT_SIZE;

namespace quillmark {
namespace {

// Rows of 32-bit pixels need no padding, so both the tray icon and the canvas can treat the bits
// as one block of width × height words.
BITMAPINFO top_down_dib_header(int width, int height) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;  // top row first
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  return bmi;
}

HFONT create_font_by_face(int height, const wchar_t* face) {
  HFONT f = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
  // The stock font needs no deletion, but deleting it does no harm, so callers can own either
  // result in the same way.
  return f != nullptr ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

static_assert(sizeof(BITMAPINFOHEADER) == 40);
// The casts between wchar_t and char16_t pointers in this code rely on both having the same width.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring to_wide(std::string_view text) {
  const std::u16string u = to_utf16(text);
  return std::wstring(u.begin(), u.end());
}

std::string from_wide(std::wstring_view text) {
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

namespace {

// The face for glyphs the selected font lacks: on every Windows 10 and 11, and it has the
// arrows, box drawing, geometric shapes and dingbats the program's texts use.
constexpr const wchar_t* FALLBACK_FACE = L"Segoe UI Symbol";

// DT_CALCRECT only grows the rectangle and draws nothing. The prefix flag must be the one used for
// drawing: without DT_NOPREFIX an '&' is taken as a mnemonic mark and the width differs.
int run_width(HDC dc, const wchar_t* text, int length, UINT prefix_flag) {
  RECT rc{0, 0, 0, 0};
  DrawTextW(dc, text, length, &rc, prefix_flag | DT_CALCRECT | DT_SINGLELINE);
  return rc.right - rc.left;
}

// The text's runs in the DC's current font: one primary run when it has every glyph.
std::vector<TextRun> runs_in_current_font(HDC dc, const std::wstring& w) {
  // One glyph index per UTF-16 unit; the flag marks units the font lacks with 0xFFFF instead of
  // its default glyph.
  std::vector<WORD> glyphs(w.size(), 0);
  if (!w.empty() && GetGlyphIndicesW(dc, w.c_str(), static_cast<int>(w.size()), glyphs.data(),
                                     GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
    glyphs.clear();  // no answer: draw as is
  }
  static_assert(sizeof(WORD) == sizeof(std::uint16_t));
  return split_fallback_runs(std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()),
                             std::span<const std::uint16_t>(glyphs.data(), glyphs.size()));
}

// The fallback face at the selected font's height, weight and quality; made for this one
// text and deleted with it, so no font outlives the paint it served.
UniqueFont fallback_font_like(HDC dc) {
  LOGFONTW lf{};
  // An empty result sends the callers back to plain DrawTextW in the current font.
  if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(lf), &lf) != static_cast<int>(sizeof(lf))) return {};
  // The copied record carries the selected font's character set, ANSI_CHARSET for the fonts made
  // here; it is widened because the fallback is wanted for glyphs outside it.
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // wcsncpy adds no terminator when the name fills the count, hence the explicit one in the last
  // slot.
  wcsncpy(lf.lfFaceName, FALLBACK_FACE, LF_FACESIZE - 1);
  lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
  return UniqueFont(CreateFontIndirectW(&lf));
}

LineMetrics line_metrics(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return LineMetrics{tm.tmHeight, tm.tmAscent};
}

// Widths and ascents of the runs, each in its font.
std::vector<RunMetrics> measure_runs(HDC dc, HFONT fallback, const std::wstring& w, std::span<const TextRun> runs,
                                     UINT prefix_flag) {
  // Must be read before the fallback is selected, while the DC still holds the caller's font.
  const LineMetrics primary = line_metrics(dc);
  LineMetrics secondary{};
  {
    SelectedObject sel(dc, fallback);
    secondary = line_metrics(dc);
  }
  std::vector<RunMetrics> out;
  out.reserve(runs.size());
  for (const TextRun& run : runs) {
    // A null object makes SelectedObject do nothing, so a primary run is measured in the font
    // already selected.
    SelectedObject sel(dc, run.fallback ? fallback : nullptr);
    const int width = run_width(dc, w.c_str() + run.begin, static_cast<int>(run.end - run.begin), prefix_flag);
    out.push_back(RunMetrics{width, run.fallback ? secondary.ascent : primary.ascent});
  }
  return out;
}

// DT_LEFT is 0 and can't be tested for, so it is what remains; centring wins if both flags are
// set. vertical_of treats DT_TOP in the same way.
TextAlign horizontal_of(UINT format) {
  if ((format & DT_CENTER) != 0) return TextAlign::Centered;
  if ((format & DT_RIGHT) != 0) return TextAlign::Right;
  return TextAlign::Left;
}

TextVAlign vertical_of(UINT format) {
  if ((format & DT_VCENTER) != 0) return TextVAlign::Centered;
  if ((format & DT_BOTTOM) != 0) return TextVAlign::Bottom;
  return TextVAlign::Top;
}

}  // namespace

void draw_text_in_rect(HDC dc, std::string_view text, const Rect& r, Rgb colour, UINT format) {
  // The colour is set before SaveDC, so it stays in the DC after the call on both drawing paths.
  SetTextColor(dc, static_cast<COLORREF>(gdi_color(colour)));
  const std::wstring w = to_wide(text);
  RECT rc = to_win_rect(r);
  // Wrapped text keeps DrawTextW's own line breaking (and its boxes).
  const std::vector<TextRun> runs =
      (format & DT_SINGLELINE) != 0 ? runs_in_current_font(dc, w) : std::vector<TextRun>{};
  UniqueFont fallback = needs_fallback(runs) ? fallback_font_like(dc) : UniqueFont{};
  // Covers three cases: wrapped text, text without missing glyphs, and a fallback font that could
  // not be made.
  if (!fallback) {
    DrawTextW(dc, w.c_str(), -1, &rc, format);
    return;
  }
  const UINT prefix_flag = format & DT_NOPREFIX;
  const std::vector<RunMetrics> metrics = measure_runs(dc, fallback.get(), w, runs, prefix_flag);
  const std::vector<TextPoint> at = place_runs(metrics, r, line_metrics(dc), horizontal_of(format), vertical_of(format));
  // Saved so that the clip added next ends with this text; otherwise it would also cut off later
  // texts drawn in the same DC.
  const int saved = SaveDC(dc);
  if ((format & DT_NOCLIP) == 0) IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Lives for one iteration, so the primary font is back before the next run, and the fallback
    // is deselected before it is deleted.
    SelectedObject sel(dc, runs[i].fallback ? fallback.get() : nullptr);
    // The runs are already placed, so each is drawn from its own top left with DT_NOCLIP; clipping
    // to r is left to the DC's region.
    RECT run_rc{at[i].x, at[i].y, at[i].x + metrics[i].width, std::max(at[i].y, r.bottom)};
    DrawTextW(dc, w.c_str() + runs[i].begin, static_cast<int>(runs[i].end - runs[i].begin), &run_rc,
              prefix_flag | DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
  }
  if (saved != 0) RestoreDC(dc, saved);
}

int measure_text_width(HDC dc, std::string_view text) {
  const std::wstring w = to_wide(text);
  const std::vector<TextRun> runs = runs_in_current_font(dc, w);
  UniqueFont fallback = needs_fallback(runs) ? fallback_font_like(dc) : UniqueFont{};
  // Length -1 makes DrawTextW read up to the terminator that c_str() supplies.
  if (!fallback) return run_width(dc, w.c_str(), -1, DT_NOPREFIX);
  return runs_width(measure_runs(dc, fallback.get(), w, runs, DT_NOPREFIX));
}

HFONT create_inter_font(int height) { return create_font_by_face(height, L"Inter"); }
HFONT create_odia_font(int height) { return create_font_by_face(height, L"Nirmala UI"); }

bool register_embedded_inter_font() {
  DWORD installed = 0;
  HANDLE h = AddFontMemResourceEx(const_cast<unsigned char*>(INTER_FONT_DATA), static_cast<DWORD>(INTER_FONT_SIZE),
                                  nullptr, &installed);
  // The handle is not kept, so the font stays registered until the process ends.
  return h != nullptr;
}

HICON create_quillmark_tray_hicon(Rgb accent, int size, bool odia_on) {
  size = std::clamp(size, 1, TRAY_ICON_MAX_SIZE);
  const BITMAPINFO bmi = top_down_dib_header(size, size);
  void* bits = nullptr;
  UniqueBitmap colour;
  {
    WindowDc screen;
    colour.reset(CreateDIBSection(screen.get(), &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
  }
  if (!colour || bits == nullptr) return LoadIconW(nullptr, IDI_APPLICATION);
  const std::vector<std::uint32_t> pixels = tray_icon_pixels(accent, size, odia_on);
  std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
  GdiFlush();

  // An all-zero mask: the colour bitmap's alpha decides everything. Rows of a
  // monochrome bitmap are padded to 16 bits.
  const std::vector<unsigned char> mask_bits(static_cast<std::size_t>((size + 15) / 16 * 2) * size, 0);
  UniqueBitmap mask(CreateBitmap(size, size, 1, 1, mask_bits.data()));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = colour.get();
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

// A 400-unit width at 144 DPI gives 600 pixels; zero or negative sizes give 0. Each early return
// leaves canvas_ empty, which present checks before touching pixels.
LayeredPaint::LayeredPaint(int width, int height, Scale scale)
    : scale_(scale),
      width_(width > 0 ? scale.px(width) : 0),
      height_(height > 0 ? scale.px(height) : 0),
      screen_(nullptr) {
  mem_dc_.reset(CreateCompatibleDC(screen_.get()));
  if (!mem_dc_) return;
  const BITMAPINFO bmi = top_down_dib_header(width_, height_);
  void* bits = nullptr;
  dib_.reset(CreateDIBSection(mem_dc_.get(), &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib_) return;
  // dib_selected_ is declared after dib_ and so destroyed first, which takes the bitmap out of the
  // DC before it is deleted.
  dib_selected_ = SelectedObject(mem_dc_.get(), dib_.get());
  if (bits != nullptr) canvas_ = Canvas{static_cast<std::uint32_t*>(bits), width_, height_, scale_};
}

// Runs before the members are destroyed, so no adopted font is still selected when fonts_ deletes
// it.
LayeredPaint::~LayeredPaint() { end_texts(); }

void LayeredPaint::use_font(FontRole role) {
  if (!mem_dc_) return;
  if (original_font_ == nullptr) {
    SetBkMode(mem_dc_.get(), TRANSPARENT);
    original_font_ = GetCurrentObject(mem_dc_.get(), OBJ_FONT);
  }
  auto it = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& f) { return f.first == role; });
  if (it == fonts_.end()) {
    const int height = scale_.font(-role.px);
    fonts_.emplace_back(role, UniqueFont(role.face == FontFace::Odia ? create_odia_font(height)
                                                                       : create_inter_font(height)));
    it = std::prev(fonts_.end());
  }
  SelectObject(mem_dc_.get(), it->second.get());
}

int LayeredPaint::measure(FontRole role, std::string_view text) {
  use_font(role);
  return scale_.width_to_units(measure_text_width(mem_dc_.get(), text));
}

void LayeredPaint::draw(const Scene& scene) {
  if (!canvas_.empty()) {
    GdiFlush();  // a measure may have touched the DC
    paint_scene_shapes(canvas_, scene);
  }
  int run_end = 0;  // where the last left-aligned text ended
  for (std::size_t n = 0; n < scene.texts.size(); ++n) {
    const SceneText& t = scene.texts[n];
    use_font(t.font);
    Rect r = px(t.rect);
    if (t.continues) r.left = std::min(run_end, r.right);
    draw_text_in_rect(mem_dc_.get(), t.text, r, t.colour, text_format(t.align) | (t.unclipped ? DT_NOCLIP : 0u));
    if (n + 1 < scene.texts.size() && scene.texts[n + 1].continues)
      run_end = r.left + measure_text_width(mem_dc_.get(), t.text);
  }
}

// Clearing original_font_ makes repeated calls harmless: begin_texts, the draw_texts guard,
// present and the destructor all call this.
void LayeredPaint::end_texts() {
  if (mem_dc_ && original_font_ != nullptr) SelectObject(mem_dc_.get(), original_font_);
  original_font_ = nullptr;
}

bool LayeredPaint::present(HWND hwnd, const LayerOutline& layer) {
  end_texts();
  if (!canvas_.empty()) {
    GdiFlush();  // text output may still be queued against the DIB
    finalize_premultiplied_alpha(canvas_, layer);
  }
  if (!mem_dc_) return false;
  SIZE size{width_, height_};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return UpdateLayeredWindow(hwnd, screen_.get(), nullptr, &size, mem_dc_.get(), &source, 0, &blend, ULW_ALPHA) != FALSE;
}

}  // namespace quillmark
