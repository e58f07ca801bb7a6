// Linux has no shortcut files, registry or mandatory file locks.
#include "helpers.h"

#include <sstream>

#include "platform.h"

// Each of these four readers returns an empty result (default, nullopt or null), so on Linux
// shortcuts, user values and exclusive holds all read back as absent.
ShortcutRead readShortcut(const std::string&) { return {}; }
std::optional<std::string> readUserText(const std::string&, const std::string&) { return std::nullopt; }
std::optional<std::uint32_t> readUserNumber(const std::string&, const std::string&) { return std::nullopt; }
std::shared_ptr<void> holdExclusive(const std::string&) { return nullptr; }

// The sign-in entry is the text after "Exec=" on the first such line of the autostart desktop
// file; a file without that line gives nullopt.
std::optional<std::string> readSignInEntry() {
  std::istringstream in(readFile(plat::env("XDG_CONFIG_HOME") + "/autostart/farsel.desktop"));
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("Exec=")) return line.substr(5);
  return std::nullopt;
}
