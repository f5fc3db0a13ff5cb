// The installed families through fontconfig, with the same three-glyph Odia probe
// answered from each face's character set.
#include <fontconfig/fontconfig.h>

#include <map>

#include "desktop/fonts/font_catalog.hpp"

namespace quillmark {

std::vector<InstalledFontEntry> scan_installed_fonts() {
  std::vector<std::string> names;
  std::map<std::string, bool> has_odia;  // per family: any face holds all three glyphs
  FcConfig* config = FcInitLoadConfigAndFonts();
  // Without a loaded configuration there is nothing to list or release, so the result is empty.
  if (config == nullptr) return {};
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
  // The empty pattern matches every font. If either allocation failed, set stays null, names stays
  // empty and the cleanup below still runs.
  FcFontSet* set = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcCharSet* charset = nullptr;
      bool odia = FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch && charset != nullptr &&
                  FcCharSetHasChar(charset, 0x0B15) && FcCharSetHasChar(charset, 0x0B2E) &&
                  FcCharSetHasChar(charset, 0x0B33);
      FcChar8* family = nullptr;
      // One face can carry several family names; k walks them until fontconfig reports no more,
      // and each name gets this face's probe result.
      for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k) {
        std::string name(reinterpret_cast<const char*>(family));
        names.push_back(name);
        // A missing key starts as false, and a true is kept: a regular face with the letters still
        // counts after a bold one without them.
        has_odia[name] = has_odia[name] || odia;
      }
    }
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return build_font_list(names, [&](const std::string& name) {
    auto it = has_odia.find(name);
    return it != has_odia.end() && it->second;
  });
}

}  // namespace quillmark
