#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace brakkafell::test {

inline void put16(std::vector<unsigned char>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<unsigned char>(value & 0xFF);
  bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

inline void put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) {
    bytes[at + k] = static_cast<unsigned char>((value >> (8 * k)) & 0xFF);
  }
}

// Field offsets from the start of a bitmap file.
enum BitmapField : std::size_t {
  OFF_BITS = 10,
  INFO_SIZE = 14,
  WIDTH = 18,
  HEIGHT = 22,
  BIT_COUNT = 28,
  COMPRESSION = 30,
  SIZE_IMAGE = 34,
};

inline std::size_t paddedRow(std::int32_t width) {
  return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

// A complete 24-bit bottom-up bitmap file: 54 bytes of headers, then the
// padded rows. Pixel (column x, row y from the bottom) is stored blue, green,
// red as pixel(x, y); fill bytes are 0xEE so that they show when misused.
template <typename PixelFn>
std::vector<unsigned char> makeBitmap(std::int32_t width, std::int32_t height, PixelFn pixel) {
  const std::size_t row = paddedRow(width);
  std::vector<unsigned char> bytes(54 + row * static_cast<std::size_t>(height), 0xEE);
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  put16(bytes, 6, 0);
  put16(bytes, 8, 0);
  put32(bytes, OFF_BITS, 54);
  put32(bytes, INFO_SIZE, 40);
  put32(bytes, WIDTH, static_cast<std::uint32_t>(width));
  put32(bytes, HEIGHT, static_cast<std::uint32_t>(height));
  put16(bytes, 26, 1);
  put16(bytes, BIT_COUNT, 24);
  put32(bytes, COMPRESSION, 0);
  put32(bytes, SIZE_IMAGE, static_cast<std::uint32_t>(row * static_cast<std::size_t>(height)));
  for (std::size_t k = 38; k < 54; ++k) {
    bytes[k] = 0;
  }
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const auto bgr = pixel(x, y);
      const std::size_t at =
          54 + static_cast<std::size_t>(y) * row + 3 * static_cast<std::size_t>(x);
      bytes[at] = bgr[0];
      bytes[at + 1] = bgr[1];
      bytes[at + 2] = bgr[2];
    }
  }
  return bytes;
}

// A bitmap whose bytes follow a simple pattern, for tests that only need a
// valid file of a given size.
inline std::vector<unsigned char> makePatternBitmap(std::int32_t width, std::int32_t height) {
  return makeBitmap(width, height, [](std::int32_t x, std::int32_t y) {
    return std::vector<unsigned char>{static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                      static_cast<unsigned char>(x + y)};
  });
}

inline bool writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace brakkafell::test
