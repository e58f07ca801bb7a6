#include "embedded.h"

#include <cstdint>
#include <cstring>

// Defined by payload.S, which includes the pack file with .incbin.
extern "C" const char farsel_payload[];
extern "C" const char farsel_payload_end[];

namespace {

template <class T>
bool take(std::string_view& in, T& v) {
  if (in.size() < sizeof(T)) return false;
  std::memcpy(&v, in.data(), sizeof(T));
  in.remove_prefix(sizeof(T));
  return true;
}

}  // namespace

std::string parsePack(std::string_view pack, MemFs& fs) {
  std::string_view in = pack;
  if (!in.starts_with("FPK1")) return "bad pack";
  in.remove_prefix(4);
  std::uint32_t count = 0;
  if (!take(in, count)) return "bad pack";
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t nlen = 0;
    std::uint64_t off = 0, size = 0;
    if (!take(in, nlen) || in.size() < nlen) return "bad pack";
    std::string name(in.substr(0, nlen));
    in.remove_prefix(nlen);
    if (!take(in, off) || !take(in, size) || off > pack.size() || size > pack.size() - off) return "bad pack";
    fs.add(std::move(name), pack.substr(off, size));
  }
  return "";
}

std::shared_ptr<const Fsys> embeddedTree() {
  static const std::shared_ptr<const Fsys> tree = [] {
    auto fs = std::make_shared<MemFs>();
    parsePack(std::string_view(farsel_payload, static_cast<std::size_t>(farsel_payload_end - farsel_payload)), *fs);
    return fs;
  }();
  return tree;
}
