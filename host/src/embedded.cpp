#include "embedded.h"

#include <cstdint>
#include <string>

// Defined by payload.S, which includes the pack file with .incbin.
extern "C" const char farsel_payload[];
extern "C" const char farsel_payload_end[];

namespace {

// A little-endian integer from the front of `in`.
template <class T>
bool take(std::string_view& in, T& v) {
  if (in.size() < sizeof(T)) return false;
  v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(sizeof(T));
  return true;
}

}  // namespace

Status parsePack(std::string_view pack, MemFs& fs) {
  std::string_view in = pack;
  if (!in.starts_with("FPK1")) return Status::fail("bad pack");
  in.remove_prefix(4);
  std::uint32_t count = 0;
  if (!take(in, count)) return Status::fail("bad pack");
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t nlen = 0;
    std::uint64_t off = 0, size = 0;
    if (!take(in, nlen) || in.size() < nlen) return Status::fail("bad pack");
    std::string name(in.substr(0, nlen));
    in.remove_prefix(nlen);
    if (!take(in, off) || !take(in, size) || off > pack.size() || size > pack.size() - off)
      return Status::fail("bad pack");
    fs.add(std::move(name), pack.substr(off, size));
  }
  return {};
}

std::shared_ptr<const Fsys> embeddedTree() {
  static const std::shared_ptr<const Fsys> tree = [] {
    auto fs = std::make_shared<MemFs>();
    // A damaged pack serves what was read before the damage.
    (void)parsePack(std::string_view(farsel_payload, static_cast<std::size_t>(farsel_payload_end - farsel_payload)), *fs);
    return fs;
  }();
  return tree;
}
