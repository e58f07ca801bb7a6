// Request targets: decoding and the lexical cleaning that keeps every name
// inside the payload.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view target(reinterpret_cast<const char*>(data), size);
  std::string path;
  if (!targetPath(target, path)) return 0;
  const std::string name = cleanName(path);
  if (name.starts_with('/') || name.ends_with('/')) std::abort();
  std::size_t pos = 0;
  while (!name.empty() && pos <= name.size()) {
    std::size_t end = name.find('/', pos);
    if (end == std::string::npos) end = name.size();
    std::string_view el(name.data() + pos, end - pos);
    if (el.empty() || el == "." || el == "..") std::abort();
    pos = end + 1;
  }
  if (cleanName(name) != name) std::abort();  // cleaning is idempotent
  (void)contentType(name);
  return 0;
}
