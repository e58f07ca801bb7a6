// Range headers against files of any size: every accepted range lies inside
// the file and is not empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the file size: small sizes, and the extremes.
  static const std::uint64_t kSizes[] = {0, 1, 2, 10, 11, 100, 4096, 1ull << 32, (1ull << 63) - 1};
  const std::uint64_t fileSize = kSizes[data[0] % (sizeof kSizes / sizeof kSizes[0])];
  std::string_view header(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<Range> ranges;
  if (parseRanges(header, fileSize, ranges) != RangeParse::ok) return 0;
  for (const auto& r : ranges) {
    if (r.length == 0 || r.start >= fileSize || r.length > fileSize - r.start) std::abort();
  }
  return 0;
}
