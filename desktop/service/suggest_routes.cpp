/*
 * Serves the suggestion settings and the personal dictionary: listing, adding, removing,
 * importing, learning and exporting words. The dispatcher at the end picks a handler and returns
 * none for a request it does not know, which lets the main route table go on. Handlers check their
 * input first, then reach the dictionary only inside a callback given to with_user_words, and
 * build the reply from what that callback returned, after it has ended.
 */
#include "desktop/service/suggest_routes.hpp"

#include <charconv>
#include <string>
#include <string_view>

#include "core/text.hpp"
#include "core/user_words.hpp"
#include "core/word_learning.hpp"
#include "desktop/document/document_words.hpp"
#include "desktop/settings/json_reader.hpp"
#include "desktop/settings/persistence.hpp"
#include "desktop/settings/user_words_store.hpp"

namespace quillmark {

using nlohmann::ordered_json;

namespace {

HttpResponse error_reply(std::string text, unsigned status) {
  return json_response(ordered_json{{"error", std::move(text)}}, status);
}

ordered_json settings_json(const SuggestSettings& s) {
  return ordered_json{{"suggest", s.suggest}, {"learn", s.learn}, {"best_first", s.best_first}};
}

HttpResponse set_settings(std::string_view body, AppState& state) {
  auto settings = read_suggest_settings(body);
  if (!settings) return error_reply(settings.error(), 400);
  state.hook.update_suggest_settings(*settings);
  // Typing follows the change either way; only the file may have missed it.
  if (auto saved = save_suggest_settings(app_data_dir(), *settings); !saved)
    return error_reply("the suggestion settings were not saved: " + saved.error(), 500);
  return json_response(settings_json(*settings), 200);
}

struct WordRequest {
  std::string roman;
  std::string odia;
};

// Adding and removing share this record: a word is named by its pair of spellings, so a removal
// has to send both as well.
std::expected<WordRequest, std::string> read_word(std::string_view body) {
  return read_record<WordRequest>(body, {"roman", "odia"}, [](RecordReader& r, WordRequest& w) {
    r.required("roman", w.roman, MAX_USER_WORD_BYTES).required("odia", w.odia, MAX_USER_WORD_BYTES);
  });
}

ordered_json word_json(const PersonalWord& w) { return ordered_json{{"roman", w.roman}, {"odia", w.odia}}; }

HttpResponse list_words(const HttpRequest& request, AppState& state) {
  const auto needle = query_parameter(request.target, "q");
  if (!needle) return error_reply(needle.error(), 400);
  // An absent q is the same as an empty one; it passes the test below and is handed to the search
  // as it is.
  const std::string q = needle->value_or("");
  // The limit counts bytes, not characters. UTF-8 has to be tested here because the decoded
  // escapes can form any bytes.
  if (q.size() > MAX_USER_WORD_BYTES || !is_valid_utf8(q)) return error_reply("q must be a word of UTF-8", 400);
  const auto limit_text = query_parameter(request.target, "limit");
  if (!limit_text) return error_reply(limit_text.error(), 400);
  std::size_t limit = DEFAULT_DICTIONARY_REPLY_WORDS;
  if (*limit_text) {
    const std::string& t = **limit_text;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), limit);
    // from_chars stops at the first character that is no digit, so "20x" leaves the pointer short
    // of the end and is refused. An empty text and "-1" fail with an error code, since an unsigned
    // number takes no sign, and "0" falls to the range test.
    if (ec != std::errc() || ptr != t.data() + t.size() || limit == 0 || limit > MAX_DICTIONARY_REPLY_WORDS)
      return error_reply("limit must be 1 to " + std::to_string(MAX_DICTIONARY_REPLY_WORDS), 400);
  }
  const auto [count, found] = state.hook.with_user_words([&](UserWords& words) {
    // Both values come from one callback, so they describe the same moment. The count is that of
    // all personal words, not of the matches, which the limit may have cut short.
    return std::pair(words.personal_words().size(), words.search(q, limit));
  });
  ordered_json list = ordered_json::array();
  for (const PersonalWord& w : found) list.push_back(word_json(w));
  return json_response(ordered_json{{"count", count}, {"words", std::move(list)}}, 200);
}

HttpResponse add_word(std::string_view body, AppState& state) {
  auto word = read_word(body);
  if (!word) return error_reply(word.error(), 400);
  const AddWordResult result =
      state.hook.with_user_words([&](UserWords& words) { return words.add_word(word->roman, word->odia); });
  // A word that is already there is a success with its own result text, so sending the same word
  // twice is no error. An invalid word is the request's fault, 400; a full dictionary is a matter
  // of state, 409.
  switch (result) {
    case AddWordResult::Added:
      return json_response(ordered_json{{"result", "added"}}, 200);
    case AddWordResult::AlreadyThere:
      return json_response(ordered_json{{"result", "already_there"}}, 200);
    case AddWordResult::Invalid: return error_reply(add_word_refusal(result), 400);
    case AddWordResult::Full: return error_reply(add_word_refusal(result), 409);
  }
  return error_reply("the word was not added", 500);
}

HttpResponse remove_word(std::string_view body, AppState& state) {
  auto word = read_word(body);
  if (!word) return error_reply(word.error(), 400);
  const bool removed =
      state.hook.with_user_words([&](UserWords& words) { return words.remove_word(word->roman, word->odia); });
  // The status is 200 whether or not a word was removed; the caller has to look at the member.
  return json_response(ordered_json{{"removed", removed}}, 200);
}

HttpResponse import_words(const HttpRequest& request, AppState& state) {
  // Tested before the dictionary is touched, so a file with one bad byte is refused whole and none
  // of its words are added.
  if (!is_valid_utf8(request.body)) {
    const std::size_t at = first_invalid_utf8(request.body).value_or(0);
    return error_reply("the file is not UTF-8 (byte " + std::to_string(at) + ")", 400);
  }
  const ImportReport r =
      state.hook.with_user_words([&](UserWords& words) { return words.import_dictionary(request.body); });
  return json_response(ordered_json{{"added", r.added},
                                    {"already_there", r.already_there},
                                    {"skipped", r.skipped},
                                    {"first_skipped_line", r.first_skipped_line}},
                       200);
}

// The file's Odia words are read and spelled before the dictionary is locked: a large
// document keeps typing waiting only for the adding.
HttpResponse learn_words(const HttpRequest& request, AppState& state) {
  auto words = document_words(request.body);
  if (!words) return error_reply(words.error(), 400);
  const LearnPlan plan = plan_learning(*words, shipped_lexicon());
  // Only this step runs inside the callback; the plan it applies is already complete.
  const LearnReport r = state.hook.with_user_words([&](UserWords& w) { return apply_learning(plan, w); });
  return json_response(ordered_json{{"added", r.added}, {"known", r.known}, {"skipped", r.skipped}}, 200);
}

HttpResponse export_words(AppState& state) {
  std::string text = state.hook.with_user_words([](UserWords& words) { return words.dictionary_text(); });
  HttpResponse reply = json_text_response(std::move(text), 200);
  // The JSON reply is reused for its cross-origin headers, and this relies on Content-Type being
  // the first of them. The attachment header below makes a browser save the text as a file.
  reply.headers[0].second = "text/plain; charset=utf-8";
  reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"quillmark-dictionary.txt\"");
  return reply;
}

}  // namespace

std::optional<HttpResponse> route_suggestions(const HttpRequest& request, AppState& state) {
  const std::string& method = request.method;
  const std::string_view target = request.target;
  // Only the list route takes query parameters, so it alone is matched by the path. The others
  // compare the whole target: "/api/dictionary/export?x=1" matches nothing here and the result is
  // none.
  const std::string_view path = target.substr(0, target.find('?'));
  if (method == "GET") {
    if (target == "/api/suggestions") return json_response(settings_json(state.hook.get_suggest_settings()), 200);
    if (path == "/api/dictionary") return list_words(request, state);
    if (target == "/api/dictionary/export") return export_words(state);
  } else if (method == "POST") {
    const std::string_view body = body_as_utf8(request.body);
    if (target == "/api/suggestions") return set_settings(body, state);
    if (target == "/api/dictionary/add") return add_word(body, state);
    if (target == "/api/dictionary/remove") return remove_word(body, state);
    // Importing and learning get the whole request, because they work on the body's bytes as
    // received and not on the text view used above.
    if (target == "/api/dictionary/import") return import_words(request, state);
    if (target == "/api/dictionary/learn") return learn_words(request, state);
  }
  return std::nullopt;
}

}  // namespace quillmark
