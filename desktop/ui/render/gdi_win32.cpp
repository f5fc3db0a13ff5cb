#include "desktop/ui/render/gdi_win32.hpp"

#include <cstddef>
#include <cstring>

#include "core/text.hpp"
#include "desktop/ui/render/tray_icon.hpp"

// The Inter Regular file, embedded by the build.
extern const unsigned char INTER_FONT_DATA[];
extern const std::size_t INTER_FONT_SIZE;

namespace quillmark {
namespace {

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
  return f != nullptr ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring to_wide(std::string_view text) {
  const std::u16string u = to_utf16(text);
  return std::wstring(u.begin(), u.end());
}

std::string from_wide(std::wstring_view text) {
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

void draw_text_in_rect(HDC dc, std::string_view text, const Rect& r, Rgb colour, UINT format) {
  SetTextColor(dc, static_cast<COLORREF>(gdi_color(colour)));
  const std::wstring w = to_wide(text);
  RECT rc = to_win_rect(r);
  DrawTextW(dc, w.c_str(), -1, &rc, format);
}

int measure_text_width(HDC dc, std::string_view text) {
  const std::wstring w = to_wide(text);
  RECT rc{0, 0, 0, 0};
  DrawTextW(dc, w.c_str(), -1, &rc, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
  return rc.right - rc.left;
}

HFONT create_inter_font(int height) { return create_font_by_face(height, L"Inter"); }
HFONT create_odia_font(int height) { return create_font_by_face(height, L"Nirmala UI"); }

bool register_embedded_inter_font() {
  DWORD installed = 0;
  HANDLE h = AddFontMemResourceEx(const_cast<unsigned char*>(INTER_FONT_DATA), static_cast<DWORD>(INTER_FONT_SIZE),
                                  nullptr, &installed);
  return h != nullptr;
}

HICON create_quillmark_tray_hicon(Rgb accent) {
  const BITMAPINFO bmi = top_down_dib_header(TRAY_ICON_SIZE, TRAY_ICON_SIZE);
  void* bits = nullptr;
  UniqueBitmap colour;
  {
    WindowDc screen;
    colour.reset(CreateDIBSection(screen.get(), &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
  }
  if (!colour || bits == nullptr) return LoadIconW(nullptr, IDI_APPLICATION);
  const TrayIconPixels pixels = tray_icon_pixels(accent);
  std::memcpy(bits, pixels.data(), sizeof(pixels));
  GdiFlush();

  // An all-zero mask: the colour bitmap's alpha decides everything.
  static const unsigned char mask_bits[TRAY_ICON_SIZE * TRAY_ICON_SIZE / 8] = {};
  UniqueBitmap mask(CreateBitmap(TRAY_ICON_SIZE, TRAY_ICON_SIZE, 1, 1, mask_bits));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = colour.get();
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

LayeredPaint::LayeredPaint(int width, int height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), screen_(nullptr) {
  mem_dc_.reset(CreateCompatibleDC(screen_.get()));
  if (!mem_dc_) return;
  const BITMAPINFO bmi = top_down_dib_header(width_, height_);
  void* bits = nullptr;
  dib_.reset(CreateDIBSection(mem_dc_.get(), &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib_) return;
  dib_selected_ = SelectedObject(mem_dc_.get(), dib_.get());
  if (bits != nullptr) canvas_ = Canvas{static_cast<std::uint32_t*>(bits), width_, height_};
}

LayeredPaint::~LayeredPaint() { end_texts(); }

void LayeredPaint::begin_texts(std::initializer_list<HFONT> fonts) {
  end_texts();
  font_handles_.clear();
  for (HFONT f : fonts) {
    if (f == nullptr) continue;
    fonts_.emplace_back(f);
    font_handles_.push_back(f);
  }
  if (!mem_dc_) return;
  SetBkMode(mem_dc_.get(), TRANSPARENT);
  original_font_ = GetCurrentObject(mem_dc_.get(), OBJ_FONT);
  if (!font_handles_.empty()) SelectObject(mem_dc_.get(), font_handles_.front());
}

void LayeredPaint::end_texts() {
  if (mem_dc_ && original_font_ != nullptr) SelectObject(mem_dc_.get(), original_font_);
  original_font_ = nullptr;
}

bool LayeredPaint::present(HWND hwnd, const Rect& outline, float radius, float opacity) {
  end_texts();
  if (!canvas_.empty()) {
    GdiFlush();  // text output may still be queued against the DIB
    finalize_premultiplied_alpha(canvas_, outline, radius, opacity);
  }
  if (!mem_dc_) return false;
  SIZE size{width_, height_};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return UpdateLayeredWindow(hwnd, screen_.get(), nullptr, &size, mem_dc_.get(), &source, 0, &blend, ULW_ALPHA) != FALSE;
}

}  // namespace quillmark
