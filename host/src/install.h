// Installing the host for the current user and removing it again.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "release.h"
#include "status.h"

// LOCALAPPDATA\Programs\FarselApp and the executable in it.
std::string installDir();
std::string installedExe();

// True when `self` is the installed executable: both paths cleaned
// lexically and compared ignoring letter case.
bool isInstalledCopy(const std::string& self);

// Copies `source` to `target` through "<target>.new", so that a target that
// cannot be replaced (it is running) stays whole. A failure's text is the
// system's own, which the warning shows on a line of its own.
Status copyFile(const std::string& source, const std::string& target);

// What the shortcuts and the registration are made of.
struct InstallNames {
  std::string shortcut;  // the shortcut files' name, without ".lnk"
  std::string title;     // the name in the list of installed apps
  std::string version;
  std::string key;  // the registration key, below HKEY_CURRENT_USER
  std::string exe;  // the installed executable
  std::string dir;  // the install folder
};
InstallNames installNames();

// What the install flow needs from the world around it. Tests answer the
// questions themselves and watch what would be started.
struct InstallIo {
  std::string self;
  std::function<bool(const std::string& text)> ask;  // true for Yes
  std::function<void(const std::string& text)> notice;
  std::function<void(const std::string& text)> warn;
  std::function<bool(const std::string& exe)> launch;  // starts without waiting
  static InstallIo system();
};

// How long an update or an uninstall waits for running copies to quit.
inline constexpr std::chrono::seconds kQuitWait{10};

// True when one of the arguments after the program's own path is exactly
// "--uninstall".
bool uninstallRequested(const std::vector<std::string>& args);

// Offers to install (or to replace the installed copy, after asking its
// running copies to quit); true when the installed copy now runs in this
// process's place and this one must end.
bool offerInstall(const InstallIo& io = InstallIo::system());

// Removes the shortcuts, the registration, the installed copy and the data
// folder, after asking, and after asking running copies to quit.
void uninstall(const InstallIo& io = InstallIo::system());
