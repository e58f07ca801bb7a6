// The operating-system layer: everything that differs between Windows and
// Linux lives behind these few calls (platform_windows.cpp, platform_posix.cpp).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "status.h"

namespace plat {

// The per-user data folder ("FarselApp" under LOCALAPPDATA or the user's
// cache folder). Not created here.
std::string dataDir();

// An environment variable's value as UTF-8; "" when unset. setEnv with an
// empty value removes the variable.
std::string env(const char* name);
void setEnv(const std::string& name, const std::string& value);

// The system's own text for an error, always UTF-8 (Windows formats its
// messages in the user's language; the ANSI code page would garble them).
std::string errorText(int code);  // errno here, a Windows error code there
std::string errorText(const std::error_code& ec);

// The characters that separate path elements ("\\/" on Windows, "/" here).
std::string_view pathSeparators();

// Equal ignoring letter case, by Unicode simple case folding.
bool equalFold(std::string_view a, std::string_view b);

// The running executable with links resolved; the unresolved path when that
// fails; "" when even that is unknown.
std::string selfPath();

// True when `path` exists and is not a folder.
bool isFile(const std::string& path);

// Browsers installed at fixed places on this platform, tried after the
// Edge and Chrome folders of the environment (browser.cpp).
const std::vector<std::string>& systemBrowsers();

// Native separator join: a / b.
std::string join(const std::string& a, const std::string& b);

// A slash-separated payload name as a relative path of this platform.
std::string nativeName(std::string_view name);

// The whole file at `path` mapped read-only, shared by every holder of the
// result and unmapped when the last lets go (the descriptor is not kept). A
// link is not followed. An empty file gives an empty view. The file must not
// shrink while mapped: the store's payload files are never rewritten.
Status mapFile(const std::string& path, std::shared_ptr<const std::string_view>& out);

// The local calendar time of `t`.
std::tm localTime(std::time_t t);

// Lets the process hold as many open files and sockets as the system
// allows it (the soft limit raised toward the hard one).
void raiseFileLimit();

// Readies a listening socket (its native handle) before it is bound: on
// Windows the port becomes exclusive, since a reusable address would let two
// programs share it; elsewhere it may be bound again while old connections
// linger.
Status prepareListener(std::uintptr_t socket);

// Paths are UTF-8 texts everywhere; these convert for std::filesystem, which
// would read a narrow text in the ANSI code page on Windows.
inline std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string textOf(const std::filesystem::path& p) {
  auto u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Message boxes. `box` returns the pressed button's code (6 = Yes); with no
// way to ask, a question counts as No.
int box(const std::string& text, unsigned flags);
void message(const std::string& text);

// Starts `exe` with `args` and waits for it to end. False when it could not
// be started.
bool runAndWait(const std::string& exe, const std::vector<std::string>& args);

// Starts `exe` with `args` without waiting for it and without a window of
// its own. False when it could not be started.
bool startDetached(const std::string& exe, const std::vector<std::string>& args);

// A process its starter may wait for or end (tests and benchmarks). Its
// output goes where this process's goes.
class Child {
 public:
  Child() = default;
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Starts `exe` with `args`; `vars` are set in its environment on top of
  // this process's.
  bool start(const std::string& exe, const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& vars = {});
  void kill();
  int wait();  // the exit code; -1 when killed or never started

 private:
  std::intptr_t handle_ = -1;
};

// Removes the folders with everything in them about three seconds from now,
// in a detached, hidden process that outlives this one (a running
// executable's folder cannot go while it runs). Failures are silent.
void removeFoldersLater(const std::vector<std::string>& folders);

// The shortcut files "<name>.lnk" in the user's Desktop and Start-menu
// Programs folders. writeShortcuts creates or overwrites both (a folder the
// system lacks is skipped); removeShortcuts deletes them silently.
struct ShortcutFields {
  std::string target, workDir, iconPath, description;
  int iconIndex = 0;
};
Status writeShortcuts(const std::string& name, const ShortcutFields& fields);
void removeShortcuts(const std::string& name);
// Full paths of the two shortcut files; empty where shortcuts do not exist.
std::vector<std::string> shortcutPaths(const std::string& name);

// Values of one key below HKEY_CURRENT_USER (`subKey` names it without the
// hive). writeUserKey creates the key when missing; removeUserKey deletes it
// with everything below it, silently.
struct RegValue {
  std::string name;
  std::string text;          // REG_SZ unless isNumber
  std::uint32_t number = 0;  // REG_DWORD when isNumber
  bool isNumber = false;
};
Status writeUserKey(const std::string& subKey, const std::vector<RegValue>& values);
void removeUserKey(const std::string& subKey);

// Hands `url` to the user's default browser without waiting. On Linux
// without a display the address is written to standard error instead, where
// tests and scripts read it; Windows writes nothing.
void openDefault(const std::string& url);

// One GET through the system's HTTP(S) stack. The whole exchange, body
// included, is limited to `timeoutSec`; redirects are followed; the body is
// cut at `maxBytes` without an error.
struct HttpReply {
  int status = 0;
  std::string statusLine;  // "404 Not Found"
  std::string body;
  std::string err;         // transport failure, "" on success
};
HttpReply httpGet(const std::string& url, std::size_t maxBytes, int timeoutSec);

// Keeps the HTTP library loaded for the exchanges of one update pass, so it
// is not loaded again for each file; between passes it is released to save
// memory. On Windows the pass's exchanges share one WinHTTP session (and its
// kept-alive connections); on Linux each exchange opens its own connection.
class HttpSession {
 public:
  HttpSession();
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = true;
};

// SHA-256 over the concatenation of `parts`, as 64 lower-case hex digits.
std::string sha256hex(const std::vector<std::string_view>& parts);
inline std::string sha256hex(std::string_view data) { return sha256hex(std::vector<std::string_view>{data}); }

// Writes `data` to `path` (mode 0644) and flushes it to the disk before
// returning. Fails with the system's error text.
Status writeFileSynced(const std::string& path, std::string_view data);

// Flushes a folder's entries (new names, renames) to the disk; best effort.
void syncDir(const std::string& path);

// Renames `from` over `to`, replacing a file `to`.
Status renameReplace(const std::string& from, const std::string& to);

// Renames a folder to a free name. On Windows a virus scanner may hold a
// new file for a moment, so a refused rename is retried for about two
// seconds before it fails.
Status renameFolder(const std::string& from, const std::string& to);

}  // namespace plat
