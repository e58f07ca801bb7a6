// The payload manifest ("app-manifest.json") and the name rules shared by the
// host and the payload packer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "status.h"

inline constexpr std::string_view kAppId = "farsel-app";
inline constexpr std::string_view kManifestName = "app-manifest.json";

struct FileEntry {
  std::string hash;  // first element when it is a JSON text, else ""
  std::int64_t size = 0;
};

struct Manifest {
  std::string app;
  std::string version;
  std::string shell;
  std::int64_t built = 0;
  std::map<std::string, FileEntry> files;
};

// Parses the JSON into `m`; the app, version and files tests are the
// caller's (see manifestComplete).
Status parseManifest(std::string_view raw, Manifest& m);

// "app" is ours, "version" is set and "files" is not empty.
bool manifestComplete(const Manifest& m);

// ^[A-Za-z0-9_][A-Za-z0-9_./-]*$
bool safePath(std::string_view s);

// The one rule for a payload file name, for the packer that writes names
// and the updater and the folder tree that read them: passes safePath and
// holds no ".." anywhere (so "a..b.js" is refused by all three alike).
bool safeName(std::string_view s);

// `s` without surrounding white space.
std::string_view trimSpace(std::string_view s);

// The payload folder that the store's "current.txt" names: its trimmed
// text, when that is one safe path element; otherwise "".
std::string currentFolderName(std::string_view raw);

// The compact manifest the packer writes, keys in their fixed order.
std::string manifestJson(const Manifest& m);

// The "files" object with sorted keys, ", " between members and ": " after
// keys; its digest names the payload's version.
std::string filesDigestJson(const std::map<std::string, FileEntry>& files);
