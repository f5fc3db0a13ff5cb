// The control API fed whole requests: any bytes are read as HTTP/1.1 requests by the
// same parser the server uses (one after another, as on a kept-alive connection) and
// answered by the router. Every reply has a known status and a JSON body that parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "desktop/product/product.hpp"
#include "desktop/service/http_server.hpp"
#include "desktop/service/router.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace quillmark;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

AppState& state() {
  static AppState s = [] {
    AppState a;
    a.port = 41990;
    a.setup_file_path = default_setup_file_path();
    return a;
  }();
  return s;
}

void check_reply(const HttpResponse& r) {
  QM_FUZZ_CHECK(r.status == 200 || r.status == 400 || r.status == 403 || r.status == 404 || r.status == 500);
  bool json = false;
  for (const auto& [name, value] : r.headers) {
    QM_FUZZ_CHECK(!name.empty());
    QM_FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
    if (ascii_iequals(name, "Content-Type") && value.starts_with("application/json")) json = true;
  }
  if (json) {
    QM_FUZZ_CHECK(is_valid_utf8(r.body));
    QM_FUZZ_CHECK(!nlohmann::json::parse(r.body, nullptr, false).is_discarded());
  }
}

}  // namespace

// The appearance route writes its file: keep it in a scratch folder, never the user's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qm-fuzz-router-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  ::setenv("APPDATA", dir.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  ::setenv("HOME", dir.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  boost::asio::const_buffer rest(data, size);
  while (rest.size() > 0) {
    http::request_parser<http::string_body> parser;
    parser.eager(true);
    parser.header_limit(16u << 10);
    parser.body_limit(4u << 20);
    beast::error_code ec;
    const std::size_t used = parser.put(rest, ec);
    if (ec || !parser.is_done()) {
      // A body without its length ends where the input ends.
      if (!ec && parser.is_header_done() && used == rest.size()) parser.put_eof(ec);
      if (ec || !parser.is_done()) return 0;
    }
    rest += used;
    auto msg = parser.release();

    HttpRequest req;
    req.method = std::string(msg.method_string());
    req.target = std::string(msg.target());
    for (const auto& field : msg) req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    req.body = std::move(msg.body());

    const HttpResponse reply = handle_request(req, state());
    check_reply(reply);
    if (!is_trusted_caller(req, state().port)) {
      QM_FUZZ_CHECK(reply.status == 403);
      // Reach the routes as well, as a trusted caller would.
      check_reply(route_request(req, state()));
    }
    if (used == 0) break;
  }
  return 0;
}
