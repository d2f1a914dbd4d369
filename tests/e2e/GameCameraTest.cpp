// With --hud the camera serves the turn: at each turn's start, once the last
// shot's landing has been seen, the tank whose turn it is stands in the
// picture with its barrel, at every window size and over placements of every
// player count; without --hud the camera stays where the player left it.
// The shell in flight is marked in every frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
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
  // The controls panel of the first turn covers the middle: Esc closes it.
  game.keys({"Escape"});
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

// The seats' colours, in the order of their names.
struct Seat {
  const char* name;
  Rgb colour;
};
constexpr Seat SEATS[] = {{"Red", RED},
                          {"Green", GREEN},
                          {"Blue", BLUE},
                          {"Pink", {255, 0, 255}},
                          {"Purple", {128, 0, 255}},
                          {"Cyan", {0, 255, 255}},
                          {"Yellow", {255, 255, 0}},
                          {"Orange", {255, 128, 0}}};

bool near(Rgb c, Rgb seat) {
  constexpr int WITHIN = 12;
  return std::abs(c.r - seat.r) <= WITHIN && std::abs(c.g - seat.g) <= WITHIN &&
         std::abs(c.b - seat.b) <= WITHIN;
}

// A tank as the picture shows it at its turn's start: the barrel standing
// straight up, a line at most three pixels wide, and under it the body, the
// seat's colour at least 6 pixels wide (the body of a tank placed sunk into
// a slope can lie under the ground as drawn: then only the barrel shows).
struct TankSeen {
  int barrelRows = 0;
  bool body = false;
};

// One 8-connected piece of the seat's colour: each row's leftmost and
// rightmost pixel.
using Piece = std::map<int, std::pair<int, int>>;

std::vector<Piece> piecesOf(const Picture& p, Rgb seat) {
  std::vector<bool> taken(static_cast<std::size_t>(p.width * p.height), false);
  std::vector<Piece> pieces;
  for (int start = 0; start < p.width * p.height; ++start) {
    if (taken[static_cast<std::size_t>(start)] ||
        !near(p.at(start % p.width, start / p.width), seat)) {
      continue;
    }
    Piece rows;
    std::vector<int> todo = {start};
    taken[static_cast<std::size_t>(start)] = true;
    while (!todo.empty()) {
      const int at = todo.back();
      todo.pop_back();
      const int x = at % p.width;
      const int y = at / p.width;
      auto [row, fresh] = rows.try_emplace(y, x, x);
      row->second.first = std::min(row->second.first, x);
      row->second.second = std::max(row->second.second, x);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          const int next = ny * p.width + nx;
          if (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height &&
              !taken[static_cast<std::size_t>(next)] && near(p.at(nx, ny), seat)) {
            taken[static_cast<std::size_t>(next)] = true;
            todo.push_back(next);
          }
        }
      }
    }
    pieces.push_back(std::move(rows));
  }
  return pieces;
}

// The longest barrel of the seat's colour in the picture: the thin rows on
// top of a piece, and whether a body stands under them (in the same piece,
// or a piece just below, where the barrel's foot is lost on the body's rim).
std::optional<TankSeen> tankWithBarrel(const Picture& p, Rgb seat) {
  const std::vector<Piece> pieces = piecesOf(p, seat);
  std::optional<TankSeen> best;
  for (const Piece& piece : pieces) {
    TankSeen seen;
    auto row = piece.begin();
    const int x = row->second.first;
    for (; row != piece.end() && row->second.second - row->second.first < 3 &&
           std::abs(row->second.first - x) <= 3;
         ++row) {
      ++seen.barrelRows;
    }
    if (seen.barrelRows < 2) {
      continue;
    }
    const int foot = piece.begin()->first + seen.barrelRows;
    for (; row != piece.end(); ++row) {
      seen.body = seen.body || row->second.second - row->second.first + 1 >= 6;
    }
    for (const Piece& other : pieces) {
      const int top = other.begin()->first;
      int widest = 0;
      int left = p.width;
      int right = 0;
      for (const auto& [y, ends] : other) {
        widest = std::max(widest, ends.second - ends.first + 1);
        left = std::min(left, ends.first);
        right = std::max(right, ends.second);
      }
      seen.body = seen.body || (top >= foot - 1 && top <= foot + 12 && widest >= 6 &&
                                left - 8 <= x && x <= right + 8);
    }
    if (!best || seen.barrelRows > best->barrelRows) {
      best = seen;
    }
  }
  return best;
}

// Whose turn the console announced last after from: the seat's index, or
// empty at game over.
std::optional<int> turnAnnounced(const std::string& console, std::size_t from) {
  const std::size_t at = console.rfind("'s turn");
  if (at == std::string::npos || at < from ||
      console.find(" is the winner!", from) != std::string::npos) {
    return std::nullopt;
  }
  for (int seat = 0; seat < static_cast<int>(std::size(SEATS)); ++seat) {
    const std::string name = SEATS[seat].name;
    if (at >= name.size() && console.compare(at - name.size(), name.size(), name) == 0) {
      return seat;
    }
  }
  return std::nullopt;
}

// Waits until the console announces a turn or the winner after from.
bool nextTurnOrTheEnd(const Game& game, std::size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (game.waitForOutput("'s turn", from, milliseconds(50)) ||
        game.waitForOutput(" is the winner!", from, milliseconds(50))) {
      return true;
    }
  }
  return false;
}

// Pixels of the seat's colour in the top band: the turn's line on its chip.
bool showsTurnOf(const Picture& p, Rgb seat) {
  int n = 0;
  for (int y = 0; y < p.height / 8; ++y) {
    for (int x = 0; x < p.width; ++x) {
      n += near(p.at(x, y), seat) ? 1 : 0;
    }
  }
  return n >= 50;
}

// The picture once the turn's camera has come to rest. From the first
// picture of the turn (its line on a chip of the seat's colour), the
// landing stays in view for a while, still; then the camera glides, in under
// half a second, and stops: the picture differs from the first and then
// agrees with itself over three shots 200 ms apart, longer than a glide.
Picture cameraArrived(Game& game, Rgb seat, std::optional<Picture> first = std::nullopt) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  while (!first && std::chrono::steady_clock::now() < deadline) {
    Picture shot = game.screenshot();
    if (showsTurnOf(shot, seat)) {
      first = std::move(shot);
    }
  }
  if (!first) {
    return game.screenshot();
  }
  Picture last = *first;
  bool moved = false;
  int agreeing = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(200));
    Picture next = game.screenshot();
    const bool same = next.width == last.width && next.differences(last) == 0;
    agreeing = same ? agreeing + 1 : 0;
    if (moved && agreeing >= 2) {
      return next;
    }
    moved = moved || next.width != first->width || next.differences(*first) != 0;
    last = std::move(next);
  }
  return last;
}

struct Placement {
  int players;
  long long second;  // what the clock says at the start: the placement's seed
};

void PrintTo(const Placement& p, std::ostream* os) {
  *os << p.players << " players placed at second " << p.second;
}

class TurnCameraOverPlacements : public testing::TestWithParam<Placement> {};

// Every seat's first turn: once the camera has come to rest, the tank
// whose turn it is stands in the picture with its barrel. Each seat shoots
// off far (the aim of a fuse-length shot) and play goes on to the next; a
// seat killed on the way has no turn to look at.
TEST_P(TurnCameraOverPlacements, ShowsEachTurnsTankAndItsBarrel) {
  const Placement& placement = GetParam();
  Game::Options options;
  options.arguments = {"--hud", "-geometry", "400x400", "--pace", "600"};
  options.windowManager = true;
  options.clockSecond = placement.second;
  Game game(options);
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  game.answer(std::to_string(placement.players) + "\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  ASSERT_TRUE(game.waitForFocus());
  // The controls panel of the first turn covers the middle: Esc closes it,
  // and the camera has begun its glide by the time the panel has gone.
  std::size_t from = game.out().size();
  Picture withThePanel = game.screenshot();
  game.keys({"Escape"});
  Picture shot = cameraArrived(game, RED, std::move(withThePanel));
  std::optional<int> seat = 0;
  std::set<int> seen;
  while (seat) {
    const Seat& current = SEATS[*seat];
    const std::optional<TankSeen> tank = tankWithBarrel(shot, current.colour);
    const bool inView = tank && tank->barrelRows >= 6;
    EXPECT_TRUE(inView) << current.name << "'s turn: "
                        << (tank ? "a barrel of " + std::to_string(tank->barrelRows) + " rows"
                                 : std::string("no barrel"))
                        << " in the picture; console: " << game.out().substr(from);
    if (inView && !tank->body) {
      std::cout << current.name << "'s turn: the barrel alone shows (the body under the ground)"
                << std::endl;
    }
    if (!inView) {
      const std::string path = testing::TempDir() + "turn-camera-" +
                               std::to_string(placement.players) + "-" +
                               std::to_string(placement.second) + "-" + current.name + ".ppm";
      shot.savePpm(path);
      std::cout << "the picture: " << path << std::endl;
    }
    seen.insert(*seat);
    std::vector<std::string> keys(16, "8");
    keys.insert(keys.end(), 12, "plus");
    keys.push_back("space");
    from = game.out().size();
    game.keys(keys);
    ASSERT_TRUE(nextTurnOrTheEnd(game, from)) << game.out().substr(from);
    seat = turnAnnounced(game.out(), from);
    if (!seat || seen.count(*seat) != 0) {
      break;
    }
    shot = cameraArrived(game, SEATS[*seat].colour);
  }
  EXPECT_GE(seen.size(), 2u) << game.out();
  EXPECT_EQ(game.err(), "");
}

// Every player count, three placements each.
std::vector<Placement> placements() {
  std::vector<Placement> all;
  for (int players = 2; players <= 8; ++players) {
    for (long long k = 0; k < 3; ++k) {
      all.push_back({players, 1704067201 + 7919 * (3 * players + k)});
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Seeds, TurnCameraOverPlacements, testing::ValuesIn(placements()),
                         [](const testing::TestParamInfo<Placement>& p) {
                           return std::to_string(p.param.players) + "Players" +
                                  std::to_string(p.param.second);
                         });

// The shell's marks that a picture has and the one before the shot had not:
// pixels of the shooter's colour and of the marks' dark rim, and whether
// they lie at the window's edge (the arrow) or inside it (the disc).
struct MarksSeen {
  int pixels = 0;
  int atTheEdge = 0;
};

MarksSeen newMarks(const Picture& p, const Picture& before, Rgb shooter) {
  constexpr Rgb RIM{26, 26, 26};
  constexpr int EDGE = 40;
  MarksSeen seen;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const Rgb c = p.at(x, y);
      if ((near(c, shooter) || near(c, RIM)) && !(c == before.at(x, y))) {
        ++seen.pixels;
        const bool edge = x < EDGE || y < EDGE || x >= p.width - EDGE || y >= p.height - EDGE;
        seen.atTheEdge += edge ? 1 : 0;
      }
    }
  }
  return seen;
}

// Red's fuse-length shot of the fixed placement climbs out of the picture
// and comes back down: paused and taken one step at a time, every frame of
// its flight has the shell's marks, as a disc where the shell is or an
// arrow at the edge while it is out of view, and both kinds show.
TEST(ShellInFlight, EveryFrameShowsTheShellOrItsArrowAtTheEdge) {
  Game::Options options;
  options.arguments = {"--hud", "-geometry", "400x400"};
  options.windowManager = true;
  // The swaps counted, so that each step's frame is known to be on the
  // screen; paced at a rate no frame waits for.
  options.swapHz = 1000;
  options.swapCountFile = testing::TempDir() + "shell-swaps-" + std::to_string(getpid());
  Game game(options);
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  game.answer("2\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  ASSERT_TRUE(game.waitForFocus());
  Picture withThePanel = game.screenshot();
  game.keys({"Escape"});
  cameraArrived(game, RED, std::move(withThePanel));
  std::vector<std::string> keys(16, "8");
  keys.insert(keys.end(), 12, "plus");
  keys.push_back("p");
  std::size_t from = game.out().size();
  game.keys(keys);
  ASSERT_TRUE(game.waitForOutput("Paused.\n", from));
  const Picture aimed = game.settledScreenshot();
  long long swaps = swapsSoFar(options.swapCountFile);
  game.keys({"space"});
  int frames = 0;
  int disc = 0;
  int arrow = 0;
  for (int step = 0; step < 200; ++step) {
    // The frame of the shot or of this step, once it has been swapped.
    const auto deadline = std::chrono::steady_clock::now() + seconds(30);
    while (swapsSoFar(options.swapCountFile) <= swaps &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(2));
    }
    swaps = swapsSoFar(options.swapCountFile);
    const Picture shot = game.screenshot();
    if (game.out().find("Bullet's fuse ran out of time.", from) != std::string::npos) {
      break;
    }
    const MarksSeen marks = newMarks(shot, aimed, RED);
    ++frames;
    EXPECT_GE(marks.pixels, 20) << "frame " << frames << " of the flight";
    if (marks.pixels < 20) {
      const std::string path =
          testing::TempDir() + "shell-frame-" + std::to_string(frames) + ".ppm";
      shot.savePpm(path);
      std::cout << "the picture: " << path << std::endl;
    }
    (marks.atTheEdge * 2 > marks.pixels ? arrow : disc) += 1;
    from = game.out().size();
    game.keys({"period"});
    ASSERT_TRUE(game.waitForOutput("Stepping...\n", from));
  }
  std::cout << frames << " frames of the flight: " << disc << " with the disc, " << arrow
            << " with the arrow at the edge" << std::endl;
  EXPECT_GE(frames, 100);
  EXPECT_GT(disc, 0);
  EXPECT_GT(arrow, 0);
  EXPECT_EQ(game.err(), "");
  std::remove(options.swapCountFile.c_str());
}

}  // namespace
}  // namespace brakkafell::e2e
