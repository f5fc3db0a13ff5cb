// Phonetic transliteration and the candidate list, and the Remington layout: any text.
// The first byte chooses whether ASCII digits become Odia digits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/phonetic.hpp"
#include "core/remington.hpp"
#include "core/text.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace quillmark;

// Each check compares two results or tests a property that must hold for whatever bytes arrive, so
// no expected output is stored. The input need not be valid UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Only the lowest bit counts: a first byte of 0x30 ('0') leaves digits off, 0x31 ('1') turns
  // them on.
  const bool digits = (data[0] & 1) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string whole = phonetic_to_unicode(input, digits);
  QM_FUZZ_CHECK(is_valid_utf8(whole));
  if (input.empty()) QM_FUZZ_CHECK(whole.empty());
  QM_FUZZ_CHECK(is_valid_utf8(phonetic_to_unicode_raw(input, digits)));
  QM_FUZZ_CHECK(is_valid_utf8(phonetic_to_unicode_literal(input, digits)));
  QM_FUZZ_CHECK(is_valid_utf8(transliterate_single_word(input, digits)));
  const std::string normalized = normalize_odia_vowel_hiatus(input);
  // Ties the two forms together: the literal form must equal the raw form of the hiatus-normalized
  // input.
  QM_FUZZ_CHECK(phonetic_to_unicode_literal(input, digits) == phonetic_to_unicode_raw(normalized, digits));

  // Tokens own no memory: every text points into the static tables or is empty.
  for (const Token& t : tokenize_phonetic(input, digits)) {
    // 0x10FFFF is the last Unicode code point; a larger value could not be encoded as UTF-8.
    if (t.kind == Token::Kind::Literal) QM_FUZZ_CHECK(t.ch <= 0x10FFFF);
    QM_FUZZ_CHECK(is_valid_utf8(t.text) && is_valid_utf8(t.independent) && is_valid_utf8(t.matra));
  }

  const std::vector<std::string> candidates = generate_phonetic_candidates(input, digits);
  QM_FUZZ_CHECK(candidates.size() <= MAX_PHONETIC_CANDIDATES);
  if (input.empty()) QM_FUZZ_CHECK(candidates.empty());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    QM_FUZZ_CHECK(!candidates[i].empty());
    QM_FUZZ_CHECK(is_valid_utf8(candidates[i]));
    // A count of 1 means the entry matched only itself, so the list holds no duplicates.
    QM_FUZZ_CHECK(std::count(candidates.begin(), candidates.end(), candidates[i]) == 1);
  }

  if (const auto* entry = find_phonetic_dictionary_entry(input)) QM_FUZZ_CHECK(entry->key == input);
  for (char32_t c : decode_utf8(input)) {
    const auto d = map_odia_digit(c);
    // Checked both ways: '7' must map to a digit, while 'a' must give none.
    QM_FUZZ_CHECK(d.has_value() == (c >= U'0' && c <= U'9'));
  }

  const std::string remington = remington_to_unicode(input);
  QM_FUZZ_CHECK(is_valid_utf8(remington));
  return 0;
}
