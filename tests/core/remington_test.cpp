// The Remington typewriter layout: keys in typewriter order, logical Unicode out.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "core/remington.hpp"
#include "core/text.hpp"

namespace quillmark {
namespace {

std::string u(std::u32string_view s) { return encode_utf8(s); }

TEST(RemingtonKeymap, RowsInAsciiOrderAndUnmappedKeys) {
  // Strictly less, so a repeated key fails as well as a misplaced one.
  for (std::size_t i = 1; i < REMINGTON_KEYMAP.size(); ++i) {
    EXPECT_LT(REMINGTON_KEYMAP[i - 1].key, REMINGTON_KEYMAP[i].key) << "row " << i;
  }
  // Printable ASCII without a row is written as itself.
  const std::string_view unmapped = " !\"#$%&()*+-@\\^_`{|}~D";
  // Checks both directions over the 95 characters 0x20 to 0x7E: the 22 in the list must have no
  // row and the other 73 must have one, so a change to the rows needs a matching change to the
  // list.
  for (char32_t ch = 0x20; ch < 0x7F; ++ch) {
    const bool expect_row = unmapped.find(static_cast<char>(ch)) == std::string_view::npos;
    EXPECT_EQ(remington_key_to_visual(ch).has_value(), expect_row) << static_cast<char>(ch);
  }
  // Values outside printable ASCII: two control characters, a Latin letter, an Odia letter, and
  // U+E001, which the f key writes but which is not itself a key.
  for (char32_t ch : {char32_t{0}, char32_t{0x7F}, char32_t{0xE9}, char32_t{0x0B15}, char32_t{0xE001}}) {
    EXPECT_FALSE(remington_key_to_visual(ch).has_value());
  }
}

TEST(RemingtonKeymap, NamedRows) {
  // One key can write several scalars (/ gives three), and two keys can share an output (u and P).
  // The e, f and Z keys write private-use markers, which remington_to_unicode turns into real
  // signs.
  const std::pair<char32_t, std::u32string_view> cases[] = {
      {U'\'', U"\u0B27"}, {U',', U"\u0B09"},  {U'.', U"\u0964"},         {U'/', U"\u0B15\u0B4D\u0B37"},
      {U'0', U"\u0B66"},  {U'9', U"\u0B6F"},  {U'>', U"\u0965"},         {U'?', U"\u0B1C\u0B4D\u0B1E"},
      {U'W', U"\u0B4D\u0B2C"}, {U'Y', U"\u0B4D\u0B5F"}, {U'Z', U"\uE003"}, {U'[', U"\u0B21\u0B3C"},
      {U']', U"\u0B22\u0B3C"}, {U'd', U"\u0B4D"}, {U'e', U"\uE002"},     {U'f', U"\uE001"},
      {U'u', U"\u0B2F"},  {U'P', U"\u0B2F"},  {U'U', U"\u0B5F"},         {U'z', U"\u0B4D\u0B30"},
      {U'Q', U"\u0B42"},  {U'w', U"\u0B42"},  {U'y', U"\u0B23"},
  };
  for (const auto& [key, output] : cases) {
    const auto got = remington_key_to_visual(key);
    ASSERT_TRUE(got.has_value()) << static_cast<char>(key);
    EXPECT_EQ(*got, u(output)) << static_cast<char>(key);
  }
}

TEST(Remington, TypedSequences) {
  // Keys come in typewriter order, results in logical order. In fsZ the i-sign is typed first and
  // the repha last, yet ର୍ goes to the front and the sign to the end. In esk the halves on either
  // side of the consonant merge into the single sign U+0B4B.
  const std::pair<std::string_view, std::u32string_view> cases[] = {
      {"s", U"\u0B15"},
      {"sk", U"\u0B15\u0B3E"},
      {"fs", U"\u0B15\u0B3F"},
      {"es", U"\u0B15\u0B47"},
      {"esk", U"\u0B15\u0B4B"},
      {"esK", U"\u0B15\u0B4C"},
      {"sZ", U"\u0B30\u0B4D\u0B15"},
      {"fsZ", U"\u0B30\u0B4D\u0B15\u0B3F"},
      {"iZk", U"\u0B30\u0B4D\u0B2A\u0B3E"},
      {"sdB", U"\u0B15\u0B4D\u0B37"},
      {"/", U"\u0B15\u0B4D\u0B37"},
      {"?", U"\u0B1C\u0B4D\u0B1E"},
      {"sY", U"\u0B15\u0B4D\u0B5F"},
      {"sW", U"\u0B15\u0B4D\u0B2C"},
      {"sz", U"\u0B15\u0B4D\u0B30"},
      {"mk", U"\u0B06"},
      {"emk", U"\u0B13"},
      {"emK", U"\u0B14"},
      {"ms", U"\u0B05\u0B15"},
      {"fsk", U"\u0B15\u0B3F"},  // the pre-base i-sign replaces a sign typed after
      {"f", U"\u0B3F"},
      {"e", U"\u0B47"},
      {"Z", U"\u0B30\u0B4D"},
      {"d", U"\u0B4D"},
      {"12", U"\u0B67\u0B68"},
      {"s.", U"\u0B15\u0964"},
      {"esA", U"\u0B15\u0B47\u0B01"},
      {"u", U"\u0B2F"},
      {"P", U"\u0B2F"},
      {"U", U"\u0B5F"},
      {"D", U"D"},
      {"(", U"("},
      {"s s", U"\u0B15 \u0B15"},
      {"", U""},
      {"esdBk", U"\u0B15\u0B4D\u0B37\u0B4B"},  // the e-sign attaches to the whole cluster
      {"[f", U"\u0B21\u0B3C\u0B3F"},           // a pre-base marker with no consonant after it stays a sign
  };
  for (const auto& [keys, expected] : cases) {
    EXPECT_EQ(remington_to_unicode(keys), u(expected)) << keys;
  }
}

TEST(Remington, NonAsciiAndInvalidInputPassThrough) {
  EXPECT_EQ(remington_to_unicode("\xC3\xA9s"), u(U"\u00E9\u0B15"));
  // Text already in logical order keeps it: U+0B47 is the real e-sign, not the marker U+E002 that
  // the e key writes.
  EXPECT_EQ(remington_to_unicode(u(U"\u0B15\u0B47")), u(U"\u0B15\u0B47"));
  EXPECT_EQ(remington_to_unicode("\xFFs"), u(U"\uFFFD\u0B15"));
}

}  // namespace
}  // namespace quillmark
