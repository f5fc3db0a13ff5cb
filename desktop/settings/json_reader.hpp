#pragma once
// Strict reading of JSON records (API request bodies, the appearance file).
//
// The rules: any syntax error, a member given twice, a missing required member,
// a value of the wrong JSON type and a number outside the member's range are
// errors whose text names the member; members of other names are skipped; a
// record may also be given as an array of its members in declared order.
//
//   auto cfg = read_record<UiAppearanceConfig>(text,
//       {"mode", "color_theme", "transparent", "opacity_percent", "opaque_on_hover"},
//       [](RecordReader& r, UiAppearanceConfig& c) {
//         r.required("mode", c.mode).required("color_theme", c.color_theme)
//          .required("transparent", c.transparent)
//          .optional("opacity_percent", c.opacity_percent)    // absent: keeps 82
//          .optional("opaque_on_hover", c.opaque_on_hover);
//       });
#include <cstddef>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/session.hpp"

namespace quillmark {

// A request body as text: a body that is not valid UTF-8 counts as empty
// (and so fails to parse).
std::string_view body_as_utf8(std::string_view body);

// No record nests deeper than this (the record, plus room for the members of
// other names that are skipped). Deeper text is refused when its first bracket
// past the limit is read, before the rest is looked at.
inline constexpr std::size_t MAX_JSON_NESTING = 8;

// One JSON document. Unlike the plain parser this refuses a leading byte-order
// mark, duplicate members in any object and nesting deeper than MAX_JSON_NESTING.
std::expected<nlohmann::json, std::string> parse_json_strict(std::string_view text);

// Reads the members of one record from a parsed document. Each call reads one
// member into `out`; after the first error the later calls do nothing, and
// error() returns that first error.
//
// Supported member types: bool, std::string, std::int32_t, std::uint8_t, float,
// InputLayout, FontEncoding, and std::optional<std::string> / std::optional<bool>
// for members that may be null.
class RecordReader {
 public:
  // members: every member name of the record, in declared order (the array form).
  RecordReader(const nlohmann::json& doc, std::initializer_list<std::string_view> members);

  // A member that must be there.
  template <class T>
  RecordReader& required(std::string_view name, T& out);
  // A member that may be absent; then `out` keeps the value it had.
  template <class T>
  RecordReader& optional(std::string_view name, T& out);
  // Text members whose value is stored and served again: longer than max_bytes
  // (UTF-8) is an error naming the member.
  RecordReader& required(std::string_view name, std::string& out, std::size_t max_bytes);
  RecordReader& optional(std::string_view name, std::string& out, std::size_t max_bytes);
  RecordReader& optional(std::string_view name, std::optional<std::string>& out, std::size_t max_bytes);

  // A list of texts: at most max_items, each non-empty and at most max_chars characters.
  RecordReader& required(std::string_view name, std::vector<std::string>& out, std::size_t max_items,
                         std::size_t max_chars);

  const std::optional<std::string>& error() const { return error_; }

 private:
  template <class T>
  RecordReader& read(std::string_view name, T& out, bool is_required);
  template <class T>
  RecordReader& read_text(std::string_view name, T& out, bool is_required, std::size_t max_bytes);
  const nlohmann::json* find(std::string_view name) const;

  const nlohmann::json& doc_;
  std::vector<std::string_view> members_;
  std::optional<std::string> error_;
};

// Parses `text` and lets `fill` read a default-constructed Record from it.
template <class Record, class Fill>
std::expected<Record, std::string> read_record(std::string_view text, std::initializer_list<std::string_view> members,
                                               Fill&& fill) {
  auto doc = parse_json_strict(text);
  if (!doc) return std::unexpected(std::move(doc.error()));
  RecordReader reader(*doc, members);
  Record record{};
  fill(reader, record);
  if (reader.error()) return std::unexpected(*reader.error());
  return record;
}

// TypingConfig: all four members required, in the order enabled, layout,
// encoding, odia_numerals.
std::expected<TypingConfig, std::string> read_typing_config(std::string_view text);

}  // namespace quillmark
