#pragma once
// The API of word suggestions: the three switches and the personal dictionary.
//   GET  /api/suggestions              {"suggest":bool,"learn":bool,"best_first":bool}
//   POST /api/suggestions              the same record, all three members; saved
//   GET  /api/dictionary[?q=TEXT&limit=N]  {"count":N,"words":[{"roman":..,"odia":..},..]}
//   POST /api/dictionary/add           {"roman":..,"odia":..} -> {"result":"added"|"already_there"}
//   POST /api/dictionary/remove        {"roman":..,"odia":..} -> {"removed":bool}
//   POST /api/dictionary/import        UTF-8 "roman<TAB>odia" lines -> the import's counts
//   GET  /api/dictionary/export        the same lines, as a text file
//   POST /api/dictionary/learn         a text file or document -> {"added":N,"known":N,"skipped":N}
// The caller check and the body cap are the service's, as for every route (learn takes
// the document cap).
#include <cstddef>
#include <optional>

#include "desktop/service/http_server.hpp"
#include "desktop/service/router.hpp"

namespace quillmark {

// At most this many entries in one GET /api/dictionary reply.
inline constexpr std::size_t MAX_DICTIONARY_REPLY_WORDS = 1000;
inline constexpr std::size_t DEFAULT_DICTIONARY_REPLY_WORDS = 200;

// The reply when the request is one of these routes; none otherwise.
std::optional<HttpResponse> route_suggestions(const HttpRequest& request, AppState& state);

}  // namespace quillmark
