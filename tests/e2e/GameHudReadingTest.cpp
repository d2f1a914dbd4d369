// The in-window display as a newcomer meets it, from real screenshots under
// a window manager: the controls at the first turn and on the help keys,
// the arrows and Page Up/Down aiming, fullscreen, another match in the same
// window, and every line legible on what it is written on at every size,
// for every seat.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GameOverTranscript.h"
#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

const std::string TEXTURE_TRACE = "imageIdx == 261900\n";
// The warning's amber, (1, 0.8, 0.35).
constexpr Rgb ACCENT{255, 204, 89};
const std::vector<std::pair<std::string, Rgb>> SEATS = {
    {"Red", {255, 0, 0}},      {"Green", {64, 255, 64}},  {"Blue", {0, 0, 255}},
    {"Pink", {255, 0, 255}},   {"Purple", {128, 0, 255}}, {"Cyan", {0, 255, 255}},
    {"Yellow", {255, 255, 0}}, {"Orange", {255, 128, 0}}};

Rgb rgb(std::uint32_t p) {
  return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
             static_cast<int>(p & 0xFF)};
}

std::uint32_t packed(Rgb c) {
  return static_cast<std::uint32_t>((c.r << 16) | (c.g << 8) | c.b);
}

double luminance(Rgb c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Rgb a, Rgb b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Game::Options hud(std::vector<std::string> more = {}, const std::string& screen = "640x480") {
  Game::Options options;
  options.arguments = {"--hud"};
  options.arguments.insert(options.arguments.end(), more.begin(), more.end());
  options.windowManager = true;
  options.screen = screen;
  return options;
}

// The picture once the keys sent have all been drawn: two shots 200 ms
// apart that agree (a busy machine can take a few seconds to catch up),
// after the camera's hold and glide to a new turn (about 1.4 s).
Picture settled(Game& game) {
  std::this_thread::sleep_for(milliseconds(1800));
  Picture last = game.screenshot();
  for (int i = 0; i < 60; ++i) {
    std::this_thread::sleep_for(milliseconds(200));
    Picture next = game.screenshot();
    if (next.width == last.width && next.height == last.height && next.differences(last) == 0) {
      return next;
    }
    last = std::move(next);
  }
  return last;
}

int count(const Picture& p, Rgb colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(y0, 0); y < y1 && y < p.height; ++y) {
    for (int x = std::max(x0, 0); x < x1 && x < p.width; ++x) {
      n += p.at(x, y) == colour ? 1 : 0;
    }
  }
  return n;
}

int count(const Picture& p, Rgb colour) {
  return count(p, colour, 0, 0, p.width, p.height);
}

// The picture once the finished match is held: game over's cue has played
// and the panel says how to go on, in amber (keys before that are the
// match's own).
Picture held(Game& game) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  Picture p = settled(game);
  while (count(p, ACCENT) <= 30 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(200));
    p = settled(game);
  }
  return p;
}

// The controls panel: a plate over the middle of the window with the
// warning in amber on it.
bool showsControls(const Picture& p) {
  const int w = p.width;
  const int h = p.height;
  const int middle = count(p, PLATE, w * 3 / 8, h * 3 / 8, w * 5 / 8, h * 5 / 8);
  return middle > (w / 4) * (h / 4) * 6 / 10 && count(p, ACCENT) > 30;
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
  int pixels = 0;
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

// The 4-connected areas of exactly this colour, of at least `least` pixels.
std::vector<Box> areas(const Picture& p, Rgb colour, int least) {
  const std::uint32_t c = packed(colour);
  std::vector<char> seen(p.pixels.size(), 0);
  std::vector<Box> found;
  std::vector<int> stack;
  for (int start = 0; start < static_cast<int>(p.pixels.size()); ++start) {
    if (seen[start] || p.pixels[start] != c) {
      continue;
    }
    Box box;
    stack.push_back(start);
    seen[start] = 1;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const int x = i % p.width;
      const int y = i / p.width;
      box.x0 = std::min(box.x0, x);
      box.x1 = std::max(box.x1, x);
      box.y0 = std::min(box.y0, y);
      box.y1 = std::max(box.y1, y);
      ++box.pixels;
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= p.width || n[1] >= p.height) {
          continue;
        }
        const int j = n[1] * p.width + n[0];
        if (!seen[j] && p.pixels[j] == c) {
          seen[j] = 1;
          stack.push_back(j);
        }
      }
    }
    if (box.pixels >= least) {
      found.push_back(box);
    }
  }
  return found;
}

bool inside(int x, int y, const Box& b) {
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
}

// Whether c lies between the fill and the text colour t: an antialiased
// edge of t's letters.
bool blendOf(Rgb c, Rgb fill, Rgb t) {
  double a = -1;
  const int channels[3][3] = {{c.r, fill.r, t.r}, {c.g, fill.g, t.g}, {c.b, fill.b, t.b}};
  for (const auto& ch : channels) {
    if (std::abs(ch[2] - ch[1]) > 8) {
      a = static_cast<double>(ch[0] - ch[1]) / (ch[2] - ch[1]);
      break;
    }
  }
  if (a < -0.02 || a > 1.02) {
    return false;
  }
  for (const auto& ch : channels) {
    if (std::abs(ch[1] + a * (ch[2] - ch[1]) - ch[0]) > 4) {
      return false;
    }
  }
  return true;
}

// The colours written inside the box on its fill, leaving out the boxes
// given (chips and swatches, measured on their own): the most frequent
// colour, the letters' core, then the next one that is no blend of the fill
// and a colour already found, as long as it makes a twentieth of what is
// written there.
std::vector<Rgb> writtenColours(const Picture& p, const Box& box, Rgb fill,
                                const std::vector<Box>& leftOut) {
  std::map<std::uint32_t, int> shades;
  int written = 0;
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      const std::uint32_t c = p.pixels[static_cast<std::size_t>(y * p.width + x)];
      if (c == packed(fill) || std::any_of(leftOut.begin(), leftOut.end(),
                                           [&](const Box& b) { return inside(x, y, b); })) {
        continue;
      }
      ++shades[c];
      ++written;
    }
  }
  std::vector<std::pair<int, std::uint32_t>> byCount;
  for (const auto& [c, n] : shades) {
    byCount.emplace_back(n, c);
  }
  std::sort(byCount.rbegin(), byCount.rend());
  std::vector<Rgb> colours;
  for (const auto& [n, c] : byCount) {
    if (n < 4 || (!colours.empty() && n * 20 < written)) {
      break;
    }
    const Rgb each = rgb(c);
    // The faintest fringe of a letter's edge, all but the fill itself.
    if (contrast(each, fill) < 1.25) {
      continue;
    }
    if (std::none_of(colours.begin(), colours.end(),
                     [&](const Rgb& t) { return blendOf(each, fill, t); })) {
      colours.push_back(each);
    }
  }
  return colours;
}

// Whether the box sits on a plate: the ring just outside it is nearly all
// plate (a chip on its band, panel or rim; not a tank's disc on the ground).
bool onPlate(const Picture& p, const Box& b) {
  int plate = 0;
  int ring = 0;
  for (int x = b.x0 - 1; x <= b.x1 + 1; ++x) {
    for (const int y : {b.y0 - 1, b.y1 + 1}) {
      if (x >= 0 && y >= 0 && x < p.width && y < p.height) {
        ++ring;
        plate += p.at(x, y) == PLATE ? 1 : 0;
      }
    }
  }
  for (int y = b.y0; y <= b.y1; ++y) {
    for (const int x : {b.x0 - 1, b.x1 + 1}) {
      if (x >= 0 && y >= 0 && x < p.width && y < p.height) {
        ++ring;
        plate += p.at(x, y) == PLATE ? 1 : 0;
      }
    }
  }
  return ring > 0 && plate * 10 >= ring * 9;
}

// What one look measured: the lowest contrast of any text on each kind of
// background, and how many plates and chips were looked at.
struct Reading {
  double plateContrast = 100;
  std::map<std::string, double> chipContrast;
  int plates = 0;
  int chips = 0;
  int textsOnPlates = 0;
};

// Every plate's edge is plate all round (no letter runs over it), every
// colour written on a plate or a seat's chip reads at 4.5:1 or better.
Reading expectReadable(const Picture& p, const std::string& what) {
  Reading reading;
  // The seats' colours as filled boxes: chips (wider than high, mostly
  // filled, something written on them) and swatches and tank discs.
  std::vector<Box> seatBoxes;
  for (const auto& [name, colour] : SEATS) {
    for (const Box& chip : areas(p, colour, 40)) {
      seatBoxes.push_back(chip);
      // A chip holds a line of text: no thinner than the smallest one (the
      // barrel's bearing on the ground is a thin line of the seat's colour).
      if (chip.pixels < 120 || chip.height() < 9 || chip.width() < chip.height() * 3 / 2 ||
          chip.pixels * 10 < chip.width() * chip.height() * 4 || !onPlate(p, chip)) {
        continue;
      }
      const std::vector<Rgb> written = writtenColours(p, chip, colour, {});
      EXPECT_FALSE(written.empty()) << what << ": nothing written on " << name << "'s chip";
      for (const Rgb& c : written) {
        const double ratio = contrast(c, colour);
        EXPECT_GE(ratio, 4.5) << what << ": (" << c.r << "," << c.g << "," << c.b << ") on " << name
                              << "'s chip";
        double& lowest = reading.chipContrast.emplace(name, 100.0).first->second;
        lowest = std::min(lowest, ratio);
      }
      ++reading.chips;
    }
  }
  const std::vector<Box> plates = areas(p, PLATE, 300);
  for (const Box& plate : plates) {
    // The inside of a large letter on a plate is no plate of its own.
    if (std::any_of(plates.begin(), plates.end(), [&](const Box& outer) {
          return &outer != &plate && inside(plate.x0, plate.y0, outer) &&
                 inside(plate.x1, plate.y1, outer);
        })) {
      continue;
    }
    int edge = 0;
    for (int x = plate.x0; x <= plate.x1; ++x) {
      edge += p.at(x, plate.y0) == PLATE ? 0 : 1;
      edge += p.at(x, plate.y1) == PLATE ? 0 : 1;
    }
    for (int y = plate.y0; y <= plate.y1; ++y) {
      edge += p.at(plate.x0, y) == PLATE ? 0 : 1;
      edge += p.at(plate.x1, y) == PLATE ? 0 : 1;
    }
    EXPECT_EQ(edge, 0) << what << ": something crosses the edge of the plate at " << plate.x0 << ","
                       << plate.y0 << " " << plate.width() << "x" << plate.height();
    ++reading.plates;
    for (const Rgb& c : writtenColours(p, plate, PLATE, seatBoxes)) {
      const double ratio = contrast(c, PLATE);
      EXPECT_GE(ratio, 4.5) << what << ": (" << c.r << "," << c.g << "," << c.b
                            << ") on the plate at " << plate.x0 << "," << plate.y0;
      reading.plateContrast = std::min(reading.plateContrast, ratio);
      ++reading.textsOnPlates;
    }
  }
  return reading;
}

// ---- the controls ----

TEST(HudControls, ShownAtTheFirstTurnClosedByAGameKeyShownAgainByTheHelpKeys) {
  Game game(hud());
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  game.answer("2\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  ASSERT_TRUE(game.waitForFocus());
  const Picture first = settled(game);
  // The window fits the screen, 4:3: three quarters of its height, but no
  // less than the 400 rows the game opens at without the display.
  EXPECT_EQ(first.height, 400);
  EXPECT_EQ(first.width, 533);
  EXPECT_TRUE(showsControls(first));
  expectReadable(first, "the controls");

  // After the prompt (the ground's trace line may still wait in the game's
  // buffer, until the next line's flush).
  const std::size_t start = controlsScreen().size() + std::string(PROMPT).size();
  game.keys({"8"});
  EXPECT_FALSE(showsControls(settled(game)));
  // The help key: the controls on the console, as ever, and in the window.
  game.keys({"h"});
  ASSERT_TRUE(game.waitForOutput(controlsScreen(), start)) << game.out().substr(start);
  EXPECT_TRUE(showsControls(settled(game)));
  // Esc closes them; it prints the console's controls as it always did.
  const std::size_t helped = game.out().size();
  game.keys({"Escape"});
  ASSERT_TRUE(game.waitForOutput(controlsScreen(), helped));
  EXPECT_FALSE(showsControls(settled(game)));
  game.keys({"question"});
  EXPECT_TRUE(showsControls(settled(game)));
  // A camera key is a game key too.
  game.keys({"z"});
  EXPECT_FALSE(showsControls(settled(game)));
  EXPECT_EQ(game.out().substr(start),
            TEXTURE_TRACE + controlsScreen() + controlsScreen() + controlsScreen());
  EXPECT_EQ(game.err(), "");
}

// ---- the keys ----

// The arrows and Page Up/Down aim as the digits and + and - do: the same
// shot, the same console, the same picture. Without the display they do
// nothing, as every key without a character did.
TEST(HudKeys, ArrowsAndPageKeysAimAsTheDigitsAndPlusMinus) {
  Game arrows(hud({"-geometry", "400x400"}));
  Game digits(hud({"-geometry", "400x400"}));
  Game::Options plainOptions;
  plainOptions.windowManager = true;
  Game plain(plainOptions);
  for (Game* game : {&arrows, &digits, &plain}) {
    ASSERT_TRUE(game->waitForOutput(PROMPT)) << game->err();
    game->answer("2\n");
    ASSERT_TRUE(game->waitForFirstFrame()) << game->out() << game->err();
    ASSERT_TRUE(game->waitForFocus());
  }
  std::vector<std::string> byArrows(20, "Up");
  byArrows.insert(byArrows.end(),
                  {"Left", "Left", "Left", "Right", "Prior", "Next", "Next", "Next"});
  std::vector<std::string> byDigits(20, "8");
  byDigits.insert(byDigits.end(), {"4", "4", "4", "6", "plus", "minus", "minus", "minus"});
  arrows.keys(byArrows);
  digits.keys(byDigits);
  plain.keys(byArrows);
  const Picture aimedByArrows = settled(arrows);
  const Picture aimedByDigits = settled(digits);
  EXPECT_EQ(aimedByArrows.differences(aimedByDigits), 0);
  for (Game* game : {&arrows, &digits, &plain}) {
    game->keys({"space"});
  }
  ASSERT_TRUE(arrows.waitForOutput("Green's turn.\n")) << arrows.out();
  ASSERT_TRUE(digits.waitForOutput("Green's turn.\n")) << digits.out();
  // The same shot: the same lines (the camera's glide to the next turn runs
  // on the wall clock, so the pictures after it are not compared).
  EXPECT_EQ(arrows.out(), digits.out());
  // Straight up still: the shell falls back on Red.
  EXPECT_EQ(plain.waitExit(), 1);
  EXPECT_NE(plain.out().find("Red has committed suicide!\n"), std::string::npos) << plain.out();
  EXPECT_EQ(arrows.err() + digits.err() + plain.err(), "");
}

TEST(HudKeys, F11SwitchesFullscreenOnAndOff) {
  Game game(hud({}, "1280x800"));
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  game.answer("2\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  ASSERT_TRUE(game.waitForFocus());
  const Picture windowed = settled(game);
  EXPECT_EQ(windowed.width, 800);
  EXPECT_EQ(windowed.height, 600);
  game.keys({"F11"});
  const Picture full = settled(game);
  EXPECT_EQ(full.width, 1280);
  EXPECT_EQ(full.height, 800);
  expectReadable(full, "fullscreen");
  game.keys({"F11"});
  const Picture back = settled(game);
  EXPECT_EQ(back.width, 800);
  EXPECT_EQ(back.height, 600);
  EXPECT_EQ(game.err(), "");
}

// ---- another match ----

TEST(HudPlayAgain, EnterAtTheHeldResultPlaysAnotherMatchInTheSameWindow) {
  Game game(hud());
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  game.answer("2\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  ASSERT_TRUE(game.waitForFocus());
  const std::string window = game.windowProperties({"WM_NAME"});
  const std::string match = "Red has committed suicide!\n" + test::gameOverText("Green", {1, 0});
  game.keys({"space"});
  ASSERT_TRUE(game.waitForOutput(match)) << game.out();
  const Picture result = held(game);
  // The result, with how to go on in amber.
  EXPECT_GT(count(result, ACCENT), 30);
  EXPECT_GT(count(result, SEATS[1].second), 100);
  expectReadable(result, "the held result");

  game.keys({"Return"});
  const Picture again = settled(game);
  ASSERT_TRUE(game.process().running());
  // Red's turn on its chip again, no result.
  EXPECT_GT(count(again, SEATS[0].second, 0, 0, again.width / 2, again.height / 8), 100);
  EXPECT_EQ(count(again, ACCENT), 0);
  EXPECT_EQ(game.windowProperties({"WM_NAME"}), window);

  const std::size_t second = game.out().size();
  game.keys({"space"});
  ASSERT_TRUE(game.waitForOutput(match, second)) << game.out().substr(second);
  EXPECT_GT(count(held(game), ACCENT), 30);
  game.keys({"x"});
  EXPECT_EQ(game.waitExit(), 1);
  // The new match loads its ground as the first did.
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT + TEXTURE_TRACE + match + TEXTURE_TRACE + match);
  EXPECT_EQ(game.err(), "");
}

// ---- legible at every size ----

struct Size {
  int width;
  int height;
};

class HudLegible : public testing::TestWithParam<Size> {};

// Eight seats, each firing straight up in turn: every seat's turn is shown,
// then the result. Each look: every line on its plate, clear of the plate's
// edge, at 4.5:1 or better.
TEST_P(HudLegible, EveryLineOfEverySeatReadsAtEverySize) {
  const Size size = GetParam();
  const std::string geometry = std::to_string(size.width) + "x" + std::to_string(size.height);
  Game game(hud({"-geometry", geometry}, "3900x2300"));
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  game.answer("8\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  ASSERT_TRUE(game.waitForFocus());
  const Picture controls = settled(game);
  ASSERT_EQ(controls.width, size.width);
  ASSERT_EQ(controls.height, size.height);
  EXPECT_TRUE(showsControls(controls));
  const Reading panel = expectReadable(controls, geometry + " controls");
  std::cout << geometry << " controls: plates " << panel.plates << ", lowest "
            << panel.plateContrast << std::endl;
  game.keys({"z"});
  for (std::size_t seat = 0; seat + 1 < SEATS.size(); ++seat) {
    const std::string& name = SEATS[seat].first;
    const Picture turn = settled(game);
    const Reading r = expectReadable(turn, geometry + " " + name + "'s turn");
    EXPECT_TRUE(r.chipContrast.count(name)) << geometry << ": no chip of " << name;
    std::cout << geometry << " " << name << "'s turn: plate text " << r.plateContrast;
    for (const auto& [chip, ratio] : r.chipContrast) {
      std::cout << ", " << chip << " chip " << ratio;
    }
    std::cout << std::endl;
    const std::size_t from = game.out().size();
    game.keys({"space"});
    // "It's Green's turn!" after a tank has gone.
    const std::string next =
        seat + 2 < SEATS.size() ? SEATS[seat + 1].first + "'s turn" : "Game Over.";
    ASSERT_TRUE(game.waitForOutput(next, from)) << game.out().substr(from);
  }
  const Picture result = held(game);
  Reading r = expectReadable(result, geometry + " result");
  EXPECT_TRUE(r.chipContrast.count("Orange"));
  std::cout << geometry << " result: plate text " << r.plateContrast << ", Orange chip "
            << r.chipContrast["Orange"] << std::endl;
  game.keys({"x"});
  EXPECT_EQ(game.waitExit(), 1);
  EXPECT_EQ(game.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, HudLegible,
                         testing::Values(Size{320, 240}, Size{400, 400}, Size{1280, 800},
                                         Size{3840, 2160}),
                         [](const testing::TestParamInfo<Size>& each) {
                           return std::to_string(each.param.width) + "x" +
                                  std::to_string(each.param.height);
                         });

}  // namespace
}  // namespace brakkafell::e2e
