#include "server.h"

// Boost 1.74's asio headers use std::exchange without including <utility>.
#include <optional>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "body.h"
#include "deadlines.h"
#include "platform.h"
#include "request.h"
#include "store.h"
#include "updater.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

std::int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

constexpr auto kHeaderLimit = std::chrono::seconds(10);

constexpr std::uint32_t kHeaderBytes = 64 * 1024;
constexpr std::uint64_t kBodyBytes = 1 << 20;
// What an idle connection reads when its next request starts arriving.
constexpr std::size_t kIdleReadBytes = 4096;
constexpr auto kAcceptBackoff = std::chrono::milliseconds(50);

using Req = http::request<http::string_body>;
using Res = http::response<PieceBody>;

void text(Res& res, http::status st, std::string_view ctype, std::string body) {
  res.result(st);
  res.set(http::field::content_type, ctype);
  res.body().clear();
  res.body().addText(std::move(body));
}

void notFound(Res& res) { text(res, http::status::not_found, "text/plain; charset=utf-8", "404 page not found\n"); }

std::string contentRange(const Range& r, std::uint64_t size) {
  return "bytes " + std::to_string(r.start) + "-" + std::to_string(r.start + r.length - 1) + "/" + std::to_string(size);
}

std::string boundary() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string b;
  for (int i = 0; i < 60; ++i) b += hex[rng() & 15];
  return b;
}

// Bytes [off, off+len) of an opened file as the next piece of the body;
// nothing is copied.
void addRange(Res& res, const Entry& e, std::uint64_t off, std::uint64_t len) { res.body().addMem(e.mem.substr(off, len)); }

void serveFile(const Req& req, Res& res, const AppRoot& root, std::string name) {
  Entry e;
  if (!root.fsys->open(name, e)) return notFound(res);
  if (e.dir) {
    name += "/index.html";
    if (!root.fsys->open(name, e)) return notFound(res);
  }
  if (e.dir) return notFound(res);
  if (e.unavailable)
    return text(res, http::status::service_unavailable, "text/plain; charset=utf-8", "file unavailable, try again\n");

  const std::string_view ctype = contentType(name);
  res.set(http::field::content_type, ctype);
  if (name == "sw.js" || name == "index.html" || name == kManifestName) res.set(http::field::cache_control, "no-cache");

  const std::uint64_t size = e.mem.size();
  std::vector<Range> ranges;
  auto rangeHdr = req.find(http::field::range);
  if (rangeHdr != req.end() && req.find(http::field::if_range) == req.end()) {
    switch (parseRanges(rangeHdr->value(), size, ranges)) {
      case RangeParse::ok:
        break;
      case RangeParse::noOverlap:
        // Clients that add a range to every request still get an empty file.
        if (size == 0) {
          ranges.clear();
          break;
        }
        res.set(http::field::content_range, "bytes */" + std::to_string(size));
        return text(res, http::status::range_not_satisfiable, "text/plain; charset=utf-8",
                    "invalid range: failed to overlap\n");
      case RangeParse::invalid:
        return text(res, http::status::range_not_satisfiable, "text/plain; charset=utf-8", "invalid range\n");
    }
    std::uint64_t sum = 0;
    for (const auto& r : ranges) sum += r.length;
    if (sum > size) ranges.clear();
  }
  res.set(http::field::accept_ranges, "bytes");

  res.body().clear();
  if (ranges.size() == 1) {
    res.result(http::status::partial_content);
    res.set(http::field::content_range, contentRange(ranges[0], size));
    addRange(res, e, ranges[0].start, ranges[0].length);
  } else if (ranges.size() > 1) {
    res.result(http::status::partial_content);
    const std::string b = boundary();
    res.set(http::field::content_type, "multipart/byteranges; boundary=" + b);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      res.body().addText((i == 0 ? "--" : "\r\n--") + b + "\r\nContent-Range: " + contentRange(ranges[i], size) +
                         "\r\nContent-Type: " + std::string(ctype) + "\r\n\r\n");
      addRange(res, e, ranges[i].start, ranges[i].length);
    }
    res.body().addText("\r\n--" + b + "--\r\n");
  } else {
    res.result(http::status::ok);
    addRange(res, e, 0, size);
  }
}

// One request; the update endpoint is handled by the session.
void handle(const Req& req, Res& res, const std::string& path, const AppRoot& root) {
  if (path == "/stats.php") return notFound(res);
  if (path == "/__farsel/ping") return text(res, http::status::ok, "text/plain", std::string(kAppId));
  if (path == "/__farsel/version") return text(res, http::status::ok, "text/plain", root.man.version);
  if (path == "/download.php" || path == "/quran-app.zip") {
    const std::string to = downloadPage();
    res.result(http::status::found);
    res.set(http::field::location, to);
    if (req.method() == http::verb::get || req.method() == http::verb::head)
      text(res, http::status::found, "text/html; charset=utf-8", "<a href=\"" + to + "\">Found</a>.\n\n");
    return;
  }
  if (req.method() != http::verb::get && req.method() != http::verb::head)
    return text(res, http::status::method_not_allowed, "text/plain; charset=utf-8", "method not allowed\n");
  std::string name = cleanName(path);
  if (name.empty()) name = "index.html";
  serveFile(req, res, root, std::move(name));
}

// True when a Host header names this server: 127.0.0.1 or localhost (any
// case) with the port the connection came in on.
bool ownHost(std::string_view host, std::uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  if (!host.ends_with(suffix)) return false;
  host.remove_suffix(suffix.size());
  if (host == "127.0.0.1") return true;
  if (host.size() != 9) return false;
  for (std::size_t i = 0; i < 9; ++i)
    if (std::tolower(static_cast<unsigned char>(host[i])) != "localhost"[i]) return false;
  return true;
}

// True when a request may change the host's state: a JSON body (which a
// browser sends cross-origin only after asking first, and the host never
// allows it) from the host's own origin when the browser names one.
bool fromOwnPage(const Req& req, std::uint16_t port) {
  if (auto origin = req.find(http::field::origin); origin != req.end()) {
    const std::string p = ":" + std::to_string(port);
    if (origin->value() != "http://127.0.0.1" + p && origin->value() != "http://localhost" + p) return false;
  }
  auto type = req.find(http::field::content_type);
  if (type == req.end()) return false;
  std::string_view media = type->value().substr(0, type->value().find(';'));
  while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
  constexpr std::string_view json = "application/json";
  if (media.size() != json.size()) return false;
  for (std::size_t i = 0; i < json.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(media[i])) != json[i]) return false;
  return true;
}

// The schedule and heartbeat endpoints; false when `path` is neither.
bool alertEndpoint(const Req& req, Res& res, const std::string& path, HostState& state, const AppRoot& root,
                   std::uint16_t port) {
  const bool schedule = path == "/__farsel/schedule";
  if (!schedule && path != "/__farsel/alive") return false;
  res.set(http::field::cache_control, "no-store");
  const http::verb m = req.method();
  if (schedule && (m == http::verb::get || m == http::verb::head)) {
    text(res, http::status::ok, "application/json", state.keeper.json());
    return true;
  }
  if (m != http::verb::post) {
    text(res, http::status::method_not_allowed, "text/plain; charset=utf-8", "method not allowed\n");
    return true;
  }
  if (!fromOwnPage(req, port)) {
    text(res, http::status::forbidden, "text/plain; charset=utf-8", "forbidden\n");
    return true;
  }
  const std::string& body = req.body();
  if (body.size() > kScheduleBytes) {
    text(res, http::status::payload_too_large, "text/plain; charset=utf-8", "request body too large\n");
    return true;
  }
  Status st;
  bool rejected = true;
  if (schedule) {
    bool signIn = false;
    auto exists = [&root](const std::string& name) {
      Entry e;
      return root.fsys->open(name, e) && !e.dir;
    };
    st = state.keeper.post(body, exists, rejected, signIn);
    if (signIn) state.onSignInChange(state.keeper.schedule());
  } else {
    std::string page;
    bool open = false;
    st = parseHeartbeat(body, page, open);
    if (st.ok()) state.keeper.heartbeat(page, open);
  }
  if (st.ok()) {
    res.result(http::status::no_content);
    res.body().clear();
  } else {
    text(res, rejected ? http::status::bad_request : http::status::internal_server_error, "text/plain; charset=utf-8",
         st.text() + "\n");
  }
  return true;
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket s, HostState& state) : stream_(std::move(s)), state_(state) {
    beast::error_code ec;
    port_ = stream_.socket().local_endpoint(ec).port();
  }

  // The session's I/O runs on its own socket's executor from the start.
  void run() { net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::readHeader, shared_from_this())); }

 private:
  void readHeader() {
    parser_.emplace();
    // Browsers send every cookie of 127.0.0.1 to every port, so headers may
    // be long; beyond the limit the client gets 431 instead of silence.
    parser_->header_limit(kHeaderBytes);
    parser_->body_limit(kBodyBytes);
    startHeaderLimit();
    http::async_read_header(stream_, buf_, *parser_, beast::bind_front_handler(&Session::onHeader, shared_from_this()));
  }

  // Between requests a connection may idle for as long as it likes; the
  // header limit starts with the next request's first bytes.
  void awaitNext() {
    if (buf_.size() > 0) return readHeader();
    endHeaderLimit();
    stream_.async_read_some(buf_.prepare(kIdleReadBytes), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->close();
      self->buf_.commit(n);
      self->readHeader();
    });
  }

  void onHeader(beast::error_code ec, std::size_t) {
    endHeaderLimit();
    if (ec == http::error::header_limit)
      return refuse(http::status::request_header_fields_too_large, "request header fields too large\n");
    // A declared length over the limit is known from the header.
    if (ec == http::error::body_limit) return refuse(http::status::payload_too_large, "request body too large\n");
    if (ec) return close();
    if (parser_->is_done()) return guarded(&Session::onRequest);
    http::async_read(stream_, buf_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == http::error::body_limit)
        return self->refuse(http::status::payload_too_large, "request body too large\n");
      if (ec) return self->close();
      self->guarded(&Session::onRequest);
    });
  }

  // A handler step that must not end the I/O thread: whatever it throws
  // ends this connection only.
  void guarded(void (Session::*step)()) {
    try {
      (this->*step)();
    } catch (const std::exception&) {
      close();
    }
  }

  void startReply(unsigned version, bool keepAlive) {
    res_ = Res{};
    res_.version(version);
    res_.keep_alive(keepAlive);
    res_.set("X-Content-Type-Options", "nosniff");
    res_.set("Referrer-Policy", "no-referrer");
  }

  // Answers a request that could not be read whole, then closes.
  void refuse(http::status st, std::string body) {
    try {
      startReply(11, false);
      text(res_, st, "text/plain; charset=utf-8", std::move(body));
      head_ = false;
      write();
    } catch (const std::exception&) {
      close();
    }
  }

  void onRequest() {
    const Req& req = parser_->get();
    startReply(req.version(), req.keep_alive());
    head_ = req.method() == http::verb::head;

    std::string path;
    if (auto host = req.find(http::field::host); host == req.end() || !ownHost(host->value(), port_)) {
      // Not counted as use: a foreign page must not keep the host alive.
      text(res_, http::status::forbidden, "text/plain; charset=utf-8", "forbidden\n");
      write();
      return;
    }
    state_.lastRequest.store(nowSeconds());
    if (!targetPath(req.target(), path)) {
      res_.keep_alive(false);
      text(res_, http::status::bad_request, "text/plain; charset=utf-8", "400 Bad Request");
    } else if (path == "/__farsel/update") {
      res_.set(http::field::content_type, "text/plain");
      res_.set(http::field::cache_control, "no-store");
      // The pass runs on the update worker; the request stays open until
      // the pass it joined ends.
      state_.updater.request([self = shared_from_this()](const Status& st) {
        net::post(self->stream_.get_executor(), [self, st] {
          self->pending_ = st;
          self->guarded(&Session::onUpdated);
        });
      });
      return;
    } else {
      // The snapshot stays with the session until the reply is written: the
      // body may point into its files. (A waiting update request holds none,
      // so a replaced payload is not kept for the length of a pass.)
      snap_ = state_.current.load();
      if (!alertEndpoint(req, res_, path, state_, *snap_, port_)) handle(req, res_, path, *snap_);
    }
    write();
  }

  void onUpdated() {
    if (pending_.ok())
      text(res_, http::status::ok, "text/plain", state_.current.load()->man.version);
    else
      text(res_, http::status::bad_gateway, "text/plain; charset=utf-8", pending_.text() + "\n");
    write();
  }

  void write() {
    // A reply without content says nothing of its length.
    if (res_.result() != http::status::no_content) res_.content_length(res_.body().size());
    if (head_) res_.body().clear();
    http::async_write(stream_, res_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->snap_.reset();
      self->res_.body().clear();
      if (ec || !self->res_.keep_alive()) return self->close();
      self->awaitNext();
    });
  }

  // The header must arrive within kHeaderLimit, else the connection goes.
  // The limit is kept off this connection's I/O context (see deadlines.h);
  // its expiry comes back to the connection's own executor, where a header
  // that arrived meanwhile has already ended it.
  void startHeaderLimit() {
    endHeaderLimit();
    const std::uint64_t round = ++headerRound_;
    headerLimit_ = deadlines::add(kHeaderLimit, [self = weak_from_this(), ex = stream_.get_executor(), round]() mutable {
      net::post(ex, [self = std::move(self), round] {
        if (auto s = self.lock(); s && s->headerLimit_ != 0 && s->headerRound_ == round) {
          s->headerLimit_ = 0;
          s->close();
        }
      });
    });
  }

  void endHeaderLimit() {
    if (headerLimit_ != 0) deadlines::cancel(headerLimit_);
    headerLimit_ = 0;
  }

  void close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  HostState& state_;
  std::uint16_t port_ = 0;
  deadlines::Id headerLimit_ = 0;
  std::uint64_t headerRound_ = 0;  // which request's header a limit is for
  beast::flat_buffer buf_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<const AppRoot> snap_;
  Res res_;
  bool head_ = false;
  Status pending_;
};

// A few I/O contexts, each run by one thread, so that a connection never
// needs a lock; new connections are dealt out in turn.
struct Loops {
  std::vector<std::unique_ptr<net::io_context>> ctx;
  std::atomic<unsigned> next{0};
  Loops() {
    unsigned n = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < n; ++i) {
      ctx.push_back(std::make_unique<net::io_context>(1));
      net::io_context* c = ctx.back().get();
      std::thread([c] {
        auto work = net::make_work_guard(*c);
        for (;;) {
          try {
            c->run();
            return;
          } catch (...) {
            // A handler's failure ends its connection, never the loop.
          }
        }
      }).detach();
    }
  }
};

// Never destroyed: its threads run until the process ends.
Loops& loops() {
  static Loops* l = new Loops();
  return *l;
}

net::io_context& ioc() { return *loops().ctx[0]; }

void accept(std::shared_ptr<tcp::acceptor> acc, HostState& state) {
  Loops& l = loops();
  net::io_context& target = *l.ctx[l.next++ % l.ctx.size()];
  acc->async_accept(target, [acc, &state](beast::error_code ec, tcp::socket s) {
    if (ec) {
      // Out of descriptors or memory: the connection waits in the backlog
      // while the acceptor pauses instead of spinning on the same error.
      // The pause is kept off the I/O contexts (see deadlines.h).
      deadlines::add(kAcceptBackoff, [acc, &state] { net::post(acc->get_executor(), [acc, &state] { accept(acc, state); }); });
      return;
    }
    try {
      s.set_option(tcp::no_delay(true), ec);
      std::make_shared<Session>(std::move(s), state)->run();
    } catch (const std::exception&) {
      // This connection is dropped; the next is accepted.
    }
    accept(acc, state);
  });
}

std::string pageAddress(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

}  // namespace

class Listener {
 public:
  explicit Listener(std::shared_ptr<tcp::acceptor> acc) : acc(std::move(acc)) {}
  std::shared_ptr<tcp::acceptor> acc;
};

std::shared_ptr<Listener> listenOn(std::uint16_t port, Status& st) {
  auto acc = std::make_shared<tcp::acceptor>(ioc());
  beast::error_code ec;
  tcp::endpoint ep(net::ip::make_address_v4("127.0.0.1"), port);
  acc->open(ep.protocol(), ec);
  std::string err;
  if (!ec) {
    if (Status prep = plat::prepareListener(static_cast<std::uintptr_t>(acc->native_handle())); !prep.ok())
      err = prep.text();
  }
  if (!ec && err.empty()) acc->bind(ep, ec);
  if (!ec && err.empty()) acc->listen(net::socket_base::max_listen_connections, ec);
  if (ec) err = ec.message();
  if (!err.empty()) {
    st = Status::fail("listen tcp 127.0.0.1:" + std::to_string(port) + ": " + err);
    return nullptr;
  }
  st = {};
  return std::make_shared<Listener>(std::move(acc));
}

std::uint16_t portOf(const Listener& l) {
  beast::error_code ec;
  return l.acc->local_endpoint(ec).port();
}

void serve(std::shared_ptr<Listener> l, HostState& state) { accept(l->acc, state); }

bool isOurs(const std::string& address) {
  auto colon = address.rfind(':');
  if (colon == std::string::npos) return false;
  net::io_context io;
  beast::tcp_stream stream(io);
  beast::flat_buffer buf;
  http::request<http::empty_body> req{http::verb::get, "/__farsel/ping", 11};
  req.set(http::field::host, address);
  http::response_parser<http::string_body> parser;
  parser.body_limit(64);
  bool ours = false;
  beast::error_code ec;
  tcp::endpoint ep(net::ip::make_address(address.substr(0, colon), ec),
                   static_cast<std::uint16_t>(std::atoi(address.c_str() + colon + 1)));
  if (ec) return false;
  stream.expires_after(std::chrono::seconds(2));
  stream.async_connect(ep, [&](beast::error_code ec) {
    if (ec) return;
    http::async_write(stream, req, [&](beast::error_code ec, std::size_t) {
      if (ec) return;
      http::async_read(stream, buf, parser, [&](beast::error_code ec, std::size_t) {
        ours = !ec && parser.get().body() == kAppId;
      });
    });
  });
  io.run();
  return ours;
}

PortClaim claimPort(std::uint16_t first, std::uint16_t last) {
  PortClaim r;
  for (std::uint32_t port = first; port <= last; ++port) {
    const auto p = static_cast<std::uint16_t>(port);
    if (auto l = listenOn(p, r.status)) {
      r.listener = std::move(l);
      r.url = pageAddress(p);
      return r;
    }
    if (isOurs("127.0.0.1:" + std::to_string(p))) {
      r.url = pageAddress(p);
      r.status = {};
      return r;
    }
  }
  return r;
}
