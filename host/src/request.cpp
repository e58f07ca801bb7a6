#include "request.h"

#include <cstdint>

namespace {

struct TypeRow {
  std::string_view ext, type;
};
constexpr TypeRow kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json; charset=utf-8"},
    {".webmanifest", "application/manifest+json; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".mp3", "audio/mpeg"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain; charset=utf-8"},
};

int hexVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal digits only: no sign, no blanks inside.
bool parseDigits(std::string_view s, std::uint64_t& v) {
  if (s.empty()) return false;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) return false;
    n = n * 10 + d;
  }
  v = n;
  return true;
}

std::string_view trimText(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string_view contentType(std::string_view name) {
  std::string_view base = name.substr(name.rfind('/') + 1);
  auto dot = base.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(base.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& row : kTypes)
    if (row.ext == ext) return row.type;
  return "application/octet-stream";
}

bool targetPath(std::string_view target, std::string& out) {
  if (target.starts_with("http://") || target.starts_with("https://")) {
    auto slash = target.find('/', target.find("//") + 2);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  if (!target.starts_with("/")) return false;
  target = target.substr(0, target.find('?'));
  out.clear();
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] != '%') {
      out += target[i];
      continue;
    }
    if (i + 2 >= target.size() || hexVal(target[i + 1]) < 0 || hexVal(target[i + 2]) < 0) return false;
    out += static_cast<char>(hexVal(target[i + 1]) * 16 + hexVal(target[i + 2]));
    i += 2;
  }
  return true;
}

std::string cleanName(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view el = path.substr(pos, end - pos);
    if (el == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!el.empty() && el != ".") {
      parts.push_back(el);
    }
    pos = end + 1;
  }
  std::string out;
  for (auto el : parts) {
    if (!out.empty()) out += '/';
    out += el;
  }
  return out;
}

RangeParse parseRanges(std::string_view h, std::uint64_t size, std::vector<Range>& out) {
  if (!h.starts_with("bytes=")) return RangeParse::invalid;
  h.remove_prefix(6);
  bool noOverlap = false;
  for (;;) {
    auto comma = h.find(',');
    std::string_view ra = trimText(h.substr(0, comma));
    if (!ra.empty()) {
      auto dash = ra.find('-');
      if (dash == std::string_view::npos) return RangeParse::invalid;
      std::string_view a = trimText(ra.substr(0, dash)), b = trimText(ra.substr(dash + 1));
      if (a.empty()) {
        // The last n bytes; none of an empty file, and "-0" asks for none.
        std::uint64_t n;
        if (!parseDigits(b, n)) return RangeParse::invalid;
        if (n == 0 || size == 0) {
          noOverlap = true;
        } else {
          if (n > size) n = size;
          out.push_back({size - n, n});
        }
      } else {
        std::uint64_t first;
        if (!parseDigits(a, first)) return RangeParse::invalid;
        std::uint64_t last = size == 0 ? 0 : size - 1;
        if (!b.empty()) {
          std::uint64_t end;
          if (!parseDigits(b, end) || first > end) return RangeParse::invalid;
          if (end < last) last = end;
        }
        if (first >= size)
          noOverlap = true;
        else
          out.push_back({first, last - first + 1});
      }
    }
    if (comma == std::string_view::npos) break;
    h.remove_prefix(comma + 1);
  }
  if (noOverlap && out.empty()) return RangeParse::noOverlap;
  return RangeParse::ok;
}
