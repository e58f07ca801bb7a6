// Linux has no shortcut files, registry or mandatory file locks.
#include "helpers.h"

ShortcutRead readShortcut(const std::string&) { return {}; }
std::optional<std::string> readUserText(const std::string&, const std::string&) { return std::nullopt; }
std::optional<std::uint32_t> readUserNumber(const std::string&, const std::string&) { return std::nullopt; }
std::shared_ptr<void> holdExclusive(const std::string&) { return nullptr; }
