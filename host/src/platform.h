// The operating-system layer: everything that differs between Windows and
// Linux lives behind these few calls (platform_windows.cpp, platform_posix.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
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

// Dialogs, in the host's terms: a Yes/No question (true for Yes; with no way
// to ask, No), a notice, and a warning about a failure. Arabic reads right to
// left: every line of the text is laid out that way.
bool ask(const std::string& text);
void notice(const std::string& text);
void warn(const std::string& text);

// What the system's dialog call is handed for a text: each non-empty line
// between two U+200F (right-to-left marks), and the call's style (on Windows
// the MessageBox flags, right-to-left reading and right alignment included;
// 0 elsewhere).
enum class Dialog { ask, notice, warn };
struct DialogCall {
  std::string text;
  unsigned style = 0;
};
DialogCall dialogCall(Dialog kind, const std::string& text);

// Each non-empty line of `text` between two U+200F marks.
inline std::string rightToLeft(std::string_view text) {
  constexpr std::string_view rlm = "\u200F";
  std::string out;
  while (true) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty()) out.append(rlm).append(line).append(rlm);
    if (end == std::string_view::npos) return out;
    out += '\n';
    text.remove_prefix(end + 1);
  }
}

// The quit request between copies of this program run by one user. A running
// copy calls watchQuit once: from then on another copy's requestQuit makes it
// call `onQuit` on a thread of its own, which stops what runs and ends the
// process. requestQuit asks every watching copy to quit and waits up to
// `limit` for them to end. Only processes of the user reach it: on Windows a
// named event of the user's session, elsewhere a signal to the process ids
// that the data folder records.
void watchQuit(std::function<void()> onQuit);
struct QuitResult {
  bool asked = false;  // some copy was running
  bool ended = true;   // none is left
};
QuitResult requestQuit(std::chrono::milliseconds limit);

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

// Removes the folders with everything in them, in a detached, hidden process
// that outlives this one: about three seconds from now, then again every
// second until they are gone, for about a minute. A running executable's
// folder cannot go while it runs, and the process that asks may well be that
// executable, still showing its last notice. Failures are silent.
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

// Copies the file `from` over `to` / renames `from` over `to`. A failure is
// the system's own error, whose errorText is in the user's language.
std::error_code copyOver(const std::string& from, const std::string& to);
std::error_code renameOver(const std::string& from, const std::string& to);

// Renames a folder to a free name. On Windows a virus scanner may hold a
// new file for a moment, so a refused rename is retried for about two
// seconds before it fails.
Status renameFolder(const std::string& from, const std::string& to);

// The resident host's sounds and notices (alert_windows.cpp, alert_posix.cpp).
//
// playSound plays an MP3 or WAV file from its start, ending one that plays;
// `onEnd` runs, on a thread of its own, once the sound has finished or been
// stopped. False when nothing can play it here. stopSound ends the sound
// that plays, if any.
bool playSound(const std::string& path, std::function<void()> onEnd);
void stopSound();

// A system notification, shown as plain text. `onClick` runs when the user
// clicks it, where the system reports that (Windows).
void notify(const std::string& title, const std::string& body, std::function<void()> onClick);

// The notification-area icon (Windows): a menu of "open", the next prayer
// (a line without action; hidden when empty), "stop" (hidden when empty) and
// "quit". showTray puts it up with its actions, once; `resumed` runs when
// the system wakes from sleep or its clock changes. updateTray changes the
// texts. False where there is no such area (Linux).
struct TrayMenu {
  std::string open, next, stop, quit;
};
struct TrayActions {
  std::function<void()> open, stop, quit, resumed;
};
bool showTray(const TrayMenu& menu, TrayActions actions);
void updateTray(const TrayMenu& menu);
void hideTray();

// Starting `exe --background` when the user signs in: the user's Run key on
// Windows, an XDG autostart entry elsewhere. With `on` false the entry is
// removed (silently when there is none).
Status startAtSignIn(bool on, const std::string& exe);

}  // namespace plat
