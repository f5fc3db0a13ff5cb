#pragma once
// The control API: a plain function from one parsed request and the application
// state to its reply. The socket server only feeds it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/service/http_server.hpp"
#include "desktop/service/page.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

// What the routes act on, owned by the request loop.
struct AppState {
  HookController hook;
  std::string setup_file_path;
  // The port the service is bound to: requests must name it in Host (and Origin).
  std::uint16_t port = 0;
};

// A JSON reply: compact body, the given status and the four cross-origin
// headers in order. A value that cannot be serialised gives "{}".
HttpResponse json_response(const nlohmann::ordered_json& value, unsigned status);
// The same for a record its owner has already serialised compactly.
HttpResponse json_text_response(std::string body, unsigned status);

nlohmann::ordered_json typing_config_json(const TypingConfig& config);

// Whether the request names this service: Host is 127.0.0.1, localhost or
// [::1] with the bound port, and an Origin, if sent, is this service's own.
// Anything else could be a web page the user visits, reaching the loopback
// service through the browser. "null" is refused too: any page can send it from
// a sandboxed frame, so it cannot stand for a page opened from a file.
bool is_trusted_caller(const HttpRequest& request, std::uint16_t port);

// The decoded value of one query parameter (percent escapes and '+' for a space), none
// when the target has no such parameter, an error text for a bad escape in it.
std::expected<std::optional<std::string>, std::string> query_parameter(std::string_view target,
                                                                       std::string_view name);

// The route table, without the caller check.
HttpResponse route_request(const HttpRequest& request, AppState& state);

// What the server calls: the caller check, then the route table.
HttpResponse handle_request(const HttpRequest& request, AppState& state);
// handle_request's reply for the routes that read only state guarded where it lives,
// and so may be answered beside other requests (the state the page polls); none for
// every other request.
std::optional<HttpResponse> handle_request_concurrently(const HttpRequest& request, const AppState& state);

}  // namespace quillmark
