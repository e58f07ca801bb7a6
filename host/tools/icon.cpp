// Draws the executable's icon (a light crescent on a green rounded square)
// and writes it as a Windows .ico with nine 32-bit sizes.
//   farsel-icon out.ico
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

template <class T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Coverage of the mark at a point of the unit square: 0 outside, 1 bg, 2 crescent.
int shapeAt(double x, double y) {
  const double r = 0.2, dx = std::max(std::abs(x - 0.5) - (0.5 - r), 0.0), dy = std::max(std::abs(y - 0.5) - (0.5 - r), 0.0);
  if (dx * dx + dy * dy > r * r) return 0;
  const double outer = std::hypot(x - 0.47, y - 0.5), inner = std::hypot(x - 0.58, y - 0.44);
  return outer < 0.3 && inner > 0.25 ? 2 : 1;
}

// BGRA rows bottom-up, then the (unused) AND mask.
std::string image(int size) {
  std::string img;
  put(img, std::uint32_t{40});
  put(img, std::int32_t(size));
  put(img, std::int32_t(size * 2));
  put(img, std::uint16_t{1});
  put(img, std::uint16_t{32});
  for (int i = 0; i < 6; ++i) put(img, std::uint32_t{0});
  const int ss = 4;
  for (int row = size - 1; row >= 0; --row) {
    for (int col = 0; col < size; ++col) {
      double a = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          int s = shapeAt((col + (sx + 0.5) / ss) / size, (row + (sy + 0.5) / ss) / size);
          if (s == 0) continue;
          a += 1;
          if (s == 1) r += 0x0f, g += 0x5e, b += 0x52;
          else r += 0xf6, g += 0xe7, b += 0xc1;
        }
      const double n = ss * ss;
      const std::uint8_t alpha = static_cast<std::uint8_t>(std::lround(255 * a / n));
      auto ch = [&](double c) { return static_cast<std::uint8_t>(a > 0 ? std::lround(c / a) : 0); };
      img += static_cast<char>(ch(b));
      img += static_cast<char>(ch(g));
      img += static_cast<char>(ch(r));
      img += static_cast<char>(alpha);
    }
  }
  const int maskRow = ((size + 31) / 32) * 4;
  img.append(static_cast<std::size_t>(maskRow * size), '\0');
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};
  std::vector<std::string> images;
  for (int s : sizes) images.push_back(image(s));
  std::string out;
  put(out, std::uint16_t{0});
  put(out, std::uint16_t{1});
  put(out, std::uint16_t(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
    out += static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
    out += '\0';
    out += '\0';
    put(out, std::uint16_t{1});
    put(out, std::uint16_t{32});
    put(out, static_cast<std::uint32_t>(images[i].size()));
    put(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& img : images) out += img;
  std::ofstream f(argv[1], std::ios::binary | std::ios::trunc);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  return f ? 0 : 1;
}
