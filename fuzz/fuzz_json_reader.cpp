// The strict JSON reader with every record the program reads: any bytes as a request body
// or appearance file. What the strict reader accepts, the plain parser accepts alike; a
// record read is written back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/encoding.hpp"
#include "core/session.hpp"
#include "core/text.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/settings/json_reader.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace quillmark;

namespace {

// The request records of the control API are private to the router (fuzz_router reaches
// them through whole requests); these have the same shapes, so every member type the
// reader supports is read here too.
struct Frame {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool center = false;
  float dpr = 1.0f;
};
struct FontSelect {
  std::optional<std::string> font_name;
  std::optional<bool> auto_apply;
};
struct Preview {
  std::string raw_input;
  InputLayout layout = InputLayout::Phonetic;
  FontEncoding encoding = FontEncoding::Unicode;
};

void check_error(const std::string& e) {
  QM_FUZZ_CHECK(!e.empty());
}

template <class R>
void check(const std::expected<R, std::string>& r) {
  if (!r) check_error(r.error());
}

void read_all_records(std::string_view text) {
  if (auto cfg = read_typing_config(text)) {
    nlohmann::json back = {{"enabled", cfg->enabled},
                           {"layout", input_layout_json_name(cfg->layout)},
                           {"encoding", font_encoding_json_name(cfg->encoding)},
                           {"odia_numerals", cfg->odia_numerals}};
    auto again = read_typing_config(back.dump());
    QM_FUZZ_CHECK(again && *again == *cfg);
  } else {
    check_error(cfg.error());
  }

  if (auto look = parse_ui_appearance_config(text)) {
    auto again = parse_ui_appearance_config(appearance_to_json(*look).dump());
    QM_FUZZ_CHECK(again && *again == *look);
    auto pretty = parse_ui_appearance_config(appearance_to_pretty_json(*look));
    QM_FUZZ_CHECK(pretty && *pretty == *look);
  } else {
    check_error(look.error());
  }

  check(read_record<Frame>(text, {"width", "height", "center", "dpr"}, [](RecordReader& r, Frame& f) {
    r.required("width", f.width).required("height", f.height).optional("center", f.center).optional("dpr", f.dpr);
  }));
  check(read_record<FontSelect>(text, {"font_name", "auto_apply_to_apps"}, [](RecordReader& r, FontSelect& s) {
    r.optional("font_name", s.font_name).optional("auto_apply_to_apps", s.auto_apply);
  }));
  check(read_record<Preview>(text, {"raw_input", "layout", "encoding"}, [](RecordReader& r, Preview& p) {
    r.required("raw_input", p.raw_input).required("layout", p.layout).required("encoding", p.encoding);
  }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string_view text = body_as_utf8(raw);
  QM_FUZZ_CHECK(is_valid_utf8(text));
  if (is_valid_utf8(raw)) QM_FUZZ_CHECK(text == raw);

  const auto strict = parse_json_strict(text);
  const auto plain = nlohmann::json::parse(text, nullptr, false);
  if (strict) {
    QM_FUZZ_CHECK(!plain.is_discarded());
    QM_FUZZ_CHECK(*strict == plain);
  } else {
    check_error(strict.error());
  }
  read_all_records(text);
  return 0;
}
