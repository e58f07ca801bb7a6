// Read-only payload file trees: the files of one payload addressed by
// slash-separated names, held in memory or in a folder on disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// One opened name of a tree: a folder, or a file's bytes, valid while the
// tree lives.
struct Entry {
  bool dir = false;
  // A listed file that cannot be read now (out of descriptors or memory, or
  // damaged on disk), as opposed to a name the tree does not have.
  bool unavailable = false;
  std::string_view mem;
};

class Fsys {
 public:
  virtual ~Fsys() = default;
  virtual bool open(std::string_view name, Entry& out) const = 0;
  // Appends the whole file to `out`.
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

// A payload folder on disk. It opens exactly the names it is given (the
// manifest's), compared byte for byte, so no alias of the file system (other
// letter case, a trailing dot) reaches a file; and never a symbolic link.
// Each file is mapped into memory when first opened and stays mapped, shared
// by every request, until the tree goes: replies point into the mapping
// instead of copying the file, whatever their readers do.
class DiskFs : public Fsys {
 public:
  DiskFs(std::string root, const std::vector<std::string>& names);
  bool open(std::string_view name, Entry& out) const override;

 private:
  std::string root_;
  std::set<std::string, std::less<>> dirs_;
  // Every listed file; its mapping once opened. Names are fixed at
  // construction; the mappings are filled in under the lock.
  mutable std::mutex lock_;
  mutable std::map<std::string, std::shared_ptr<const std::string_view>, std::less<>> files_;
};
