// Both conversions in every encoding: any input text, read as each encoding and written
// as each encoding. The batch converter takes shortcuts and converts large texts in
// pieces, so its results must equal the plain functions applied one after another.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/converter.hpp"
#include "core/encoding.hpp"
#include "core/text.hpp"
#include "fuzz/fuzz_check.hpp"
#include "tests/core/literal_conversion.hpp"

using namespace quillmark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  for (FontEncoding from : ALL_FONT_ENCODINGS) {
    const std::string unicode = from == FontEncoding::Unicode ? std::string(input) : akruti_to_unicode(input, from);
    if (from != FontEncoding::Unicode) QM_FUZZ_CHECK(is_valid_utf8(unicode));
    std::size_t signs = 0;
    for (char32_t c : decode_utf8(unicode)) {
      if (c == 0x0B4D || is_odia_dependent_matra(c)) ++signs;
    }
    for (FontEncoding to : ALL_FONT_ENCODINGS) {
      const std::string want = to == FontEncoding::Unicode ? unicode : unicode_to_akruti(unicode, to);
      if (to != FontEncoding::Unicode) QM_FUZZ_CHECK(is_valid_utf8(want));
      const ConversionResult got = convert_batch(input, from, to);
      QM_FUZZ_CHECK(got.output == want);
      QM_FUZZ_CHECK(got.source_encoding == from && got.target_encoding == to);
      QM_FUZZ_CHECK(got.input_chars == count_scalars(input));
      QM_FUZZ_CHECK(got.output_chars == count_scalars(want));
      QM_FUZZ_CHECK(got.syllables_reordered == signs);
      QM_FUZZ_CHECK((got.unrepresentable_count == 0) == got.unrepresentable.empty());
      QM_FUZZ_CHECK(got.unrepresentable.size() <= got.unrepresentable_count);
      if (to == FontEncoding::Unicode) QM_FUZZ_CHECK(got.unrepresentable_count == 0);

      // One pair per input from here on: parsing and threads cost more than converting.
      if (size == 0 || from != ALL_FONT_ENCODINGS[data[0] % 5] || to != ALL_FONT_ENCODINGS[data[size - 1] % 5]) continue;
      // In pieces (on one or two threads), cut where the conversion holds no state: the
      // pieces' outputs joined and their counts summed are the one pass's result.
      const std::size_t piece = 1 + data[0] % 32;
      const std::vector<std::size_t> cuts = safe_split_points(input, from, piece);
      for (std::size_t k = 0; k < cuts.size(); ++k)
        QM_FUZZ_CHECK(cuts[k] > 0 && cuts[k] < size && (k == 0 || cuts[k] > cuts[k - 1]));
      std::string joined;
      const ConversionResult pieces = convert_batch_pieces(input, from, to, cuts, (data[0] & 0x80) ? 2 : 1,
                                                           [&](std::string_view out) { joined += out; });
      QM_FUZZ_CHECK(joined == want);
      QM_FUZZ_CHECK(pieces.input_chars == got.input_chars && pieces.output_chars == got.output_chars);
      QM_FUZZ_CHECK(pieces.syllables_reordered == got.syllables_reordered);
      QM_FUZZ_CHECK(pieces.unrepresentable_count == got.unrepresentable_count);
      QM_FUZZ_CHECK(pieces.unrepresentable == got.unrepresentable);

      // What the target cannot show is what the literal read-back finds, character
      // for character (it reads every word back, so only small inputs).
      if (to != FontEncoding::Unicode && unicode.size() <= 512) {
        ConversionResult literal;
        literal_conversion::literal_unrepresentable(decode_utf8(unicode), to, literal);
        QM_FUZZ_CHECK(got.unrepresentable_count == literal.unrepresentable_count);
        QM_FUZZ_CHECK(got.unrepresentable == literal.unrepresentable);
      }

      // The reply form is JSON that reads back to the same record.
      const std::string json = conversion_result_to_json(got);
      QM_FUZZ_CHECK(is_valid_utf8(json));
      const auto doc = nlohmann::json::parse(json, nullptr, false);
      QM_FUZZ_CHECK(!doc.is_discarded());
      QM_FUZZ_CHECK(doc["output"].get<std::string>() == sanitize_utf8(got.output));
      QM_FUZZ_CHECK(doc["input_chars"].get<std::size_t>() == got.input_chars);
      QM_FUZZ_CHECK(doc["source_encoding"].get<std::string>() == font_encoding_json_name(from));
    }
  }

  // The reordering steps on their own.
  const std::string visual = logical_unicode_to_visual_odia(input);
  QM_FUZZ_CHECK(is_valid_utf8(visual));
  QM_FUZZ_CHECK(is_valid_utf8(visual_odia_to_logical_unicode(input)));
  QM_FUZZ_CHECK(is_valid_utf8(visual_odia_to_logical_unicode(visual)));
  return 0;
}
