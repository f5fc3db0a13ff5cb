#pragma once
// One request to the service in-process, as a local program sends it: Host names the
// service; extra headers (an Origin, say) are added after it.
#include <cstdint>
#include <string>
#include <utility>

#include "desktop/service/router.hpp"

namespace quillmark::testing_support {

inline HttpResponse call_service(AppState& state, std::uint16_t port, std::string method, std::string target,
                                 std::string body = "", HttpHeaders extra = {}) {
  HttpRequest r;
  r.method = std::move(method);
  r.target = std::move(target);
  r.headers = {{"Host", "127.0.0.1:" + std::to_string(port)}};
  for (auto& h : extra) r.headers.push_back(std::move(h));
  r.body = std::move(body);
  return handle_request(r, state);
}

}  // namespace quillmark::testing_support
