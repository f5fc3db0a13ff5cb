#pragma once
// The loopback HTTP/1.1 service. It only reads requests and writes replies; what a
// request means is decided by the handler (the router).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;  // as sent, e.g. "GET"
  std::string target;  // path and query, byte for byte
  HttpHeaders headers;
  std::string body;

  // Every value of the named header (names compare without regard to ASCII case).
  std::vector<std::string_view> header_values(std::string_view name) const;
};

struct HttpResponse {
  unsigned status = 200;
  HttpHeaders headers;  // written in this order; the server adds Content-Length
  std::string body;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// Limits that keep one slow or hostile client from holding the service.
struct HttpLimits {
  std::size_t max_body_bytes = 4u << 20;
  std::size_t max_header_bytes = 16u << 10;
  // A connection that has not delivered a whole request (or taken a whole reply)
  // within this time is closed; this also ends idle keep-alive connections.
  std::chrono::milliseconds io_timeout{15000};
  std::size_t max_connections = 64;
};

class HttpServer {
 public:
  // Listens on 127.0.0.1:port (port 0: any free port); an error text when the
  // port cannot be bound.
  static std::expected<HttpServer, std::string> bind(std::uint16_t port, HttpLimits limits = {});

  HttpServer(HttpServer&&) noexcept;
  HttpServer& operator=(HttpServer&&) noexcept;
  ~HttpServer();

  std::uint16_t port() const;

  // Answers requests on the calling thread, one at a time, until stop().
  void serve(HttpHandler handler);
  // Makes serve() return; callable from any thread.
  void stop();

  struct Impl;

 private:
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillmark
