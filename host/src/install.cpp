#include "install.h"

#include <filesystem>
#include <string_view>
#include <thread>

#include "messages.h"
#include "platform.h"
#include "updater.h"

namespace fs = std::filesystem;

namespace {

// The registration key below HKEY_CURRENT_USER.
constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FarselApp";

// Lexical cleaning: repeated separators and "." elements dropped, ".."
// resolved against the element before it (never above a root), every
// separator written as the first of the platform's separators.
std::string cleanPath(std::string_view p) {
  const std::string_view seps = plat::pathSeparators();
  const char sep = seps[0];
  auto isSep = [&](char c) { return seps.find(c) != std::string_view::npos; };
  const bool windows = seps.size() > 1;
  std::string prefix;
  // A drive ("C:") and a leading separator (two for a network share) stay.
  if (windows && p.size() >= 2 && p[1] == ':') prefix = std::string(p.substr(0, 2)), p.remove_prefix(2);
  std::size_t lead = 0;
  while (lead < p.size() && isSep(p[lead])) ++lead;
  const bool rooted = lead > 0;
  if (rooted) prefix.append(windows && prefix.empty() && lead >= 2 ? 2 : 1, sep);
  std::vector<std::string_view> parts;
  std::size_t i = lead;
  while (i < p.size()) {
    std::size_t j = i;
    while (j < p.size() && !isSep(p[j])) ++j;
    std::string_view el = p.substr(i, j - i);
    if (el == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!rooted)
        parts.push_back(el);
    } else if (!el.empty() && el != ".") {
      parts.push_back(el);
    }
    i = j;
    while (i < p.size() && isSep(p[i])) ++i;
  }
  std::string out = prefix;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) out += sep;
    out += parts[k];
  }
  return out.empty() ? "." : out;
}

// The shortcuts and the registration.
Status registerInstalled() {
  const InstallNames n = installNames();
  if (Status st = plat::writeShortcuts(n.shortcut, {n.exe, n.dir, n.exe, "Farsel", 0}); !st.ok()) return st;
  return plat::writeUserKey(n.key, {
                                       {"DisplayName", n.title},
                                       {"DisplayIcon", n.exe + ",0"},
                                       {"DisplayVersion", n.version},
                                       {"Publisher", "Velmora"},
                                       {"URLInfoAbout", downloadPage()},
                                       {"InstallLocation", n.dir},
                                       {"UninstallString", "\"" + n.exe + "\" --uninstall"},
                                       {"NoModify", "", 1, true},
                                       {"NoRepair", "", 1, true},
                                       {"EstimatedSize", "", 12500, true},
                                   });
}

void unregister() {
  const InstallNames n = installNames();
  plat::removeShortcuts(n.shortcut);
  plat::removeUserKey(n.key);
}

}  // namespace

bool uninstallRequested(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i)
    if (args[i] == "--uninstall") return true;
  return false;
}

std::string installDir() { return plat::join(plat::join(plat::env("LOCALAPPDATA"), "Programs"), "FarselApp"); }
std::string installedExe() { return plat::join(installDir(), "FarselApp.exe"); }

bool isInstalledCopy(const std::string& self) { return plat::equalFold(cleanPath(self), cleanPath(installedExe())); }

InstallNames installNames() { return {"فارسل", "فارسل - Farsel", kHostVersion, kKey, installedExe(), installDir()}; }

Status copyFile(const std::string& source, const std::string& target) {
  const std::string next = target + ".new";
  std::error_code ec;
  fs::remove(plat::pathOf(next), ec);  // a stale one from a copy cut short
  if (std::error_code e = plat::copyOver(source, next)) {
    fs::remove(plat::pathOf(next), ec);
    return Status::fail(plat::errorText(e));
  }
  fs::remove(plat::pathOf(target), ec);  // a running target stays; the rename then says why
  if (std::error_code e = plat::renameOver(next, target)) return Status::fail(plat::errorText(e));
  return {};
}

InstallIo InstallIo::system() {
  return {plat::selfPath(), plat::ask, plat::notice, plat::warn,
          [](const std::string& exe) { return plat::startDetached(exe, {}); }};
}

namespace {

// The copy over the installed executable. Copies that were asked to quit may
// keep the file for a moment after they are gone, so a refused copy is tried
// again until the wait is over.
Status replaceInstalled(const std::string& self, bool copiesWereRunning,
                        std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    Status st = copyFile(self, installedExe());
    if (st.ok() || !copiesWereRunning || std::chrono::steady_clock::now() >= deadline) return st;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

bool offerInstall(const InstallIo& io) {
  if (plat::env("LOCALAPPDATA").empty() || isInstalledCopy(io.self)) return false;
  std::error_code ec;
  const bool present = fs::exists(plat::pathOf(installedExe()), ec) && !ec;
  if (!io.ask(present ? msg::updateQuestion(kHostVersion) : std::string(msg::kInstallQuestion))) return false;

  fs::create_directories(plat::pathOf(installDir()), ec);
  if (ec) {
    io.warn(std::string(msg::kFolderFailed) + plat::errorText(ec));
    return false;
  }
  // A running installed copy keeps its executable: it is asked to quit first.
  const auto deadline = std::chrono::steady_clock::now() + kQuitWait;
  const bool running = present && plat::requestQuit(kQuitWait).asked;
  if (Status st = replaceInstalled(io.self, running, deadline); !st.ok()) {
    io.warn(msg::copyFailed(st.text()));
    return false;
  }
  if (registerInstalled().ok())
    io.notice(std::string(msg::kInstalled));
  else
    io.warn(std::string(msg::kShortcutsFailed) + installDir());
  return io.launch(installedExe());
}

void uninstall(const InstallIo& io) {
  if (!io.ask(std::string(msg::kUninstallQuestion))) return;
  // Running copies hold the program folder and the data folder: they end first.
  (void)plat::requestQuit(kQuitWait);
  unregister();
  (void)plat::startAtSignIn(false, "");
  // Without LOCALAPPDATA the install folder would be a relative path, and
  // nothing can have been installed there.
  std::vector<std::string> folders;
  if (!plat::env("LOCALAPPDATA").empty()) folders.push_back(installDir());
  folders.push_back(plat::dataDir());
  plat::removeFoldersLater(folders);
  io.notice(std::string(msg::kRemoved));
}
