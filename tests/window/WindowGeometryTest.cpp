// The -geometry values GLUT is handed: each with a whole size.
#include "window/WindowGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brakkafell {
namespace {

struct GeometryCase {
  const char* given;
  const char* handed;
};

class CompletedGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(CompletedGeometry, GetsTheSizeItLacksFromTheGame) {
  EXPECT_EQ(completedGeometry(GetParam().given, 400, 400), GetParam().handed);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CompletedGeometry,
    testing::Values(GeometryCase{"+100+100", "400x400+100+100"},
                    GeometryCase{"=+0+0", "400x400+0+0"}, GeometryCase{"-0-0", "400x400-0-0"},
                    GeometryCase{"-20+30", "400x400-20+30"}, GeometryCase{"x300", "400x300"},
                    GeometryCase{"500", "500x400"}, GeometryCase{"x300-5-6", "400x300-5-6"},
                    // Nothing readable: the size alone.
                    GeometryCase{"400x", "400x400"}, GeometryCase{"", "400x400"},
                    GeometryCase{"abc", "400x400"},
                    // A whole size goes on unchanged, whatever it is.
                    GeometryCase{"300x200", "300x200"},
                    GeometryCase{"=300x200+5-7", "=300x200+5-7"}, GeometryCase{"0x0", "0x0"}));

TEST(CompleteGeometryArguments, RewritesEveryGeometryValueAndNothingElse) {
  std::vector<std::string> strings = {"brakkafell", "-geometry", "+1+2",    "-display",
                                      ":1",         "-geometry", "640x480", "-geometry"};
  std::vector<char*> argv;
  for (std::string& s : strings) {
    argv.push_back(s.data());
  }
  completeGeometryArguments(static_cast<int>(argv.size()), argv.data(), 400, 400);
  EXPECT_STREQ(argv[2], "400x400+1+2");
  EXPECT_EQ(argv[4], strings[4].data());
  EXPECT_EQ(argv[6], strings[6].data());
  // The last one has no value: GLUT says so itself.
  EXPECT_EQ(argv[7], strings[7].data());
}

}  // namespace
}  // namespace brakkafell
