/*
 * Checks that the bitmap loader accepts sound 24-bit files, refuses broken ones and prints only
 * its progress line. Most tests build a valid image in memory, change some of its bytes and load
 * the result twice, through a real file and straight from memory, expecting the same from both. A
 * load is judged by its pixels, its info header and its captured standard output, with a header of
 * marker values showing whether the loader wrote to it. Files are opened by relative name, so
 * those tests first enter a fresh temporary folder. The remaining tests cover paths that are no
 * regular file, the fuzzer's seed files and the row padding arithmetic.
 */
#include "terrain/BitmapFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "BitmapBytes.h"
#include "ChildProcess.h"
#include "TemporaryFolder.h"
#include "WorkingDirectory.h"

namespace brakkafell::test {
namespace {

// What a load gives back, through the file and through the memory entry,
// with everything it wrote to standard output.
struct Load {
  // Empty when the load was refused.
  std::vector<unsigned char> pixels;
  tagBITMAPINFOHEADER header;
  std::string output;
};

// Marker values that a load has to overwrite if it hands back a header. Only these three fields
// are set, so only they can prove that a header was left alone.
tagBITMAPINFOHEADER sentinelHeader() {
  tagBITMAPINFOHEADER h;
  h.biSize = 0xDEAD;
  h.biWidth = -7;
  h.biSizeImage = 0xBEEF;
  return h;
}

Load loadFile(const std::vector<unsigned char>& bytes) {
  // The folder is declared before the working directory and so destroyed after it: the process has
  // moved back out by the time the folder is removed.
  TemporaryFolder folder{"brakkafell-terrain"};
  WorkingDirectory inFolder(folder.path());
  // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and cannot
  // be used in a function that returns one.
  EXPECT_TRUE(inFolder.ok());
  EXPECT_TRUE(writeFile("image.bmp", bytes));
  Load result{{}, sentinelHeader(), {}};
  // The capture encloses the load alone, so output from the set-up is not counted as the loader's.
  testing::internal::CaptureStdout();
  result.pixels = LoadBitmapFile("image.bmp", result.header);
  result.output = testing::internal::GetCapturedStdout();
  return result;
}

Load loadMemory(const std::vector<unsigned char>& bytes) {
  Load result{{}, sentinelHeader(), {}};
  testing::internal::CaptureStdout();
  // The "empty file" case arrives here with size 0, where data() may be a null pointer.
  result.pixels = LoadBitmapMemory(bytes.data(), bytes.size(), result.header);
  result.output = testing::internal::GetCapturedStdout();
  return result;
}

// The bytes a valid file should load as: its pixel data with every complete
// three-byte group, counted from the start, reversed.
std::vector<unsigned char> expectedPixels(const std::vector<unsigned char>& file,
                                          std::size_t offset, std::size_t length) {
  // The caller must keep offset + length within the file, as the iterators are not checked.
  std::vector<unsigned char> out(file.begin() + offset, file.begin() + offset + length);
  // Written as n + 2 < size so that a short or empty vector cannot wrap below zero. With 8 bytes
  // the groups at 0 and 3 are swapped, and at n = 6 the loop ends, leaving bytes 6 and 7 alone.
  for (std::size_t n = 0; n + 2 < out.size(); n += 3) {
    std::swap(out[n], out[n + 2]);
  }
  return out;
}

TEST(LoadBitmapFile, TurnsBlueGreenRedIntoRedGreenBlue) {
  // Four pixels make 12 bytes, already a multiple of 4, so there are no fill bytes and all 24
  // bytes belong to pixels.
  const auto file = makeBitmap(4, 2, [](int, int) {
    return std::vector<unsigned char>{10, 20, 30};
  });
  for (const Load& load : {loadFile(file), loadMemory(file)}) {
    // An ASSERT, because the loop below reads n + 1 and n + 2 and relies on a length divisible by
    // three.
    ASSERT_EQ(load.pixels.size(), 24u);
    for (std::size_t n = 0; n < load.pixels.size(); n += 3) {
      EXPECT_EQ(load.pixels[n], 30) << "byte " << n;
      EXPECT_EQ(load.pixels[n + 1], 20) << "byte " << n + 1;
      EXPECT_EQ(load.pixels[n + 2], 10) << "byte " << n + 2;
    }
    EXPECT_EQ(load.header.biWidth, 4);
    EXPECT_EQ(load.header.biHeight, 2);
    EXPECT_EQ(load.header.biBitCount, 24);
    EXPECT_EQ(load.header.biSizeImage, 24u);
    EXPECT_EQ(load.output, "");
  }
}

struct AcceptedCase {
  const char* name;
  std::int32_t width, height;
  // Edits the valid file before it is loaded; the offset and length below refer to the edited
  // bytes.
  void (*change)(std::vector<unsigned char>&);
  std::size_t offset, length;  // the pixel bytes expected
};

const AcceptedCase ACCEPTED[] = {
    {"width a multiple of 4", 4, 3, [](std::vector<unsigned char>&) {}, 54, 36},
    // 15 bytes of pixels and 1 fill byte per row: the groups run across the
    // fill bytes, as they are counted from the start of the data.
    {"odd width", 5, 3, [](std::vector<unsigned char>&) {}, 54, 48},
    {"width 3", 3, 2, [](std::vector<unsigned char>&) {}, 54, 24},
    // 8 bytes: the last two are no complete group and stay as they are.
    {"data two bytes past whole groups", 1, 2, [](std::vector<unsigned char>&) {}, 54, 8},
    {"size image 0 means the padded rows", 5, 3,
     [](std::vector<unsigned char>& b) { put32(b, SIZE_IMAGE, 0); }, 54, 48},
    {"size image beyond the padded rows", 4, 3,
     [](std::vector<unsigned char>& b) {
       // The 36 bytes of rows grow by 7 to the 43 that the size field then claims, so the file
       // really holds them. That is 14 whole groups and one byte left over.
       b.resize(b.size() + 7, 0x55);
       put32(b, SIZE_IMAGE, 43);
     },
     54, 43},
    {"larger info header and later offset", 4, 2,
     [](std::vector<unsigned char>& b) {
       // 84 extra bytes after the 54 of headers move the pixels to 138. The info header grows with
       // them, from 40 to 124, and 14 + 124 is again 138.
       b.insert(b.begin() + 54, 84, 0);
       put32(b, INFO_SIZE, 124);
       put32(b, OFF_BITS, 138);
     },
     138, 24},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the case type.
// Failure messages then show the case's name instead of its raw bytes.
void PrintTo(const AcceptedCase& c, std::ostream* out) {
  *out << c.name;
}

class LoadBitmapAccepts : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(LoadBitmapAccepts, ReadsThePixelData) {
  const AcceptedCase& c = GetParam();
  auto file = makePatternBitmap(c.width, c.height);
  c.change(file);
  // Computed after the change, since a change may move or lengthen the pixel data.
  const auto expected = expectedPixels(file, c.offset, c.length);
  for (const Load& load : {loadFile(file), loadMemory(file)}) {
    EXPECT_EQ(load.pixels, expected);
    EXPECT_EQ(load.header.biWidth, c.width);
    EXPECT_EQ(load.header.biHeight, c.height);
    EXPECT_EQ(load.output, "");
  }
}

// GoogleTest allows only letters, digits and underscores in parameter names, so "odd width"
// becomes "odd_width". Names must also be unique within a suite: two cases that differ only in
// punctuation would clash.
std::string caseName(const char* text) {
  std::string name = text;
  for (char& ch : name) {
    // The cast matters because isalnum is undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(ch))) {
      ch = '_';
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LoadBitmapAccepts, ::testing::ValuesIn(ACCEPTED),
                         [](const auto& testInfo) { return caseName(testInfo.param.name); });

// The sound file is 54 + 3 * 16 = 102 bytes, so the limits are tight: an offset of 55 or an image
// size of 49 ends at 103, one byte too far, and 47 is one byte short of the rows. A width of
// 0x55555556 times 3 is 0x100000002, which 32-bit arithmetic would cut down to 2.
struct RejectedCase {
  const char* name;
  void (*change)(std::vector<unsigned char>&);
  // Also false for the wrong signature: the bytes are all there, but the caller's header is
  // expected to stay untouched.
  bool headerRead;  // whether both headers were there to be read
};

// A 5 x 3 file (16-byte rows) broken in one way each: every fault a bitmap
// reader must not trust.
const RejectedCase REJECTED[] = {
    {"wrong signature", [](std::vector<unsigned char>& b) { b[1] = 'A'; }, false},
    {"empty file", [](std::vector<unsigned char>& b) { b.clear(); }, false},
    {"file header only", [](std::vector<unsigned char>& b) { b.resize(20); }, false},
    {"truncated pixel data", [](std::vector<unsigned char>& b) { b.resize(b.size() - 1); }, true},
    {"no pixel data", [](std::vector<unsigned char>& b) { b.resize(54); }, true},
    {"offset past the end", [](std::vector<unsigned char>& b) { put32(b, OFF_BITS, 1000); }, true},
    {"offset pushes the data past the end",
     [](std::vector<unsigned char>& b) { put32(b, OFF_BITS, 55); }, true},
    {"offset near 4 GiB", [](std::vector<unsigned char>& b) { put32(b, OFF_BITS, 0xFFFFFFF0u); },
     true},
    {"size image shorter than the rows",
     [](std::vector<unsigned char>& b) { put32(b, SIZE_IMAGE, 47); }, true},
    {"size image past the end", [](std::vector<unsigned char>& b) { put32(b, SIZE_IMAGE, 49); },
     true},
    {"size image near 4 GiB",
     [](std::vector<unsigned char>& b) { put32(b, SIZE_IMAGE, 0xFFFFFFFFu); }, true},
    {"width beyond the bound", [](std::vector<unsigned char>& b) { put32(b, WIDTH, 16385); }, true},
    {"height beyond the bound", [](std::vector<unsigned char>& b) { put32(b, HEIGHT, 16385); },
     true},
    {"row bytes overflowing 32 bits",
     [](std::vector<unsigned char>& b) { put32(b, WIDTH, 0x55555556u); }, true},
    {"largest dimensions",
     [](std::vector<unsigned char>& b) {
       // One such row takes 0x180000000 bytes, so even a single row no longer fits in 32 bits.
       put32(b, WIDTH, 0x7FFFFFFFu);
       put32(b, HEIGHT, 0x7FFFFFFFu);
     },
     true},
    {"zero width", [](std::vector<unsigned char>& b) { put32(b, WIDTH, 0); }, true},
    {"zero height", [](std::vector<unsigned char>& b) { put32(b, HEIGHT, 0); }, true},
    {"negative width", [](std::vector<unsigned char>& b) { put32(b, WIDTH, 0xFFFFFFFBu); }, true},
    {"negative height, top-down",
     [](std::vector<unsigned char>& b) { put32(b, HEIGHT, 0xFFFFFFFDu); }, true},
    {"INT32_MIN height", [](std::vector<unsigned char>& b) { put32(b, HEIGHT, 0x80000000u); },
     true},
    {"8 bits per pixel", [](std::vector<unsigned char>& b) { put16(b, BIT_COUNT, 8); }, true},
    {"32 bits per pixel", [](std::vector<unsigned char>& b) { put16(b, BIT_COUNT, 32); }, true},
    {"run-length compressed", [](std::vector<unsigned char>& b) { put32(b, COMPRESSION, 1); },
     true},
    {"bit-field compressed", [](std::vector<unsigned char>& b) { put32(b, COMPRESSION, 3); }, true},
    {"short info header", [](std::vector<unsigned char>& b) { put32(b, INFO_SIZE, 12); }, true},
};

void PrintTo(const RejectedCase& c, std::ostream* out) {
  *out << c.name;
}

class LoadBitmapRejects : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(LoadBitmapRejects, ReturnsNothingAndWritesNothing) {
  const RejectedCase& c = GetParam();
  // Built anew for each case, so faults do not add up.
  auto file = makePatternBitmap(5, 3);
  c.change(file);
  for (const Load& load : {loadFile(file), loadMemory(file)}) {
    EXPECT_TRUE(load.pixels.empty());
    EXPECT_EQ(load.output, "");
    if (c.headerRead) {
      // The info header is handed back as read, even when refused.
      EXPECT_NE(load.header.biSize, 0xDEADu);
    } else {
      // All three markers must survive, which shows that the loader wrote nothing into them.
      EXPECT_EQ(load.header.biSize, 0xDEADu);
      EXPECT_EQ(load.header.biWidth, -7);
      EXPECT_EQ(load.header.biSizeImage, 0xBEEFu);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, LoadBitmapRejects, ::testing::ValuesIn(REJECTED),
                         [](const auto& testInfo) { return caseName(testInfo.param.name); });

TEST(LoadBitmapFile, MissingFileGivesNothingAndWritesNothing) {
  TemporaryFolder folder{"brakkafell-terrain"};
  WorkingDirectory inFolder(folder.path());
  // Stops here on failure, since the load would otherwise look in the directory the test was
  // started from, where a stone.bmp may exist.
  ASSERT_TRUE(inFolder.ok());
  tagBITMAPINFOHEADER header = sentinelHeader();
  testing::internal::CaptureStdout();
  const auto pixels = LoadBitmapFile("stone.bmp", header);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(pixels.empty());
  EXPECT_EQ(header.biSize, 0xDEADu);
}

// A stone.bmp that is no regular file is never waited on: a FIFO with no
// writer, a device, a folder. Each load runs in a child that an alarm ends
// if the load blocks.
struct NotAFileCase {
  const char* name;
  // Creates "stone.bmp" by relative name, so it must run after the temporary folder has been
  // entered.
  void (*make)();
};

void PrintTo(const NotAFileCase& c, std::ostream* out) {
  *out << c.name;
}

class LoadBitmapNotAFile : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(LoadBitmapNotAFile, GivesNothingAtOnce) {
  TemporaryFolder folder{"brakkafell-terrain"};
  WorkingDirectory inFolder(folder.path());
  ASSERT_TRUE(inFolder.ok());
  GetParam().make();
  const ChildResult child = runInChild([] {
    ::alarm(5);
    tagBITMAPINFOHEADER header = sentinelHeader();
    const auto pixels = LoadBitmapFile("stone.bmp", header);
    // Status 3 means that the load returned but gave pixels or changed the header. _Exit leaves at
    // once, without running the exit handlers the child shares with the test program.
    std::_Exit(pixels.empty() && header.biSize == 0xDEADu ? 0 : 3);
  });
  // A load that blocks is ended by SIGALRM after five seconds and fails here; one that returns a
  // wrong result fails on the status instead.
  EXPECT_TRUE(child.exited) << "ended by signal " << child.signal;
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.out, "");
}

// /dev/zero supplies zeros without end, so a loader that read it to the end would not return.
// These names are plain letters already and need no caseName.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LoadBitmapNotAFile,
    ::testing::Values(
        NotAFileCase{"Fifo", [] { ::mkfifo("stone.bmp", 0600); }},
        NotAFileCase{"Device", [] { std::filesystem::create_symlink("/dev/zero", "stone.bmp"); }},
        NotAFileCase{"Folder", [] { std::filesystem::create_directory("stone.bmp"); }}),
    [](const auto& each) { return std::string(each.param.name); });

// The progress line is written once, when the group at 261900 is reached,
// that is for pixel data longer than 261900 bytes.
TEST(LoadBitmapFile, WritesTheProgressLineOnlyForLongPixelData) {
  struct Case {
    std::int32_t width, height;
    std::uint32_t sizeImage;  // 0: the padded rows
    const char* output;
  };
  // The last two rows sit on either side of the limit. With 261901 bytes the group at 261900 has a
  // single byte, too few to swap, yet the line is still expected.
  const Case cases[] = {
      {512, 512, 0, "imageIdx == 261900\n"},  // 786432 bytes
      {256, 256, 0, ""},                      // 196608 bytes
      {4, 1, 261900, ""},
      {4, 1, 261901, "imageIdx == 261900\n"},
  };
  for (const Case& c : cases) {
    auto file = makePatternBitmap(c.width, c.height);
    if (c.sizeImage != 0) {
      put32(file, SIZE_IMAGE, c.sizeImage);
      // The file grows to match the claimed size; otherwise the load would be refused as
      // truncated.
      file.resize(54 + c.sizeImage, 0x11);
    }
    for (const Load& load : {loadFile(file), loadMemory(file)}) {
      EXPECT_EQ(load.output, c.output) << c.width << " x " << c.height;
      // Without this, a refused load would pass the cases that expect no output.
      EXPECT_FALSE(load.pixels.empty());
    }
  }
}

#ifndef BRAKKAFELL_FUZZ_CORPUS_DIR
#error "BRAKKAFELL_FUZZ_CORPUS_DIR must name the fuzz target's seed corpus"
#endif

// The fuzzer's seeds are what their names say: "good-" files load, "bad-"
// ones are refused.
TEST(LoadBitmapFile, SeedCorpusFilesLoadAsTheirNamesSay) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BRAKKAFELL_FUZZ_CORPUS_DIR)) {
    const std::string name = entry.path().filename().string();
    tagBITMAPINFOHEADER header;
    const auto pixels = LoadBitmapFile(entry.path().c_str(), header);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (name.rfind("good-", 0) == 0) {
      EXPECT_FALSE(pixels.empty()) << name;
    } else {
      // A seed with neither prefix fails here rather than being skipped.
      EXPECT_EQ(name.rfind("bad-", 0), 0u) << name;
      EXPECT_TRUE(pixels.empty()) << name;
    }
    ++seen;
  }
  // Guards against an empty or wrong folder, with which the loop would check nothing and still
  // pass.
  EXPECT_GT(seen, 20);
}

// Width 5 needs 15 bytes, rounded up to 16, and three rows make 48. The last case gives about
// 1.38e19, which fits in 64 bits only when they are unsigned.
TEST(PaddedPixelBytes, RoundsEveryRowUpToFourBytes) {
  EXPECT_EQ(paddedPixelBytes(512, 512), 786432u);
  EXPECT_EQ(paddedPixelBytes(5, 3), 48u);
  EXPECT_EQ(paddedPixelBytes(1, 1), 4u);
  EXPECT_EQ(paddedPixelBytes(16384, 16384), 805306368u);
  EXPECT_EQ(paddedPixelBytes(0x7FFFFFFF, 0x7FFFFFFF), 0x180000000ull * 0x7FFFFFFF);
}

}  // namespace
}  // namespace brakkafell::test
