// The only translation unit that includes Beast: it compiles slowly.
#include "desktop/service/http_server.hpp"
#include "core/text.hpp"
#include "desktop/service/peer_check.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#endif

namespace quillmark {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string error_json(std::string_view message) { return "{\"error\":\"" + std::string(message) + "\"}"; }

// Child processes never get the service's sockets: on Windows an inherited
// listening socket keeps the port bound for as long as the child lives.
template <class Socket>
void make_private(Socket& socket) {
#ifdef _WIN32
  const SOCKET handle = socket.native_handle();
  SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
#else
  const int fd = socket.native_handle();
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
#endif
}

// The snapshot of a connection is taken on the accepting thread while the connection's
// own thread may be using its socket object, so it looks at the descriptor only.
// Windows has no per-call flag for that: the socket itself is made non-blocking, which
// its overlapped operations do not heed.
void make_peekable(tcp::socket& socket) {
#ifdef _WIN32
  beast::error_code ignored;
  socket.non_blocking(true, ignored);
#else
  (void)socket;
#endif
}

// Up to out.size() of the bytes waiting to be read, left in place; 0 when none are
// (or the connection has ended). Never blocks.
std::size_t peek_waiting(tcp::socket::native_handle_type handle, std::span<char> out) {
#ifdef _WIN32
  const int n = ::recv(handle, out.data(), static_cast<int>(out.size()), MSG_PEEK);
#else
  const ssize_t n = ::recv(handle, out.data(), out.size(), MSG_PEEK | MSG_DONTWAIT);
#endif
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

unsigned http_io_threads(unsigned hardware_threads) { return std::clamp(hardware_threads / 2, 1u, 4u); }

std::vector<std::string_view> HttpRequest::header_values(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const auto& [n, v] : headers)
    if (ascii_iequals(n, name)) out.emplace_back(v);
  return out;
}

std::size_t body_limit_for(std::string_view target, const HttpLimits& limits) {
  const std::string_view path = target.substr(0, target.find('?'));
  return path == "/api/convert-document" || path == "/api/dictionary/learn" ? limits.max_document_body_bytes
                                                                           : limits.max_body_bytes;
}

std::optional<std::size_t> choose_connection_to_close(std::span<const ConnectionSnapshot> connections) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < connections.size(); ++i) {
    const ConnectionSnapshot& c = connections[i];
    if (!best || c.phase < connections[*best].phase ||
        (c.phase == connections[*best].phase && c.since < connections[*best].since))
      best = i;
  }
  return best;
}

namespace {
class Session;
}  // namespace

// Each serving thread runs an io_context of its own, and every connection lives on one
// of them: its reads, writes, timers and completions stay on one thread, with no
// hand-over between threads for each step of each request. Only the handler call and
// the list of connections are shared.
struct HttpServer::Impl {
  // Declared before the io_contexts: sessions destroyed with them still leave this list.
  // Sessions on every thread enter and leave it; the accepting thread reads it for the cap.
  std::mutex sessions_mutex;
  std::list<Session*> sessions;
  HttpLimits limits;
  HttpHandler handler;
  ConcurrentHttpHandler concurrent;
  // The router and the state it reaches were written for one request at a time.
  std::mutex handler_mutex;
  // The other serving threads', made by serve(); guarded by the mutex for stop().
  // Declared before io: an accept waiting there holds a socket made for one of these.
  std::mutex more_io_mutex;
  std::vector<std::unique_ptr<asio::io_context>> more_io;
  bool stopped = false;
  // The other serving threads start as connections come, up to this many threads in
  // all: an idle program keeps one (under Wine every thread holds a megabyte).
  unsigned io_threads = 1;
  std::vector<std::thread> helpers;  // guarded by the mutex
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep_running;
  // The calling thread's: the listening socket and a share of the connections.
  asio::io_context io{1};
  std::size_t accepted = 0;
  tcp::acceptor acceptor{io};
  asio::steady_timer accept_retry{io};
  std::uint16_t port = 0;

  // Set once serve() has ended and wound down; see ~HttpServer.
  bool wound_down = true;

  void accept();
  // Another serving thread when every one running already has a connection.
  void grow();
  bool wind_down(std::chrono::steady_clock::duration limit);
  // Connections go to the threads in turn.
  asio::io_context& next_io() {
    const std::size_t i = accepted++ % (more_io.size() + 1);
    return i == 0 ? io : *more_io[i - 1];
  }
  void stop_all();
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, HttpServer::Impl& server, std::optional<std::uint32_t> peer_process)
      : stream_(std::move(socket)),
        server_(server),
        peer_process_(peer_process),
        handle_(stream_.socket().native_handle()),
        registered_(server_.sessions.end()) {}
  ~Session() { unregister(); }

  // On the accepting thread, with the list locked; the session's own work begins on
  // its thread.
  void start_locked() {
    registered_ = server_.sessions.insert(server_.sessions.end(), this);
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->read_request(); });
  }

  // Bytes the system holds for a connection still waiting for its first read mean
  // a request on its way: the page that has just connected, say. Taken with the list
  // locked: close and the destructor leave the list before the socket is closed, so
  // the descriptor is not closed, or reused, under the peek. (A stream whose deadline
  // has just passed closes its socket itself, a moment before the session hears of
  // it; such a connection may be misjudged then, and it is going anyway.)
  ConnectionSnapshot snapshot_locked() const {
    const ConnectionPhase phase = phase_.load();
    const auto since = since_.load();
    if (phase == ConnectionPhase::Idle) {
      // A whole head already waiting is a request about to be answered (a client
      // sends it in one go): under a flood of trickled heads it must not be the one
      // to go.
      std::array<char, 4096> head{};
      if (const std::size_t n = peek_waiting(handle_, head); n > 0) {
        if (std::string_view(head.data(), n).find("\r\n\r\n") != std::string_view::npos)
          return {ConnectionPhase::Reply, since};
        return {ConnectionPhase::Head, since};
      }
      if (std::chrono::steady_clock::now() - since < std::chrono::seconds(1)) return {ConnectionPhase::Fresh, since};
    }
    return {phase, since};
  }

  // Takes the session off the list, with the list locked: it no longer counts, and
  // whoever does this closes it (on the session's thread).
  void unregister_locked() {
    if (registered_ == server_.sessions.end()) return;
    server_.sessions.erase(registered_);
    registered_ = server_.sessions.end();
  }

  // Ends the connection at once; its pending operations, the deadline's wait among
  // them, finish with an error. On the session's thread.
  void close() {
    unregister();
    stream_.close();
  }

  auto executor() { return stream_.get_executor(); }

 private:
  using Parser = http::request_parser<http::string_body>;

  // The time first: a snapshot reads the phase first, so a new phase never comes with
  // the time of the one before (a head that would look older than it is).
  void enter(ConnectionPhase phase) {
    since_ = std::chrono::steady_clock::now();
    phase_ = phase;
  }

  bool whole_head_in_buffer() const {
    const auto data = buffer_.data();
    return std::string_view(static_cast<const char*>(data.data()), data.size()).find("\r\n\r\n") !=
           std::string_view::npos;
  }

  void unregister() {
    std::lock_guard lock(server_.sessions_mutex);
    unregister_locked();
  }

  // Waits for the first byte of the next request without a head deadline: an idle
  // connection costs nothing until the cap needs its place.
  void read_request() {
    enter(ConnectionPhase::Idle);
    if (buffer_.size() > 0) return read_head();  // pipelined: already here
    stream_.expires_after(server_.limits.io_timeout);
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->close();
      self->buffer_.commit(n);
      self->read_head();
    });
  }

  void read_head() {
    // A whole head already read counts as a request being answered, as one waiting unread
    // does: under a flood of trickled heads, which go in the order they began, its thread
    // may take a moment to come to it.
    enter(whole_head_in_buffer() ? ConnectionPhase::Reply : ConnectionPhase::Head);
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.max_header_bytes));
    // The largest cap until the head says which route it is for (on_header).
    parser_->body_limit(std::max(server_.limits.max_body_bytes, server_.limits.max_document_body_bytes));
    // One deadline for the whole head, from its first byte: trickling it does not help.
    stream_.expires_after(server_.limits.head_timeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
  }

  void on_header(beast::error_code ec) {
    if (ec) return fail(ec);
    const std::size_t limit = body_limit_for(std::string_view(parser_->get().target()), server_.limits);
    if (const auto length = parser_->content_length(); length && *length > limit) return fail(http::error::body_limit);
    parser_->body_limit(limit);
    enter(parser_->is_done() ? ConnectionPhase::Reply : ConnectionPhase::Body);
    const auto& req = parser_->get();
    if (req.version() >= 11 && ascii_iequals(req[http::field::expect], "100-continue") && !parser_->is_done()) {
      // Clients that wait for this before sending a body would otherwise stall for a second.
      auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, req.version());
      http::async_write(stream_, *cont, [self = shared_from_this(), cont](beast::error_code wec, std::size_t) {
        if (wec) return self->close();
        self->read_body();
      });
      return;
    }
    read_body();
  }

  void read_body() {
    stream_.expires_after(server_.limits.io_timeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_request(ec); });
  }

  void on_request(beast::error_code ec) {
    if (ec) return fail(ec);
    auto msg = parser_->release();
    parser_.reset();

    HttpRequest req;
    req.method = std::string(msg.method_string());
    req.target = std::string(msg.target());
    for (const auto& field : msg) req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    req.body = std::move(msg.body());
    req.peer_process = peer_process_;

    HttpResponse reply;
    try {
      std::optional<HttpResponse> answered;
      if (server_.concurrent) answered = server_.concurrent(req);
      if (answered) {
        reply = std::move(*answered);
      } else {
        std::lock_guard lock(server_.handler_mutex);
        reply = server_.handler(req);
      }
    } catch (...) {
      reply = HttpResponse{500, {{"Content-Type", "application/json; charset=utf-8"}}, error_json("Internal error")};
    }
    send(std::move(reply), msg.version(), msg.keep_alive(), msg.method() == http::verb::head);
  }

  void send(HttpResponse reply, unsigned version, bool keep_alive, bool head_only) {
    auto res = std::make_shared<http::response<http::string_body>>();
    res->version(version);
    res->result(reply.status);
    for (const auto& [name, value] : reply.headers) res->insert(name, value);
    res->keep_alive(keep_alive);
    std::size_t length = reply.body.size();
    if (!head_only) res->body() = std::move(reply.body);
    res->content_length(length);
    enter(ConnectionPhase::Reply);
    stream_.expires_after(server_.limits.io_timeout);
    http::async_write(stream_, *res, [self = shared_from_this(), res, keep_alive](beast::error_code ec, std::size_t) {
      if (ec) return self->close();
      if (!keep_alive) return self->finish();
      self->read_request();
    });
  }

  void fail(beast::error_code ec) {
    if (ec == http::error::body_limit) return reject(413, "Request body too large");
    if (ec == http::error::header_limit) return reject(431, "Request header too large");
    // The peer went away or stalled: nothing to answer.
    if (ec == http::error::end_of_stream || ec == http::error::partial_message || ec == beast::error::timeout ||
        &ec.category() != &beast::http::make_error_code(http::error::bad_method).category())
      return close();
    reject(400, "Bad request");
  }

  // Answers a request that cannot be served and closes the connection afterwards.
  void reject(unsigned status, std::string_view message) {
    HttpResponse reply{status, {{"Content-Type", "application/json; charset=utf-8"}}, error_json(message)};
    send(std::move(reply), 11, false, false);
  }

  // Ends our side, then reads what the client still sends for a moment, so that
  // unread request bytes do not turn the close into a reset that loses the reply.
  void finish() {
    enter(ConnectionPhase::Closing);
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    drained_ = 0;
    stream_.expires_after(std::chrono::seconds(2));
    drain();
  }

  void drain() {
    stream_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->drained_ += n;
      if (ec || self->drained_ > (8u << 20)) return self->close();
      self->drain();
    });
  }

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  std::optional<std::uint32_t> peer_process_;  // the connection's, for every request on it
  // Kept apart from the socket object, which only the session's thread may touch.
  const tcp::socket::native_handle_type handle_;
  std::list<Session*>::iterator registered_;  // guarded by the list's mutex
  // Read by the accepting thread for snapshots.
  std::atomic<ConnectionPhase> phase_ = ConnectionPhase::Idle;
  std::atomic<std::chrono::steady_clock::time_point> since_ = std::chrono::steady_clock::now();
  beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  std::array<char, 16384> scratch_{};
  std::size_t drained_ = 0;
};

}  // namespace

void HttpServer::Impl::grow() {
  std::size_t open = 0;
  {
    std::lock_guard lock(sessions_mutex);
    open = sessions.size();
  }
  std::lock_guard lock(more_io_mutex);
  const std::size_t running = more_io.size() + 1;
  if (stopped || running >= io_threads || open < running) return;
  auto context = std::make_unique<asio::io_context>(1);
  auto guard = asio::make_work_guard(*context);
  try {
    helpers.emplace_back([c = context.get()] { c->run(); });
  } catch (const std::system_error&) {
    io_threads = static_cast<unsigned>(running);  // no more threads to be had: serve with those there are
    return;
  }
  keep_running.push_back(std::move(guard));
  more_io.push_back(std::move(context));
}

void HttpServer::Impl::accept() {
  grow();
  acceptor.async_accept(next_io(), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors, say: try again shortly instead of spinning.
      accept_retry.expires_after(std::chrono::milliseconds(50));
      accept_retry.async_wait([this](beast::error_code wec) {
        if (!wec) accept();
      });
      return;
    }
    make_private(socket);
    // Another user's or another session's process never reaches the handler: looked up
    // once per connection, not per request.
    std::optional<std::uint32_t> peer_process;
    beast::error_code peer_ec;
    const tcp::endpoint peer = socket.remote_endpoint(peer_ec);
    if (!peer_ec && !admit_loopback_peer(peer.port(), port, &peer_process)) {
      beast::error_code ignored;
      socket.close(ignored);
      return accept();
    }
    if (limits.max_connections == 0) {
      beast::error_code ignored;
      socket.close(ignored);
      return accept();
    }
    make_peekable(socket);
    auto session = std::make_shared<Session>(std::move(socket), *this, peer_process);
    std::vector<std::shared_ptr<Session>> closing;
    {
      std::lock_guard lock(sessions_mutex);
      while (sessions.size() >= limits.max_connections) {
        std::vector<ConnectionSnapshot> snapshots;
        std::vector<Session*> open;
        for (Session* s : sessions) {
          snapshots.push_back(s->snapshot_locked());
          open.push_back(s);
        }
        auto victim = choose_connection_to_close(snapshots);
        if (!victim) break;
        // Off the list at once, so that the loop ends; one that cannot be held is
        // being destroyed on its own thread and closes with that.
        Session* chosen = open[*victim];
        if (auto held = chosen->weak_from_this().lock()) closing.push_back(std::move(held));
        chosen->unregister_locked();
      }
      session->start_locked();
    }
    // Its socket belongs to its thread.
    for (auto& s : closing) asio::post(s->executor(), [s] { s->close(); });
    accept();
  });
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpServer::HttpServer(HttpServer&&) noexcept = default;
HttpServer& HttpServer::operator=(HttpServer&&) noexcept = default;
HttpServer::~HttpServer() {
  // Under Wine the completion of an operation cancelled by a close has been seen never
  // to come, and an io_context's destructor waits for every one, for ever. A server that
  // did not wind down is left behind instead; its listening socket is closed already.
  if (impl_ && !impl_->wound_down) (void)impl_.release();
}

std::expected<HttpServer, std::string> HttpServer::bind(std::uint16_t port, HttpLimits limits) {
  auto impl = std::make_unique<Impl>();
  impl->limits = limits;
  beast::error_code ec;
  tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  impl->acceptor.open(endpoint.protocol(), ec);
  if (ec) return std::unexpected(ec.message());
  make_private(impl->acceptor);
#ifdef _WIN32
  // Without this Windows lets another program bind the same port on top of ours.
  impl->acceptor.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true), ec);
#else
  // A port left in TIME_WAIT by an earlier run is free for us; a listening one is not.
  impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
#endif
  impl->acceptor.bind(endpoint, ec);
  if (ec) return std::unexpected(ec.message());
  impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return std::unexpected(ec.message());
  impl->port = impl->acceptor.local_endpoint(ec).port();
  if (ec) return std::unexpected(ec.message());
  return HttpServer(std::move(impl));
}

std::uint16_t HttpServer::port() const { return impl_->port; }

// With no serving thread left: closes the listening socket and every connection, and
// runs what that finishes until nothing is waiting. False when something still was
// at the time limit.
bool HttpServer::Impl::wind_down(std::chrono::steady_clock::duration limit) {
  beast::error_code ignored;
  acceptor.close(ignored);
  accept_retry.cancel();
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(sessions_mutex);
    for (Session* s : sessions)
      if (auto held = s->weak_from_this().lock()) open.push_back(std::move(held));
  }
  for (auto& s : open) s->close();
  open.clear();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool settled = true;
  auto settle = [&](asio::io_context& context) {
    context.restart();
    context.run_until(deadline);
    settled = settled && context.stopped();
  };
  settle(io);
  for (auto& context : more_io) settle(*context);
  return settled;
}

void HttpServer::Impl::stop_all() {
  std::lock_guard lock(more_io_mutex);
  stopped = true;
  io.stop();
  for (auto& context : more_io) context->stop();
}

void HttpServer::serve(HttpHandler handler) {
  serve(std::move(handler), http_io_threads(std::thread::hardware_concurrency()));
}

void HttpServer::serve(HttpHandler handler, unsigned io_threads) { serve(std::move(handler), nullptr, io_threads); }

void HttpServer::serve(HttpHandler handler, ConcurrentHttpHandler concurrent) {
  serve(std::move(handler), std::move(concurrent), http_io_threads(std::thread::hardware_concurrency()));
}

void HttpServer::serve(HttpHandler handler, ConcurrentHttpHandler concurrent, unsigned io_threads) {
  impl_->handler = std::move(handler);
  impl_->concurrent = std::move(concurrent);
  {
    std::lock_guard lock(impl_->more_io_mutex);
    if (impl_->stopped) return;
    impl_->io_threads = std::max(io_threads, 1u);
  }
  // However the calling thread's loop ends, the others end with it, and what they
  // leave is wound down here.
  auto end_helpers = [&] {
    impl_->stop_all();
    std::vector<std::thread> helpers;
    {
      std::lock_guard lock(impl_->more_io_mutex);
      helpers = std::move(impl_->helpers);
    }
    for (auto& t : helpers) t.join();
    impl_->keep_running.clear();
    impl_->wound_down = impl_->wind_down(std::chrono::seconds(2));
  };
  try {
    impl_->accept();
    impl_->io.run();
  } catch (...) {
    end_helpers();
    throw;
  }
  end_helpers();
}

void HttpServer::stop() { impl_->stop_all(); }

}  // namespace quillmark
