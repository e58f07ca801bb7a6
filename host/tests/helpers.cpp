#include "helpers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform.h"
#include "server.h"

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

TempData::TempData() {
  std::string tmpl = (fs::temp_directory_path() / "farsel-test-XXXXXX").string();
  root = mkdtemp(tmpl.data());
  setenv("XDG_CACHE_HOME", root.c_str(), 1);
  unsetenv("LOCALAPPDATA");
  store = root + "/FarselApp/app";
}

TempData::~TempData() {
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
    serve(l);
    return portOf(*l);
  }();
  return port;
}

Reply request(std::uint16_t port, const std::string& method, const std::string& target,
              const std::vector<std::pair<std::string, std::string>>& headers) {
  net::io_context io;
  net::ip::tcp::socket s(io);
  s.connect({net::ip::make_address("127.0.0.1"), port});
  std::string req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (const auto& [k, v] : headers) req += k + ": " + v + "\r\n";
  req += "\r\n";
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

FakePublisher::FakePublisher() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listenFd_, 64);
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  acceptor_ = std::thread([this] {
    for (;;) {
      int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard lock(mu_);
      if (stopping_) {
        ::close(fd);
        return;
      }
      fds_.push_back(fd);
      workers_.emplace_back([this, fd] { serve(fd); });
    }
  });
}

FakePublisher::~FakePublisher() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
  }
  stopped_.notify_all();
  ::shutdown(listenFd_, SHUT_RDWR);
  ::close(listenFd_);
  acceptor_.join();
  for (auto& w : workers_) w.join();
  for (int fd : fds_) ::close(fd);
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

void FakePublisher::serve(int fd) {
  std::string in;
  char buf[4096];
  for (;;) {
    std::size_t end;
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.append(buf, static_cast<std::size_t>(n));
    }
    std::string head = in.substr(0, end);
    in.erase(0, end + 4);
    auto sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    Answer a{404, "404 Not Found"};
    {
      std::lock_guard lock(mu_);
      targets_.push_back(target);
      if (auto it = answers_.find(target.substr(0, target.find('?'))); it != answers_.end()) a = it->second;
    }
    int now = ++inFlight_;
    for (int m = maxInFlight_; now > m && !maxInFlight_.compare_exchange_weak(m, now);) {
    }
    if (a.stall) {
      std::unique_lock lock(mu_);
      stopped_.wait(lock, [this] { return stopping_; });
      --inFlight_;
      return;
    }
    if (a.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
    const char* reason = a.status == 200 ? "OK" : a.status == 404 ? "Not Found" : "Error";
    std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason + "\r\nContent-Length: " +
                      std::to_string(a.body.size()) + "\r\n\r\n" + a.body;
    --inFlight_;
    for (std::size_t off = 0; off < out.size();) {
      ssize_t n = ::send(fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<std::size_t>(n);
    }
  }
}
