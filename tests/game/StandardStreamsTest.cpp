#include "game/StandardStreams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace brakkafell {
namespace {

// In a child started without the given standard streams: after the call,
// each of the three is open, the ones that were closed on /dev/null (input
// for reading, outputs for writing), and the next file opened takes a new
// number rather than one of theirs.
struct ClosedCase {
  const char* name;
  std::vector<int> closed;
};

void PrintTo(const ClosedCase& c, std::ostream* out) {
  *out << c.name;
}

class OpenClosedStandardStreams : public testing::TestWithParam<ClosedCase> {};

TEST_P(OpenClosedStandardStreams, PutsDevNullInTheirPlace) {
  const std::vector<int> closed = GetParam().closed;
  const test::ChildResult child = test::runInChild([&closed] {
    // Reported through the exit status: standard output may be one of them.
    const int report = ::dup(STDOUT_FILENO);
    for (const int fd : closed) {
      ::close(fd);
    }
    struct stat before[3] = {};
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      ::fstat(fd, &before[fd]);
    }
    openClosedStandardStreams();
    struct stat null {};
    ::stat("/dev/null", &null);
    std::string verdict;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      struct stat status {};
      const bool isNull =
          ::fstat(fd, &status) == 0 && status.st_rdev == null.st_rdev && S_ISCHR(status.st_mode);
      const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
      const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
      if (wasClosed && !(isNull && access == (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY))) {
        verdict += "descriptor " + std::to_string(fd) + " is not /dev/null as it should be; ";
      }
      if (!wasClosed &&
          (status.st_dev != before[fd].st_dev || status.st_ino != before[fd].st_ino)) {
        verdict += "descriptor " + std::to_string(fd) + " was replaced; ";
      }
    }
    const int next = ::open("/dev/null", O_RDONLY);
    if (next <= STDERR_FILENO) {
      verdict += "a new file took descriptor " + std::to_string(next) + "; ";
    }
    verdict += "done\n";
    const ssize_t written = ::write(report, verdict.data(), verdict.size());
    std::_Exit(written == static_cast<ssize_t>(verdict.size()) ? 0 : 3);
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.out, "done\n");
  EXPECT_EQ(child.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, OpenClosedStandardStreams,
    testing::Values(ClosedCase{"None", {}}, ClosedCase{"Input", {STDIN_FILENO}},
                    ClosedCase{"Output", {STDOUT_FILENO}}, ClosedCase{"Error", {STDERR_FILENO}},
                    ClosedCase{"All", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace brakkafell
