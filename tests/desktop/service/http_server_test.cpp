// The socket layer over real loopback connections, with short limits so that the
// timeouts and caps show within a test.
#include <gtest/gtest.h>

#include <condition_variable>

#include <boost/asio.hpp>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/service/http_server.hpp"
#include "desktop/service/peer_check.hpp"
#include <algorithm>

using namespace quillmark;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

class RunningServer {
 public:
  // Without a handler, one that echoes the request; without a thread count, the machine's.
  explicit RunningServer(HttpLimits limits, HttpHandler handler = {}, std::optional<unsigned> io_threads = {},
                         ConcurrentHttpHandler concurrent = {}) {
    auto bound = HttpServer::bind(0, limits);
    EXPECT_TRUE(bound.has_value()) << (bound ? "" : bound.error());
    server_.emplace(std::move(*bound));
    if (!handler) {
      handler = [this](const HttpRequest& r) {
        ++handled;
        if (r.target == "/throw") throw std::runtime_error("boom");
        return HttpResponse{200, {{"X-First", "1"}, {"X-Second", "2"}}, r.method + " " + r.target + " [" + r.body + "]"};
      };
    }
    thread_ = std::thread([this, handler = std::move(handler), io_threads, concurrent = std::move(concurrent)] {
      if (concurrent)
        server_->serve(handler, concurrent, io_threads.value_or(http_io_threads(std::thread::hardware_concurrency())));
      else if (io_threads)
        server_->serve(handler, *io_threads);
      else
        server_->serve(handler);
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
  // Reads until `size` bytes in all have arrived.
  void read_until_size(std::size_t size, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (received.size() < size && !closed && std::chrono::steady_clock::now() < deadline) read_some(deadline);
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
      // Cancelled by the time limit below: still open.
      if (ec && ec != asio::error::operation_aborted) closed = true;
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
  l.head_timeout = 400ms;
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

TEST(HttpServer, TheDocumentRouteHasItsOwnBodyCap) {
  HttpLimits limits = short_limits();
  limits.max_document_body_bytes = 4096;
  EXPECT_EQ(body_limit_for("/api/convert-document?from=akruti99", limits), 4096u);
  EXPECT_EQ(body_limit_for("/api/convert-document", limits), 4096u);
  EXPECT_EQ(body_limit_for("/api/convert", limits), 1024u);
  EXPECT_EQ(body_limit_for("/api/convert-documents", limits), 1024u);
  EXPECT_EQ(body_limit_for("/api/dictionary/learn", limits), 4096u);
  RunningServer s(limits);
  const auto post = [](std::string_view target, std::size_t n) {
    return "POST " + std::string(target) + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(n) +
           "\r\n\r\n" + std::string(n, 'a');
  };
  Client ok(s.port());
  ok.send(post("/api/convert-document?x=1", 3000));
  EXPECT_NE(ok.read_responses(1).find("POST /api/convert-document?x=1"), std::string::npos);
  for (const auto& [target, n] : {std::pair{"/api/convert-document", std::size_t{4097}}, std::pair{"/api/convert", std::size_t{3000}}}) {
    Client big(s.port());
    big.send(post(target, n));
    EXPECT_TRUE(big.wait_closed(3s)) << target;
    EXPECT_TRUE(big.received.starts_with("HTTP/1.1 413 Payload Too Large\r\n")) << target;
  }
}

TEST(HttpServer, HandlerFailureIsA500NotACrash) {
  RunningServer s(short_limits());
  Client c(s.port());
  c.send(get("/throw") + get("/next"));
  std::string r = c.read_responses(2);
  EXPECT_TRUE(r.starts_with("HTTP/1.1 500 Internal Server Error\r\n")) << r;
  EXPECT_NE(r.find("GET /next []"), std::string::npos) << r;
}

TEST(ConnectionCap, ChoosesTheConnectionIdleLongest) {
  using P = ConnectionPhase;
  const auto now = std::chrono::steady_clock::now();
  auto ago = [&](int ms) { return now - std::chrono::milliseconds(ms); };
  const struct {
    const char* name;
    std::vector<ConnectionSnapshot> connections;
    std::optional<std::size_t> closed;
  } cases[] = {
      {"none", {}, std::nullopt},
      {"one", {{P::Reply, ago(0)}}, 0},
      {"idle longest", {{P::Idle, ago(3000)}, {P::Idle, ago(9000)}, {P::Idle, ago(5000)}}, 1},
      {"idle before any request in progress",
       {{P::Head, ago(4000)}, {P::Body, ago(9000)}, {P::Reply, ago(9000)}, {P::Idle, ago(5)}}, 3},
      {"a closing one first", {{P::Idle, ago(9000)}, {P::Closing, ago(10)}}, 1},
      {"slow heads: the earliest started", {{P::Head, ago(400)}, {P::Head, ago(4500)}, {P::Body, ago(9000)}}, 1},
      {"bodies before replies", {{P::Reply, ago(9000)}, {P::Body, ago(10)}}, 1},
      // A client accepted a moment ago has not had the time to send: slow heads go first.
      {"slow heads before a fresh connection", {{P::Fresh, ago(2)}, {P::Head, ago(300)}}, 1},
      {"fresh ones, the oldest", {{P::Fresh, ago(20)}, {P::Fresh, ago(600)}, {P::Reply, ago(900)}}, 1},
      {"the first of equals", {{P::Idle, ago(7000)}, {P::Idle, ago(7000)}}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_connection_to_close(c.connections), c.closed) << c.name;
}

TEST(HttpServer, AtTheCapTheConnectionIdleLongestMakesRoom) {
  HttpLimits limits = short_limits();  // four at a time
  limits.io_timeout = 10s;             // so that only the cap can close a connection here
  RunningServer s(limits);
  std::vector<std::unique_ptr<Client>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<Client>(s.port()));
    held.back()->send(get("/hold"));
    held.back()->read_responses(1);
  }
  // The newcomer is served; the connection kept alive longest without a request goes.
  Client extra(s.port());
  extra.send(get("/extra"));
  EXPECT_NE(extra.read_responses(1).find("GET /extra []"), std::string::npos) << extra.received;
  EXPECT_TRUE(held[0]->wait_closed(2s));
  for (int i = 1; i < 4; ++i) {
    held[i]->send(get("/again"));
    EXPECT_NE(held[i]->read_responses(2).find("GET /again []"), std::string::npos) << i;
  }
}

// Connections that never send anything (any local program can open them) fill the
// cap many times over; the next client is served all the same.
TEST(HttpServer, ThousandIdleSocketsDoNotLockOutANewClient) {
  HttpLimits limits = short_limits();
  limits.max_connections = 64;
  // Far longer than the page waits below: only eviction can let it in.
  limits.io_timeout = 90s;
  RunningServer s(limits);
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 1000; ++i) idle.push_back(std::make_unique<Client>(s.port()));
  Client page(s.port());
  page.send(get("/api/state"));
  // The page queues behind the thousand in the accept backlog, which under Wine on a
  // loaded machine takes seconds to drain.
  EXPECT_NE(page.read_responses(1, 40s).find("GET /api/state []"), std::string::npos) << page.received;
  // The oldest idle ones made room; the newest are still open.
  EXPECT_TRUE(idle.front()->wait_closed(2s));
  EXPECT_FALSE(idle.back()->wait_closed(200ms));
  EXPECT_EQ(s.handled.load(), 1);
}

// A head trickled a byte at a time is cut off a short time after its first byte,
// while an idle connection (no byte yet) waits longer than that.
TEST(HttpServer, HeadDeadlineRunsFromTheFirstByte) {
  HttpLimits limits = short_limits();
  limits.head_timeout = 500ms;
  limits.io_timeout = 10s;
  RunningServer s(limits);

  Client idle(s.port());
  Client slow(s.port());
  const std::string request = get("/slow");
  const auto start = std::chrono::steady_clock::now();
  std::size_t sent = 0;
  bool closed = false;
  while (!closed && sent < request.size() && std::chrono::steady_clock::now() - start < 8s) {
    try {
      slow.send(request.substr(sent++, 1));
    } catch (const std::exception&) {
      break;  // the server has closed it
    }
    closed = slow.wait_closed(100ms);
  }
  EXPECT_TRUE(closed || slow.wait_closed(2s)) << "sent " << sent << " of " << request.size();
  EXPECT_LT(sent, request.size()) << "the trickled request was read to the end";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
  EXPECT_EQ(slow.received, "");

  // Idle for longer than the head deadline, then a request: served.
  idle.send(get("/after-idle"));
  EXPECT_NE(idle.read_responses(1).find("GET /after-idle []"), std::string::npos) << idle.received;
}

// Many connections trickling one byte each at a time and reconnecting when they are
// closed, far more than the cap: every health check beside them is answered.
TEST(HttpServer, SlowByteFloodDoesNotLockOutTheService) {
  HttpLimits limits = short_limits();
  limits.max_connections = 16;
  limits.head_timeout = 500ms;
  RunningServer s(limits);
  std::atomic<bool> stop{false};
  std::vector<std::thread> flood;
  for (int t = 0; t < 4; ++t) {
    flood.emplace_back([&, t] {
      asio::io_context io;
      std::vector<std::unique_ptr<tcp::socket>> conns;
      for (int i = 0; i < 25; ++i) conns.push_back(std::make_unique<tcp::socket>(io));
      const std::string head = "GET /flood HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(200, 'p') + "\r\n\r\n";
      std::vector<std::size_t> pos(conns.size(), 0);
      while (!stop) {
        for (std::size_t i = 0; i < conns.size(); ++i) {
          boost::system::error_code ec;
          if (!conns[i]->is_open() || pos[i] >= head.size()) {
            conns[i]->close(ec);
            conns[i]->connect(tcp::endpoint(asio::ip::address_v4::loopback(), s.port()), ec);
            pos[i] = 0;
            if (ec) continue;
          }
          asio::write(*conns[i], asio::buffer(head.data() + pos[i], 1), ec);
          if (ec) conns[i]->close(ec);
          ++pos[i];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + t));
      }
    });
  }
  int failed = 0;
  for (int i = 0; i < 20; ++i) {
    Client check(s.port());
    check.send(get("/health"));
    if (check.read_responses(1, 3s).find("GET /health []") == std::string::npos) ++failed;
    std::this_thread::sleep_for(100ms);
  }
  stop = true;
  for (auto& t : flood) t.join();
  EXPECT_EQ(failed, 0) << "of 20 health checks";
  EXPECT_EQ(s.handled.load(), 20) << "no trickled request got through";
}

TEST(HttpServer, IoThreadsAreHalfTheMachineFromOneToFour) {
  const struct {
    unsigned hardware;
    unsigned threads;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {8, 4}, {9, 4}, {15, 4}, {64, 4}};
  for (const auto& c : cases) EXPECT_EQ(http_io_threads(c.hardware), c.threads) << c.hardware;
}

// Many clients at once on several serving threads: the handler is never entered by two
// requests at a time, and every reply (large enough to take several writes) arrives
// whole, on its own connection and in order.
TEST(HttpServer, ConcurrentClientsMeetTheHandlerOneAtATime) {
  HttpLimits limits = short_limits();
  limits.max_connections = 64;
  // Only a failure may close a connection here, however slow the machine (the
  // sanitizers, a loaded runner): a thread waiting for the handler serves none of its
  // connections meanwhile, so their deadlines may pass.
  limits.io_timeout = 120s;
  limits.head_timeout = 120s;
  std::atomic<int> inside{0};
  std::atomic<int> most_inside{0};
  std::atomic<int> calls{0};
  auto body_for = [](const std::string& target) { return target + std::string(20000, char('a' + target.size() % 26)); };
  RunningServer s(
      limits,
      [&](const HttpRequest& r) {
        const int now = ++inside;
        int seen = most_inside.load();
        while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
        }
        ++calls;
        // Long enough for another thread to come in, were it let in; a busy wait, as a
        // sleep (or a yield) on a loaded machine takes far longer than asked.
        const auto until = std::chrono::steady_clock::now() + 20us;
        while (std::chrono::steady_clock::now() < until) {
        }
        --inside;
        return HttpResponse{200, {{"Content-Type", "text/plain"}}, body_for(r.target)};
      },
      4);

  constexpr int CLIENTS = 32;
  constexpr int REQUESTS = 30;
  std::vector<std::string> received(CLIENTS), expected(CLIENTS), errors(CLIENTS);
  std::vector<std::thread> clients;
  for (int c = 0; c < CLIENTS; ++c) {
    clients.emplace_back([&, c] {
      try {
        Client client(s.port());
        for (int i = 0; i < REQUESTS; ++i) {
          const std::string target = "/c" + std::to_string(c) + "/" + std::string(std::size_t(i), 'r');
          const std::string body = body_for(target);
          expected[c] += "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body;
          client.send(get(target));
          client.read_until_size(expected[c].size(), 60s);
        }
        received[c] = client.received;
      } catch (const std::exception& e) {
        errors[c] = e.what();
      }
    });
  }
  for (auto& t : clients) t.join();
  for (int c = 0; c < CLIENTS; ++c) {
    EXPECT_EQ(errors[c], "") << "client " << c;
    EXPECT_TRUE(received[c] == expected[c]) << "client " << c << ": " << received[c].size() << " bytes of "
                                            << expected[c].size();
  }
  EXPECT_EQ(calls.load(), CLIENTS * REQUESTS);
  EXPECT_EQ(most_inside.load(), 1);
}

// What the concurrent handler answers does not wait for the one-at-a-time handler;
// what it declines goes there.
TEST(HttpServer, ConcurrentAnswersDoNotWaitForTheHandler) {
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  RunningServer s(
      short_limits(),
      [&](const HttpRequest& r) {
        if (r.target == "/slow") {
          std::unique_lock lock(m);
          cv.wait_for(lock, 10s, [&] { return released; });
        }
        return HttpResponse{200, {}, "serial " + r.target};
      },
      2,
      [](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (r.target != "/quick") return std::nullopt;
        return HttpResponse{200, {}, "concurrent " + r.target};
      });
  // The first connection goes to the accepting thread, the next to the second one:
  // the slow request must not hold the accepting thread, or nothing could connect.
  Client first(s.port());
  first.send(get("/first"));
  EXPECT_NE(first.read_responses(1, 5000ms).find("serial /first"), std::string::npos);
  Client slow(s.port());
  slow.send(get("/slow"));
  std::this_thread::sleep_for(100ms);  // inside the handler by now
  Client quick(s.port());
  quick.send(get("/quick"));
  EXPECT_NE(quick.read_responses(1, 5000ms).find("concurrent /quick"), std::string::npos);
  EXPECT_EQ(slow.received, "");
  {
    std::lock_guard lock(m);
    released = true;
  }
  cv.notify_all();
  EXPECT_NE(slow.read_responses(1, 5000ms).find("serial /slow"), std::string::npos);
  quick.send(get("/other"));
  EXPECT_NE(quick.read_responses(2, 5000ms).find("serial /other"), std::string::npos);
}

TEST(HttpServer, BindFailsOnATakenPort) {
  auto first = HttpServer::bind(0);
  ASSERT_TRUE(first.has_value());
  auto second = HttpServer::bind(first->port());
  EXPECT_FALSE(second.has_value());
}

// Stopping winds every connection down, whatever it was doing, on each serving thread:
// the clients see their connections end, and the port is free again at once.
TEST(HttpServer, StoppingEndsEveryConnectionAndFreesThePort) {
  HttpLimits limits = short_limits();
  limits.io_timeout = 30s;  // nothing ends by its own deadline while the test runs
  limits.head_timeout = 30s;
  limits.max_connections = 16;
  std::uint16_t port = 0;
  std::vector<std::unique_ptr<Client>> clients;
  const std::vector<std::string> phases = {
      "",                                                                      // connected, silent
      "GET /half HTTP/1.1\r\nHo",                                              // part of a head
      "POST /body HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc",        // part of a body
      get("/answered"),                                                        // answered, kept alive
      get("/closing", "Connection: close\r\n"),                              // answered, closing
  };
  auto started = std::chrono::steady_clock::now();
  {
    RunningServer s(limits, {}, 4u);
    port = s.port();
    for (int round = 0; round < 2; ++round)  // connections go to the threads in turn
      for (const std::string& bytes : phases) {
        clients.push_back(std::make_unique<Client>(port));
        if (!bytes.empty()) clients.back()->send(bytes);
      }
    for (std::size_t i = 0; i < clients.size(); ++i)
      if (phases[i % phases.size()].ends_with("\r\n\r\n")) {  // whole requests: answered first
        EXPECT_NE(clients[i]->read_responses(1).find("GET /"), std::string::npos) << "connection " << i;
      }
    std::this_thread::sleep_for(100ms);  // the partial requests are read by now
    started = std::chrono::steady_clock::now();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "stopping waited on its connections";
  for (std::size_t i = 0; i < clients.size(); ++i)
    EXPECT_TRUE(clients[i]->wait_closed(3s)) << "connection " << i << " stayed open";
  auto again = HttpServer::bind(port);
  EXPECT_TRUE(again.has_value()) << (again ? "" : again.error());
}

#ifdef _WIN32
// A child process started with handle inheritance (the font automation) must not get
// the service's sockets: an inherited listening socket keeps the port bound as long
// as the child lives. Every socket of this process on the service's port is checked.
TEST(HttpServer, SocketsAreNotInheritable) {
  RunningServer s(short_limits());
  Client c(s.port());
  c.send(get("/x"));
  ASSERT_NE(c.read_responses(1).find("GET /x []"), std::string::npos);
  int found = 0;
  for (std::uintptr_t v = 4; v < (1u << 16); v += 4) {
    sockaddr_in addr{};
    int len = sizeof addr;
    if (getsockname(static_cast<SOCKET>(v), reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
    if (addr.sin_family != AF_INET || ntohs(addr.sin_port) != s.port()) continue;
    ++found;
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(v), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "socket handle " << v;
  }
  EXPECT_GE(found, 2) << "the listening socket and the accepted one";
}
#endif

namespace quillmark {

TEST(HttpServer, APeerOfAnotherUserIsClosedUnreadAndOursCarriesItsProcess) {
  const ProcessOwner ours{"S-1-5-21-1-1001", 1};
  std::atomic<bool> foreign = true;
  set_peer_lookup_for_testing(
      [&](std::uint16_t, std::uint16_t) {
        return foreign ? PeerFacts{4242, {"S-1-5-21-1-1002", 2}} : PeerFacts{77, ours};
      },
      ours);
  RunningServer server(short_limits(), [](const HttpRequest& r) {
    return HttpResponse{200, {}, r.peer_process ? std::to_string(*r.peer_process) : "unknown"};
  });
  {
    Client other(server.port());
    other.send(get("/api/state"));
    EXPECT_TRUE(other.wait_closed(3000ms));
    EXPECT_EQ(other.received, "") << "another user's process gets nothing, not even an error";
  }
  foreign = false;
  Client own(server.port());
  own.send(get("/a") + get("/b"));
  const std::string replies = own.read_responses(2);
  EXPECT_EQ(std::count(replies.begin(), replies.end(), '7'), 4) << replies;  // "77" twice
  set_peer_lookup_for_testing({});
}

}  // namespace quillmark
