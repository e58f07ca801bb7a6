// Linux side of the platform layer: a development and test stand-in for the
// Windows host, with real dialogs when a display is present.
#include "platform.h"

#include "fd_posix.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <boost/beast/http/status.hpp>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <locale.h>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// Each spawned child's environment is built from this list, with any variable that the caller
// overrides left out.
extern char** environ;

namespace plat {
namespace {

// Deleter for File, so a stream opened by openFile is closed on every return path; unique_ptr
// never calls it for a null pointer.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A failed fopen gives an empty File, so callers test it with if (f) before reading or writing.
File openFile(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

// A shared library loaded with dlopen, unloaded when it goes.
struct LibraryCloser {
  // Resetting a Library runs dlclose; curlAcquire and curlRelease use this to unload libcurl.
  void operator()(void* lib) const { dlclose(lib); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

// Either an X11 or a Wayland display counts. With neither set, dialogs print to standard error,
// runAndWait refuses and openDefault prints the address.
bool hasDisplay() { return !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty(); }

// First existing program of `names` on the usual binary folders.
std::string findTool(std::initializer_list<const char*> names) {
  // Names are tried in the given order, and for each name the folders in order, so an earlier name
  // found in any folder beats a later one; X_OK requires a file this process may execute.
  for (const char* n : names)
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
      if (std::string p = std::string(dir) + n; access(p.c_str(), X_OK) == 0) return p;
  return "";
}

// Starts a process with its output discarded (unless `keepOutput`); returns
// its id or -1. `vars` are set in its environment on top of this one's.
pid_t spawn(const std::string& exe, const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& vars = {}, bool keepOutput = false) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The "key=value" overrides live in extra, which must outlive posix_spawn because envp points
  // into it.
  std::vector<std::string> extra;
  for (const auto& [k, v] : vars) extra.push_back(k + "=" + v);
  std::vector<char*> envp;
  // An inherited variable named by a key of vars is dropped, so the child sees one value: with
  // PATH=/bin inherited and vars {PATH, /x}, only PATH=/x is passed. The '=' check keeps key
  // "PATH" from dropping "PATHEXT=...".
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const auto& [k, v] : vars) replaced |= std::strncmp(*e, k.c_str(), k.size()) == 0 && (*e)[k.size()] == '=';
    if (!replaced) envp.push_back(*e);
  }
  for (auto& x : extra) envp.push_back(x.data());
  envp.push_back(nullptr);
  // Destroys the file actions on every return, including a failed spawn.
  struct FileActions {
    posix_spawn_file_actions_t fa;
    FileActions() { posix_spawn_file_actions_init(&fa); }
    ~FileActions() { posix_spawn_file_actions_destroy(&fa); }
  } actions;
  // Only standard output and standard error go to /dev/null; standard input is inherited.
  if (!keepOutput) {
    posix_spawn_file_actions_addopen(&actions.fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions.fa, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  // posix_spawn does not search PATH, so exe must be a path; findTool supplies full ones. Any
  // failure gives -1.
  const int rc = posix_spawn(&pid, exe.c_str(), &actions.fa, nullptr, argv.data(), envp.data());
  return rc == 0 ? pid : -1;
}

// Decodes one UTF-8 sequence; a byte that starts no valid one stands for
// itself.
char32_t nextChar(std::string_view s, std::size_t& i) {
  // The lead byte sets the length: 1 for ASCII, 2, 3 or 4 for 110xxxxx, 1110xxxx or 11110xxx, 0
  // for a continuation byte or an invalid lead.
  unsigned char c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A lone byte, a bad lead or a sequence cut off at the end consumes one byte and returns its
  // value, so equalFold always moves on: "\xC3" alone gives 0xC3 with i becoming 1.
  if (len <= 1 || i + len > s.size()) return ++i, c;
  // Keeps the lead's payload bits: for len 2 the mask is 0x7F >> 2 = 0x1F, so 0xC3 contributes 3.
  char32_t v = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    // A byte that is not a continuation gives back only the lead, and the next call restarts at
    // that byte. "\xC3\xA9" decodes to (3 << 6) | 0x29 = 0xE9.
    if ((d >> 6) != 2) return ++i, c;
    v = (v << 6) | (d & 0x3F);
  }
  i += len;
  return v;
}

// Repeats waitpid when a signal interrupts it, and gives the exit status of a normal exit and -1
// for a death by signal.
int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The value is copied at once, so a later setEnv cannot change the returned text.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// An empty value removes the variable; otherwise setenv's overwrite flag replaces any earlier
// value.
void setEnv(const std::string& name, const std::string& value) {
  if (value.empty())
    unsetenv(name.c_str());
  else
    setenv(name.c_str(), value.c_str(), 1);
}

std::string errorText(int code) { return std::strerror(code); }
std::string errorText(const std::error_code& ec) { return ec.message(); }

std::string_view pathSeparators() { return "/"; }

// Decodes both texts character by character. Equal code points match without a locale lookup, and
// others match when towlower in the C.UTF-8 locale gives the same character; if that locale cannot
// be made, only exact matches count. Both texts must be fully used, so "ab" against "a" is false.
// The locale is made once, on the first call.
bool equalFold(std::string_view a, std::string_view b) {
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = nextChar(a, i), y = nextChar(b, j);
    if (x == y) continue;
    if (!utf8 || towlower_l(static_cast<wint_t>(x), utf8) != towlower_l(static_cast<wint_t>(y), utf8)) return false;
  }
  return i == a.size() && j == b.size();
}

// readlink neither ends the text with a NUL nor reports truncation, so a result that fills all
// 4096 bytes may be cut and gives "".
std::string selfPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 && static_cast<std::size_t>(n) < sizeof buf ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

// stat follows links, so a link to a file counts as a file, and anything that exists and is not a
// folder passes, devices and sockets included.
bool isFile(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// An empty a gives b alone, and a trailing slash is not doubled: join("/tmp/", "x") and
// join("/tmp", "x") both give "/tmp/x".
std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return a.back() == '/' ? a + b : a + "/" + b;
}

// Payload names already use '/', this platform's only separator.
std::string nativeName(std::string_view name) { return std::string(name); }

// O_NOFOLLOW makes open fail when the last element is a link, and the fstat test refuses folders,
// devices and pipes before anything is mapped.
Status mapFile(const std::string& path, std::shared_ptr<const std::string_view>& out) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return Status::fail("open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Status::fail("open " + path + ": not a plain file");
  const auto size = static_cast<std::size_t>(st.st_size);
  // mmap refuses a zero length, so an empty file gets an empty view with no mapping and the
  // default deleter.
  if (size == 0) {
    out = std::make_shared<const std::string_view>();
    return {};
  }
  // The mapping outlives the descriptor.
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.get(), 0);
  // errno is saved right after mmap so that nothing before the message is built can change it.
  const int err = errno;
  if (p == MAP_FAILED) return Status::fail("map " + path + ": " + std::strerror(err));
  // The deleter unmaps exactly the view's range and then frees the view; it runs when the last
  // copy of the pointer goes, long after the descriptor was closed.
  out = std::shared_ptr<const std::string_view>(new std::string_view(static_cast<const char*>(p), size),
                                                [](const std::string_view* v) {
                                                  ::munmap(const_cast<char*>(v->data()), v->size());
                                                  delete v;
                                                });
  return {};
}

// localtime_r fills a local tm, so concurrent calls share no static result.
std::tm localTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Nothing changes when getrlimit fails or the soft limit already equals the hard one. The soft
// limit rises to the hard one, capped at 2^20 = 1048576 also when the hard one is infinite: soft
// 1024 and hard 524288 give 524288. A setrlimit failure is ignored.
void raiseFileLimit() {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur >= lim.rlim_max) return;
  constexpr rlim_t kEnough = 1 << 20;
  lim.rlim_cur = lim.rlim_max == RLIM_INFINITY || lim.rlim_max > kEnough ? kEnough : lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
}

// The handle is a file descriptor here; SO_REUSEADDR lets the port be bound again while old
// connections on it linger. A failure carries strerror's text.
Status prepareListener(std::uintptr_t socket) {
  int one = 1;
  if (::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
    return Status::fail(std::strerror(errno));
  return {};
}

// LOCALAPPDATA is honoured first, so tests can move the folder; then XDG_CACHE_HOME, then
// $HOME/.cache, and with none of them a relative "FarselApp" under the working folder.
std::string dataDir() {
  if (std::string l = env("LOCALAPPDATA"); !l.empty()) return join(l, "FarselApp");
  std::string cache = env("XDG_CACHE_HOME");
  if (cache.empty() && !env("HOME").empty()) cache = join(env("HOME"), ".cache");
  return cache.empty() ? "FarselApp" : join(cache, "FarselApp");
}

// Absolute paths tried in this order; the list is built on the first call.
const std::vector<std::string>& systemBrowsers() {
  static const std::vector<std::string> list = {
      "/usr/bin/microsoft-edge-stable", "/usr/bin/microsoft-edge", "/opt/microsoft/msedge/msedge",
      "/usr/bin/google-chrome-stable",  "/usr/bin/google-chrome",  "/opt/google/chrome/chrome",
      "/usr/bin/chromium",              "/usr/bin/chromium-browser", "/snap/bin/chromium"};
  return list;
}

// The tools take no style flags, so the style is 0 and every kind gets the same marked text.
DialogCall dialogCall(Dialog, const std::string& text) { return {rightToLeft(text), 0}; }

namespace {

// True for Yes to a question; without a display the text goes to standard
// error and a question counts as No.
bool showDialog(Dialog kind, const std::string& text) {
  // zenity is tried first, then kdialog; a tool that is found but fails to start passes the turn
  // on. Exit code 0 means Yes, but a notice or warning always returns false. With no display or no
  // tool that starts, the text goes to standard error without its marks.
  const bool question = kind == Dialog::ask;
  const std::string shown = dialogCall(kind, text).text;
  if (hasDisplay()) {
    if (std::string z = findTool({"zenity"}); !z.empty()) {
      const char* flag = question ? "--question" : kind == Dialog::warn ? "--warning" : "--info";
      // --no-markup keeps zenity from reading '<' or '&' in the text as markup.
      if (pid_t pid = spawn(z, {flag, "--title=فارسل", "--text=" + shown, "--no-markup"}); pid > 0)
        return waitFor(pid) == 0 && question;
    }
    if (std::string k = findTool({"kdialog"}); !k.empty()) {
      const char* flag = question ? "--yesno" : kind == Dialog::warn ? "--sorry" : "--msgbox";
      if (pid_t pid = spawn(k, {"--title", "فارسل", flag, shown}); pid > 0) return waitFor(pid) == 0 && question;
    }
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  return false;
}

// The running copies' records: "running/<pid>" in the data folder, holding
// the process's start time, so that a record left by a copy that ended
// without removing it never names an unrelated process that got its id.
std::string runningDir() { return join(dataDir(), "running"); }

// The start time of `pid` as /proc gives it; "" when it has ended (a
// zombie, waiting for its parent to collect it, has ended too).
std::string startTimeOf(pid_t pid) {
  // At most 1023 bytes are read; a missing file, as for a process that is gone, gives "".
  const File f = openFile("/proc/" + std::to_string(pid) + "/stat", "r");
  if (!f) return "";
  char buf[1024];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f.get());
  std::string_view stat(buf, n);
  // The command name in parentheses may hold blanks: fields count from the
  // last ")": state is field 3, the start time field 22.
  const std::size_t close = stat.rfind(')');
  // A text without ')' (empty or unreadable) gives "".
  if (close == std::string_view::npos) return "";
  std::string_view rest = stat.substr(close + 1);
  // Splits the part after ")" on blanks: fields[0] is the state (field 3 of stat), so field 22,
  // the start time, is fields[19].
  std::vector<std::string_view> fields;
  while (!rest.empty()) {
    const std::size_t a = rest.find_first_not_of(' ');
    if (a == std::string_view::npos) break;
    const std::size_t b = rest.find(' ', a);
    fields.push_back(rest.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
    rest = b == std::string_view::npos ? std::string_view() : rest.substr(b);
  }
  // Fewer than 20 fields gives "", and state Z (zombie) or X (dead) counts as ended.
  if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return "";
  return std::string(fields[19]);
}

// The signal handler writes one byte to the write end and the watcher thread blocks on the read
// end; -1 means watchQuit has not yet set it up.
int quitPipe[2] = {-1, -1};

// Only calls write, which a signal handler may use, and restores errno so the interrupted code
// sees its own value; the write's result is ignored.
void onQuitSignal(int) {
  const int saved = errno;
  const char c = 1;
  (void)!::write(quitPipe[1], &c, 1);
  errno = saved;
}

}  // namespace

// True only when a dialog tool exits with 0 for a question.
bool ask(const std::string& text) { return showDialog(Dialog::ask, text); }
void notice(const std::string& text) { showDialog(Dialog::notice, text); }
void warn(const std::string& text) { showDialog(Dialog::warn, text); }

void watchQuit(std::function<void()> onQuit) {
  // A second call, or a failed pipe, returns at once; O_CLOEXEC keeps both ends out of spawned
  // children.
  if (quitPipe[0] >= 0 || ::pipe2(quitPipe, O_CLOEXEC) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = onQuitSignal;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART lets most calls that SIGTERM interrupts carry on instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  // The thread sleeps until the first byte, or a read error other than EINTR, then removes this
  // process's record before onQuit, so a later request no longer finds it.
  std::thread([onQuit = std::move(onQuit)] {
    char c;
    while (::read(quitPipe[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::unlink(join(runningDir(), std::to_string(::getpid())).c_str());
    onQuit();
  }).detach();
  std::error_code ec;
  // The record, named by the pid and holding the start time, is written only after the handler and
  // thread are ready, so a copy that finds it can be answered. A folder or file that cannot be
  // made leaves this copy unknown to requestQuit.
  std::filesystem::create_directories(runningDir(), ec);
  const std::string me = startTimeOf(::getpid());
  if (const File f = openFile(join(runningDir(), std::to_string(::getpid())), "w")) std::fputs(me.c_str(), f.get());
}

// A record counts only when its name is the pid in plain decimal ("012" or "12x" fail), it is not
// this process, and its start time matches the live process; other records are deleted, never this
// process's own. Matching processes get SIGTERM.
QuitResult requestQuit(std::chrono::milliseconds limit) {
  QuitResult r;
  std::vector<std::pair<pid_t, std::string>> asked;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(runningDir(), ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string(), path = it->path().string();
    const pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
    std::string recorded;
    if (const File f = openFile(path, "r")) {
      // An empty or unreadable record leaves recorded empty, so the record is discarded.
      char buf[64] = {0};
      if (std::fgets(buf, sizeof buf, f.get())) recorded = buf;
    }
    if (pid <= 0 || pid == ::getpid() || std::to_string(pid) != name || recorded.empty() ||
        startTimeOf(pid) != recorded) {
      if (pid != ::getpid()) ::unlink(path.c_str());  // left by a copy that is gone
      continue;
    }
    if (::kill(pid, SIGTERM) == 0) asked.emplace_back(pid, recorded);
  }
  // True when at least one SIGTERM was delivered.
  r.asked = !asked.empty();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Every 50 ms, a process whose start time no longer matches (ended, zombie, or id reused) is
    // dropped. Processes still left at the deadline make ended false; a zero limit still checks
    // once.
    std::erase_if(asked, [](const auto& a) { return startTimeOf(a.first) != a.second; });
    r.ended = asked.empty();
    if (r.ended || std::chrono::steady_clock::now() >= deadline) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The child's exit code is not reported: true means only that it started and has ended.
bool runAndWait(const std::string& exe, const std::vector<std::string>& args) {
  // Without a display no window can open; the caller falls back to the
  // default browser, which reports the address.
  if (!hasDisplay()) return false;
  pid_t pid = spawn(exe, args);
  if (pid < 0) return false;
  waitFor(pid);
  return true;
}

// A detached thread reaps the child so it leaves no zombie while the caller goes on.
bool startDetached(const std::string& exe, const std::vector<std::string>& args) {
  pid_t pid = spawn(exe, args);
  if (pid < 0) return false;
  std::thread([pid] { waitFor(pid); }).detach();
  return true;
}

// Destroying a Child that still runs kills and reaps it.
Child::~Child() { kill(); }

bool Child::start(const std::string& exe, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& vars) {
  // Unlike the other spawns, output is kept; a failed spawn leaves handle_ at -1.
  handle_ = spawn(exe, args, vars, true);
  return handle_ > 0;
}

// SIGKILL cannot be caught, so the following wait returns -1 unless the process had already
// exited; a Child never started or already waited for is left alone.
void Child::kill() {
  if (handle_ <= 0) return;
  ::kill(static_cast<pid_t>(handle_), SIGKILL);
  wait();
}

// handle_ is reset after one wait, so a second wait or kill returns -1 or does nothing.
int Child::wait() {
  if (handle_ <= 0) return -1;
  const int code = waitFor(static_cast<pid_t>(handle_));
  handle_ = -1;
  return code;
}

// The folders follow "sh", which becomes $0, as positional parameters, so names with blanks or
// leading dashes reach rm intact through "$@" and "--". After 3 seconds, up to 60 rounds of rm run
// a second apart, ending once no folder exists.
void removeFoldersLater(const std::vector<std::string>& folders) {
  // The same rounds as on Windows, where a running executable keeps its
  // folder; here removal succeeds at the first.
  std::vector<std::string> args = {
      "-c",
      "sleep 3; i=0; while [ $i -lt 60 ]; do rm -rf -- \"$@\"; left=; for f; do [ -e \"$f\" ] && left=1; done; "
      "[ -z \"$left\" ] && break; sleep 1; i=$((i+1)); done",
      "sh"};
  args.insert(args.end(), folders.begin(), folders.end());
  // Spawned with output discarded, so failures are silent, and the shell outlives this process.
  startDetached("/bin/sh", args);
}

// Desktop shortcuts and the list of installed apps are Windows things; the
// Linux stand-in has neither.
Status writeShortcuts(const std::string&, const ShortcutFields&) {
  // Fails so that callers report it; shortcutPaths gives none and the removers do nothing.
  return Status::fail("shortcuts are made on Windows only");
}
void removeShortcuts(const std::string&) {}
std::vector<std::string> shortcutPaths(const std::string&) { return {}; }
// Always fails, as there is no registry.
Status writeUserKey(const std::string&, const std::vector<RegValue>&) { return Status::fail("no registry here"); }
void removeUserKey(const std::string&) {}

// xdg-open gets the address as its only argument and a detached thread reaps it. Without a
// display, the tool, or a successful start, the address goes to standard error, flushed at once so
// a reader sees it without delay.
void openDefault(const std::string& url) {
  if (hasDisplay()) {
    if (std::string x = findTool({"xdg-open"}); !x.empty()) {
      if (pid_t pid = spawn(x, {url}); pid > 0) {
        std::thread([pid] { waitFor(pid); }).detach();
        return;
      }
    }
  }
  std::fprintf(stderr, "%s\n", url.c_str());
  std::fflush(stderr);
}

namespace {

// Per-request state shared by both callbacks through their user-data pointer.
struct Transfer {
  std::string* body;
  std::size_t max;
  bool cut = false;
  std::string statusLine;
};

// Appends up to max bytes in all; the body never exceeds max, so room cannot wrap. A chunk that
// would overflow keeps the part that fits and returns 0, which makes libcurl abort with
// CURLE_WRITE_ERROR: max 10, body 8, chunk 5 appends 2 bytes.
std::size_t onBody(char* p, std::size_t size, std::size_t n, void* ud) {
  auto* t = static_cast<Transfer*>(ud);
  std::size_t len = size * n;
  std::size_t room = t->max - t->body->size();
  if (len > room) {
    t->body->append(p, room);
    t->cut = true;
    return 0;  // stops the transfer; reported as success below
  }
  t->body->append(p, len);
  return len;
}

// Keeps the status line of the last response (redirects send several).
std::size_t onHeader(char* p, std::size_t size, std::size_t n, void* ud) {
  auto* t = static_cast<Transfer*>(ud);
  std::string_view line(p, size * n);
  // Each line starting with "HTTP/" replaces the last, so after redirects the final response's
  // remains: "HTTP/1.1 404 Not Found\r\n" gives "404 Not Found", "HTTP/2 200" gives "200".
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    auto sp = line.find(' ');
    t->statusLine = sp == std::string_view::npos ? "" : std::string(line.substr(sp + 1));
  }
  // Returning the full size tells libcurl the header was taken.
  return size * n;
}

}  // namespace

// libcurl and its many dependencies take several megabytes of resident
// memory, so the library is loaded only while an exchange or an update pass
// needs it and unloaded again afterwards.
namespace {

// Function pointers come from dlsym, so libcurl is not linked into the program; users counts the
// sessions and exchanges that need it loaded.
struct Curl {
  Library lib;
  int users = 0;
  decltype(&curl_global_init) global_init;
  decltype(&curl_global_cleanup) global_cleanup;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
};

// Guards users, lib and curlLoadError; the pointers are valid only while users is above 0.
std::mutex curlMu;
// Never destroyed: a transfer on a detached thread may still be running
// while the process ends.
Curl& curl = *new Curl;
std::string curlLoadError;  // the loader's text of the last failed load

// Casts dlsym's result to the pointer type of the named function; false when the symbol is
// missing.
template <class F>
bool sym(F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(curl.lib.get(), name));
  return f != nullptr;
}

// Only the first user loads the library. Any failure unloads it and resets users to 0, so this
// caller is not counted and the next call tries again from scratch.
bool curlAcquire() {
  std::lock_guard lock(curlMu);
  if (curl.users++ > 0) return true;
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here; RTLD_LOCAL keeps
  // libcurl's symbols out of later lookups by other libraries.
  curl.lib.reset(dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL));
  // dlerror() reports once and then answers NULL.
  if (!curl.lib) {
    const char* e = dlerror();
    curlLoadError = e ? e : "libcurl.so.4 not found";
  }
  // The && chain stops at the first missing function, and global init runs only after all eight
  // resolved.
  if (curl.lib && sym(curl.global_init, "curl_global_init") && sym(curl.global_cleanup, "curl_global_cleanup") &&
      sym(curl.easy_init, "curl_easy_init") && sym(curl.easy_setopt, "curl_easy_setopt") &&
      sym(curl.easy_perform, "curl_easy_perform") && sym(curl.easy_getinfo, "curl_easy_getinfo") &&
      sym(curl.easy_cleanup, "curl_easy_cleanup") && sym(curl.easy_strerror, "curl_easy_strerror") &&
      curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
    return true;
  // When dlopen itself failed, its text from above is kept.
  if (curl.lib) curlLoadError = "libcurl.so.4 lacks a function or failed to start";
  curl.lib.reset();
  curl.users = 0;
  return false;
}

// A release with users at 0 is ignored; the last user runs the global cleanup and unloads the
// library.
void curlRelease() {
  std::lock_guard lock(curlMu);
  if (curl.users == 0 || --curl.users > 0) return;
  curl.global_cleanup();
  curl.lib.reset();
}

}  // namespace

// While a session lives, the httpGet calls inside it only raise and lower the count; ok_ false
// means nothing was acquired and nothing is released.
HttpSession::HttpSession() : ok_(curlAcquire()) {}
HttpSession::~HttpSession() {
  if (ok_) curlRelease();
}

// Holds its own session, so a lone call loads and unloads libcurl around its one exchange.
HttpReply httpGet(const std::string& url, std::size_t maxBytes, int timeoutSec) {
  HttpReply r;
  HttpSession session;
  if (!session.ok()) {
    // The text is read under the lock, since another thread's acquire may be writing it.
    std::lock_guard lock(curlMu);
    r.err = "libcurl unavailable: " + curlLoadError;
    return r;
  }
  // easy is declared after session, so it is destroyed first and the handle is freed through the
  // loaded cleanup function before the library can go.
  const std::unique_ptr<CURL, decltype(curl.easy_cleanup)> easy(curl.easy_init(), curl.easy_cleanup);
  CURL* c = easy.get();
  if (!c) {
    r.err = "out of memory";
    return r;
  }
  Transfer t{&r.body, maxBytes, false, ""};
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl.easy_setopt(c, CURLOPT_URL, url.c_str());
  curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl.easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeoutSec));
  // Keeps libcurl from using signals for its timeouts, needed when exchanges run on several
  // threads.
  curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl.easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl.easy_setopt(c, CURLOPT_HEADERDATA, &t);
  // Gets libcurl's detailed text on failure; when it stays empty, the code's generic text is used.
  curl.easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  CURLcode rc = curl.easy_perform(c);
  long code = 0;
  curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  // A write error caused by the body limit counts as success: the cut body and the status are
  // returned.
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && t.cut)) {
    r.err = errbuf[0] ? errbuf : curl.easy_strerror(rc);
    return r;
  }
  r.status = static_cast<int>(code);
  // HTTP/2 has no reason phrase; give the usual one.
  r.statusLine = t.statusLine;
  // A status line without a space, such as HTTP/2's "200", is rebuilt as the code plus Beast's
  // usual reason phrase; a code Beast does not know, such as 599, stays a bare number.
  if (r.statusLine.find(' ') == std::string::npos) {
    r.statusLine = std::to_string(code);
    namespace http = boost::beast::http;
    if (auto st = http::int_to_status(r.status); st != http::status::unknown)
      r.statusLine += " " + std::string(http::obsolete_reason(st));
  }
  return r;
}

// Feeds each part into one digest, so the result equals hashing their concatenation without
// copying it; each byte gives two hex digits, high half first.
std::string sha256hex(const std::vector<std::string_view>& parts) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  for (auto p : parts) EVP_DigestUpdate(ctx.get(), p.data(), p.size());
  EVP_DigestFinal_ex(ctx.get(), md, &len);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

// O_TRUNC empties an existing file first; short writes continue and EINTR is retried, and both
// fsync and close must succeed, as close can report a lost write.
Status writeFileSynced(const std::string& path, std::string_view data) {
  // A link planted in the store is never followed.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd) return Status::fail("open " + path + ": " + std::strerror(errno));
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::fail("write " + path + ": " + std::strerror(errno));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return Status::fail("sync " + path + ": " + std::strerror(errno));
  if (!fd.close()) return Status::fail("close " + path + ": " + std::strerror(errno));
  return {};
}

// Opening the folder and calling fsync makes its new names and renames durable; failures are
// ignored.
void syncDir(const std::string& path) {
  if (const Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); fd) ::fsync(fd.get());
}

// std::rename replaces an existing file in one step; errno is wrapped in the system category, so
// errorText gives its message.
std::error_code renameOver(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return {errno, std::system_category()};
  return {};
}

// An existing file at `to` is overwritten, and a failure comes back as the code instead of an
// exception.
std::error_code copyOver(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return ec;
}

// The failure text names both paths and gives the system's message.
Status renameReplace(const std::string& from, const std::string& to) {
  if (std::error_code ec = renameOver(from, to)) return Status::fail("rename " + from + " " + to + ": " + ec.message());
  return {};
}

// Here one rename with no retry: an existing empty folder at `to` is replaced, a non-empty one
// makes it fail.
Status renameFolder(const std::string& from, const std::string& to) { return renameReplace(from, to); }

}  // namespace plat
