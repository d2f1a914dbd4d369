// The watch kept while the window opens tells a display that went away from
// a fault of the driver's own: with the display still there, a fault stays
// a crash.
#include "window/DisplayWatch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "GameUnderX.h"

namespace brakkafell {
namespace {

// Faults as an instruction makes them (a null write) and as one is sent.
enum class Fault { NullWrite, Sent };

class FaultWithTheDisplayThere : public testing::TestWithParam<Fault> {};

TEST_P(FaultWithTheDisplayThere, StaysACrash) {
  e2e::XServer server;
  ASSERT_TRUE(server.ok());
  const Fault fault = GetParam();
  const test::ChildResult child = test::runInChild([&server, fault] {
    // The fault's own end, not the sanitizer's report of it.
    std::signal(SIGSEGV, SIG_DFL);
    std::vector<std::string> strings = {"brakkafell", "-display", server.display()};
    std::vector<char*> argv;
    for (std::string& s : strings) {
      argv.push_back(s.data());
    }
    const DisplayWatch watch(static_cast<int>(argv.size()), argv.data());
    if (fault == Fault::NullWrite) {
      *static_cast<volatile int*>(nullptr) = 1;
    } else {
      std::raise(SIGSEGV);
    }
  });
  EXPECT_FALSE(child.exited) << child.out << child.err;
  EXPECT_EQ(child.signal, SIGSEGV);
  EXPECT_EQ(child.out, "");
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultWithTheDisplayThere,
                         testing::Values(Fault::NullWrite, Fault::Sent),
                         [](const testing::TestParamInfo<Fault>& each) {
                           return std::string(each.param == Fault::NullWrite ? "NullWrite"
                                                                             : "Sent");
                         });

}  // namespace
}  // namespace brakkafell
