// The store's "current.txt": whatever it holds, the folder it names is one
// safe path element or nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string name = currentFolderName(raw);
  if (name.empty()) return 0;
  if (!safePath(name) || name.find('/') != std::string::npos || name != trimSpace(raw) || name == "." ||
      name.starts_with(".."))
    std::abort();
  return 0;
}
