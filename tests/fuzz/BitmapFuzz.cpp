// Feeds arbitrary bytes to the bitmap reader, once from memory and once from
// a file, under the address and undefined-behaviour checkers. Besides any
// memory fault, the run stops on an accepted image that holds fewer bytes
// than GL will read for it, and on the two entries disagreeing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "terrain/BitmapFile.h"

namespace {

using brakkafell::tagBITMAPINFOHEADER;

// One scratch file for the whole run, rewritten for every input.
struct ScratchFile {
  ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/bitmap-fuzz-XXXXXX";
    fd = mkstemp(path.data());
    if (fd < 0) {
      std::abort();
    }
  }
  ~ScratchFile() {
    close(fd);
    unlink(path.c_str());
  }
  void write(const std::uint8_t* data, std::size_t size) const {
    if (ftruncate(fd, 0) != 0) {
      std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) {
        std::abort();
      }
      done += static_cast<std::size_t>(n);
    }
  }
  std::string path;
  int fd = -1;
};

bool sameHeader(const tagBITMAPINFOHEADER& a, const tagBITMAPINFOHEADER& b) {
  return a.biSize == b.biSize && a.biWidth == b.biWidth && a.biHeight == b.biHeight &&
         a.biPlanes == b.biPlanes && a.biBitCount == b.biBitCount &&
         a.biCompression == b.biCompression && a.biSizeImage == b.biSizeImage &&
         a.biXPelsPerMeter == b.biXPelsPerMeter && a.biYPelsPerMeter == b.biYPelsPerMeter &&
         a.biClrUsed == b.biClrUsed && a.biClrImportant == b.biClrImportant;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile scratch;

  tagBITMAPINFOHEADER fromMemory;
  const std::vector<unsigned char> pixels = brakkafell::LoadBitmapMemory(data, size, fromMemory);
  if (!pixels.empty()) {
    // What the texture upload hands to GL: width x height rows padded to 4.
    if (fromMemory.biWidth <= 0 || fromMemory.biHeight <= 0 ||
        brakkafell::paddedPixelBytes(fromMemory.biWidth, fromMemory.biHeight) > pixels.size() ||
        pixels.size() > size) {
      __builtin_trap();
    }
  }

  scratch.write(data, size);
  tagBITMAPINFOHEADER fromFile;
  const std::vector<unsigned char> filePixels =
      brakkafell::LoadBitmapFile(scratch.path.c_str(), fromFile);
  if (filePixels != pixels || !sameHeader(fromFile, fromMemory)) {
    __builtin_trap();
  }
  return 0;
}
