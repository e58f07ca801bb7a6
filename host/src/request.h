// The parts of an HTTP request that come from outside and are read by
// hand: the target's path, the file name derived from it, and Range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The request target's path, percent-decoded, without the query. False for
// a target that is neither a path nor an absolute address, or a broken
// percent escape.
bool targetPath(std::string_view target, std::string& out);

// Lexical cleaning of "/" + path: no empty or "." elements, ".." resolved but
// never above the root, no trailing slash; the leading "/" removed.
std::string cleanName(std::string_view path);

// Content-Type by the extension of the name's last element, any case.
std::string_view contentType(std::string_view name);

struct Range {
  std::uint64_t start, length;
};
enum class RangeParse { ok, invalid, noOverlap };

// A Range header against a file of `size` bytes, with the usual single-file
// semantics: suffix ranges, ends clamped to the file, ranges past the end
// dropped, and "no overlap" only when nothing is left.
RangeParse parseRanges(std::string_view h, std::uint64_t size, std::vector<Range>& out);
