// The socket layer over real loopback connections, with short limits so that the
// timeouts and caps show within a test.
#include <gtest/gtest.h>

#include <boost/asio.hpp>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "desktop/service/http_server.hpp"

using namespace quillmark;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

class RunningServer {
 public:
  explicit RunningServer(HttpLimits limits) {
    auto bound = HttpServer::bind(0, limits);
    EXPECT_TRUE(bound.has_value()) << (bound ? "" : bound.error());
    server_.emplace(std::move(*bound));
    thread_ = std::thread([this] {
      server_->serve([this](const HttpRequest& r) {
        ++handled;
        if (r.target == "/throw") throw std::runtime_error("boom");
        return HttpResponse{200, {{"X-First", "1"}, {"X-Second", "2"}}, r.method + " " + r.target + " [" + r.body + "]"};
      });
    });
  }
  ~RunningServer() {
    server_->stop();
    thread_.join();
  }
  std::uint16_t port() const { return server_->port(); }
  std::atomic<int> handled{0};

 private:
  std::optional<HttpServer> server_;
  std::thread thread_;
};

// A raw client: writes bytes, reads what comes back within a time limit.
class Client {
 public:
  explicit Client(std::uint16_t port) : socket_(io_) {
    socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  }
  void send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }

  // Reads until n complete responses have arrived, the peer closes, or the time is up.
  std::string read_responses(int n, std::chrono::milliseconds limit = 3000ms) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (complete_responses() < n && !closed && std::chrono::steady_clock::now() < deadline) read_some(deadline);
    return received;
  }
  // Reads until `text` has arrived.
  void read_until(std::string_view text, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (received.find(text) == std::string::npos && !closed && std::chrono::steady_clock::now() < deadline)
      read_some(deadline);
  }
  // Waits for the peer to close the connection.
  bool wait_closed(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!closed && std::chrono::steady_clock::now() < deadline) read_some(deadline);
    return closed;
  }

  std::string received;
  bool closed = false;

 private:
  void read_some(std::chrono::steady_clock::time_point deadline) {
    std::array<char, 4096> buf;
    bool done = false;
    socket_.async_read_some(asio::buffer(buf), [&](boost::system::error_code ec, std::size_t n) {
      received.append(buf.data(), n);
      if (ec) closed = true;
      done = true;
    });
    io_.restart();
    io_.run_until(deadline);
    if (!done) {
      socket_.cancel();
      io_.restart();
      io_.run();
    }
  }
  int complete_responses() const {
    int count = 0;
    std::size_t pos = 0;
    for (;;) {
      auto end = received.find("\r\n\r\n", pos);
      if (end == std::string::npos) return count;
      std::string head = received.substr(pos, end - pos);
      std::size_t length = 0;
      if (auto cl = head.find("Content-Length: "); cl != std::string::npos)
        length = std::stoul(head.substr(cl + 16));
      if (head.starts_with("HTTP/1.1 100")) length = 0;
      if (received.size() < end + 4 + length) return count;
      pos = end + 4 + length;
      if (!head.starts_with("HTTP/1.1 100")) ++count;
    }
  }
  asio::io_context io_;
  tcp::socket socket_;
};

HttpLimits short_limits() {
  HttpLimits l;
  l.max_body_bytes = 1024;
  l.max_header_bytes = 2048;
  l.io_timeout = 400ms;
  l.max_connections = 4;
  return l;
}

std::string get(std::string_view target, std::string_view extra = "") {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: x\r\n" + std::string(extra) + "\r\n";
}

}  // namespace

TEST(HttpServer, AnswersWithTheHandlerReplyAndKeepsTheConnection) {
  RunningServer s(short_limits());
  Client c(s.port());
  c.send(get("/a?b=1"));
  std::string first = c.read_responses(1);
  EXPECT_EQ(first,
            "HTTP/1.1 200 OK\r\nX-First: 1\r\nX-Second: 2\r\nContent-Length: 13\r\n\r\nGET /a?b=1 []");
  // Same connection, a body, and two requests in one write: answered in order.
  c.send("POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc" + get("/second"));
  std::string all = c.read_responses(3);
  EXPECT_NE(all.find("POST /p [abc]"), std::string::npos) << all;
  EXPECT_LT(all.find("POST /p [abc]"), all.find("GET /second []")) << all;
  EXPECT_FALSE(c.closed);
}

TEST(HttpServer, ChunkedBodiesAndExpectContinue) {
  RunningServer s(short_limits());
  Client c(s.port());
  c.send("POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  EXPECT_NE(c.read_responses(1).find("POST /c [abcde]"), std::string::npos) << c.received;

  Client e(s.port());
  e.send("POST /e HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
  // The interim answer comes before the body is sent.
  e.read_until("\r\n\r\n", 2s);
  EXPECT_TRUE(e.received.starts_with("HTTP/1.1 100 Continue\r\n")) << e.received;
  e.send("hi");
  EXPECT_NE(e.read_responses(1).find("POST /e [hi]"), std::string::npos) << e.received;
}

TEST(HttpServer, ConnectionCloseAndHttp10) {
  RunningServer s(short_limits());
  Client c(s.port());
  c.send("GET /x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(c.wait_closed(2s));
  EXPECT_NE(c.received.find("Connection: close\r\n"), std::string::npos) << c.received;
  EXPECT_NE(c.received.find("GET /x []"), std::string::npos);

  Client old(s.port());
  old.send("GET /y HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(old.wait_closed(2s));
  EXPECT_TRUE(old.received.starts_with("HTTP/1.0 200 OK\r\n")) << old.received;
}

TEST(HttpServer, HeadRepliesCarryNoBody) {
  RunningServer s(short_limits());
  Client c(s.port());
  c.send("HEAD /h HTTP/1.1\r\nHost: x\r\n\r\n" + get("/after"));
  c.read_responses(1, 1000ms);
  // The HEAD reply announces its length but sends no body; the next reply follows at once.
  EXPECT_TRUE(c.received.starts_with("HTTP/1.1 200 OK\r\nX-First: 1\r\nX-Second: 2\r\nContent-Length: 10\r\n\r\nHTTP/1.1 200"))
      << c.received;
}

TEST(HttpServer, StalledClientDoesNotHoldOthersAndIsClosed) {
  RunningServer s(short_limits());
  Client stalled(s.port());
  stalled.send("GET /slow HTTP/1.1\r\nHo");
  Client idle(s.port());  // connects and sends nothing at all

  for (int i = 0; i < 3; ++i) {
    Client other(s.port());
    other.send(get("/fast"));
    EXPECT_NE(other.read_responses(1, 1000ms).find("GET /fast []"), std::string::npos) << other.received;
  }
  EXPECT_TRUE(stalled.wait_closed(3s));
  EXPECT_TRUE(idle.wait_closed(3s));
  EXPECT_EQ(stalled.received, "");
}

TEST(HttpServer, LimitsAndMalformedRequests) {
  struct Case {
    std::string request;
    std::string status_line;
  };
  const Case cases[] = {
      {"POST /big HTTP/1.1\r\nHost: x\r\nContent-Length: 1025\r\n\r\n" + std::string(1025, 'a'),
       "HTTP/1.1 413 Payload Too Large"},
      {"POST /big HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n800\r\n" + std::string(2048, 'a') +
           "\r\n0\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(4096, 'b') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/7.5\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/1.1\r\nNo colon here\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: zz\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
       "HTTP/1.1 400 Bad Request"},
      {std::string("GET /\x01 HTTP/1.1\r\n\r\n"), "HTTP/1.1 400 Bad Request"},
  };
  RunningServer s(short_limits());
  for (const auto& c : cases) {
    Client client(s.port());
    client.send(c.request);
    EXPECT_TRUE(client.wait_closed(3s)) << c.status_line;
    EXPECT_TRUE(client.received.starts_with(c.status_line + "\r\n")) << client.received.substr(0, 200);
    EXPECT_NE(client.received.find("{\"error\":"), std::string::npos) << client.received.substr(0, 200);
  }
  EXPECT_EQ(s.handled.load(), 0);
  // The service is still there.
  Client after(s.port());
  after.send(get("/ok"));
  EXPECT_NE(after.read_responses(1).find("GET /ok []"), std::string::npos);
}

TEST(HttpServer, HandlerFailureIsA500NotACrash) {
  RunningServer s(short_limits());
  Client c(s.port());
  c.send(get("/throw") + get("/next"));
  std::string r = c.read_responses(2);
  EXPECT_TRUE(r.starts_with("HTTP/1.1 500 Internal Server Error\r\n")) << r;
  EXPECT_NE(r.find("GET /next []"), std::string::npos) << r;
}

TEST(HttpServer, BoundedConnections) {
  HttpLimits limits = short_limits();  // four at a time
  limits.io_timeout = 10s;             // so that only the cap can close a connection here
  RunningServer s(limits);
  std::vector<std::unique_ptr<Client>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<Client>(s.port()));
    held.back()->send(get("/hold"));
    held.back()->read_responses(1);
  }
  Client extra(s.port());
  EXPECT_TRUE(extra.wait_closed(1500ms));
  EXPECT_EQ(extra.received, "");
  held.pop_back();
  // The freed slot is taken by the next client.
  auto deadline = std::chrono::steady_clock::now() + 3s;
  bool served = false;
  while (!served && std::chrono::steady_clock::now() < deadline) {
    Client next(s.port());
    next.send(get("/next"));
    served = next.read_responses(1, 500ms).find("GET /next []") != std::string::npos;
  }
  EXPECT_TRUE(served);
}

TEST(HttpServer, BindFailsOnATakenPort) {
  auto first = HttpServer::bind(0);
  ASSERT_TRUE(first.has_value());
  auto second = HttpServer::bind(first->port());
  EXPECT_FALSE(second.has_value());
}
