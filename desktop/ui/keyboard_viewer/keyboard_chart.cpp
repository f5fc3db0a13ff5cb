#include "desktop/ui/keyboard_viewer/keyboard_chart.hpp"

#include "core/remington.hpp"
#include "core/text.hpp"

namespace quillmark {
namespace {

using Kind = KeyChartCellKind;

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + separator.size());
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

KeyChart build_phonetic_chart() {
  return KeyChart{
      PHONETIC_CHART_TITLE,
      {{
          {"a", "ଅ", Kind::Vowel},
          {"aa / A", "ଆ / ା", Kind::Vowel},
          {"i", "ଇ / ି", Kind::Vowel},
          {"ii / I", "ଈ / ୀ", Kind::Vowel},
          {"u", "ଉ / ୁ", Kind::Vowel},
          {"uu / U", "ଊ / ୂ", Kind::Vowel},

          {"R", "ଋ / ୃ", Kind::Vowel},
          {"e", "ଏ / େ", Kind::Vowel},
          {"ai", "ଐ / ୈ", Kind::Vowel},
          {"o", "ଓ / ୋ", Kind::Vowel},
          {"au", "ଔ / ୌ", Kind::Vowel},
          {"M / ~", "ଂ / ଁ", Kind::Letters},

          {"k / kh", "କ / ଖ", Kind::Letters},
          {"g / gh", "ଗ / ଘ", Kind::Letters},
          // "Ch" types ଚ like "ch"; ଛ takes the doubled h.
          {"ch / chh", "ଚ / ଛ", Kind::Letters},
          {"j / jh", "ଜ / ଝ", Kind::Letters},
          {"ng", "ଙ୍ଗ", Kind::Letters},
          {"ny", "ନ୍ୟ", Kind::Letters},

          {"T / Th", "ଟ / ଠ", Kind::Letters},
          {"D / Dh", "ଡ / ଢ", Kind::Letters},
          {"N", "ଣ", Kind::Letters},
          {"t / th", "ତ / ଥ", Kind::Letters},
          {"d / dh", "ଦ / ଧ", Kind::Letters},
          {"n", "ନ", Kind::Letters},

          {"p / ph", "ପ / ଫ", Kind::Letters},
          {"b / bh", "ବ / ଭ", Kind::Letters},
          {"m", "ମ", Kind::Letters},
          {"y / Y", "ଯ / ୟ", Kind::Letters},
          {"r", "ର", Kind::Letters},
          {"l / L", "ଲ / ଳ", Kind::Letters},

          {"w", "ୱ", Kind::Letters},
          {"sh", "ଶ", Kind::Letters},
          {"S / Sh", "ଷ", Kind::Letters},
          {"s", "ସ", Kind::Letters},
          {"h", "ହ", Kind::Letters},
          {".D / .Dh", "ଡ଼ / ଢ଼", Kind::Letters},

          {"ksh / x", "କ୍ଷ", Kind::Letters},
          {"gy / jn", "ଜ୍ଞ", Kind::Letters},
          {"khaibi", "ଖାଇବି", Kind::Letters},
          {"mun", "ମୁଁ", Kind::Letters},
          // The syllable break: a backtick keeps a and i apart (hai gives ହୈ).
          {"ha`i", "ହଇ", Kind::Letters},
          {"Tab ↹", "Switch", Kind::Note},
      }},
  };
}

// A Remington cell as the outputs of REMINGTON_KEYMAP to type: alternatives separated
// by " / ", outputs typed one after another by " + ". The pre-base signs and the repha
// are typed as their markers. The label is made from the keys that give those outputs,
// so it cannot drift from the layout.
struct RemingtonRecipe {
  std::string_view outputs;  // empty for a note cell
  std::string_view glyphs;
  std::string_view note_label = {};
};

constexpr std::array<RemingtonRecipe, KEY_CHART_CELLS> REMINGTON_RECIPES{{
    {"ା", "ା (aa)"},
    {"\uE001", "ି (i)"},
    {"ୀ", "ୀ (ii)"},
    {"ୁ", "ୁ (u)"},
    {"ୂ", "ୂ (uu)"},
    {"\uE002", "େ (e)"},

    {"ୈ", "ୈ (ai)"},
    // ୋ alone has no key (it is e, the consonant, then ା: see କୋ below); the
    // independent vowels take its place.
    {"ଅ / ଇ", "ଅ / ଇ"},
    {"ୌ", "ୌ (au)"},
    {"ୃ", "ୃ (R)"},
    {"୍", "୍ (Halant)"},
    {"\uE003", "ର୍ (Repha)"},

    {"କ / ଖ", "କ / ଖ"},
    {"ଗ / ଘ", "ଗ / ଘ"},
    {"ଚ / ଛ", "ଚ / ଛ"},
    {"ଜ / ଝ", "ଜ / ଝ"},
    {"ଟ / ଠ", "ଟ / ଠ"},
    {"ଡ / ଢ", "ଡ / ଢ"},

    {"ଣ", "ଣ"},
    {"ତ / ଥ", "ତ / ଥ"},
    {"ଦ / ଧ", "ଦ / ଧ"},
    {"ନ", "ନ"},
    {"ପ / ଫ", "ପ / ଫ"},
    {"ବ / ଭ", "ବ / ଭ"},

    {"ମ", "ମ"},
    {"ଯ", "ଯ"},
    {"ର", "ର"},
    {"ଲ / ଳ", "ଲ / ଳ"},
    {"ଶ / ଷ", "ଶ / ଷ"},
    {"ସ / ହ", "ସ / ହ"},

    {"କ୍ଷ", "କ୍ଷ"},
    {"ଜ୍ଞ", "ଜ୍ଞ"},
    {"ୟ", "ୟ"},
    // The layout has no key for ୱ; the nukta letters, which it has, take its place.
    {"ଡ଼ / ଢ଼", "ଡ଼ / ଢ଼"},
    {"ଂ / ଁ", "ଂ / ଁ"},
    {"।", "।"},

    {"\uE001 + କ", "କି"},
    {"\uE002 + କ", "କେ"},
    {"\uE002 + କ + ା", "କୋ"},
    {"କ + ୍ + ର", "କ୍ର"},
    // The repha is typed after its consonant and lands before it in Unicode.
    {"କ + \uE003", "ର୍କ"},
    {"", "EN/OD", "Ctrl+Spc"},
}};

// Shown (and caught by the chart's tests) if the layout lost a key the chart needs.
constexpr std::string_view NO_KEY = "(none)";

// The label of one alternative: every key of a single output ("Q / w"), or the first
// key of each output in typing order.
std::string remington_alternative_label(std::string_view alternative) {
  const std::vector<std::string_view> outputs = split(alternative, " + ");
  std::vector<std::string> keys;
  if (outputs.size() == 1) {
    for (char32_t key : remington_keys_typing(outputs.front())) keys.push_back(encode_utf8(key));
    return keys.empty() ? std::string(NO_KEY) : join(keys, " / ");
  }
  for (std::string_view output : outputs) {
    const std::vector<char32_t> found = remington_keys_typing(output);
    keys.push_back(found.empty() ? std::string(NO_KEY) : encode_utf8(found.front()));
  }
  // Three keys are written without blanks to fit the keycap.
  return join(keys, outputs.size() > 2 ? "+" : " + ");
}

KeyChart build_remington_chart() {
  KeyChart chart{REMINGTON_CHART_TITLE, {}};
  for (std::size_t i = 0; i < KEY_CHART_CELLS; ++i) {
    const RemingtonRecipe& recipe = REMINGTON_RECIPES[i];
    KeyChartCell& cell = chart.cells[i];
    cell.glyphs = std::string(recipe.glyphs);
    if (recipe.outputs.empty()) {
      cell.label = std::string(recipe.note_label);
      cell.kind = Kind::Note;
      continue;
    }
    std::vector<std::string> labels;
    for (std::string_view alternative : split(recipe.outputs, " / "))
      labels.push_back(remington_alternative_label(alternative));
    cell.label = join(labels, " / ");
    cell.kind = Kind::Letters;
  }
  return chart;
}

}  // namespace

std::vector<char32_t> remington_keys_typing(std::string_view visual) {
  std::vector<char32_t> keys;
  for (const RemingtonKey& row : REMINGTON_KEYMAP)
    if (row.output == visual) keys.push_back(row.key);
  return keys;
}

const KeyChart& phonetic_key_chart() {
  static const KeyChart chart = build_phonetic_chart();
  return chart;
}

const KeyChart& remington_key_chart() {
  static const KeyChart chart = build_remington_chart();
  return chart;
}

const KeyChart& key_chart_for(InputLayout layout) {
  return layout == InputLayout::Remington ? remington_key_chart() : phonetic_key_chart();
}

}  // namespace quillmark
