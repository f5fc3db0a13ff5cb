/*
 * Feeds JSON text to the strict parser and to record readers, then checks the values that come out
 * and the wording of the errors. parse_json_strict judges syntax, duplicate names and nesting for
 * a whole document; the record readers go on to bind members to typed fields through read_record
 * and a callback on RecordReader. Both return std::expected, so a test must establish which side
 * is held before it touches the value or the error. The cases sit in tables walked by a loop, with
 * the body added to the failure message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/settings/json_reader.hpp"

using namespace quillmark;

namespace {

// Holds the error text of a failed read, or nothing.
template <class T>
std::string error_of(const std::expected<T, std::string>& r) {
  // An accepted read gives the empty string, so callers assert that the text is not empty to prove
  // the read failed.
  return r ? std::string() : r.error();
}

}  // namespace

// The last case surrounds the object with blanks, a tab and line ends: whitespace around the
// document is accepted, while other trailing text is a syntax error.
TEST(JsonReader, TypingConfigAcceptedForms) {
  struct Case {
    const char* body;
    TypingConfig want;
  };
  const Case cases[] = {
      {R"({"enabled":true,"layout":"remington","encoding":"akruti99","odia_numerals":false})",
       {true, InputLayout::Remington, FontEncoding::Akruti99, false}},
      // Member order does not matter; unknown members (the settings page sends one) are skipped.
      {R"({"odia_numerals":true,"encoding":"srilipi","extra":{"a":[1,2]},"layout":"phonetic","enabled":false})",
       {false, InputLayout::Phonetic, FontEncoding::Srilipi, true}},
      // The array form lists the members in declared order.
      {R"([true,"phonetic","akruti06",true])", {true, InputLayout::Phonetic, FontEncoding::Akruti06, true}},
      {" \n\t{\"enabled\":false,\"layout\":\"remington\",\"encoding\":\"akruti98\",\"odia_numerals\":true}\r\n",
       {false, InputLayout::Remington, FontEncoding::Akruti98, true}},
  };
  for (const auto& c : cases) {
    auto r = read_typing_config(c.body);
    // The streamed r.error() is evaluated only when the assertion fails, so it is not called on a
    // successful result. ASSERT also ends the test here, which keeps the next line from
    // dereferencing an error.
    ASSERT_TRUE(r.has_value()) << c.body << ": " << r.error();
    EXPECT_EQ(*r, c.want) << c.body;
  }
}

TEST(JsonReader, TypingConfigErrorsNameTheFault) {
  struct Case {
    const char* body;
    std::vector<std::string> must_contain;
  };
  // An empty object is reported by its first missing member, "enabled". In the array form position
  // decides: two elements fill "enabled" and "layout", so "encoding" is the one named, and a fifth
  // element is an error of length. Variant names are matched with their case, so "Phonetic" is
  // unknown although "phonetic" is valid.
  const Case cases[] = {
      {R"({"enabled":true,"layout":"phonetic","encoding":"unicode"})", {"missing member \"odia_numerals\""}},
      {R"({})", {"missing member \"enabled\""}},
      {R"({"enabled":true,"enabled":false,"layout":"phonetic","encoding":"unicode","odia_numerals":true})",
       {"duplicate member \"enabled\""}},
      {R"({"enabled":true,"layout":"Phonetic","encoding":"unicode","odia_numerals":true})",
       {"unknown variant", "\"layout\"", "\"Phonetic\""}},
      {R"({"enabled":true,"layout":"phonetic","encoding":"UNICODE","odia_numerals":true})",
       {"unknown variant", "\"encoding\""}},
      {R"({"enabled":"true","layout":"phonetic","encoding":"unicode","odia_numerals":true})",
       {"member \"enabled\"", "expected a boolean", "found a string"}},
      {R"({"enabled":true,"layout":1,"encoding":"unicode","odia_numerals":true})", {"member \"layout\""}},
      {R"({"enabled":true,"layout":"phonetic","encoding":"unicode","odia_numerals":null})",
       {"member \"odia_numerals\"", "found null"}},
      {R"([true,"phonetic"])", {"missing member \"encoding\""}},
      {R"([true,"phonetic","unicode",true,1])", {"invalid length 5"}},
      {R"("enabled")", {"expected an object or an array", "found a string"}},
      {R"(42)", {"found an integer"}},
  };
  for (const auto& c : cases) {
    std::string e = error_of(read_typing_config(c.body));
    ASSERT_FALSE(e.empty()) << c.body;
    // Each fragment must occur somewhere in the text, in whatever order, so the wording around
    // them may change without breaking the test.
    for (const auto& part : c.must_contain) EXPECT_NE(e.find(part), std::string::npos) << c.body << " -> " << e;
  }
}

TEST(JsonReader, SyntaxErrorsAreErrorsWithAPosition) {
  // This parser knows nothing of record members, so a body that lacks some of them still fails
  // here for its syntax alone.
  const char* bodies[] = {
      "",
      "   ",
      "{",
      R"({"enabled":true,})",
      R"({"enabled":tru})",
      R"({"enabled":true} x)",         // trailing text
      R"({"enabled":true} {})",        // two documents
      R"(/* c */ {"enabled":true})",   // no comments
      "{\"enabled\":\"a\x01\"}",      // control character in a string
      R"({"s":"\ud800"})",             // lone surrogate escape
      R"({"n":1e400})",                // overflows a double
      "\xEF\xBB\xBF{}",                // byte-order mark
  };
  for (const char* body : bodies) {
    auto r = parse_json_strict(body);
    ASSERT_FALSE(r.has_value()) << body;
    EXPECT_FALSE(r.error().empty());
    // The nlohmann JSON library begins its exception texts with this prefix; callers must get a
    // text without it.
    EXPECT_EQ(r.error().find("[json.exception"), std::string::npos) << r.error();
  }
  // The stray bracket follows one line break, so lines are counted from 1.
  auto r = parse_json_strict("{\n  \"a\": ]");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("line 2"), std::string::npos) << r.error();
}

TEST(JsonReader, DuplicateAnywhereIsAnError) {
  // Also inside a member the record itself does not read.
  auto r = parse_json_strict(R"({"x":{"k":1,"k":2},"y":[{"a":1},{"a":2}]})");
  // Only "k" is repeated within one object. The two "a" members belong to separate array elements,
  // so names have to be tracked per object and not per document.
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("duplicate member \"k\""), std::string::npos) << r.error();
  // The same name in sibling objects is fine.
  EXPECT_TRUE(parse_json_strict(R"([{"a":1},{"a":2},{"b":{"a":3}}])").has_value());
}

TEST(JsonReader, ParsedDocumentKeepsValues) {
  auto r = parse_json_strict(R"({"a":[1,-2,3.5,"x\u00e9",null,true,{"b":{}}],"c":18446744073709551615})");
  ASSERT_TRUE(r.has_value()) << r.error();
  const auto& d = *r;
  EXPECT_EQ(d["a"][0].get<int>(), 1);
  EXPECT_EQ(d["a"][1].get<int>(), -2);
  EXPECT_DOUBLE_EQ(d["a"][2].get<double>(), 3.5);
  EXPECT_EQ(d["a"][3].get<std::string>(), "x\xC3\xA9");
  EXPECT_TRUE(d["a"][4].is_null());
  EXPECT_TRUE(d["a"][6]["b"].is_object());
  // This is the largest 64-bit unsigned value. It fits neither a signed 64-bit integer nor,
  // exactly, a double, so equality shows that it was kept as an unsigned integer.
  EXPECT_EQ(d["c"].get<std::uint64_t>(), 18446744073709551615ull);
}

// One bad byte empties the whole text; it is not cut out or replaced. In the last array the bad
// byte comes after a complete document, so the check has to cover the text to its end.
TEST(JsonReader, BodyThatIsNotUtf8CountsAsEmpty) {
  EXPECT_EQ(body_as_utf8("{\"a\":1}"), "{\"a\":1}");
  EXPECT_EQ(body_as_utf8("{\"a\":\"\xE0\xAC\x95\"}"), "{\"a\":\"\xE0\xAC\x95\"}");
  EXPECT_EQ(body_as_utf8("{\"a\":\"\xFF\"}"), "");
  EXPECT_EQ(body_as_utf8("[true,\"phonetic\",\"unicode\",true]\xC0"), "");
  // Empty text then fails like any other empty body.
  EXPECT_FALSE(read_typing_config(body_as_utf8("[true,\"phonetic\",\"unicode\",true]\xC0")).has_value());
}

namespace {

// The defaults differ from zero, so a field that was left alone can be told from one that was
// cleared or set to 0.
struct Numbers {
  std::int32_t i = -1;
  std::uint8_t u = 82;
  float f = 1.0f;
};

std::expected<Numbers, std::string> read_numbers(std::string_view text) {
  // Each name appears twice, in the list and in the callback that binds it to a field. The array
  // form goes by position: [5,9] sets i and u and leaves f at its default.
  return read_record<Numbers>(text, {"i", "u", "f"}, [](RecordReader& r, Numbers& n) {
    r.required("i", n.i).optional("u", n.u).optional("f", n.f);
  });
}

}  // namespace

TEST(JsonReader, NumbersInRange) {
  struct Case {
    const char* body;
    std::int32_t i;
    std::uint8_t u;
    float f;
  };
  // The limits of both integer types are themselves accepted: 2147483647 and -2147483648 for i, 0
  // and 255 for u. A float member also takes a number written as an integer, so 2 reads as 2.0f.
  const Case cases[] = {
      {R"({"i":0})", 0, 82, 1.0f},  // absent optional members keep the record's defaults
      {R"({"i":2147483647,"u":255,"f":2})", 2147483647, 255, 2.0f},
      {R"({"i":-2147483648,"u":0,"f":-1.25})", -2147483648, 0, -1.25f},
      {R"({"i":7,"f":1.5e3})", 7, 82, 1500.0f},
      {R"([5,9])", 5, 9, 1.0f},
  };
  for (const auto& c : cases) {
    auto r = read_numbers(c.body);
    ASSERT_TRUE(r.has_value()) << c.body << ": " << r.error();
    EXPECT_EQ(r->i, c.i) << c.body;
    EXPECT_EQ(r->u, c.u) << c.body;
    EXPECT_FLOAT_EQ(r->f, c.f) << c.body;
  }
}

TEST(JsonReader, NumbersOutOfRangeOrOfTheWrongKind) {
  struct Case {
    const char* body;
    const char* member;
    const char* fault;
  };
  // The integer kind depends on how the number is written, so 5.0 is refused although it is whole.
  // 1e39 fits a double and therefore parses, but it exceeds the largest float, about 3.4e38, and
  // is refused only when stored in f.
  const Case cases[] = {
      {R"({"i":2147483648})", "\"i\"", "out of range"},
      {R"({"i":-2147483649})", "\"i\"", "out of range"},
      {R"({"i":18446744073709551615})", "\"i\"", "out of range"},
      {R"({"i":5.0})", "\"i\"", "expected an integer"},
      {R"({"i":"5"})", "\"i\"", "expected an integer"},
      {R"({"i":1,"u":256})", "\"u\"", "out of range 0 to 255"},
      {R"({"i":1,"u":-1})", "\"u\"", "out of range"},
      {R"({"i":1,"u":true})", "\"u\"", "expected an integer"},
      {R"({"i":1,"f":1e39})", "\"f\"", "out of range"},
      {R"({"i":1,"f":"1"})", "\"f\"", "expected a number"},
  };
  for (const auto& c : cases) {
    std::string e = error_of(read_numbers(c.body));
    ASSERT_FALSE(e.empty()) << c.body;
    EXPECT_NE(e.find(c.member), std::string::npos) << c.body << " -> " << e;
    EXPECT_NE(e.find(c.fault), std::string::npos) << c.body << " -> " << e;
  }
}

TEST(JsonReader, NullableMembersAndFirstErrorWins) {
  struct Sel {
    std::optional<std::string> name;
    std::optional<bool> flag;
  };
  auto read_sel = [](std::string_view text) {
    return read_record<Sel>(text, {"name", "flag"}, [](RecordReader& r, Sel& s) {
      r.optional("name", s.name).optional("flag", s.flag);
    });
  };
  auto a = read_sel("{}");
  ASSERT_TRUE(a.has_value());
  EXPECT_FALSE(a->name.has_value());
  EXPECT_FALSE(a->flag.has_value());
  auto b = read_sel(R"({"name":null,"flag":false})");
  ASSERT_TRUE(b.has_value());
  EXPECT_FALSE(b->name.has_value());
  // Comparing with an engaged optional tells a false that was read from a null or absent member,
  // which leaves the field empty.
  EXPECT_EQ(b->flag, std::optional<bool>(false));
  auto c = read_sel(R"({"name":"Kalinga","flag":null})");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->name, std::optional<std::string>("Kalinga"));
  // Both members have the wrong type; the error must be about "name", which the callback reads
  // first.
  auto d = read_sel(R"({"name":3,"flag":"x"})");
  ASSERT_FALSE(d.has_value());
  EXPECT_NE(d.error().find("member \"name\""), std::string::npos) << d.error();
  EXPECT_NE(d.error().find("a string or null"), std::string::npos) << d.error();
}

TEST(JsonReader, NestingDeeperThanAnyRecordIsRefused) {
  // Depth counts containers only: depth 2 gives [[1]] or {"k":{"k":1}}, and the number inside adds
  // no level.
  auto nested = [](std::size_t depth, char open, char close) {
    std::string inner = open == '{' ? "" : "1";
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += open == '{' ? std::string("{\"k\":") : std::string(1, open);
    s += open == '{' ? "1" : inner;
    for (std::size_t i = 0; i < depth; ++i) s += close;
    return s;
  };
  struct Case {
    std::string text;
    bool refused;
  };
  // The limit itself is accepted and one more is refused. The mixed case opens nine containers,
  // objects and arrays counted together, which is one over the limit of 8.
  const Case cases[] = {
      {nested(MAX_JSON_NESTING, '[', ']'), false},
      {nested(MAX_JSON_NESTING, '{', '}'), false},
      {nested(MAX_JSON_NESTING + 1, '[', ']'), true},
      {nested(MAX_JSON_NESTING + 1, '{', '}'), true},
      // Mixed, and inside a member the record would skip.
      {R"({"enabled":true,"x":[{"a":[{"b":[{"c":[[]]}]}]}]})", true},
      // Unclosed: refused for its depth, not read to the end first.
      {std::string(4u << 20, '['), true},
      {"{\"a\":" + std::string(1000, '['), true},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters because one of the texts is 4 MiB long.
    SCOPED_TRACE(c.text.substr(0, 60));
    auto r = parse_json_strict(c.text);
    if (!c.refused) {
      EXPECT_TRUE(r.has_value()) << r.error();
      continue;
    }
    ASSERT_FALSE(r.has_value());
    // Comparing the whole text matters for the unclosed cases, which would otherwise also pass
    // with an error about the missing brackets.
    EXPECT_EQ(r.error(), "nesting deeper than " + std::to_string(MAX_JSON_NESTING) + " levels");
  }
  // A record reader reports the same text.
  EXPECT_EQ(error_of(read_typing_config(std::string(1u << 20, '['))), "nesting deeper than 8 levels");
}

TEST(JsonReader, TextMembersOverTheirCapNameTheMember) {
  struct Named {
    std::string mode = "dark";
    std::optional<std::string> font;
    std::string free;
  };
  auto read_named = [](std::string_view text) {
    return read_record<Named>(text, {"mode", "font", "free"}, [](RecordReader& r, Named& n) {
      // The third argument caps the text in bytes. "free" has no cap, and the first case passes
      // 10000 bytes through it.
      r.required("mode", n.mode, 4).optional("font", n.font, 6).optional("free", n.free);
    });
  };
  struct Case {
    std::string body;
    const char* fault;  // empty: accepted
  };
  // Text exactly at its cap is accepted, four bytes for mode and six for font; one byte more is
  // refused.
  const Case cases[] = {
      {R"({"mode":"abcd","font":"abcdef","free":")" + std::string(10000, 'x') + "\"}", ""},
      {R"({"mode":"abcde"})", "member \"mode\": text of 5 bytes, longer than 4"},
      {R"({"mode":"ab","font":"abcdefg"})", "member \"font\": text of 7 bytes, longer than 6"},
      // Bytes of UTF-8, not characters: two Odia letters are six bytes.
      {"{\"mode\":\"a\",\"font\":\"\xE0\xAC\x95\xE0\xAC\x96\"}", ""},
      {"{\"mode\":\"\xE0\xAC\x95\xE0\xAC\x96\"}", "member \"mode\": text of 6 bytes, longer than 4"},
      {R"({"mode":"ab","font":null})", ""},
      {R"({"mode":5})", "member \"mode\": expected a string"},
  };
  for (const auto& c : cases) {
    auto r = read_named(c.body);
    if (*c.fault == '\0') {
      EXPECT_TRUE(r.has_value()) << c.body.substr(0, 80) << ": " << error_of(r);
    } else {
      // If the body was wrongly accepted, error_of gives an empty string, the search finds nothing
      // and the check fails without reading an error that is not there.
      EXPECT_NE(error_of(r).find(c.fault), std::string::npos) << c.body.substr(0, 80) << " -> " << error_of(r);
    }
  }
}
