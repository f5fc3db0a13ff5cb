// Describing a conversion: the warning line naming what the target cannot show,
// and the result as JSON.
#include <string>

#include "core/converter.hpp"
#include "core/text.hpp"

namespace quillmark {

namespace {

// Turns a finished ConversionResult into text for people and for programs, without changing it.
// One function writes a single warning line with the total and the first few characters concerned;
// the other writes the whole result as one JSON object, passing its strings through the escaping
// helper here. Both rely on the count covering repeats while the list holds each character once,
// so the two numbers can differ.
void append_json_string(std::string& out, std::string_view s) {
  static constexpr char HEX[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto b = static_cast<unsigned char>(s[pos]);
    // next_scalar moves pos past the whole sequence itself, so this branch must skip the increment
    // below.
    if (b >= 0x80) {
      append_utf8(out, next_scalar(s, pos));
      continue;
    }
    ++pos;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out.push_back(HEX[b >> 4]);
          out.push_back(HEX[b & 0xF]);
        } else {
          out.push_back(static_cast<char>(b));
        }
    }
  }
  out.push_back('"');
}

}  // namespace

std::string describe_unrepresentable(const ConversionResult& result, std::string_view target_name,
                                     std::size_t listed) {
  // An empty string means there is nothing to warn about.
  if (result.unrepresentable_count == 0) return {};
  std::string out = std::to_string(result.unrepresentable_count);
  out += result.unrepresentable_count == 1 ? " character cannot" : " characters cannot";
  out += " be shown in ";
  out += target_name;
  out += ':';
  static constexpr char HEX[] = "0123456789ABCDEF";
  for (std::size_t k = 0; k < result.unrepresentable.size() && k < listed; ++k) {
    const char32_t c = result.unrepresentable[k];
    out += ' ';
    // Controls and white space would be invisible in the line, so they appear as code points.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || is_white_space(c)) {
      out += "U+";
      // A line feed gives U+000A, and 0x1F600 gives U+01F600.
      const int digits = c > 0xFFFF ? 6 : 4;
      for (int d = digits - 1; d >= 0; --d) out.push_back(HEX[(c >> (4 * d)) & 0xF]);
    } else {
      append_utf8(out, c);
    }
  }
  if (result.unrepresentable.size() > listed) out += " \u2026";
  return out;
}

std::string conversion_result_to_json(const ConversionResult& result) {
  std::string out;
  out.reserve(result.output.size() + 160);
  out += "{\"output\":";
  append_json_string(out, result.output);
  out += ",\"source_encoding\":";
  append_json_string(out, font_encoding_json_name(result.source_encoding));
  out += ",\"target_encoding\":";
  append_json_string(out, font_encoding_json_name(result.target_encoding));
  out += ",\"input_chars\":" + std::to_string(result.input_chars);
  out += ",\"output_chars\":" + std::to_string(result.output_chars);
  out += ",\"syllables_reordered\":" + std::to_string(result.syllables_reordered);
  out += ",\"unrepresentable_count\":" + std::to_string(result.unrepresentable_count);
  out += ",\"unrepresentable\":[";
  for (std::size_t k = 0; k < result.unrepresentable.size(); ++k) {
    if (k != 0) out.push_back(',');
    // Going through the helper keeps a listed quote or backslash from breaking the array.
    append_json_string(out, encode_utf8(result.unrepresentable[k]));
  }
  out += "]}";
  return out;
}

}  // namespace quillmark
