#include "helpers.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform.h"
#include "server.h"

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

HostState& testState() {
  static HostState* state = new HostState();
  return *state;
}

std::string hostOf(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

std::string tempFolder() {
  static std::mt19937_64 rng{std::random_device{}()};
  for (;;) {
    fs::path p = fs::temp_directory_path() / ("farsel-test-" + std::to_string(rng() % 1000000000));
    if (fs::create_directory(p)) return plat::textOf(p);
  }
}

TempData::TempData() : before_(testState().current.load()) {
  root = tempFolder();
  plat::setEnv("LOCALAPPDATA", root);
  plat::setEnv("XDG_CACHE_HOME", root);
  plat::setEnv("XDG_CONFIG_HOME", root + "/config");
  store = root + "/FarselApp/app";
}

TempData::~TempData() {
  // The payload a test left active may live in this folder, and Windows will
  // not delete a mapped file: restore the one found, and give the server's
  // sessions a moment to let go of their snapshots.
  std::weak_ptr<const AppRoot> left = testState().current.exchange(before_);
  for (int i = 0; i < 200 && !left.expired() && left.lock() != before_; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::error_code ec;
  fs::remove_all(root, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& data) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

std::uint16_t testServerPort() {
  static const std::uint16_t port = [] {
    Status st;
    auto l = listenOn(0, st);
    if (!l) throw std::runtime_error(st.text());
    serve(l, testState());
    return portOf(*l);
  }();
  return port;
}

Reply request(std::uint16_t port, const std::string& method, const std::string& target,
              const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body) {
  net::io_context io;
  net::ip::tcp::socket s(io);
  s.connect({net::ip::make_address("127.0.0.1"), port});
  std::string req = method + " " + target + " HTTP/1.1\r\nConnection: close\r\n";
  bool named = false;
  for (const auto& [k, v] : headers) {
    req += k + ": " + v + "\r\n";
    named |= k.size() == 4 && std::tolower(static_cast<unsigned char>(k[0])) == 'h' && k.substr(1) == "ost";
  }
  if (!named) req += "Host: " + hostOf(port) + "\r\n";
  req += "\r\n" + body;
  net::write(s, net::buffer(req));
  beast::flat_buffer buf;
  http::response_parser<http::string_body> p;
  p.body_limit(256u << 20);
  if (method == "HEAD") p.skip(true);
  beast::error_code ec;
  http::read(s, buf, p, ec);
  Reply r;
  if (ec) return r;
  r.status = p.get().result_int();
  for (const auto& f : p.get()) {
    std::string name(f.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    r.headers[name] = std::string(f.value());
  }
  r.body = p.get().body();
  return r;
}

struct RawClient::Impl {
  net::io_context io;
  net::ip::tcp::socket s{io};
};

RawClient::RawClient(std::uint16_t port) : impl_(std::make_unique<Impl>()) {
  impl_->s.connect({net::ip::make_address("127.0.0.1"), port});
}

RawClient::~RawClient() {
  boost::system::error_code ec;
  impl_->s.close(ec);
}

void RawClient::send(const std::string& data) { net::write(impl_->s, net::buffer(data)); }

std::string RawClient::readSome() {
  char buf[4096];
  boost::system::error_code ec;
  std::size_t n = impl_->s.read_some(net::buffer(buf), ec);
  return ec ? std::string() : std::string(buf, n);
}

std::string manifestFor(const std::map<std::string, std::string>& files, std::int64_t built, Manifest* out) {
  Manifest m;
  m.app = "farsel-app";
  m.shell = "0123456789";
  m.built = built;
  for (const auto& [name, data] : files) m.files[name] = {plat::sha256hex(data), static_cast<std::int64_t>(data.size())};
  m.version = plat::sha256hex(filesDigestJson(m.files)).substr(0, 12);
  if (out) *out = m;
  return manifestJson(m);
}

std::shared_ptr<const AppRoot> memPayload(const std::map<std::string, std::string>& files, std::int64_t built,
                                          std::string* rawManifest) {
  auto root = std::make_shared<AppRoot>();
  std::string raw = manifestFor(files, built, &root->man);
  auto all = files;
  all["app-manifest.json"] = raw;
  root->fsys = std::make_shared<MemFs>(all);
  if (rawManifest) *rawManifest = raw;
  return root;
}

struct FakePublisher::Conn : std::enable_shared_from_this<Conn> {
  Conn(FakePublisher* p, Socket s) : pub(p), sock(std::move(s)), timer(p->io_) {}
  FakePublisher* pub;
  Socket sock;
  net::steady_timer timer;
  std::string in, out;
  std::size_t sent = 0;
  int trickleMs = 0;

  void readRequest() {
    net::async_read_until(sock, net::dynamic_buffer(in), "\r\n\r\n",
                          [self = shared_from_this()](beast::error_code ec, std::size_t end) {
                            if (!ec) self->answer(end);
                          });
  }

  void answer(std::size_t end) {
    std::string head = in.substr(0, end);
    in.erase(0, end);
    auto sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    Answer a{404, "404 Not Found"};
    {
      std::lock_guard lock(pub->mu_);
      pub->targets_.push_back(target);
      if (auto it = pub->answers_.find(target.substr(0, target.find('?'))); it != pub->answers_.end()) a = it->second;
    }
    int now = ++pub->inFlight_;
    for (int m = pub->maxInFlight_; now > m && !pub->maxInFlight_.compare_exchange_weak(m, now);) {
    }
    if (a.stall) {  // held, unanswered, until the publisher stops
      timer.expires_at(net::steady_timer::time_point::max());
      timer.async_wait([self = shared_from_this()](beast::error_code) {});
      return;
    }
    const char* reason = a.status == 200 ? "OK" : a.status == 404 ? "Not Found" : "Error";
    out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason + "\r\nContent-Length: " +
          std::to_string(a.body.size()) + "\r\n\r\n" + a.body;
    sent = 0;
    trickleMs = a.trickleMs;
    timer.expires_after(std::chrono::milliseconds(a.delayMs));
    timer.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      --self->pub->inFlight_;
      self->send();
    });
  }

  void send() {
    if (sent == out.size()) return readRequest();
    const std::size_t n = trickleMs ? 1 : out.size() - sent;
    net::async_write(sock, net::buffer(out.data() + sent, n), [self = shared_from_this(), n](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->sent += n;
      if (!self->trickleMs || self->sent == self->out.size()) return self->send();
      self->timer.expires_after(std::chrono::milliseconds(self->trickleMs));
      self->timer.async_wait([self](beast::error_code ec) {
        if (!ec) self->send();
      });
    });
  }
};

// Everything runs on one I/O thread; delays, trickles and stalls are timers,
// so stopping the publisher ends every connection at once.
FakePublisher::FakePublisher() : listener_(io_, {net::ip::make_address("127.0.0.1"), 0}) {
  port_ = listener_.local_endpoint().port();
  accept();
  acceptor_ = std::thread([this] { io_.run(); });
}

FakePublisher::~FakePublisher() {
  io_.stop();
  acceptor_.join();
}

void FakePublisher::accept() {
  listener_.async_accept([this](beast::error_code ec, Socket s) {
    if (ec) return;
    std::make_shared<Conn>(this, std::move(s))->readRequest();
    accept();
  });
}

void FakePublisher::set(const std::string& path, Answer a) {
  std::lock_guard lock(mu_);
  answers_[path] = std::move(a);
}

void FakePublisher::setPayload(const std::map<std::string, std::string>& files, const std::string& manifest) {
  std::lock_guard lock(mu_);
  answers_.clear();
  for (const auto& [name, data] : files) answers_["/quran/" + name] = {200, data};
  answers_["/quran/app-manifest.json"] = {200, manifest};
}

int FakePublisher::count(const std::string& path) {
  std::lock_guard lock(mu_);
  int n = 0;
  for (const auto& t : targets_) n += t.substr(0, t.find('?')) == path;
  return n;
}

int FakePublisher::total() {
  std::lock_guard lock(mu_);
  return static_cast<int>(targets_.size());
}

std::vector<std::string> FakePublisher::targets() {
  std::lock_guard lock(mu_);
  return targets_;
}

