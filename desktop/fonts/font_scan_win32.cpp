// The installed families through GDI: every family once per character set, then a
// glyph probe for the three Odia letters on the families the name rules leave open.
#include <windows.h>

#include <array>
#include <cwchar>

#include "core/text.hpp"
#include "desktop/fonts/font_catalog.hpp"

namespace quillmark {

namespace {

int CALLBACK enum_font_proc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
  if (lf == nullptr) return 1;
  auto* names = reinterpret_cast<std::vector<std::string>*>(param);
  std::size_t len = 0;
  while (len < LF_FACESIZE && lf->lfFaceName[len] != L'\0') ++len;
  // Returning 1 keeps the enumeration going, so an entry without a name is skipped; 0 would end
  // it.
  if (len == 0) return 1;
  std::string name = from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(lf->lfFaceName), len));
  // GDI prefixes a family's vertical-writing variant with '@'; the plain name is enumerated as
  // well.
  if (name.starts_with('@')) return 1;
  names->push_back(std::move(name));
  return 1;
}

bool probe_odia_glyphs(HDC dc, const std::string& name) {
  std::u16string face = to_utf16(name);
  std::wstring wface(face.begin(), face.end());  // GDI keeps the first 31 units of a longer name
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, wface.c_str());
  if (font == nullptr) return false;
  HGDIOBJ old = SelectObject(dc, font);
  static constexpr wchar_t odia_probe[] = {0x0B15, 0x0B2E, 0x0B33};
  std::array<WORD, 3> idx{0xFFFF, 0xFFFF, 0xFFFF};
  // With this flag a missing character yields 0xFFFF instead of the font's default glyph.
  DWORD r = GetGlyphIndicesW(dc, odia_probe, 3, idx.data(), GGI_MARK_NONEXISTING_GLYPHS);
  // The font has to leave the device context before it is deleted: GDI does not delete a selected
  // object.
  SelectObject(dc, old);
  DeleteObject(font);
  if (r == GDI_ERROR) return false;
  for (WORD g : idx) {
    // Glyph 0 is the font's missing-character shape, so it counts as absent too. One absent letter
    // fails the whole probe.
    if (g == 0xFFFF || g == 0) return false;
  }
  return true;
}

}  // namespace

std::vector<InstalledFontEntry> scan_installed_fonts() {
  HDC screen = GetDC(nullptr);
  std::vector<std::string> names;
  LOGFONTW lf{};
  // DEFAULT_CHARSET with an empty face name asks for all families in all character sets, so names
  // can hold the same family repeatedly.
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(screen, &lf, enum_font_proc, reinterpret_cast<LPARAM>(&names), 0);
  HDC mem = CreateCompatibleDC(screen);
  // The probe selects fonts into mem, so mem is deleted only after the list is built. If it is
  // null, each probe answers false.
  std::vector<InstalledFontEntry> out =
      build_font_list(names, [&](const std::string& name) { return mem != nullptr && probe_odia_glyphs(mem, name); });
  if (mem != nullptr) DeleteDC(mem);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return out;
}

}  // namespace quillmark
