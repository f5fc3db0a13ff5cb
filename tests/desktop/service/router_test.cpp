#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/converter.hpp"
#include "core/remington.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/fonts/font_apply.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "desktop/settings/persistence.hpp"
#include "desktop/settings/preferences.hpp"
#include "desktop/product/product.hpp"
#include "desktop/service/router.hpp"
#include "desktop/settings/program_status.hpp"
#include "desktop/document/docx_convert.hpp"
#include "tests/desktop/document/zip_fixture.hpp"
#include "tests/desktop/service/service_call.hpp"
#include "tests/desktop/service/state_built_whole.hpp"

using namespace quillmark;
using nlohmann::ordered_json;

namespace {

// Nothing listens on this port. It only has to be the same number in the AppState and in the Host
// headers the tests send, because the caller check compares the two.
constexpr std::uint16_t PORT = 41995;

// Must run before the code under test looks up its data folder, or that code would find the real
// user's folder.
void set_env(const char* name, const std::string& value) {
#ifdef _WIN32
  // Sets both the C runtime's copy of the environment and the process's own, so code that reads
  // through getenv and code that reads through the Windows API see the same value.
  _putenv_s(name, value.c_str());
  SetEnvironmentVariableA(name, value.c_str());
#else
  // The final 1 overwrites an existing value. HOME is normally set already, and without the
  // overwrite the tests would write into the real home folder.
  setenv(name, value.c_str(), 1);
#endif
}

// Every test here shares one process: one session, one font state, one appearance.
// The appearance file goes to a private folder, and the font state sees a fixed set of
// fonts instead of the machine's.
class RouterTest : public ::testing::Test {
 protected:
  // The order matters: the environment must point at the private folder before settings are read
  // or written, and the scanner and hooks must be in place before get_font_catalog(true) loads the
  // fonts.
  static void SetUpTestSuite() {
    // The random suffix keeps two runs on the same machine from sharing a folder, and so from
    // deleting each other's files at the end.
    data_dir() = std::filesystem::temp_directory_path() / ("qm-router-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(data_dir());
    set_env("APPDATA", data_dir().string());
    set_env("HOME", data_dir().string());
    // The three entries cover the cases the selection tests need: a legacy font with its own
    // encoding, a font that implies no encoding (nullopt), and a Unicode font. FontSelection
    // depends on the first two by name.
    set_font_scanner_for_testing([] {
      return std::vector<InstalledFontEntry>{
          {"AkrutiOriSarala-99", SystemFontCategory::Akruti99, FontEncoding::Akruti99},
          {"Arial", SystemFontCategory::GeneralSystem, std::nullopt},
          {"Kalinga", SystemFontCategory::OdiaUnicode, FontEncoding::Unicode},
      };
    });
    set_external_app_hooks_for_testing(ExternalAppHooks{[](std::intptr_t) {}, [](const std::string&) {
                                                          return std::optional<std::string>("OK");
                                                        }});
    // The font state may exist already (other suites share the process): load our fonts.
    get_font_catalog(true);
    // No apply jobs in the background, so that state replies stay comparable.
    set_auto_apply_to_apps(false);
  }
  // Uses the error_code overload, so a file that is still held open cannot turn the cleanup into
  // an exception after the tests have passed.
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(data_dir(), ec);
  }
  // A function-local static gives the suite one path object with no definition outside the class.
  // It returns a reference because SetUpTestSuite assigns through it.
  static std::filesystem::path& data_dir() {
    static std::filesystem::path dir;
    return dir;
  }

  void SetUp() override {
    // Each test starts from the default typing configuration.
    state.hook.update_config(TypingConfig{});
  }

  HttpResponse call(std::string method, std::string target, std::string body = "", HttpHeaders extra = {}) {
    return testing_support::call_service(state, PORT, std::move(method), std::move(target), std::move(body),
                                         std::move(extra));
  }

  // googletest builds a new fixture, and so a new AppState, for each test. The session behind
  // HookController is shared all the same, which is why SetUp has to reset it.
  AppState state{HookController{}, default_setup_file_path(), PORT};
};

// Headers are compared as an ordered list, so a reply with the same four in another order fails.
// ConvertDocument copies this list and changes the copy for its file reply.
const HttpHeaders& cross_origin_headers() {
  static const HttpHeaders h = {{"Content-Type", "application/json; charset=utf-8"},
                                {"Access-Control-Allow-Origin", "*"},
                                {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
                                {"Access-Control-Allow-Headers", "Content-Type"}};
  return h;
}

// ordered_json keeps members in the order they were written, so comparing this list checks the
// order of the reply's members as well as their names.
std::vector<std::string> keys_of(const ordered_json& j) {
  std::vector<std::string> k;
  for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
  return k;
}

// Throws on text that is not JSON, which fails the calling test; no separate check for well-formed
// bodies is needed.
ordered_json body_json(const HttpResponse& r) { return ordered_json::parse(r.body); }

}  // namespace

// "b" is added before "a" and must come out first, which shows that members are not sorted. Status
// 418 is one no route here returns, so it can only come from the argument.
TEST(JsonResponse, CompactBodyAndTheFourHeadersInOrder) {
  ordered_json v;
  v["b"] = 1;
  v["a"] = "x y";
  auto r = json_response(v, 418);
  EXPECT_EQ(r.status, 418u);
  EXPECT_EQ(r.headers, cross_origin_headers());
  EXPECT_EQ(r.body, R"({"b":1,"a":"x y"})");
  // Invalid UTF-8 in a value never loses the reply.
  auto bad = json_response(ordered_json{{"s", std::string("a\xFF")}}, 200);
  // The lone byte FF is replaced by U+FFFD, which is EF BF BD in UTF-8. A strict dump would throw
  // instead, and the caller would get no reply.
  EXPECT_EQ(bad.body, "{\"s\":\"a\xEF\xBF\xBD\"}");
}

// The exact header list also proves that the page goes out without the cross-origin headers the
// API replies carry.
TEST_F(RouterTest, PageHasOnlyItsContentType) {
  for (const char* target : {"/", "/index.html"}) {
    auto r = call("GET", target);
    EXPECT_EQ(r.status, 200u) << target;
    EXPECT_EQ(r.headers, (HttpHeaders{{"Content-Type", "text/html; charset=utf-8"}})) << target;
    EXPECT_EQ(r.body, index_html()) << target;
  }
  EXPECT_FALSE(index_html().empty());
}

TEST_F(RouterTest, PageFontsAreServedByTheProgramAndKept) {
  struct Case {
    const char* target;
    const char* content_type;
    std::string_view magic;  // the font file's first bytes
  };
  // The TrueType signature starts with a zero byte, so its view is given a length of 4. Built from
  // the plain literal it would stop at that zero and be empty, and starts_with would then accept
  // any body.
  const Case cases[] = {
      {"/fonts/inter-regular.otf", "font/otf", "OTTO"},
      {"/fonts/noto-sans-oriya-regular.ttf", "font/ttf", std::string_view("\0\1\0\0", 4)},
  };
  const std::string page(index_html());
  for (const Case& c : cases) {
    auto r = call("GET", c.target);
    EXPECT_EQ(r.status, 200u) << c.target;
    EXPECT_EQ(r.headers, (HttpHeaders{{"Content-Type", c.content_type},
                                      {"Cache-Control", "public, max-age=31536000, immutable"}}))
        << c.target;
    // A lower bound rather than an exact size: it catches an empty or cut-off font, yet lets the
    // font file be replaced by another build.
    EXPECT_GT(r.body.size(), 50000u) << c.target;
    EXPECT_TRUE(r.body.starts_with(c.magic)) << c.target;
    // Ties the page to the routes: if a font is renamed in one place and not the other, the page
    // would ask for a target that answers 404.
    EXPECT_NE(page.find(std::string("url('") + c.target + "')"), std::string::npos) << c.target;
    EXPECT_EQ(call("POST", c.target).status, 404u) << c.target;
    // Targets are matched whole, so even a harmless query string makes a font target unknown. A
    // changed font therefore needs a new name, since the reply lets browsers keep the old one for
    // a year.
    EXPECT_EQ(call("GET", std::string(c.target) + "?v=1").status, 404u) << c.target;
  }
  EXPECT_EQ(call("GET", "/fonts/").status, 404u);
  // Matching is case-sensitive, although the same name in lower case is served above.
  EXPECT_EQ(call("GET", "/fonts/Inter-Regular.otf").status, 404u);
  // Nothing on the page comes from anywhere but the program.
  EXPECT_EQ(page.find("https://"), std::string::npos);
  EXPECT_EQ(page.find("//fonts."), std::string::npos);
}

// The preflight reply does not depend on the route: unknown targets, "*" and targets with a query
// get the same 200, so a 200 here says nothing about whether a route exists.
TEST_F(RouterTest, OptionsAnswersEveryTarget) {
  for (const char* target : {"/", "/api/state", "/nowhere", "*", "/api/config?x=1"}) {
    auto r = call("OPTIONS", target);
    EXPECT_EQ(r.status, 200u) << target;
    EXPECT_EQ(r.headers, cross_origin_headers()) << target;
    EXPECT_EQ(r.body, R"({"ok":true})") << target;
  }
}

TEST_F(RouterTest, UnknownRoutesAndMethodsAre404) {
  struct Case {
    const char* method;
    const char* target;
  };
  // Each entry is one small step away from a route that works: a query, a trailing slash, another
  // letter case, a wrong method or a lower-case method. GET on toggle and rescan must fail because
  // those two change state and are POST only.
  const Case cases[] = {
      {"GET", "/api/state?x=1"}, {"GET", "/api/state/"},      {"GET", "/API/STATE"},   {"GET", "/api/toggle"},
      {"POST", "/api/state"},    {"POST", "/"},               {"HEAD", "/"},           {"PUT", "/api/config"},
      {"DELETE", "/api/state"},  {"get", "/api/state"},       {"GET", ""},             {"GET", "/index.htm"},
      {"GET", "//"},             {"POST", "/api/toggle?x=1"}, {"PATCH", "/api/fonts"}, {"GET", "/api/fonts/rescan"},
  };
  for (const auto& c : cases) {
    auto r = call(c.method, c.target);
    EXPECT_EQ(r.status, 404u) << c.method << " " << c.target;
    EXPECT_EQ(r.headers, cross_origin_headers());
    EXPECT_EQ(r.body, R"({"error":"Not found"})") << c.method << " " << c.target;
  }
}

TEST_F(RouterTest, StateEndsWithTheHooksHealth) {
  for (auto [health, name] : {std::pair{HookHealth::Failed, "failed"}, std::pair{HookHealth::Running, "running"}}) {
    set_hook_health(health);
    const std::string body = call("GET", "/api/state").body;
    const std::string tail = std::string(",\"hook\":\"") + name + "\"}";
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
  }
}

TEST_F(RouterTest, StateCarriesConstantsConfigAppearanceAndFontsInOrder) {
  auto r = call("GET", "/api/state");
  ASSERT_EQ(r.status, 200u);
  EXPECT_EQ(r.headers, cross_origin_headers());
  auto j = body_json(r);
  EXPECT_EQ(keys_of(j), (std::vector<std::string>{"version", "build_number", "build_tag", "exe_filename",
                                                  "setup_filename", "setup_file_path", "dictionary_version", "config",
                                                  "appearance", "fonts", "hook"}));
  EXPECT_EQ(j["version"], "1.0.15");
  EXPECT_EQ(j["build_number"], "15");
  EXPECT_EQ(j["build_tag"], "v1.0.15 (Build #15 \xC2\xB7 Release)");
  EXPECT_EQ(j["exe_filename"], "quillmark-odia-v1.0.15.exe");
  EXPECT_EQ(j["setup_filename"], "Quillmark_Odia_Setup_v1.0.15.exe");
  EXPECT_EQ(j["setup_file_path"], "dist\\Quillmark_Odia_Setup_v1.0.15.exe");
  EXPECT_EQ(j["dictionary_version"], "2026.10.1");
  EXPECT_EQ(j["config"].dump(), R"({"enabled":false,"layout":"phonetic","encoding":"unicode","odia_numerals":true})");
  EXPECT_EQ(j["appearance"].dump(), appearance_to_json(get_appearance()).dump());
  EXPECT_EQ(j["fonts"].dump(), font_catalog_to_json(get_font_catalog(false)).dump());
  EXPECT_EQ(j["hook"], "running");
  EXPECT_EQ(call("GET", "/api/fonts").body, font_catalog_to_json(get_font_catalog(false)).dump());
  const std::string rescanned = call("POST", "/api/fonts/rescan").body;
  EXPECT_EQ(rescanned, font_catalog_to_json(get_font_catalog(false)).dump());
  EXPECT_NE(rescanned.find("AkrutiOriSarala-99"), std::string::npos);
}

// SetUp leaves typing off, so the first toggle gives true and the second false. The third turns it
// on again, so the state check below sees a value that differs from the default. The text sent
// with the first call has no effect.
TEST_F(RouterTest, ToggleAlternatesAndStateFollows) {
  auto a = call("POST", "/api/toggle", "ignored body");
  auto b = call("POST", "/api/toggle");
  EXPECT_EQ(a.status, 200u);
  EXPECT_EQ(a.body, R"({"enabled":true})");
  EXPECT_EQ(b.body, R"({"enabled":false})");
  call("POST", "/api/toggle");
  EXPECT_EQ(body_json(call("GET", "/api/state"))["config"]["enabled"], true);
}

TEST_F(RouterTest, ConfigEchoesWhatWasReadAndStoresIt) {
  struct Case {
    std::string body;
    std::string echo;
  };
  // The first body has an extra member, "currentTab", which is dropped from the echo. The second
  // is the array form, where values are taken by position: enabled, layout, encoding,
  // odia_numerals. Both echoes also differ from the default configuration, so an update that was
  // not stored would show.
  const Case cases[] = {
      {R"({"enabled":true,"layout":"remington","encoding":"akruti06","odia_numerals":false,"currentTab":"typing"})",
       R"({"enabled":true,"layout":"remington","encoding":"akruti06","odia_numerals":false})"},
      {R"([false,"phonetic","srilipi",true])",
       R"({"enabled":false,"layout":"phonetic","encoding":"srilipi","odia_numerals":true})"},
  };
  for (const auto& c : cases) {
    auto r = call("POST", "/api/config", c.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(r.status, 200u) << c.body;
    EXPECT_EQ(r.headers, cross_origin_headers());
    EXPECT_EQ(r.body, c.echo) << c.body;
    EXPECT_EQ(body_json(call("GET", "/api/state"))["config"].dump(), c.echo);
  }
}

TEST_F(RouterTest, BadBodiesAre400WithTheReaderText) {
  struct Case {
    const char* target;
    std::string body;
    const char* names;  // part of the error text
  };
  // The cases cover missing, mistyped, repeated and unknown values, then size and depth limits. 4u
  // << 20 is 4194304, the byte count the first "mode" error reports, and MAX_FONT_NAME_BYTES + 1
  // is the shortest name that is too long. The last entry nests inside "extra", so the depth limit
  // also covers members the request has no use for.
  const Case cases[] = {
      {"/api/config", "", "parse error"},
      {"/api/config", R"({"enabled":true,"layout":"phonetic","encoding":"unicode"})", "\"odia_numerals\""},
      {"/api/config", R"({"enabled":true,"layout":"qwerty","encoding":"unicode","odia_numerals":true})",
       "unknown variant"},
      // Valid JSON, but the body is not UTF-8 as a whole: read as empty.
      {"/api/config", "{\"enabled\":true,\"layout\":\"phonetic\",\"encoding\":\"unicode\",\"odia_numerals\":true}\xFF",
       "parse error"},
      {"/api/convert", R"({"input":"x","source":"akruti2000","target":"unicode"})", "\"source\""},
      {"/api/convert", R"({"input":"x","target":"unicode"})", "\"source\""},
      {"/api/convert", R"({"input":7,"source":"unicode","target":"unicode"})", "\"input\""},
      {"/api/preview-typing", R"({"raw_input":"ka","layout":"phonetic","encoding":"unicode"})", "\"odia_numerals\""},
      {"/api/preview-typing", R"({"raw_input":"ka","raw_input":"kha","layout":"phonetic","encoding":"unicode",
         "odia_numerals":true})", "duplicate"},
      {"/api/fonts/select", "", "parse error"},
      {"/api/fonts/select", R"({"font_name":5})", "\"font_name\""},
      {"/api/fonts/select", R"({"auto_apply_to_apps":"yes"})", "\"auto_apply_to_apps\""},
      {"/api/appearance", R"({"mode":"light","transparent":true})", "color_theme"},
      {"/api/appearance", R"({"mode":"light","color_theme":"ocean","transparent":true,"opacity_percent":300})",
       "opacity_percent"},
      // Texts that would be stored and served with every later reply.
      {"/api/appearance", R"({"mode":")" + std::string(4u << 20, 'm') + R"(","color_theme":"ocean","transparent":true})",
       "member \"mode\": text of 4194304 bytes"},
      {"/api/appearance", R"({"mode":"dark","color_theme":")" + std::string(33, 'c') + R"(","transparent":true})",
       "member \"color_theme\""},
      {"/api/fonts/select", R"({"font_name":")" + std::string(1u << 20, 'f') + R"("})", "member \"font_name\""},
      {"/api/fonts/select", R"({"font_name":")" + std::string(MAX_FONT_NAME_BYTES + 1, 'f') + R"("})",
       "member \"font_name\""},
      // Deep nesting is refused at its first bracket past the limit.
      {"/api/config", std::string(4u << 20, '['), "nesting deeper than"},
      {"/api/convert", R"({"input":"x","source":"unicode","target":"unicode","extra":[[[[[[[[[]]]]]]]]]})",
       "nesting deeper than"},
  };
  // Taken once, before the loop. One bad body that changed the configuration, the fonts or the
  // appearance would make the comparison at the end fail.
  const std::string before = call("GET", "/api/state").body;
  for (const auto& c : cases) {
    auto r = call("POST", c.target, c.body);
    EXPECT_EQ(r.status, 400u) << c.target << " " << c.body;
    EXPECT_EQ(r.headers, cross_origin_headers());
    auto j = body_json(r);
    // ASSERT and not EXPECT: without an "error" member the get<std::string>() below would throw on
    // a null value and hide which body was at fault.
    ASSERT_TRUE(j.contains("error")) << r.body;
    EXPECT_EQ(keys_of(j).size(), 1u);
    EXPECT_NE(j["error"].get<std::string>().find(c.names), std::string::npos) << c.body << " -> " << r.body;
  }
  // None of them changed anything.
  EXPECT_EQ(call("GET", "/api/state").body, before);
}

// The expected body is the direct result of convert_batch, so this checks that the route passes
// the text and both encodings on in the right order, not that the conversion itself is right.
TEST_F(RouterTest, ConvertAnswersTheBatchResult) {
  const std::string input = "\xE0\xAC\xAE\xE0\xAD\x81\xE0\xAC\x81 \xE0\xAC\x86\xE0\xAC\x9C\xE0\xAC\xBF";  // ମୁଁ ଆଜି
  ordered_json req;
  req["input"] = input;
  req["source"] = "unicode";
  req["target"] = "akruti99";
  auto r = call("POST", "/api/convert", req.dump());
  EXPECT_EQ(r.status, 200u);
  EXPECT_EQ(r.headers, cross_origin_headers());
  EXPECT_EQ(r.body, conversion_result_to_json(convert_batch(input, FontEncoding::Unicode, FontEncoding::Akruti99)));
  auto j = body_json(r);
  // Characters are counted as code points and not bytes: three for the first word, one space and
  // three for the second make 7, while the UTF-8 text is 19 bytes long.
  EXPECT_EQ(j["input_chars"], 7);
  // The array form works for request records too.
  auto a = call("POST", "/api/convert", ordered_json::array({input, "unicode", "akruti99"}).dump());
  EXPECT_EQ(a.body, r.body);
  EXPECT_EQ(j["unrepresentable_count"], 0);
  EXPECT_EQ(j["unrepresentable"], ordered_json::array());
}

// The reply says what the target font cannot show, and legacy text copied from a
// symbol font (private use U+F020..U+F0FF) reads as its glyph bytes.
TEST_F(RouterTest, ConvertReportsWhatCannotBeShownAndReadsSymbolFontText) {
  auto shree = body_json(call("POST", "/api/convert", R"({"input":"a; b;","source":"unicode","target":"srilipi"})"));
  EXPECT_EQ(shree["output"], "a; b;");
  // The count covers each occurrence while the list names each character once, in order of first
  // appearance: a, ;, b and ; make 4, but the list has three entries. The space can be shown and
  // is not counted. The characters still pass through to the output unchanged.
  EXPECT_EQ(shree["unrepresentable_count"], 4);
  EXPECT_EQ(shree["unrepresentable"], ordered_json::array({"a", ";", "b"}));
  // U+F040 and U+F0FB are read as the glyph bytes 40 and FB, which together form the single letter
  // expected below.
  auto symbol = body_json(call("POST", "/api/convert", R"({"input":"\uF040\uF0FB","source":"akruti99","target":"unicode"})"));
  EXPECT_EQ(symbol["output"], "\xE0\xAC\x86");  // ଆ
  EXPECT_EQ(symbol["unrepresentable_count"], 0);
}

TEST_F(RouterTest, ConvertDocumentAnswersTheConvertedFileOrAnError) {
  // A minimal document with one run, whose font name marks its text as legacy.
  const std::string doc = test::stored_zip(
      {{"word/document.xml",
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
        "<w:rPr><w:rFonts w:ascii=\"AkrutiOriSarala-99\"/></w:rPr><w:t>KY</w:t></w:r></w:p></w:body></w:document>"}});
  // The font name mixes both ways of writing a space in a query, "+" and "%20"; each must decode
  // to a space to give the "Noto Sans Oriya" used in the options below.
  auto r = call("POST", "/api/convert-document?from=akruti99&to=unicode&font=Noto+Sans%20Oriya", doc);
  ASSERT_EQ(r.status, 200u) << r.body;
  const DocumentOptions options{FontEncoding::Akruti99, FontEncoding::Unicode, "Noto Sans Oriya", ""};
  const auto want = convert_document(doc, options).value();
  EXPECT_EQ(r.body, want.bytes);
  // The file reply starts from the usual four headers with the content type replaced. The report
  // travels in a header because the body is the file itself, and a browser hides such a header
  // from scripts of another origin unless Access-Control-Expose-Headers names it.
  HttpHeaders headers = cross_origin_headers();
  headers[0].second = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
  headers.emplace_back("Access-Control-Expose-Headers", "X-Quillmark-Report");
  headers.emplace_back("X-Quillmark-Report", document_report_json(want.report));
  EXPECT_EQ(r.headers, headers);

  struct Bad {
    std::string target, body, error;
  };
  for (const Bad& b : std::initializer_list<Bad>{
           {"/api/convert-document?to=unicode", doc, "missing query parameter 'from'"},
           {"/api/convert-document?from=akruti99&to=klingon", doc, "unknown encoding in 'to'"},
           {"/api/convert-document?from=akruti99&to=unicode", "plain text", "save them as .docx first"},
           {"/api/convert-document?from=akruti99&to=unicode&font=%ZZ", doc, "bad escape in query parameter 'font'"},
       }) {
    auto e = call("POST", b.target, b.body);
    EXPECT_EQ(e.status, 400u) << b.target;
    // Errors go back to the JSON content type and carry no report header, so a client can tell the
    // two kinds of reply apart by status or by type.
    EXPECT_EQ(e.headers, cross_origin_headers());
    EXPECT_NE(body_json(e)["error"].get<std::string>().find(b.error), std::string::npos) << e.body;
  }
}

TEST_F(RouterTest, PreviewComposesWithoutTouchingTheSession) {
  call("POST", "/api/toggle");  // typing on, to see that the preview leaves it alone
  const std::string config_before = body_json(call("GET", "/api/state"))["config"].dump();

  auto r = call("POST", "/api/preview-typing",
                R"({"raw_input":"mun aaji 12","layout":"phonetic","encoding":"akruti99","odia_numerals":true})");
  ASSERT_EQ(r.status, 200u);
  auto j = body_json(r);
  EXPECT_EQ(keys_of(j), (std::vector<std::string>{"unicode_output", "encoded_output"}));
  const std::string unicode = j["unicode_output"];
  // The expected text is the first 19 bytes: six Odia characters of three bytes each and one
  // space. The digits after it are checked separately below.
  EXPECT_EQ(unicode.substr(0, 19), "\xE0\xAC\xAE\xE0\xAD\x81\xE0\xAC\x81 \xE0\xAC\x86\xE0\xAC\x9C\xE0\xAC\xBF");
  EXPECT_NE(unicode.find("\xE0\xAD\xA7\xE0\xAD\xA8"), std::string::npos);  // ୧୨
  // The encoded text is made from the Unicode output, so both members of the reply describe the
  // same composed text.
  EXPECT_EQ(j["encoded_output"], unicode_to_akruti(unicode, FontEncoding::Akruti99));

  auto ascii = body_json(call("POST", "/api/preview-typing",
                              R"({"raw_input":"12","layout":"phonetic","encoding":"unicode","odia_numerals":false})"));
  EXPECT_EQ(ascii["unicode_output"], "12");
  EXPECT_EQ(ascii["encoded_output"], "12");

  // Remington ignores odia_numerals.
  auto rem_on = call("POST", "/api/preview-typing",
                     R"({"raw_input":"fs 12","layout":"remington","encoding":"unicode","odia_numerals":true})");
  auto rem_off = call("POST", "/api/preview-typing",
                      R"({"raw_input":"fs 12","layout":"remington","encoding":"unicode","odia_numerals":false})");
  EXPECT_EQ(rem_on.status, 200u);
  // The two requests differ only in odia_numerals, so equal bodies show that the switch has no
  // effect in this layout.
  EXPECT_EQ(rem_on.body, rem_off.body);
  EXPECT_EQ(body_json(rem_on)["unicode_output"], remington_to_unicode("fs 12"));

  EXPECT_EQ(body_json(call("GET", "/api/state"))["config"].dump(), config_before);
}

// No application window exists in the test process, so each of these routes answers 200 with ok
// false. Missing members, an empty body and text that is not JSON give that same answer here,
// unlike the routes in BadBodiesAre400WithTheReaderText.
TEST_F(RouterTest, WindowRoutesFindNoWindow) {
  struct Case {
    const char* target;
    const char* body;
  };
  const Case cases[] = {
      {"/api/window/frame", R"({"width":540,"height":290,"radius":6})"},
      {"/api/window/frame", R"({"width":540,"height":290,"radius":6,"center":true,"dpr":1.5})"},
      {"/api/window/frame", R"({"width":540})"},
      {"/api/window/frame", ""},
      {"/api/window/move", R"({"dx":5})"},
      {"/api/window/move", R"({"dx":0,"dy":0})"},
      {"/api/window/move", R"({"dx":12,"dy":-7})"},
      {"/api/window/move", "not json"},
      {"/api/window/drag", ""},
      {"/api/window/minimize", "{}"},
      {"/api/window/close", ""},
  };
  for (const auto& c : cases) {
    auto r = call("POST", c.target, c.body);
    EXPECT_EQ(r.status, 200u) << c.target << " " << c.body;
    EXPECT_EQ(r.headers, cross_origin_headers());
    EXPECT_EQ(r.body, R"({"ok":false})") << c.target << " " << c.body;
  }
}

TEST_F(RouterTest, FontSelection) {
  // Switched on first so that the later request to switch it off has something to change. It has
  // to be off again before a font is selected below, or the selection could start an apply job.
  set_auto_apply_to_apps(true);
  // {} changes nothing.
  const auto fonts_before = font_catalog_to_json(get_font_catalog(false));
  auto none = call("POST", "/api/fonts/select", "{}");
  ASSERT_EQ(none.status, 200u);
  auto j = body_json(none);
  EXPECT_EQ(keys_of(j), (std::vector<std::string>{"config", "fonts"}));
  EXPECT_EQ(j["config"].dump(), R"({"enabled":false,"layout":"phonetic","encoding":"unicode","odia_numerals":true})");
  EXPECT_EQ(j["fonts"].dump(), fonts_before.dump());

  // Only the switch.
  auto off = body_json(call("POST", "/api/fonts/select", R"({"font_name":null,"auto_apply_to_apps":false})"));
  EXPECT_EQ(off["fonts"]["auto_apply_to_apps"], false);
  EXPECT_EQ(off["fonts"]["active_font"], fonts_before["active_font"]);
  EXPECT_EQ(off["config"]["encoding"], "unicode");

  // A legacy font switches the typing encoding to its own (auto-apply now off: no
  // apply job runs).
  auto akruti = body_json(call("POST", "/api/fonts/select", R"({"font_name":"AkrutiOriSarala-99"})"));
  EXPECT_EQ(akruti["fonts"]["active_font"], "AkrutiOriSarala-99");
  EXPECT_EQ(akruti["config"]["encoding"], "akruti99");
  EXPECT_EQ(body_json(call("GET", "/api/state"))["config"]["encoding"], "akruti99");

  // A font that implies no encoding leaves it.
  auto arial = body_json(call("POST", "/api/fonts/select", R"({"font_name":"Arial","auto_apply_to_apps":false})"));
  EXPECT_EQ(arial["fonts"]["active_font"], "Arial");
  EXPECT_EQ(arial["fonts"]["auto_apply_to_apps"], false);
  EXPECT_EQ(arial["config"]["encoding"], "akruti99");
}


// The reply is written from a kept serialisation of the font lists: after every kind
// of change it must still be the reply built whole, byte for byte.
TEST_F(RouterTest, StateReplyEqualsAFreshlyBuiltOneAfterEveryChange) {
  std::atomic<int> scans{0};
  std::vector<InstalledFontEntry> installed = {
      {"AkrutiOriSarala-99", SystemFontCategory::Akruti99, FontEncoding::Akruti99},
      {"Kalinga", SystemFontCategory::OdiaUnicode, FontEncoding::Unicode},
  };
  set_font_scanner_for_testing([&] {
    ++scans;
    return installed;
  });
  const auto expect_fresh = [&](const std::string& after) {
    const HttpResponse r = call("GET", "/api/state");
    EXPECT_EQ(r.status, 200u);
    EXPECT_EQ(r.headers, cross_origin_headers());
    EXPECT_EQ(r.body, testing_support::state_body_built_whole(state)) << "after " << after;
    // Asked twice: the kept text serves again.
    EXPECT_EQ(call("GET", "/api/state").body, r.body) << "after " << after;
  };
  expect_fresh("nothing");
  ASSERT_EQ(call("POST", "/api/config", R"({"enabled":true,"layout":"remington","encoding":"akruti06",
                                           "odia_numerals":false})").status, 200u);
  expect_fresh("configuration");
  ASSERT_EQ(call("POST", "/api/appearance", R"({"mode":"dark","color_theme":"royal","transparent":false})").status,
            200u);
  expect_fresh("appearance");
  ASSERT_EQ(call("POST", "/api/fonts/select", R"({"font_name":"Kalinga"})").status, 200u);
  expect_fresh("selection");
  ASSERT_EQ(call("POST", "/api/fonts/select", R"({"font_name":"Name \"quoted\" \\ \u0001 ଓ"})").status, 200u);
  expect_fresh("selection of an unlisted name that needs escaping");
  ASSERT_EQ(call("POST", "/api/fonts/select", R"({"auto_apply_to_apps":true})").status, 200u);
  expect_fresh("auto-apply on");
  ASSERT_EQ(call("POST", "/api/fonts/select", R"({"auto_apply_to_apps":false})").status, 200u);
  expect_fresh("auto-apply off");
  installed.push_back({"Arial", SystemFontCategory::GeneralSystem, std::nullopt});
  installed.push_back({"Bad\xFFName", SystemFontCategory::GeneralSystem, std::nullopt});
  installed.push_back({"Utkal \"Q\"", SystemFontCategory::OdiaUnicode, FontEncoding::Unicode});
  ASSERT_EQ(call("POST", "/api/fonts/rescan").status, 200u);
  expect_fresh("a rescan that found more fonts");
  installed[0].name = "AkrutiOriSarala-99 Bold";
  ASSERT_EQ(call("POST", "/api/fonts/rescan").status, 200u);
  expect_fresh("a rescan that found the same number of fonts, one renamed");
  record_external_foreground_window(0x1234, 4242424, "Document \xC3 \"1\" - Writer");
  expect_fresh("a new target window");
  {
    // Another application state, with a setup path of its own, and back.
    AppState other{HookController{}, "C:\\Setup \"2\"\\quillmark.exe", PORT};
    EXPECT_EQ(route_request(HttpRequest{"GET", "/api/state", {}, "", {}}, other).body,
              testing_support::state_body_built_whole(other));
    expect_fresh("a reply for another application state");
  }

  // A scan that found nothing is a result: polling does not scan again.
  installed.clear();
  ASSERT_EQ(call("POST", "/api/fonts/rescan").status, 200u);
  const int after_rescan = scans.load();
  expect_fresh("a rescan that found nothing");
  for (int i = 0; i < 5; ++i) (void)call("GET", "/api/state");
  (void)call("GET", "/api/fonts");
  EXPECT_EQ(scans.load(), after_rescan);

  // Back to the suite's fonts and settings.
  set_font_scanner_for_testing([] {
    return std::vector<InstalledFontEntry>{
        {"AkrutiOriSarala-99", SystemFontCategory::Akruti99, FontEncoding::Akruti99},
        {"Arial", SystemFontCategory::GeneralSystem, std::nullopt},
        {"Kalinga", SystemFontCategory::OdiaUnicode, FontEncoding::Unicode},
    };
  });
  ASSERT_EQ(call("POST", "/api/fonts/rescan").status, 200u);
  expect_fresh("the suite's fonts again");
}

TEST_F(RouterTest, AppearanceIsStoredSavedAndEchoed) {
  // Leaves out opacity_percent and opaque_on_hover, which are filled in as 82 and true, and adds
  // an unknown member, which is dropped from the echo and from the saved file.
  auto r = call("POST", "/api/appearance",
                R"({"mode":"light","color_theme":"ocean","transparent":true,"extra":[1]})");
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.headers, cross_origin_headers());
  const std::string want =
      R"({"mode":"light","color_theme":"ocean","transparent":true,"opacity_percent":82,"opaque_on_hover":true})";
  EXPECT_EQ(r.body, want);
  EXPECT_EQ(appearance_to_json(get_appearance()).dump(), want);
  EXPECT_EQ(body_json(call("GET", "/api/state"))["appearance"].dump(), want);

  // Opened in binary mode so that line ends are compared as stored, without translation on
  // Windows.
  std::ifstream file(appearance_file_path(), std::ios::binary);
  std::stringstream saved;
  saved << file.rdbuf();
  EXPECT_EQ(saved.str(), appearance_to_pretty_json(*parse_ui_appearance_config(want)));
  // The file sits in a folder directly below the private one, which proves that the environment
  // set at the start was used and the user's real settings were left alone.
  EXPECT_EQ(appearance_file_path().parent_path().parent_path(), data_dir());
}

TEST_F(RouterTest, AppearanceIsSavedOnceAndAFailedSaveIsA500) {
  int writes = 0;
  // The hook runs at each stage of a write, so counting a single stage counts whole writes.
  // Returning an empty result lets the write go on. It refers to a local variable and is therefore
  // cleared before the second half.
  set_write_fault_hook_for_testing([&](WriteStage s) -> std::expected<void, WriteFailure> {
    if (s == WriteStage::PartWritten) ++writes;
    return {};
  });
  auto ok = call("POST", "/api/appearance", R"({"mode":"dark","color_theme":"royal","transparent":false})");
  EXPECT_EQ(ok.status, 200u) << ok.body;
  EXPECT_EQ(writes, 1);
  set_write_fault_hook_for_testing({});

  // A folder in the file's place: the file cannot be written.
  const auto file = appearance_file_path();
  // The save above left a regular file here, and it has to go before a folder of the same name can
  // be created.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  const std::string posted =
      R"({"mode":"light","color_theme":"crimson","transparent":true,"opacity_percent":33,"opaque_on_hover":false})";
  auto r = call("POST", "/api/appearance", posted);
  // Removed before the checks, so the path is free again for later saves whatever they find. This
  // call deletes a folder only if it is empty.
  std::filesystem::remove(file);
  EXPECT_EQ(r.status, 500u);
  EXPECT_EQ(r.headers, cross_origin_headers());
  auto j = body_json(r);
  EXPECT_EQ(keys_of(j), std::vector<std::string>{"error"});
  const std::string text = j["error"];
  EXPECT_TRUE(text.starts_with("the appearance was not saved: cannot replace ")) << text;
  // The record in memory keeps the change, so the windows still follow it.
  EXPECT_EQ(appearance_to_json(get_appearance()).dump(), posted);
  EXPECT_EQ(body_json(call("GET", "/api/state"))["appearance"].dump(), posted);
}

TEST_F(RouterTest, PreferencesAreServedStoredAndSaved) {
  const std::string defaults =
      R"({"remember_typing":false,"start_enabled":false,"toggle_key":"ctrl_space","off_in_programs":[],"pause_full_screen":false})";
  init_preferences(PreferencesFile{});
  auto got = call("GET", "/api/preferences");
  EXPECT_EQ(got.status, 200u);
  EXPECT_EQ(got.headers, cross_origin_headers());
  EXPECT_EQ(got.body, defaults);

  const std::string posted =
      R"({"remember_typing":true,"start_enabled":true,"toggle_key":"alt_shift_o","off_in_programs":["Code.exe"],"pause_full_screen":true})";
  const std::string state_before = call("GET", "/api/state").body;
  auto r = call("POST", "/api/preferences", posted);
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.body, posted);
  EXPECT_EQ(call("GET", "/api/preferences").body, posted);
  EXPECT_EQ(load_saved_preferences().preferences, *parse_preferences(posted));
  EXPECT_EQ(call("GET", "/api/state").body, state_before);  // the state does not show them

  // No program was in front before (no window recorded): nothing to add.
  auto none = call("POST", "/api/preferences/off-in-front");
  EXPECT_EQ(none.status, 409u);
  EXPECT_EQ(none.body, R"({"error":"no program in front to add"})");

  auto bad = call("POST", "/api/preferences", R"({"remember_typing":true})");
  EXPECT_EQ(bad.status, 400u);
  EXPECT_EQ(bad.body, R"({"error":"missing member \"start_enabled\""})");
  EXPECT_EQ(call("GET", "/api/preferences").body, posted);
  init_preferences(PreferencesFile{});
}

TEST(CallerCheck, HostAndOriginMustNameThisService) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    bool allowed;
  };
  const std::string p = std::to_string(PORT);
  const Case cases[] = {
      {{{"Host", "127.0.0.1:" + p}}, true},
      {{{"Host", "localhost:" + p}}, true},
      {{{"host", "LocalHost:" + p}}, true},
      {{{"Host", "[::1]:" + p}}, true},
      {{{"Host", "127.0.0.1:" + p}, {"Origin", "http://127.0.0.1:" + p}}, true},
      {{{"Host", "127.0.0.1:" + p}, {"Origin", "http://localhost:" + p}}, true},
      {{}, false},                                               // no Host at all
      {{{"Host", "127.0.0.1"}}, false},
      {{{"Host", "127.0.0.1:1" + p}}, false},
      {{{"Host", "127.0.0.1:" + p + "0"}}, false},
      {{{"Host", "evil.example:" + p}}, false},  // DNS rebinding
      {{{"Host", "127.0.0.1.evil.example:" + p}}, false},
      {{{"Host", "127.0.0.1:" + p}, {"Host", "127.0.0.1:" + p}}, false},
      {{{"Host", "127.0.0.1:" + p}, {"Origin", "http://evil.example"}}, false},
      {{{"Host", "127.0.0.1:" + p}, {"Origin", "https://127.0.0.1:" + p}}, false},
      {{{"Host", "127.0.0.1:" + p}, {"Origin", "http://127.0.0.1:80"}}, false},
      {{{"Host", "127.0.0.1:" + p}, {"Origin", "http://127.0.0.1:" + p + "/"}}, false},
      {{{"Host", "127.0.0.1:" + p}, {"Origin", ""}}, false},
      // A sandboxed frame on any web page sends "null", as does a page opened from a file.
      {{{"Host", "127.0.0.1:" + p}, {"Origin", "null"}}, false},
      {{{"Host", "127.0.0.1:" + p}, {"Origin", "NULL"}}, false},
      {{{"Host", "127.0.0.1:" + p}, {"Origin", "null"}, {"Origin", "http://evil.example"}}, false},
  };
  for (const auto& c : cases) {
    HttpRequest r{"GET", "/api/state", c.headers, "", {}};
    std::string desc;
    for (const auto& [n, v] : c.headers) desc += n + ": " + v + "; ";
    EXPECT_EQ(is_trusted_caller(r, PORT), c.allowed) << desc;
  }
  // Port 80 may be named without a port.
  EXPECT_TRUE(is_trusted_caller(HttpRequest{"GET", "/", {{"Host", "localhost"}}, "", {}}, 80));
}

TEST_F(RouterTest, RefusedCallersChangeNothing) {
  const std::string before = call("GET", "/api/state").body;
  for (const char* origin : {"http://evil.example", "null"}) {
    const HttpHeaders foreign = {{"Origin", origin}};
    for (const char* target : {"/api/toggle", "/api/state", "/", "/nowhere", "/api/fonts/select", "/api/appearance",
                               "/api/config", "/api/preferences"}) {
      for (const char* method : {"POST", "GET", "OPTIONS"}) {
        auto r = call(method, target, R"({"font_name":"Arial"})", foreign);
        EXPECT_EQ(r.status, 403u) << origin << " " << method << " " << target;
        EXPECT_EQ(r.body, R"({"error":"Forbidden"})");
      }
    }
  }
  HttpRequest rebound{"POST", "/api/toggle", {{"Host", "attacker.example:" + std::to_string(PORT)}}, "", {}};
  EXPECT_EQ(handle_request(rebound, state).status, 403u);
  EXPECT_EQ(call("GET", "/api/state").body, before);
}
