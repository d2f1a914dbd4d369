// The in-window display, --hud: what the window shows, and that the console
// stays exactly as it is without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

const std::string TEXTURE_TRACE = "imageIdx == 261900\n";
constexpr Rgb WHITE{255, 255, 255};
// Green's tank colour, (0.25, 1, 0.25).
constexpr Rgb GREEN{64, 255, 64};

bool near(Rgb a, Rgb b, int within) {
  return std::abs(a.r - b.r) <= within && std::abs(a.g - b.g) <= within &&
         std::abs(a.b - b.b) <= within;
}

// Pixels of this colour (give or take) inside the rectangle [x0, x1) x [y0, y1).
int count(const Picture& p, Rgb colour, int within, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1 && y < p.height; ++y) {
    for (int x = x0; x < x1 && x < p.width; ++x) {
      n += near(p.at(x, y), colour, within) ? 1 : 0;
    }
  }
  return n;
}

int count(const Picture& p, Rgb colour, int within) {
  return count(p, colour, within, 0, 0, p.width, p.height);
}

// Pixels that are clearly red in one picture and not in the other: a faint
// red over the ground or the sky.
int redderThan(const Picture& a, const Picture& b) {
  const auto reddish = [](Rgb c) { return c.r > c.g + 40 && c.r > c.b + 20; };
  int n = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      n += reddish(a.at(x, y)) && !reddish(b.at(x, y)) ? 1 : 0;
    }
  }
  return n;
}

int differences(const Picture& a, const Picture& b, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < a.width; ++x) {
      n += a.at(x, y) == b.at(x, y) ? 0 : 1;
    }
  }
  return n;
}

// The window's size is given, so that the places looked at are known.
Game::Options withHud(bool hud) {
  Game::Options options;
  if (hud) {
    options.arguments = {"--hud", "-geometry", "400x400"};
  }
  return options;
}

TEST(HudAtThePrompt, AsksInTheWindowWhichAnswersAfterTheConsoleHasEnded) {
  Game game(withHud(true));
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  ASSERT_TRUE(game.waitForWindow());
  const Picture asking = game.settledScreenshot();
  ASSERT_EQ(asking.width, 400);
  EXPECT_EQ(asking.at(2, 2), SKY);
  EXPECT_EQ(asking.at(397, 397), SKY);
  // The question, in white letters across the middle.
  EXPECT_GT(count(asking, WHITE, 0, 0, 160, 400, 240), 150);
  EXPECT_EQ(count(asking, WHITE, 0), count(asking, WHITE, 0, 0, 160, 400, 240));

  // The console ends; the window can still answer.
  game.process().closeStdin();
  std::this_thread::sleep_for(milliseconds(500));
  ASSERT_TRUE(game.process().running()) << game.out();
  game.keys({"3"});
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  const std::size_t from = game.out().size();
  game.keys({"p"});
  ASSERT_TRUE(game.waitForOutput("Paused.\n", from)) << game.out();
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT + TEXTURE_TRACE + "Paused.\n");
  EXPECT_EQ(game.err(), "");
}

// One scripted match, played with the display and without: Red aims and lands
// a shot on the ground, Green fires straight up onto itself.
class HudMatch : public testing::Test {
 protected:
  void SetUp() override {
    for (Game* game : {&plain_, &shown_}) {
      ASSERT_TRUE(game->waitForOutput(PROMPT)) << game->err();
      game->answer("2\n");
      ASSERT_TRUE(game->waitForFirstFrame()) << game->out() << game->err();
      game->keys({"p"});
      ASSERT_TRUE(game->waitForOutput("Paused.\n")) << game->out();
    }
  }
  // Presses the keys in both games.
  void keys(const std::vector<std::string>& names) {
    plain_.keys(names);
    shown_.keys(names);
  }

  Game plain_{withHud(false)};
  Game shown_{withHud(true)};
};

TEST_F(HudMatch, ShowsTurnAimTrailAndResultWhileTheConsoleStaysTheSame) {
  const Picture start = shown_.settledScreenshot();
  // Red's turn, in Red's colour, at the top left; paused, "Paused." in white
  // at the top right.
  EXPECT_GT(count(start, Rgb{255, 0, 0}, 0, 0, 0, 160, 30), 20);
  EXPECT_GT(count(start, WHITE, 0, 300, 0, 400, 30), 10);

  // The aim: 24 steps down towards the horizon, less power, two steps round.
  std::vector<std::string> aim(24, "8");
  aim.insert(aim.end(), {"minus", "minus", "minus", "6", "6"});
  keys(aim);
  const Picture aimed = shown_.settledScreenshot();
  // The numbers along the bottom changed with the keys, and only the HUD
  // differs from the picture without it.
  EXPECT_GT(differences(aimed, start, 380, 400), 30);
  const Picture plainAimed = plain_.settledScreenshot();
  EXPECT_GT(aimed.differences(plainAimed), 500);
  // Turned away and back, the numbers read as they did.
  keys({"6", "4"});
  EXPECT_EQ(differences(shown_.settledScreenshot(), aimed, 380, 400), 0);

  keys({"p", "space"});
  for (Game* game : {&plain_, &shown_}) {
    ASSERT_TRUE(game->waitForOutput("Green's turn.\n")) << game->out();
  }
  const Picture shot = shown_.settledScreenshot();
  // Green's turn in Green's colour; the outcome in white below it; Red's
  // faint trail from its tank to where the shell landed.
  EXPECT_GT(count(shot, GREEN, 0, 0, 0, 200, 30), 20);
  // Running again: nothing written at the top right.
  EXPECT_EQ(count(shot, WHITE, 0, 300, 0, 400, 30), 0);
  EXPECT_GT(count(shot, WHITE, 0, 0, 30, 100, 50), 10);
  EXPECT_GT(redderThan(shot, plain_.settledScreenshot()), 60);

  // Green fires straight up: it falls back on Green and the match is over.
  keys({"space"});
  const std::string end = "Green killed 1 enemy tanks.\n\n";
  EXPECT_EQ(plain_.waitExit(), 1);
  ASSERT_TRUE(shown_.waitForOutput(end)) << shown_.out();
  // Held: the result stays in the window until a key is pressed.
  std::this_thread::sleep_for(milliseconds(1000));
  ASSERT_TRUE(shown_.process().running());
  const Picture over = shown_.settledScreenshot();
  // Red's win in Red's colour on the dark panel, the kills below it.
  EXPECT_GT(count(over, Rgb{255, 0, 0}, 0, 40, 120, 360, 280), 40);
  EXPECT_GT(count(over, GREEN, 0, 40, 120, 360, 280), 20);
  // Held: the hint how to end, in white on the panel.
  EXPECT_GT(count(over, WHITE, 0, 40, 120, 360, 280), 20);
  shown_.keys({"x"});
  EXPECT_EQ(shown_.waitExit(), 1);

  EXPECT_EQ(shown_.out(), plain_.out());
  EXPECT_EQ(plain_.out().substr(plain_.out().size() - end.size()), end);
  EXPECT_EQ(shown_.err(), "");
  EXPECT_EQ(plain_.err(), "");
}

TEST_F(HudMatch, AHeldResultEndsWithStatusOneWhenTheWindowIsClosed) {
  keys({"p", "space"});
  const std::string end = "Green killed 0 enemy tanks.\n\n";
  EXPECT_EQ(plain_.waitExit(), 1);
  ASSERT_TRUE(shown_.waitForOutput(end)) << shown_.out();
  std::this_thread::sleep_for(milliseconds(500));
  ASSERT_TRUE(shown_.process().running());
  // Held, nothing else ends it: it ends at the close.
  EXPECT_EQ(shown_.closeWindowAndWaitExit(), 1);
  EXPECT_EQ(shown_.out(), plain_.out());
  EXPECT_EQ(shown_.err(), "");
}

}  // namespace
}  // namespace brakkafell::e2e
