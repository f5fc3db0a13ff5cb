// The speller reads the word letter by letter into pieces, each the Roman of one
// letter with its vowel (a consonant and its sign or inherent a, a consonant that joins
// the next one, an independent vowel, a mark), and joins them. Where the tokenizer would
// read two pieces joined as something else (t and h as th, the a of ka and an i as ai),
// the boundary gets the key that keeps them apart: the halant key inside a conjunct, the
// break key elsewhere. What typing the result gives is then checked; where a dictionary
// word or a vowel rewrite of the layout still changes it, one break more is tried.
#include "core/odia_speller.hpp"

#include <vector>

#include "core/phonetic.hpp"
#include "core/text.hpp"

namespace quillmark {

namespace {

constexpr char32_t HALANT = 0x0B4D;
constexpr char32_t NUKTA = 0x0B3C;
constexpr char32_t NGA = 0x0B19;
constexpr char32_t NYA = 0x0B1E;
constexpr char32_t NA = 0x0B28;
constexpr char32_t YA = 0x0B2F;
constexpr char32_t YYA = 0x0B5F;
constexpr char32_t WA = 0x0B71;

bool is_consonant_letter(char32_t c) { return (c >= 0x0B15 && c <= 0x0B39) || c == YYA || c == WA; }

// The first row of the table that writes exactly this text: the spelling the layout
// itself puts first (kh for ଖ, not a later row's).
template <typename Rows, typename Output>
std::optional<std::string_view> first_typed(const Rows& rows, std::string_view text, Output output) {
  for (const auto& row : rows)
    if (output(row) == text) return row.typed;
  return std::nullopt;
}

// The marks' shortest keys (~ for ଁ, M for ଂ): their first rows are the two-key forms.
std::optional<std::string_view> mark_typed(std::string_view text) {
  std::optional<std::string_view> best;
  for (const PhoneticRule& row : PHONETIC_MODIFIERS)
    if (row.output == text && (!best || row.typed.size() < best->size())) best = row.typed;
  return best;
}

std::optional<std::string_view> consonant_typed(std::string_view text) {
  return first_typed(PHONETIC_CONSONANTS, text, [](const PhoneticRule& r) { return r.output; });
}

enum class VowelForm { Independent, Sign };
std::optional<std::string_view> vowel_typed(std::string_view text, VowelForm form) {
  for (const PhoneticVowelRule& row : PHONETIC_VOWELS) {
    const std::string_view written = form == VowelForm::Independent ? row.independent : row.matra;
    if (!written.empty() && written == text) return row.typed;
  }
  return std::nullopt;
}

// The later rows that write this vowel too (E for ai, O for au): where the first spelling
// is a word of the layout's dictionary, another may not be.
std::vector<std::string> other_vowel_rows(std::string_view text, VowelForm form, std::string_view first) {
  std::vector<std::string> out;
  for (const PhoneticVowelRule& row : PHONETIC_VOWELS) {
    const std::string_view written = form == VowelForm::Independent ? row.independent : row.matra;
    if (!written.empty() && written == text && row.typed != first) out.emplace_back(row.typed);
  }
  return out;
}

// The consonant a dental ନ takes before next when it begins a conjunct.
bool na_assimilates_before(char32_t next) {
  const std::string n = encode_utf8(NA);
  return assimilate_nasal_before_stop(n, encode_utf8(next)) != n;
}

struct Piece {
  std::string roman;
  bool ya_phala = false;  // a ୟ inside a conjunct: y joined, Y after the halant key
  std::vector<std::string> vowel_spellings;  // the other rows that write its vowel
  std::size_t vowel_size = 0;                // the bytes of roman that spell the vowel
  bool conjunct = false;  // the boundary before it is inside a conjunct
  bool forced = false;    // that boundary needs its key whatever the tokenizer reads
};

// The pieces of the word; none when a letter has no spelling.
std::optional<std::vector<Piece>> pieces_of(const std::u32string& w) {
  std::vector<Piece> pieces;
  std::size_t i = 0;
  bool joined = false;  // the consonant at i follows a halant inside a conjunct
  bool force_next = false;
  while (i < w.size()) {
    const char32_t c = w[i];
    Piece piece;
    piece.conjunct = joined;
    piece.forced = force_next;
    force_next = false;
    if (is_consonant_letter(c)) {
      // The longest consonant text of the tables: କ୍ଷ and ଜ୍ଞ are one key each, ଡ଼ and ଢ଼ carry their nukta.
      std::size_t len = 1;
      std::optional<std::string_view> typed;
      for (const std::size_t try_len : {std::size_t{3}, std::size_t{2}, std::size_t{1}}) {
        if (i + try_len > w.size()) continue;
        if (const auto t = consonant_typed(encode_utf8(w.substr(i, try_len)))) {
          typed = t;
          len = try_len;
          break;
        }
      }
      const std::size_t after = i + len;
      const bool halant_joins = after + 1 < w.size() && w[after] == HALANT && is_consonant_letter(w[after + 1]);
      if (len == 1 && (c == NGA || c == NYA)) {
        // Only a dental n that begins a conjunct becomes ଙ or ଞ, before its own class
        // (inside a conjunct, after the halant key).
        if (!halant_joins ||
            assimilate_nasal_before_stop(encode_utf8(NA), encode_utf8(w[after + 1])) != encode_utf8(c))
          return std::nullopt;
        typed = "n";
        if (joined) piece.forced = true;
      }
      if (!typed) return std::nullopt;
      piece.roman = *typed;
      if (joined) {
        // Inside a conjunct y is written ୟ and w as ବ: ଯ and ୱ keep their form only
        // after the halant key, and ୟ there needs its own key Y.
        if (len == 1 && c == YYA) {
          piece.roman = "y";
          piece.ya_phala = true;
        }
        if (len == 1 && (c == YA || c == WA)) piece.forced = true;
      }
      joined = false;
      if (halant_joins) {
        joined = true;
        // A ନ that begins a conjunct would take the next consonant's nasal: the halant key keeps it ନ.
        if (len == 1 && c == NA && !piece.conjunct && na_assimilates_before(w[after + 1])) force_next = true;
        i = after + 1;
      } else if (after < w.size() && w[after] == HALANT) {
        piece.roman += '^';
        i = after + 1;
      } else if (after < w.size()) {
        if (const auto sign = vowel_typed(encode_utf8(w[after]), VowelForm::Sign)) {
          piece.vowel_spellings = other_vowel_rows(encode_utf8(w[after]), VowelForm::Sign, *sign);
          piece.vowel_size = sign->size();
          piece.roman += *sign;
          i = after + 1;
        } else if (w[after] == NUKTA || (w[after] >= 0x0B3E && w[after] <= 0x0B57)) {
          return std::nullopt;  // a sign or nukta the layout has no key for
        } else {
          piece.roman += 'a';
          i = after;
        }
      } else {
        piece.roman += 'a';
        i = after;
      }
    } else if (const auto vowel = vowel_typed(encode_utf8(c), VowelForm::Independent)) {
      if (joined) return std::nullopt;
      piece.vowel_spellings = other_vowel_rows(encode_utf8(c), VowelForm::Independent, *vowel);
      piece.vowel_size = vowel->size();
      piece.roman = *vowel;
      ++i;
    } else if (const auto mark = mark_typed(encode_utf8(c)); mark && !joined) {
      piece.roman = *mark;
      ++i;
    } else {
      return std::nullopt;
    }
    pieces.push_back(std::move(piece));
  }
  if (joined) return std::nullopt;
  return pieces;
}

// The key typed before each piece: none (0), the halant key or the break key.
using Keys = std::vector<char>;
constexpr char NO_KEY = 0;

// The piece as typed after the key before it.
std::string typed_piece(const Piece& p, char key) {
  std::string out = p.roman;
  if (key == '^' && p.ya_phala) out.front() = 'Y';
  return out;
}

std::string joined(const std::vector<Piece>& pieces, const Keys& keys, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (keys[i] != NO_KEY) out += keys[i];
    out += typed_piece(pieces[i], keys[i]);
  }
  return out;
}

std::vector<Token> tokens_apart(const std::vector<Piece>& pieces, const Keys& keys, std::size_t count) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < count; ++i) {
    if (keys[i] != NO_KEY) out.push_back(tokenize_phonetic(std::string(1, keys[i]), false).front());
    const std::vector<Token> t = tokenize_phonetic(typed_piece(pieces[i], keys[i]), false);
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

char boundary_key(const Piece& p) { return p.conjunct ? '^' : '`'; }

}  // namespace

std::optional<std::string> roman_spelling_of(std::string_view odia) {
  if (odia.empty() || !is_valid_utf8(odia)) return std::nullopt;
  auto pieces = pieces_of(decode_utf8(odia));
  if (!pieces) return std::nullopt;
  const std::size_t n = pieces->size();
  Keys keys(n, NO_KEY);  // keys[i]: typed before piece i
  for (std::size_t i = 1; i < n; ++i)
    if ((*pieces)[i].forced) keys[i] = boundary_key((*pieces)[i]);
  // Left to right, every prefix must read as its pieces read apart; where it does not,
  // the last boundary (and if need be the one before) gets its key.
  for (std::size_t i = 1; i < n; ++i) {
    const auto reads_apart = [&] {
      return tokenize_phonetic(joined(*pieces, keys, i + 1), false) == tokens_apart(*pieces, keys, i + 1);
    };
    if (reads_apart()) continue;
    keys[i] = boundary_key((*pieces)[i]);
    if (reads_apart()) continue;
    if (i == 1) return std::nullopt;
    keys[i - 1] = boundary_key((*pieces)[i - 1]);
    if (!reads_apart()) return std::nullopt;
  }
  const auto types_back = [&](const std::string& roman) { return transliterate_single_word(roman, false) == odia; };
  std::string roman = joined(*pieces, keys, n);
  if (types_back(roman)) return roman;
  // A word of the layout's dictionary, or a vowel rewrite: a break between syllables
  // keeps the parts literal. The later places first, where the rewritten endings are.
  for (std::size_t i = n; i-- > 1;) {
    if (keys[i] != NO_KEY || (*pieces)[i].conjunct) continue;
    Keys broken = keys;
    broken[i] = '`';
    roman = joined(*pieces, broken, n);
    if (types_back(roman)) return roman;
  }
  // A word of one syllable has no place for a break: another row for its vowel.
  for (std::size_t i = n; i-- > 0;) {
    Piece& p = (*pieces)[i];
    const std::string first = p.roman;
    const std::string head = first.substr(0, first.size() - p.vowel_size);
    for (const std::string& other : p.vowel_spellings) {
      p.roman = head + other;
      roman = joined(*pieces, keys, n);
      if (types_back(roman)) return roman;
    }
    p.roman = first;
  }
  return std::nullopt;
}

}  // namespace quillmark
