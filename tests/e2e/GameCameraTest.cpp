// With --hud the camera serves the turn: at each turn's start, once the last
// shot's landing has been seen, the tank whose turn it is stands in the
// picture, at every window size; without --hud the camera stays where the
// player left it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

constexpr Rgb RED{255, 0, 0};
constexpr Rgb GREEN{64, 255, 64};
constexpr Rgb BLUE{0, 0, 255};

// The picture once it has stopped changing: the camera has arrived. It
// waits first for the landing's hold and the glide (1.35 s) and more, as
// long as a busy machine may stall the game.
Picture settled(Game& game) {
  std::this_thread::sleep_for(milliseconds(2000));
  Picture last = game.screenshot();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(milliseconds(300));
    Picture next = game.screenshot();
    if (next.width == last.width && next.differences(last) == 0) {
      return next;
    }
    last = std::move(next);
  }
  return last;
}

// Pixels of the seat's colour away from the window's edges and its bands:
// the tank itself, not the turn's line nor a marker at the edge.
int seatPixelsInside(const Picture& p, Rgb seat) {
  constexpr int INSET = 45;
  constexpr int WITHIN = 30;
  int n = 0;
  for (int y = INSET; y < p.height - INSET; ++y) {
    for (int x = INSET; x < p.width - INSET; ++x) {
      const Rgb c = p.at(x, y);
      n += std::abs(c.r - seat.r) <= WITHIN && std::abs(c.g - seat.g) <= WITHIN &&
                   std::abs(c.b - seat.b) <= WITHIN
               ? 1
               : 0;
    }
  }
  return n;
}

class TurnCameraAtSize : public testing::TestWithParam<std::string> {};

// Red shoots off the field until its fuse runs out, Green straight up onto
// itself: Red's, Green's and Blue's turns each start with the tank in view.
TEST_P(TurnCameraAtSize, EachTurnStartsWithItsTankInThePicture) {
  Game::Options options;
  options.arguments = {"--hud", "-geometry", GetParam()};
  options.windowManager = true;
  Game game(options);
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  game.answer("3\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  ASSERT_TRUE(game.waitForFocus());
  const Picture red = settled(game);
  EXPECT_GT(seatPixelsInside(red, RED), 30) << red.width << "x" << red.height;

  std::vector<std::string> keys(16, "8");
  keys.insert(keys.end(), 12, "plus");
  keys.push_back("space");
  std::size_t from = game.out().size();
  game.keys(keys);
  ASSERT_TRUE(game.waitForOutput("Green's turn.\n", from)) << game.out().substr(from);
  const Picture green = settled(game);
  EXPECT_GT(seatPixelsInside(green, GREEN), 30);

  from = game.out().size();
  game.keys({"space"});
  ASSERT_TRUE(game.waitForOutput("It's Blue's turn!\n", from)) << game.out().substr(from);
  const Picture blue = settled(game);
  EXPECT_GT(seatPixelsInside(blue, BLUE), 30);
  EXPECT_EQ(game.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TurnCameraAtSize,
                         testing::Values("400x400", "320x240", "620x400", "300x450"),
                         [](const testing::TestParamInfo<std::string>& size) {
                           return "Window" + size.param;
                         });

}  // namespace
}  // namespace brakkafell::e2e
