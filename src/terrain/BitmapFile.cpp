#include "terrain/BitmapFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>

namespace brakkafell {

namespace {

// The pixel index at which a load reports its progress.
constexpr std::size_t TRACE_INDEX = 261900;

std::uint16_t read16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t read32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int32_t readSigned32(const unsigned char* p) {
  // Two's complement reinterpretation, without an out-of-range conversion.
  const std::uint32_t u = read32(p);
  return u <= 0x7FFFFFFFu ? static_cast<std::int32_t>(u)
                          : static_cast<std::int32_t>(u - 0x80000000u) - 0x7FFFFFFF - 1;
}

tagBITMAPFILEHEADER parseFileHeader(const unsigned char* p) {
  tagBITMAPFILEHEADER h;
  h.bfType = read16(p);
  h.bfSize = read32(p + 2);
  h.bfReserved1 = read16(p + 6);
  h.bfReserved2 = read16(p + 8);
  h.bfOffBits = read32(p + 10);
  return h;
}

tagBITMAPINFOHEADER parseInfoHeader(const unsigned char* p) {
  tagBITMAPINFOHEADER h;
  h.biSize = read32(p);
  h.biWidth = readSigned32(p + 4);
  h.biHeight = readSigned32(p + 8);
  h.biPlanes = read16(p + 12);
  h.biBitCount = read16(p + 14);
  h.biCompression = read32(p + 16);
  h.biSizeImage = read32(p + 20);
  h.biXPelsPerMeter = readSigned32(p + 24);
  h.biYPelsPerMeter = readSigned32(p + 28);
  h.biClrUsed = read32(p + 32);
  h.biClrImportant = read32(p + 36);
  return h;
}

// How many pixel bytes to read, or 0 to refuse the file. Accepted: a full
// info header, 24 bits per pixel, no compression, a bottom-up image of sane
// positive size, and at least its padded rows lying wholly inside the file.
std::uint64_t acceptedPixelBytes(const tagBITMAPFILEHEADER& file, const tagBITMAPINFOHEADER& info,
                                 std::uint64_t fileLength) {
  constexpr std::uint32_t UNCOMPRESSED = 0;
  if (info.biSize < BITMAP_INFO_HEADER_SIZE || info.biBitCount != 24 ||
      info.biCompression != UNCOMPRESSED) {
    return 0;
  }
  if (info.biWidth <= 0 || info.biWidth > MAX_BITMAP_SIDE || info.biHeight <= 0 ||
      info.biHeight > MAX_BITMAP_SIDE) {
    return 0;
  }
  const std::uint64_t padded = paddedPixelBytes(info.biWidth, info.biHeight);
  const std::uint64_t bytes = info.biSizeImage == 0 ? padded : info.biSizeImage;
  if (bytes < padded) {
    return 0;
  }
  // Both terms are below 2^33: no overflow.
  if (static_cast<std::uint64_t>(file.bfOffBits) + bytes > fileLength) {
    return 0;
  }
  return bytes;
}

// Blue-green-red to red-green-blue over complete groups counted from the
// first byte; fill bytes at row ends are not skipped.
void swapToRgb(std::vector<unsigned char>& pixels) {
  const std::size_t size = pixels.size();
  for (std::size_t n = 0; n < size; n += 3) {
    if (n + 2 < size) {
      std::swap(pixels[n], pixels[n + 2]);
    }
    if (n == TRACE_INDEX) {
      // No flush: the line shows with the next one the game flushes. Through
      // std::cout, so that the console knows a line ended.
      std::cout << "imageIdx == " << static_cast<int>(n) << '\n';
    }
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Opens a regular file only. A FIFO with no writer, a terminal or a device
// would block the open or the reads (or never end): the descriptor is
// opened without waiting and looked at before anything is read.
std::FILE* openRegularFile(const char* filename) {
  const int fd = ::open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // Reads of a regular file never wait: O_NONBLOCK changes nothing for them.
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
  }
  return file;
}

}  // namespace

std::uint64_t paddedPixelBytes(std::int32_t width, std::int32_t height) {
  const std::uint64_t row = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
  return row * static_cast<std::uint64_t>(height);
}

std::vector<unsigned char> LoadBitmapFile(const char* filename,
                                          tagBITMAPINFOHEADER& bitmapInfoHeader) {
  std::unique_ptr<std::FILE, FileCloser> file(openRegularFile(filename));
  if (!file) {
    return {};
  }
  unsigned char fileBytes[BITMAP_FILE_HEADER_SIZE];
  if (std::fread(fileBytes, 1, sizeof fileBytes, file.get()) != sizeof fileBytes) {
    return {};
  }
  const tagBITMAPFILEHEADER fileHeader = parseFileHeader(fileBytes);
  if (fileHeader.bfType != BITMAP_SIGNATURE) {
    return {};
  }
  unsigned char infoBytes[BITMAP_INFO_HEADER_SIZE];
  if (std::fread(infoBytes, 1, sizeof infoBytes, file.get()) != sizeof infoBytes) {
    return {};
  }
  bitmapInfoHeader = parseInfoHeader(infoBytes);

  if (std::fseek(file.get(), 0, SEEK_END) != 0) {
    return {};
  }
  const long length = std::ftell(file.get());
  if (length < 0) {
    return {};
  }
  const std::uint64_t bytes =
      acceptedPixelBytes(fileHeader, bitmapInfoHeader, static_cast<std::uint64_t>(length));
  if (bytes == 0 ||
      std::fseek(file.get(), static_cast<long>(fileHeader.bfOffBits), SEEK_SET) != 0) {
    return {};
  }
  std::vector<unsigned char> pixels(static_cast<std::size_t>(bytes));
  if (std::fread(pixels.data(), 1, pixels.size(), file.get()) != pixels.size()) {
    return {};
  }
  swapToRgb(pixels);
  return pixels;
}

std::vector<unsigned char> LoadBitmapMemory(const unsigned char* data, std::size_t size,
                                            tagBITMAPINFOHEADER& bitmapInfoHeader) {
  if (data == nullptr || size < BITMAP_FILE_HEADER_SIZE) {
    return {};
  }
  const tagBITMAPFILEHEADER fileHeader = parseFileHeader(data);
  if (fileHeader.bfType != BITMAP_SIGNATURE ||
      size < BITMAP_FILE_HEADER_SIZE + BITMAP_INFO_HEADER_SIZE) {
    return {};
  }
  bitmapInfoHeader = parseInfoHeader(data + BITMAP_FILE_HEADER_SIZE);
  const std::uint64_t bytes = acceptedPixelBytes(fileHeader, bitmapInfoHeader, size);
  if (bytes == 0) {
    return {};
  }
  const unsigned char* start = data + fileHeader.bfOffBits;
  std::vector<unsigned char> pixels(start, start + bytes);
  swapToRgb(pixels);
  return pixels;
}

}  // namespace brakkafell
