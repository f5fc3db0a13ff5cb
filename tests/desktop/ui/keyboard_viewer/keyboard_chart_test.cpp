#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/phonetic.hpp"
#include "core/remington.hpp"
#include "desktop/ui/keyboard_viewer/keyboard_chart.hpp"

namespace quillmark {
namespace {

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + separator.size());
  }
}

// The keys of one label alternative as typed: "e+s+k" and "f + s" are sequences.
std::string typed_keys(std::string_view alternative) {
  if (alternative == "+") return "+";
  std::string keys;
  for (const std::string& part : split(alternative, "+")) {
    std::string_view key = part;
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    keys += key;
  }
  return keys;
}

// "ା (aa)" names the sign it shows; only the sign is typed.
std::string without_name(std::string_view glyphs) {
  const std::size_t open = glyphs.find(" (");
  if (open != std::string_view::npos && glyphs.ends_with(")")) glyphs = glyphs.substr(0, open);
  return std::string(glyphs);
}

struct Typing {
  std::string keys;
  std::string expected;
};

// What the cell as drawn promises: the keys it shows and the text they must give.
std::vector<Typing> promised_typings(const KeyChartCell& cell) {
  const std::vector<std::string> keys = split(cell.label, " / ");
  const std::vector<std::string> glyphs = split(without_name(cell.glyphs), " / ");
  std::vector<Typing> out;
  switch (cell.kind) {
    case KeyChartCellKind::Note:
      break;
    case KeyChartCellKind::Letters:
      EXPECT_TRUE(glyphs.size() == 1 || glyphs.size() == keys.size()) << cell.label << " → " << cell.glyphs;
      for (std::size_t i = 0; i < keys.size(); ++i)
        out.push_back({typed_keys(keys[i]), glyphs.size() == 1 ? glyphs[0] : glyphs.at(i)});
      break;
    case KeyChartCellKind::Vowel:
      EXPECT_LE(glyphs.size(), 2u) << cell.glyphs;
      for (const std::string& k : keys) {
        out.push_back({k, glyphs[0]});
        if (glyphs.size() == 2) out.push_back({"k" + k, "କ" + glyphs[1]});
      }
      break;
  }
  return out;
}

TEST(KeyChart, RemingtonCellsTypeTheirGlyphs) {
  const KeyChart& chart = remington_key_chart();
  std::size_t notes = 0;
  for (const KeyChartCell& cell : chart.cells) {
    EXPECT_FALSE(cell.label.empty());
    EXPECT_EQ(cell.label.find("(none)"), std::string::npos) << "no key found for " << cell.glyphs;
    if (cell.kind == KeyChartCellKind::Note) ++notes;
    for (const Typing& t : promised_typings(cell))
      EXPECT_EQ(remington_to_unicode(t.keys), t.expected) << cell.label << " → " << cell.glyphs;
  }
  EXPECT_EQ(notes, 1u);  // only the shortcut cell is not typed
}

TEST(KeyChart, PhoneticCellsTypeTheirGlyphs) {
  const KeyChart& chart = phonetic_key_chart();
  std::size_t notes = 0;
  for (const KeyChartCell& cell : chart.cells) {
    EXPECT_FALSE(cell.label.empty());
    if (cell.kind == KeyChartCellKind::Note) ++notes;
    for (const Typing& t : promised_typings(cell))
      EXPECT_EQ(phonetic_to_unicode(t.keys, true), t.expected) << cell.label << " → " << cell.glyphs;
  }
  EXPECT_EQ(notes, 1u);  // only the Tab hint is not typed
}

// The cells that used to name keys of another layout, and the two letters they
// misnamed, spelled out so a reader sees the mend without running the chart.
TEST(KeyChart, RemingtonLabelsAreTheLayoutsKeys) {
  struct Case {
    std::size_t row, column;
    std::string_view label, glyphs;
  };
  const Case cases[] = {
      {0, 0, "k", "ା (aa)"},      {0, 1, "f", "ି (i)"},        {0, 4, "Q / w", "ୂ (uu)"},
      {1, 1, "m / M", "ଅ / ଇ"},    {1, 2, "K", "ୌ (au)"},       {1, 4, "d", "୍ (Halant)"},
      {1, 5, "Z", "ର୍ (Repha)"},   {2, 0, "s / S", "କ / ଖ"},    {2, 2, "h / H", "ଚ / ଛ"},
      {3, 2, "; / '", "ଦ / ଧ"},    {4, 1, "P / u", "ଯ"},        {5, 0, "/", "କ୍ଷ"},
      {5, 3, "[ / ]", "ଡ଼ / ଢ଼"},  {5, 5, ".", "।"},            {6, 0, "f + s", "କି"},
      {6, 2, "e+s+k", "କୋ"},       {6, 3, "s+d+j", "କ୍ର"},      {6, 4, "s + Z", "ର୍କ"},
      {6, 5, "Ctrl+Spc", "EN/OD"},
  };
  const KeyChart& chart = remington_key_chart();
  for (const Case& c : cases) {
    const KeyChartCell& cell = chart.cells[c.row * KEY_CHART_COLUMNS + c.column];
    EXPECT_EQ(cell.label, c.label) << c.row << "," << c.column;
    EXPECT_EQ(cell.glyphs, c.glyphs) << c.row << "," << c.column;
  }
}

TEST(KeyChart, PhoneticChartNamesChhForTheAspirate) {
  const KeyChartCell& cell = phonetic_key_chart().cells[2 * KEY_CHART_COLUMNS + 2];
  EXPECT_EQ(cell.label, "ch / chh");
  EXPECT_EQ(cell.glyphs, "ଚ / ଛ");
  // Both spellings of the plain letter give ଚ, so "Ch" cannot stand for ଛ.
  EXPECT_EQ(phonetic_to_unicode("Ch", true), "ଚ");
}

TEST(KeyChart, PhoneticChartShowsTheSyllableBreak) {
  const KeyChartCell& cell = phonetic_key_chart().cells[6 * KEY_CHART_COLUMNS + 4];
  EXPECT_EQ(cell.label, "ha`i");
  EXPECT_EQ(cell.glyphs, "ହଇ");
  // Without the break the two vowels make one sign.
  EXPECT_EQ(phonetic_to_unicode("hai", true), "ହୈ");
}

TEST(KeyChart, LayoutSelectsChartAndTitle) {
  EXPECT_EQ(&key_chart_for(InputLayout::Phonetic), &phonetic_key_chart());
  EXPECT_EQ(&key_chart_for(InputLayout::Remington), &remington_key_chart());
  EXPECT_EQ(phonetic_key_chart().title,
            "Quillmark Odia Phonetic Keyboard Map (Roman → Odia)  ·  Drag anywhere");
  EXPECT_EQ(remington_key_chart().title, "Quillmark Odia Remington / Srilipi Typewriter Map  ·  Drag anywhere");
  EXPECT_EQ(phonetic_key_chart().cells.back().label, "Tab ↹");
  EXPECT_EQ(phonetic_key_chart().cells.back().glyphs, "Switch");
}

TEST(KeyChart, RemingtonKeysTypingFindsEveryKeyOfAnOutput) {
  EXPECT_EQ(remington_keys_typing("ୂ"), (std::vector<char32_t>{U'Q', U'w'}));
  EXPECT_EQ(remington_keys_typing("କ"), std::vector<char32_t>{U's'});
  EXPECT_TRUE(remington_keys_typing("ୱ").empty());
  EXPECT_TRUE(remington_keys_typing("").empty());
}

}  // namespace
}  // namespace quillmark
