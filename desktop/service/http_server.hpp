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
#include <span>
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
  // The process on the other end of the connection, when the system can tell.
  std::optional<std::uint32_t> peer_process;

  // Every value of the named header (names compare without regard to ASCII case).
  std::vector<std::string_view> header_values(std::string_view name) const;
};

struct HttpResponse {
  unsigned status = 200;
  HttpHeaders headers;  // written in this order; the server adds Content-Length
  std::string body;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
// Answers the requests it can answer beside the others (called for every request, on
// any serving thread, at the same time as itself and the handler), or none: the
// request then goes to the handler.
using ConcurrentHttpHandler = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

// Limits that keep one slow or hostile client from holding the service.
struct HttpLimits {
  std::size_t max_body_bytes = 4u << 20;
  // Word documents posted for conversion.
  std::size_t max_document_body_bytes = 64u << 20;
  std::size_t max_header_bytes = 16u << 10;
  // From the first byte of a request to the end of its head: a client that trickles
  // its request line and headers is closed after this.
  std::chrono::milliseconds head_timeout{5000};
  // A connection that sends nothing, or does not deliver the body or take the reply,
  // within this time is closed; this also ends idle keep-alive connections.
  std::chrono::milliseconds io_timeout{15000};
  // At this many open connections a newcomer takes the place of one of them
  // (choose_connection_to_close), so that a new client is always served.
  std::size_t max_connections = 64;
};

// The body cap for a request to this target: the document routes (converting, learning
// words) have their own.
std::size_t body_limit_for(std::string_view target, const HttpLimits& limits);

// Where one connection stands, in the order in which connections give way to a
// newcomer at the cap.
enum class ConnectionPhase {
  Closing,  // answered and closing: nothing more to do for it
  Idle,     // waiting for the first byte of a request (new or kept alive)
  Head,     // a request's head is arriving
  Body,     // its body is arriving
  Fresh,    // accepted (or answered) under a second ago, its next request not begun:
            // a client that has not had the time to send yet, not one that is stuck
  Reply,    // its reply is being written
};

struct ConnectionSnapshot {
  ConnectionPhase phase = ConnectionPhase::Idle;
  std::chrono::steady_clock::time_point since;  // when it entered that phase
};

// The connection to close for a newcomer: one that is closing anyway, else the one
// idle longest without a request in progress, as servers drain idle keep-alive
// connections. With none idle (a flood of slow requests), the request whose head
// started earliest goes, then the slowest body, then a fresh connection, and a reply
// being written last; so no flood can lock the page out. A connection whose first bytes have arrived but are
// not read yet counts as a head in progress, and one whose whole head is already
// waiting, or read, as a request being answered. None only for an empty list.
std::optional<std::size_t> choose_connection_to_close(std::span<const ConnectionSnapshot> connections);

// How many threads carry the sockets for a machine with this many hardware threads
// (0: unknown). Writing a large reply to loopback costs far more than building it, so
// a few threads keep one slow write from holding up everyone else; half the machine
// at most, as the program shares it with what the user is typing into.
unsigned http_io_threads(unsigned hardware_threads);

class HttpServer {
 public:
  // Listens on 127.0.0.1:port (port 0: any free port); an error text when the
  // port cannot be bound.
  static std::expected<HttpServer, std::string> bind(std::uint16_t port, HttpLimits limits = {});

  HttpServer(HttpServer&&) noexcept;
  HttpServer& operator=(HttpServer&&) noexcept;
  ~HttpServer();

  std::uint16_t port() const;

  // Serves until stop(), on the calling thread and io_threads - 1 more (at least the
  // calling one; without a count, http_io_threads of this machine), which have ended
  // when it returns. Connections are read and written concurrently, but the handler is
  // called for one request at a time: it need not be thread-safe, only callable from
  // any of those threads.
  void serve(HttpHandler handler);
  void serve(HttpHandler handler, unsigned io_threads);
  // The same, with the requests that concurrent answers not waiting for the handler.
  void serve(HttpHandler handler, ConcurrentHttpHandler concurrent);
  void serve(HttpHandler handler, ConcurrentHttpHandler concurrent, unsigned io_threads);
  // Makes serve() return; callable from any thread.
  void stop();

  struct Impl;

 private:
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillmark
