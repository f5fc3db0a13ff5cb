#include "desktop/settings/json_reader.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/encoding.hpp"
#include "core/text.hpp"

namespace quillmark {

namespace {

using nlohmann::json;

// Builds the document like nlohmann's own DOM parser, but stops at the first
// member that an object already holds (the plain parser keeps the last one).
class StrictBuilder {
 public:
  json root;
  std::optional<std::string> error;

  bool null() { return put(json(nullptr)); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(json::number_integer_t v) { return put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(json(v)); }
  bool string(json::string_t& v) { return put(json(std::move(v))); }
  bool binary(json::binary_t& v) { return put(json(json::binary_t(std::move(v)))); }

  bool start_object(std::size_t) {
    if (!room_for_one_more_level()) return false;
    json* slot = place(json(json::value_t::object));
    stack_.push_back(slot);
    return true;
  }
  // A name arrives before its value, so its slot is made here as null and place fills it later.
  // The test must precede obj[k], which creates the member. For {"a":1,"a":1} the second name
  // finds the first one's slot and stops the parse, though the values are equal.
  bool key(json::string_t& k) {
    json& obj = *stack_.back();
    if (obj.contains(k)) {
      error = "duplicate member \"" + k + "\"";
      return false;
    }
    pending_ = &obj[k];
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (!room_for_one_more_level()) return false;
    json* slot = place(json(json::value_t::array));
    stack_.push_back(slot);
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // Drop the library's "[json.exception.parse_error.101] " tag; keep the position and reason.
    std::string_view what = ex.what();
    if (auto close = what.find("] "); what.starts_with("[json.exception.") && close != std::string_view::npos)
      what.remove_prefix(close + 2);
    error = std::string(what);
    return false;
  }

 private:
  // Stops the parse at the first bracket past the limit: a body of millions of
  // brackets costs no more than a shallow one.
  bool room_for_one_more_level() {
    // stack_ holds the containers open now: with a limit of 8, the eighth nested bracket sees size
    // 7 and passes, the ninth sees 8 and is refused. Siblings do not add up, since the end
    // callbacks pop.
    if (stack_.size() < MAX_JSON_NESTING) return true;
    error = "nesting deeper than " + std::to_string(MAX_JSON_NESTING) + " levels";
    return false;
  }

  json* place(json v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      // Pushing may move the array's earlier elements. No stack entry points at them then, because
      // an array grows only while it is on top, after its nested containers have been popped.
      top.push_back(std::move(v));
      return &top.back();
    }
    *pending_ = std::move(v);
    return pending_;
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }

  std::vector<json*> stack_;
  // Slot of the member whose name was read last, valid for the place call that stores its value.
  json* pending_ = nullptr;
};

std::string type_phrase(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number with a fraction or exponent";
    default: return "an unsupported value";
  }
}

std::string quoted(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  out += name;
  out += '"';
  return out;
}

std::string wrong_type(std::string_view name, std::string_view expected, const json& v) {
  return "member " + quoted(name) + ": expected " + std::string(expected) + ", found " + type_phrase(v);
}

using Problem = std::optional<std::string>;

// The read_value overloads check before they assign, so a refused value leaves out as it was.
// Nothing is converted between JSON types here: 1 or "true" is not a boolean.
Problem read_value(std::string_view name, const json& v, bool& out) {
  if (!v.is_boolean()) return wrong_type(name, "a boolean", v);
  out = v.get<bool>();
  return {};
}

Problem read_value(std::string_view name, const json& v, std::string& out) {
  if (!v.is_string()) return wrong_type(name, "a string", v);
  out = v.get<std::string>();
  return {};
}

// nlohmann stores a number without a minus sign as unsigned, so that case is compared in its own
// type; casting first could turn a huge value into a negative one. For std::uint8_t, 300 fails 300
// <= 255 in the unsigned branch and -1 fails -1 >= 0 in the signed one. 82.0 is stored as a float
// and refused before that.
template <class Int>
Problem read_integer(std::string_view name, const json& v, Int& out) {
  if (!v.is_number_integer()) return wrong_type(name, "an integer", v);
  constexpr auto lo = std::numeric_limits<Int>::min();
  constexpr auto hi = std::numeric_limits<Int>::max();
  bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                                     : v.get<std::int64_t>() >= static_cast<std::int64_t>(lo) &&
                                           v.get<std::int64_t>() <= static_cast<std::int64_t>(hi);
  if (!fits)
    return "member " + quoted(name) + ": " + v.dump() + " is out of range " + std::to_string(lo) + " to " +
           std::to_string(hi);
  out = static_cast<Int>(v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                                                : v.get<std::int64_t>());
  return {};
}

Problem read_value(std::string_view name, const json& v, std::int32_t& out) { return read_integer(name, v, out); }
Problem read_value(std::string_view name, const json& v, std::uint8_t& out) { return read_integer(name, v, out); }

Problem read_value(std::string_view name, const json& v, float& out) {
  if (!v.is_number()) return wrong_type(name, "a number", v);
  double d = v.get<double>();
  // The negated <= also refuses a NaN, for which the comparison is false. Testing the double keeps
  // 1e39, which is above FLT_MAX, away from the narrowing cast.
  if (!(std::fabs(d) <= static_cast<double>(FLT_MAX)))
    return "member " + quoted(name) + ": " + v.dump() + " is out of range for a 32-bit float";
  out = static_cast<float>(d);
  return {};
}

// parse decides what is accepted, while names only fills the error message, so the two must be
// kept in step when a variant is added.
template <class Enum, std::size_t N>
Problem read_variant(std::string_view name, const json& v, Enum& out, std::optional<Enum> (*parse)(std::string_view),
                     const std::array<std::string_view, N>& names) {
  if (!v.is_string()) return wrong_type(name, "a string", v);
  const auto& s = v.get_ref<const std::string&>();
  if (auto e = parse(s)) {
    out = *e;
    return {};
  }
  std::string expected;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) expected += i + 1 == N ? " or " : ", ";
    expected += quoted(names[i]);
  }
  return "member " + quoted(name) + ": unknown variant " + json(s).dump() + ", expected " + expected;
}

Problem read_value(std::string_view name, const json& v, InputLayout& out) {
  static constexpr std::array<std::string_view, 2> names = {"phonetic", "remington"};
  return read_variant(name, v, out, parse_input_layout, names);
}

Problem read_value(std::string_view name, const json& v, FontEncoding& out) {
  // Built from the table at compile time, so an encoding added there appears in the message too.
  static constexpr auto names = [] {
    std::array<std::string_view, FONT_ENCODING_NAMES.size()> n{};
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = FONT_ENCODING_NAMES[i].json;
    return n;
  }();
  return read_variant(name, v, out, parse_font_encoding, names);
}

// An explicit null clears out, whereas an absent member does not get this far and keeps the
// earlier value.
Problem read_value(std::string_view name, const json& v, std::optional<std::string>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  if (!v.is_string()) return wrong_type(name, "a string or null", v);
  out = v.get<std::string>();
  return {};
}

Problem read_value(std::string_view name, const json& v, std::optional<bool>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  if (!v.is_boolean()) return wrong_type(name, "a boolean or null", v);
  out = v.get<bool>();
  return {};
}

}  // namespace

std::string_view body_as_utf8(std::string_view body) { return is_valid_utf8(body) ? body : std::string_view{}; }

std::expected<nlohmann::json, std::string> parse_json_strict(std::string_view text) {
  // nlohmann skips a byte-order mark silently; a file that carries one is not plain JSON here.
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(std::string("byte-order mark before the JSON text"));
  StrictBuilder builder;
  // The true demands that the text ends after one value, so "{} x" is an error; the false makes
  // comments errors as well.
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true, false);
  if (!ok || builder.error) return std::unexpected(builder.error.value_or("invalid JSON"));
  return std::move(builder.root);
}

// Keeps a reference to doc and views of the names, so both must outlive the reader. A shorter
// array is accepted, its missing tail counting as absent members. An error set here turns the
// later reads into no-ops.
RecordReader::RecordReader(const nlohmann::json& doc, std::initializer_list<std::string_view> members)
    : doc_(doc), members_(members) {
  if (doc_.is_array()) {
    if (doc_.size() > members_.size())
      error_ = "invalid length " + std::to_string(doc_.size()) + ", expected an array of at most " +
               std::to_string(members_.size()) + " elements";
  } else if (!doc_.is_object()) {
    error_ = "expected an object or an array, found " + type_phrase(doc_);
  }
}

// Returns a null pointer for an absent member, but a pointer to a JSON null for one given as null.
// In the array form a name's index in members_ is the element's index: with enabled, layout,
// encoding, odia_numerals, the array [true, "phonetic"] has layout at 1, while encoding has index
// 2, not below size 2, and is absent.
const nlohmann::json* RecordReader::find(std::string_view name) const {
  if (doc_.is_object()) {
    auto it = doc_.find(name);
    return it == doc_.end() ? nullptr : &*it;
  }
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (members_[i] == name) return i < doc_.size() ? &doc_[i] : nullptr;
  }
  return nullptr;
}

// T selects the read_value overload, so a new member type needs one above and a line in the
// QM_READER_TYPE list below.
template <class T>
RecordReader& RecordReader::read(std::string_view name, T& out, bool is_required) {
  if (error_) return *this;
  const nlohmann::json* v = find(name);
  if (!v) {
    if (is_required) error_ = "missing member " + quoted(name);
    return *this;
  }
  error_ = read_value(name, *v, out);
  return *this;
}

namespace {
std::size_t text_size(const std::string& s) { return s.size(); }
std::size_t text_size(const std::optional<std::string>& s) { return s ? s->size() : 0; }
}  // namespace

// Reads into a copy so that a text over the limit leaves out untouched. The copy starts from out
// because an absent optional member does not change it, and it is moved back at the end.
template <class T>
RecordReader& RecordReader::read_text(std::string_view name, T& out, bool is_required, std::size_t max_bytes) {
  if (error_) return *this;
  T value = out;
  read(name, value, is_required);
  if (error_) return *this;
  if (text_size(value) > max_bytes) {
    error_ = "member " + quoted(name) + ": text of " + std::to_string(text_size(value)) + " bytes, longer than " +
             std::to_string(max_bytes);
    return *this;
  }
  out = std::move(value);
  return *this;
}

RecordReader& RecordReader::required(std::string_view name, std::string& out, std::size_t max_bytes) {
  return read_text(name, out, true, max_bytes);
}
RecordReader& RecordReader::optional(std::string_view name, std::string& out, std::size_t max_bytes) {
  return read_text(name, out, false, max_bytes);
}
RecordReader& RecordReader::optional(std::string_view name, std::optional<std::string>& out, std::size_t max_bytes) {
  return read_text(name, out, false, max_bytes);
}

RecordReader& RecordReader::required(std::string_view name, std::vector<std::string>& out, std::size_t max_items,
                                     std::size_t max_chars) {
  if (error_) return *this;
  const nlohmann::json* v = find(name);
  if (!v) {
    error_ = "missing member " + quoted(name);
    return *this;
  }
  if (!v->is_array()) {
    error_ = wrong_type(name, "an array of strings", *v);
    return *this;
  }
  if (v->size() > max_items) {
    error_ = "member " + quoted(name) + ": " + std::to_string(v->size()) + " entries, more than " +
             std::to_string(max_items);
    return *this;
  }
  std::vector<std::string> values;
  values.reserve(v->size());
  for (const nlohmann::json& item : *v) {
    if (!item.is_string()) {
      error_ = wrong_type(name, "an array of strings", item);
      return *this;
    }
    std::string text = item.get<std::string>();
    const std::size_t chars = count_scalars(text);
    if (chars == 0 || chars > max_chars) {
      error_ = "member " + quoted(name) + ": an entry of " + std::to_string(chars) + " characters, expected 1 to " +
               std::to_string(max_chars);
      return *this;
    }
    values.push_back(std::move(text));
  }
  out = std::move(values);
  return *this;
}

template <class T>
RecordReader& RecordReader::required(std::string_view name, T& out) {
  return read(name, out, true);
}

template <class T>
RecordReader& RecordReader::optional(std::string_view name, T& out) {
  return read(name, out, false);
}

// The templates are defined in this .cpp, so other files can link only to the types instantiated
// here.
#define QM_READER_TYPE(T)                                                   \
  template RecordReader& RecordReader::required<T>(std::string_view, T&); \
  template RecordReader& RecordReader::optional<T>(std::string_view, T&);
QM_READER_TYPE(bool)
QM_READER_TYPE(std::string)
QM_READER_TYPE(std::int32_t)
QM_READER_TYPE(std::uint8_t)
QM_READER_TYPE(float)
QM_READER_TYPE(InputLayout)
QM_READER_TYPE(FontEncoding)
QM_READER_TYPE(std::optional<std::string>)
QM_READER_TYPE(std::optional<bool>)
#undef QM_READER_TYPE

std::expected<TypingConfig, std::string> read_typing_config(std::string_view text) {
  // The order of these names defines the array form, so reordering them changes what array input
  // means. The order of the calls decides which of several errors is reported.
  return read_record<TypingConfig>(text, {"enabled", "layout", "encoding", "odia_numerals"},
                                   [](RecordReader& r, TypingConfig& c) {
                                     r.required("enabled", c.enabled)
                                         .required("layout", c.layout)
                                         .required("encoding", c.encoding)
                                         .required("odia_numerals", c.odia_numerals);
                                   });
}

}  // namespace quillmark
