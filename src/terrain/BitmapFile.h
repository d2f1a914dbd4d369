#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brakkafell {

// The two headers of a Windows bitmap file, as stored (little-endian on disk).
struct tagBITMAPFILEHEADER {
  std::uint16_t bfType = 0;  // "BM"
  std::uint32_t bfSize = 0;
  std::uint16_t bfReserved1 = 0;
  std::uint16_t bfReserved2 = 0;
  std::uint32_t bfOffBits = 0;  // file offset of the pixel data
};

struct tagBITMAPINFOHEADER {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // positive: rows stored bottom to top
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;  // pixel-data bytes; 0 means the padded rows exactly
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

constexpr std::size_t BITMAP_FILE_HEADER_SIZE = 14;
constexpr std::size_t BITMAP_INFO_HEADER_SIZE = 40;
constexpr std::uint16_t BITMAP_SIGNATURE = 0x4D42;  // "BM" read little-endian
// Larger sides are refused: no texture of ours comes near it.
constexpr std::int32_t MAX_BITMAP_SIDE = 16384;

// Bytes that width x height pixels of 24 bits take with every row padded to a
// multiple of 4 bytes: what GL reads with its default unpack alignment.
std::uint64_t paddedPixelBytes(std::int32_t width, std::int32_t height);

// Reads a 24-bit uncompressed bottom-up bitmap and returns its pixel data with
// each complete three-byte group turned from blue-green-red to red-green-blue.
// Returns nothing when the file is not a regular file (a FIFO, a device or a
// folder is never waited on), cannot be opened or read, lacks the "BM"
// signature (the header is then untouched), or is not a bitmap of that kind
// whose pixel data (biSizeImage bytes, at least the padded rows) lies wholly in
// the file. Once both headers were read, bitmapInfoHeader holds the info
// header, accepted or not. Loading more than 261900 bytes of pixels writes
// "imageIdx == 261900" once to standard output.
std::vector<unsigned char> LoadBitmapFile(const char* filename,
                                          tagBITMAPINFOHEADER& bitmapInfoHeader);

// The same for a whole file held in memory, with the same checks.
std::vector<unsigned char> LoadBitmapMemory(const unsigned char* data, std::size_t size,
                                            tagBITMAPINFOHEADER& bitmapInfoHeader);

}  // namespace brakkafell
