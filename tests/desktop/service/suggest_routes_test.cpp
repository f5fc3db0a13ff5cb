// The suggestion routes in-process: the switches saved and read back, the personal
// dictionary's list, search, add, remove, import and export, and their refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "desktop/service/router.hpp"
#include "desktop/product/product.hpp"
#include "desktop/service/suggest_routes.hpp"
#include "desktop/settings/persistence.hpp"
#include "desktop/settings/user_words_store.hpp"
#include "tests/desktop/document/zip_fixture.hpp"
#include "tests/desktop/scoped_env.hpp"
#include "tests/desktop/service/service_call.hpp"

namespace quillmark {
namespace {

using nlohmann::ordered_json;
using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;

// The same number goes into the state and, through call_service, into the Host header, so the
// requests name the very service they are handed to.
constexpr std::uint16_t PORT = 41990;

// The order of the members counts: env takes its value from dir, and state is built last, once
// APPDATA already points at the scratch folder. They are destroyed in reverse.
struct SuggestRoutesTest : ::testing::Test {
  ScratchDir dir;
  ScopedEnv env{"APPDATA", dir.utf8()};
  AppState state{HookController{}, default_setup_file_path(), PORT};

  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  // Run before and after each test, so that each one starts with the three switches off and no
  // words, whatever ran earlier in the process.
  void clear() {
    state.hook.update_suggest_settings({});
    state.hook.with_user_words([](UserWords& w) { w = UserWords{}; });
  }

  // Going through call_service means that each request made here also checks the reply given
  // beside other requests, where there is one.
  HttpResponse call(std::string method, std::string target, std::string body = "", HttpHeaders extra = {}) {
    return testing_support::call_service(state, PORT, std::move(method), std::move(target), std::move(body),
                                         std::move(extra));
  }
  // Parsing throws on a body that is not JSON, so reading an error through this also checks its
  // form.
  static ordered_json json(const HttpResponse& r) { return ordered_json::parse(r.body); }
};

TEST_F(SuggestRoutesTest, TheSwitchesAreReadSetAndSaved) {
  EXPECT_EQ(call("GET", "/api/suggestions").body, R"({"suggest":false,"learn":false,"best_first":false})");
  const HttpResponse set = call("POST", "/api/suggestions", R"({"suggest":true,"learn":true,"best_first":true})");
  EXPECT_EQ(set.status, 200u);
  EXPECT_EQ(set.body, R"({"suggest":true,"learn":true,"best_first":true})");
  // One POST has to show in three places: the running hook, the bytes of the settings file, and
  // what a fresh load makes of that file.
  EXPECT_EQ(state.hook.get_suggest_settings(), (SuggestSettings{true, true, true}));
  EXPECT_EQ(read_file(app_data_dir() / SUGGEST_SETTINGS_FILE_NAME).value(), set.body);
  EXPECT_EQ(load_suggestions(app_data_dir()).settings, (SuggestSettings{true, true, true}));
  EXPECT_EQ(call("GET", "/api/suggestions").body, set.body);

  // In turn: a member missing, a string for a boolean, no JSON at all, and a key given twice. An
  // ordinary parse would accept the last one and keep a single value.
  for (const char* bad : {R"({"suggest":true,"learn":true})", R"({"suggest":"yes","learn":true,"best_first":true})",
                          "not json", R"({"suggest":true,"learn":true,"best_first":true,"best_first":false})"}) {
    SCOPED_TRACE(bad);
    const HttpResponse r = call("POST", "/api/suggestions", bad);
    EXPECT_EQ(r.status, 400u);
    EXPECT_TRUE(json(r).contains("error"));
  }
  EXPECT_EQ(state.hook.get_suggest_settings(), (SuggestSettings{true, true, true}));  // refusals change nothing
  // A page of another origin never reaches the routes.
  EXPECT_EQ(call("POST", "/api/suggestions", R"({"suggest":false,"learn":false,"best_first":false})",
                 {{"Origin", "http://evil.example"}})
                .status,
            403u);
  // Browsers send the word null as the origin of sandboxed pages and the like. It is refused too,
  // even for a GET that changes nothing.
  EXPECT_EQ(call("GET", "/api/dictionary/export", "", {{"Origin", "null"}}).status, 403u);
  EXPECT_EQ(state.hook.get_suggest_settings(), (SuggestSettings{true, true, true}));
}

// The steps build on each other: the counts and lists expected further down depend on the words
// that earlier steps added or removed.
TEST_F(SuggestRoutesTest, ThePersonalDictionary) {
  EXPECT_EQ(call("GET", "/api/dictionary").body, R"({"count":0,"words":[]})");
  EXPECT_EQ(call("POST", "/api/dictionary/add", R"({"roman":"bhasa","odia":"ଭାଷା"})").body, R"({"result":"added"})");
  EXPECT_EQ(call("POST", "/api/dictionary/add", R"({"roman":"bhasa","odia":"ଭାଷା"})").body,
            R"({"result":"already_there"})");
  EXPECT_EQ(call("POST", "/api/dictionary/add", R"({"roman":"odia","odia":"ଓଡ଼ିଆ"})").status, 200u);
  EXPECT_EQ(call("GET", "/api/dictionary").body,
            R"({"count":2,"words":[{"roman":"bhasa","odia":"ଭାଷା"},{"roman":"odia","odia":"ଓଡ଼ିଆ"}]})");
  // The count is of the whole dictionary, not of the matches: it stays 2 while the search lists
  // one word.
  EXPECT_EQ(call("GET", "/api/dictionary?q=od").body, R"({"count":2,"words":[{"roman":"odia","odia":"ଓଡ଼ିଆ"}]})");
  // The search looks at the Odia side as well as the roman one, after the escapes are decoded.
  EXPECT_EQ(call("GET", "/api/dictionary?q=%E0%AC%AD").body,  // ଭ, percent-escaped
            R"({"count":2,"words":[{"roman":"bhasa","odia":"ଭାଷା"}]})");
  EXPECT_EQ(json(call("GET", "/api/dictionary?limit=1"))["words"].size(), 1u);
  // A limit of 1 was accepted just above; 0 and 1001 are refused rather than moved into range. The
  // last case has an escape that is not hexadecimal.
  for (const char* bad : {"/api/dictionary?limit=0", "/api/dictionary?limit=1001", "/api/dictionary?limit=x",
                          "/api/dictionary?q=%zz"})
    EXPECT_EQ(call("GET", bad).status, 400u) << bad;

  // Words are refused whole: bad records, spaces, too long.
  for (const std::string& bad :
       {std::string(R"({"roman":"a b","odia":"ଭ"})"), std::string(R"({"roman":"ab"})"),
        std::string(R"({"roman":"ab","odia":""})"),
        R"({"roman":")" + std::string(MAX_USER_WORD_BYTES + 1, 'a') + R"(","odia":"ଭ"})"}) {
    // The longest case is one byte over MAX_USER_WORD_BYTES and otherwise well formed, so only its
    // length can refuse it.
    SCOPED_TRACE(bad);
    EXPECT_EQ(call("POST", "/api/dictionary/add", bad).status, 400u);
  }

  // Removing a word that is not there is answered with false, not with an error text.
  EXPECT_EQ(call("POST", "/api/dictionary/remove", R"({"roman":"bhasa","odia":"ଭାଷା"})").body, R"({"removed":true})");
  EXPECT_EQ(call("POST", "/api/dictionary/remove", R"({"roman":"bhasa","odia":"ଭାଷା"})").body,
            R"({"removed":false})");

  const HttpResponse imported =
      call("POST", "/api/dictionary/import", "\xEF\xBB\xBFpain\tପାଇଁ\r\nodia\tଓଡ଼ିଆ\nbroken\n");
  EXPECT_EQ(imported.body, R"({"added":1,"already_there":1,"skipped":1,"first_skipped_line":3})");
  EXPECT_EQ(call("POST", "/api/dictionary/import", "ok\t\xFF\n").status, 400u);  // not UTF-8

  const HttpResponse exported = call("GET", "/api/dictionary/export");
  EXPECT_EQ(exported.status, 200u);
  // The word removed earlier is gone, the refused import left no "ok" behind, and the carriage
  // return that followed "pain" in the import was not stored.
  EXPECT_EQ(exported.body, "odia\tଓଡ଼ିଆ\npain\tପାଇଁ\n");
  // Both checks go by position: the content type must be the first header and Content-Disposition
  // the last.
  EXPECT_EQ(exported.headers[0].second, "text/plain; charset=utf-8");
  EXPECT_EQ(exported.headers.back().first, "Content-Disposition");
}

TEST_F(SuggestRoutesTest, LearningAFileAddsTheWordsNotYetKnown) {
  ASSERT_EQ(call("POST", "/api/dictionary/add", R"({"roman":"gola","odia":"ଗୋଲ"})").status, 200u);
  // ଭଉଣୀ is a lexicon word, ଗୋଲ the dictionary's; ସମସ୍ତରେକୁ is new; ଙ alone has no spelling.
  const HttpResponse learned = call("POST", "/api/dictionary/learn", "ଭଉଣୀ ଗୋଲ, ସମସ୍ତରେକୁ \u0B19 ଭଉଣୀ");
  EXPECT_EQ(learned.status, 200u);
  // Five words come in but the counts add up to four: ଭଉଣୀ appears twice and is counted once. The
  // comma after ଗୋଲ is not taken as part of the word.
  EXPECT_EQ(learned.body, R"({"added":1,"known":2,"skipped":1})");
  // The file held no roman spelling, so the one found here was worked out from the Odia word.
  const HttpResponse list = call("GET", "/api/dictionary?q=ସମସ୍ତରେକୁ");
  EXPECT_EQ(json(list)["words"], ordered_json::parse(R"([{"roman":"samastareku","odia":"ସମସ୍ତରେକୁ"}])"));

  const HttpResponse bad = call("POST", "/api/dictionary/learn", "ଘର \xC0");
  // One bad byte refuses the whole text, including the good word before it.
  EXPECT_EQ(bad.status, 400u);
  EXPECT_TRUE(json(bad).contains("error"));
  EXPECT_EQ(call("POST", "/api/dictionary/learn", test::stored_zip({{"notes.txt", "ଘର"}})).status, 400u);
  // Another site's page cannot make the dictionary learn.
  EXPECT_EQ(call("POST", "/api/dictionary/learn", "ଗଛରେକୁ", {{"Origin", "http://evil.example"}}).status, 403u);
  // Only "gola" and the one learned word are there, so none of the three refused requests added
  // anything.
  EXPECT_EQ(json(call("GET", "/api/dictionary"))["count"], 2);
}

}  // namespace
}  // namespace quillmark
