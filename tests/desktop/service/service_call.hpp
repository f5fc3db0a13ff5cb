#pragma once
// One request to the service in-process, as a local program sends it: Host names the
// service; extra headers (an Origin, say) are added after it. What the service answers
// beside other requests is checked to be answered exactly so: the state the page
// polls, and nothing else.
#include <gtest/gtest.h>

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
  HttpResponse reply = handle_request(r, state);
  if (const auto beside = handle_request_concurrently(r, state)) {
    EXPECT_EQ(beside->status, reply.status) << r.method << " " << r.target;
    EXPECT_EQ(beside->headers, reply.headers) << r.method << " " << r.target;
    EXPECT_EQ(beside->body, reply.body) << r.method << " " << r.target;
  } else {
    EXPECT_FALSE(r.method == "GET" && r.target == "/api/state");
  }
  return reply;
}

}  // namespace quillmark::testing_support
