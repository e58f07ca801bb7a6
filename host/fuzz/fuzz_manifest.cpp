// Manifests from the publisher or the disk: parsing never fails hard, and a
// complete manifest survives being written compactly and read again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  Manifest m;
  if (!parseManifest(raw, m).ok() || !manifestComplete(m)) return 0;
  Manifest again;
  if (!parseManifest(manifestJson(m), again).ok()) std::abort();
  if (again.app != m.app || again.version != m.version || again.built != m.built || again.files.size() != m.files.size())
    std::abort();
  for (const auto& [name, e] : m.files) {
    auto it = again.files.find(name);
    if (it == again.files.end() || it->second.hash != e.hash) std::abort();
  }
  (void)filesDigestJson(m.files);
  return 0;
}
