// The payload store: the active payload and the downloaded payloads in the
// data folder.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "fstree.h"
#include "manifest.h"
#include "status.h"

// A payload: its files and its manifest. Never changed once made.
struct AppRoot {
  std::shared_ptr<const Fsys> fsys;
  Manifest man;
};

// The active payload: read once per request, replaced whole by an update.
using ActiveRoot = std::atomic<std::shared_ptr<const AppRoot>>;

// The payload store: "app" in the data folder.
std::string appsDir();

// Reads and checks "app-manifest.json" at the top of `fs`; `m` holds
// whatever was parsed either way.
Status readManifest(const Fsys& fs, Manifest& m);

// A downloaded payload folder as a tree of exactly its manifest's files.
std::shared_ptr<const Fsys> folderTree(const std::string& dir, const Manifest& m);

// The downloaded payload in the store's folder `name`, with its manifest.
// Once its last holder lets go (the active payload, and the replies that
// still read its files) its folder is removed, unless current.txt names it:
// a payload replaced by an update goes while the host runs on.
std::shared_ptr<const AppRoot> diskPayload(const std::string& store, const std::string& name, Manifest m);

// Chooses the active payload (built-in or the newer download named in
// current.txt), stores it into `current` and cleans the store.
void initRoot(ActiveRoot& current);

// Removes every folder of the store except the one current.txt names, and
// the "current.txt.tmp" of a pass cut short. A link to a folder is removed
// as a link (never followed), whatever its name.
void cleanOld();
