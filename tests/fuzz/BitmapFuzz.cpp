// Feeds arbitrary bytes to the bitmap reader, once from memory and once from
// a file, under the address and undefined-behaviour checkers. Besides any
// memory fault, the run stops on an accepted image that holds fewer bytes
// than GL will read for it, and on the two entries disagreeing. At the end
// it prints how many inputs it ran and how fast.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "terrain/BitmapFile.h"

namespace {

using brakkafell::tagBITMAPINFOHEADER;

// One file in memory for the whole run, rewritten for every input: a file
// on a disk-backed folder would make the disk's pace the fuzzer's. The
// reader opens it by name as any file, a regular one.
struct ScratchFile {
  ScratchFile() {
    fd = memfd_create("bitmap-fuzz", MFD_CLOEXEC);
    if (fd < 0) {
      std::abort();
    }
    path = "/proc/self/fd/" + std::to_string(fd);
  }
  ~ScratchFile() { close(fd); }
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

// The inputs run, counted from the first, printed as the run ends.
struct Executions {
  Executions() { std::atexit(report); }
  static void report() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
    std::printf(
        "bitmap fuzz: %llu inputs, each from memory and from a file, in %.1f s (%.0f per second)\n",
        count, seconds, seconds > 0 ? static_cast<double>(count) / seconds : 0.0);
    std::fflush(stdout);
  }
  void add() {
    if (count++ == 0) {
      first = std::chrono::steady_clock::now();
    }
  }
  static inline unsigned long long count = 0;
  static inline std::chrono::steady_clock::time_point first;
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
  static Executions executions;
  executions.add();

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
