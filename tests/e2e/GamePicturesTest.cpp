// The game window as players see it.
#include <gtest/gtest.h>

#include <string>

#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

constexpr Rgb WHITE{255, 255, 255};

int count(const Picture& picture, bool (*matches)(Rgb)) {
  int n = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      n += matches(picture.at(x, y)) ? 1 : 0;
    }
  }
  return n;
}

bool isWhite(Rgb c) {
  return c == WHITE;
}
bool isSky(Rgb c) {
  return c == SKY;
}
// The shell is drawn in the default yellow.
bool isYellow(Rgb c) {
  return c.r > 200 && c.g > 200 && c.b < 80;
}

class GamePictures : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game_.waitForOutput(PROMPT)) << game_.err();
    game_.answer("2\n");
    ASSERT_TRUE(game_.waitForFirstFrame()) << game_.out() << game_.err();
    // Paused, every picture stays as it is until something changes it.
    game_.keys({"p"});
    ASSERT_TRUE(game_.waitForOutput("Paused.\n"));
  }
  void TearDown() override { EXPECT_EQ(game_.err(), ""); }

  // The picture once the frames after the last input have been drawn.
  Picture settled() { return game_.settledScreenshot(); }

  Game game_;
};

TEST_F(GamePictures, AtStartShowSkyTerrainAndRedsPowerBar) {
  const Picture picture = settled();
  ASSERT_EQ(picture.width, 400);
  ASSERT_EQ(picture.height, 400);
  EXPECT_EQ(picture.at(2, 2), SKY);
  EXPECT_EQ(picture.at(397, 2), SKY);
  // The ground fills much of the view below the horizon.
  const int sky = count(picture, isSky);
  EXPECT_GT(sky, 400 * 400 / 10);
  EXPECT_LT(sky, 400 * 400 * 9 / 10);
  EXPECT_GT(count(picture, isWhite), 10);
}

TEST_F(GamePictures, TheGroundWearsTheStoneTexture) {
  // The same match started where there is no stone.bmp shows the ground in
  // its plain height shading: the texture changes much of the picture.
  Game::Options options;
  options.withTexture = false;
  Game plain(options);
  ASSERT_TRUE(plain.waitForOutput(PROMPT)) << plain.err();
  plain.answer("2\n");
  ASSERT_TRUE(plain.waitForFirstFrame()) << plain.out() << plain.err();
  plain.keys({"p"});
  ASSERT_TRUE(plain.waitForOutput("Paused.\n"));
  const Picture untextured = plain.settledScreenshot();
  EXPECT_EQ(plain.err(), "");

  const Picture textured = settled();
  const int sky = count(textured, isSky);
  EXPECT_GT(textured.differences(untextured), (400 * 400 - sky) / 2);
}

TEST_F(GamePictures, PanZoomAndDragMoveTheView) {
  Picture last = settled();
  const std::vector<std::vector<std::string>> moves = {{"a", "a"}, {"s"}, {"D"}, {"Z", "Z"}};
  for (const auto& keys : moves) {
    game_.keys(keys);
    const Picture now = settled();
    EXPECT_GT(now.differences(last), 1000) << keys.front();
    last = now;
  }
  game_.drag({{200, 200}, {210, 204}, {220, 208}, {230, 212}, {240, 216}});
  const Picture dragged = settled();
  EXPECT_GT(dragged.differences(last), 1000);
}

TEST_F(GamePictures, ShowAShellInFlight) {
  // Tilted 30 degrees, so that the shell leaves the line of the power bar.
  game_.keys(std::vector<std::string>(16, "8"));
  const Picture before = settled();
  EXPECT_EQ(count(before, isYellow), 0);
  // Fired while paused, the shell waits at the barrel's tip.
  game_.keys({"space"});
  const Picture fired = settled();
  EXPECT_GT(count(fired, isYellow), 0);
  EXPECT_GT(fired.differences(before), 0);
  // One step moves it.
  game_.keys({"period"});
  ASSERT_TRUE(game_.waitForOutput("Stepping...\n"));
  const Picture stepped = settled();
  EXPECT_GT(count(stepped, isYellow), 0);
  EXPECT_GT(stepped.differences(fired), 0);
}

}  // namespace
}  // namespace brakkafell::e2e
