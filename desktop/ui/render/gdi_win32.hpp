#pragma once
// The Win32 side of the drawing kit: UTF-16 at the boundary, RAII for GDI handles, text
// into the canvas, the two fonts, the private Inter registration, the tray icon and the
// layered paint that every window's renderer runs:
//
//   LayeredPaint paint(W, H, window_scale(hwnd));   // W × H in units, drawn at the scale
//   const Scene scene = build(..., paint.measurer());  // texts measured at the real size
//   paint.draw(scene);                                 // fill, shapes, then texts
//   paint.present(hwnd, layer);                        // the window's LayerOutline
//
// Windows builds only.
#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/ui/render/canvas.hpp"
#include "desktop/ui/render/scene.hpp"
#include "desktop/ui/render/text_align.hpp"
#include "desktop/ui/render/tray_icon.hpp"

namespace quillmark {

// UTF-8 to zero-terminated UTF-16 (c_str()); invalid UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view text);
// UTF-16 from Windows back to UTF-8; unpaired surrogates become U+FFFD.
std::string from_wide(std::wstring_view text);

constexpr RECT to_win_rect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
constexpr Rect from_win_rect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// ---------------------------------------------------------------- handles

// Owns one handle and frees it with Free{}(handle) unless it is null.
template <class H, class Free>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, H{}));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  H get() const { return h_; }
  explicit operator bool() const { return h_ != H{}; }
  H release() { return std::exchange(h_, H{}); }
  void reset(H h = H{}) {
    if (h_ != H{}) Free{}(h_);
    h_ = h;
  }

 private:
  H h_{};
};

struct DeleteGdiObject {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct DeleteMemoryDc {
  void operator()(HDC h) const { DeleteDC(h); }
};
struct DestroyMenuHandle {
  void operator()(HMENU h) const { DestroyMenu(h); }
};
struct DestroyIconHandle {
  void operator()(HICON h) const { DestroyIcon(h); }
};

using UniqueFont = UniqueHandle<HFONT, DeleteGdiObject>;
using UniqueBitmap = UniqueHandle<HBITMAP, DeleteGdiObject>;
using UniqueBrush = UniqueHandle<HBRUSH, DeleteGdiObject>;
using UniqueRegion = UniqueHandle<HRGN, DeleteGdiObject>;
using UniqueMemoryDc = UniqueHandle<HDC, DeleteMemoryDc>;  // from CreateCompatibleDC
using UniqueMenu = UniqueHandle<HMENU, DestroyMenuHandle>;
using UniqueIcon = UniqueHandle<HICON, DestroyIconHandle>;

// GetDC / ReleaseDC of a window; no window means the screen.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd = nullptr) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// Selects an object into a DC and selects the previous one back on destruction, so the
// object is free to be deleted afterwards.
class SelectedObject {
 public:
  SelectedObject() = default;
  SelectedObject(HDC dc, HGDIOBJ obj) : dc_(dc), old_(dc && obj ? SelectObject(dc, obj) : nullptr) {}
  ~SelectedObject() { restore(); }
  SelectedObject(SelectedObject&& o) noexcept : dc_(std::exchange(o.dc_, nullptr)), old_(std::exchange(o.old_, nullptr)) {}
  SelectedObject& operator=(SelectedObject&& o) noexcept {
    if (this != &o) {
      restore();
      dc_ = std::exchange(o.dc_, nullptr);
      old_ = std::exchange(o.old_, nullptr);
    }
    return *this;
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  void restore() {
    if (dc_ != nullptr && old_ != nullptr && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    dc_ = nullptr;
    old_ = nullptr;
  }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// ---------------------------------------------------------------- text and fonts

// DrawTextW format sets: centred and left-aligned, one line, '&' drawn as itself.
inline constexpr UINT TEXT_CENTERED = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
inline constexpr UINT TEXT_LEFT = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
// The format of an alignment. A wrapped text shows no partly visible last line.
constexpr UINT text_format(TextAlign align) {
  switch (align) {
    case TextAlign::Left: return TEXT_LEFT;
    case TextAlign::Centered: return TEXT_CENTERED;
    case TextAlign::Right: return DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    case TextAlign::Wrapped: return DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
  }
  return TEXT_LEFT;
}

// Sets the text colour and draws the UTF-8 text into r with DrawTextW and the format.
// A single-line text with glyphs the DC's current font lacks is drawn in runs, those
// glyphs in "Segoe UI Symbol" at the same height, the runs aligned in r as the whole
// text would be and on one baseline; a text the font fully covers is one DrawTextW.
void draw_text_in_rect(HDC dc, std::string_view text, const Rect& r, Rgb colour, UINT format);
// Width in pixels of one line of text in the DC's current font (DT_CALCRECT), the runs
// the font lacks measured in the fallback face as draw_text_in_rect draws them.
int measure_text_width(HDC dc, std::string_view text);

// Fonts by face name at a height (negative: character height in pixels), weight 400,
// antialiased; DEFAULT_GUI_FONT when creation fails. The caller deletes the font.
HFONT create_inter_font(int height);  // "Inter"
HFONT create_odia_font(int height);   // "Nirmala UI", the system face covering Odia

// Registers the embedded Inter file privately for the process, once, before the first
// paint. False when the platform refused it ("Inter" then maps to whatever the font
// mapper picks).
bool register_embedded_inter_font();

// A size × size icon of the logo (the tray's small-icon size at the display's scale),
// hexagon in the accent, pencil white (the Odia-off drawing when odia_on is false); the
// system's application icon when it cannot be made. The caller destroys it.
HICON create_quillmark_tray_hicon(Rgb accent, int size = TRAY_ICON_SIZE, bool odia_on = true);

// ---------------------------------------------------------------- the layered paint

// One paint of a layered window: the screen DC, a memory DC with a top-down 32-bit DIB
// section selected, the fonts of the text pass, and everything released in reverse
// order when it goes out of scope.
class LayeredPaint {
 public:
  // width × height in 96-DPI units; the DIB is their size at the scale, and the canvas
  // draws unit coordinates at it.
  LayeredPaint(int width, int height, Scale scale = SCALE_100);
  ~LayeredPaint();
  LayeredPaint(const LayeredPaint&) = delete;
  LayeredPaint& operator=(const LayeredPaint&) = delete;

  // The DIB's pixels; empty when the DIB section could not be made, in which case the
  // pixel work is skipped and the texts and the update still run.
  Canvas canvas() const { return canvas_; }
  HDC dc() const { return mem_dc_.get(); }
  Scale scale() const { return scale_; }
  // A rectangle in units in the DIB's pixels, for the text pass.
  Rect px(const Rect& units) const { return scale_.rect(units); }
  int width() const { return width_; }
  int height() const { return height_; }

  // A text's width in units in a font role, measured at the real size.
  int measure(FontRole role, std::string_view text);
  MeasureInFont measurer() {
    return [this](FontRole role, std::string_view text) { return measure(role, text); };
  }
  // The scene's fill and shapes into the canvas (when there are pixels), then its texts
  // over them, each in its font role at the scale.
  void draw(const Scene& scene);

  // Final alpha from the layer's outline in units (when there are pixels), then
  // UpdateLayeredWindow with per-pixel alpha, the window left where it is. False when the
  // update failed.
  bool present(HWND hwnd, const LayerOutline& layer);

 private:
  // Selects the role's font, made on first use and deleted with the paint; the first
  // call starts the text pass (transparent background, the DC's own font kept).
  void use_font(FontRole role);
  void end_texts();

  Scale scale_;
  int width_;
  int height_;
  WindowDc screen_;
  UniqueMemoryDc mem_dc_;
  UniqueBitmap dib_;
  SelectedObject dib_selected_;
  Canvas canvas_;
  std::vector<std::pair<FontRole, UniqueFont>> fonts_;
  HGDIOBJ original_font_ = nullptr;
};

}  // namespace quillmark
