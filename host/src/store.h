// Payload file systems, the active payload and the payload store on disk.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "manifest.h"

// One opened name of a payload file system.
struct Entry {
  bool dir = false;
  std::uint64_t size = 0;
  bool inMemory = false;
  std::string_view mem;  // the content, when inMemory
  std::string path;      // the file on disk otherwise
};

// A read-only tree of payload files addressed by slash-separated names.
class Fsys {
 public:
  virtual ~Fsys() = default;
  virtual bool open(std::string_view name, Entry& out) const = 0;
  // Appends bytes [off, off+len) of a file entry to `out`.
  bool read(const Entry& e, std::uint64_t off, std::uint64_t len, std::string& out) const;
  bool readAll(std::string_view name, std::string& out) const;
};

// Files held in memory: the tree compiled into the executable, or a test's.
class MemFs : public Fsys {
 public:
  MemFs() = default;
  // Copies the contents (tests and small trees).
  explicit MemFs(const std::map<std::string, std::string>& files);
  void add(std::string name, std::string_view data);
  bool open(std::string_view name, Entry& out) const override;

 private:
  std::map<std::string, std::string_view, std::less<>> files_;
  std::set<std::string, std::less<>> dirs_;
  std::vector<std::unique_ptr<std::string>> owned_;
};

// A payload folder on disk. Opens only names that cannot leave the folder.
class DiskFs : public Fsys {
 public:
  explicit DiskFs(std::string root) : root_(std::move(root)) {}
  bool open(std::string_view name, Entry& out) const override;

 private:
  std::string root_;
};

struct AppRoot {
  std::shared_ptr<const Fsys> fsys;
  Manifest man;
};

// The active payload: read once per request, replaced whole by an update.
extern std::atomic<std::shared_ptr<const AppRoot>> current;

// The payload store: "app" in the data folder.
std::string appsDir();

// Reads and checks "app-manifest.json" at the top of `fs`. Returns "" or the
// error; `m` holds whatever was parsed either way.
std::string readManifest(const Fsys& fs, Manifest& m);

// Chooses the active payload (built-in or the newer download named in
// current.txt), stores it into `current` and cleans the store.
void initRoot();

// Removes every folder of the store except the one current.txt names.
void cleanOld();

std::string trimSpace(std::string_view s);
