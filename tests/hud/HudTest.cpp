// The in-window display's lines and what it follows of the match.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "ConsoleCapture.h"
#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "WorldProbe.h"
#include "hud/Hud.h"
#include "hud/HudText.h"
#include "hud/ShotWatch.h"

namespace brakkafell {
namespace {

constexpr std::uint32_t SEED = 1704067201;

struct AimCase {
  int turnSteps;  // '6' (negative: '4')
  int tiltSteps;  // '8'
  int powerSteps;
  const char* text;
};

class AimText : public testing::TestWithParam<AimCase> {};

TEST_P(AimText, ShowsTheDegreesAndPowerTheKeysSet) {
  test::CueRecorder cues;
  Tank tank;
  const AimCase& c = GetParam();
  for (int i = 0; i < std::abs(c.turnSteps); ++i) {
    tank.rotateTheta(c.turnSteps > 0 ? Tank::THETA_INCREMENT : -Tank::THETA_INCREMENT);
  }
  for (int i = 0; i < c.tiltSteps; ++i) {
    tank.rotatePhi(Tank::PHI_INCREMENT);
  }
  for (int i = 0; i < std::abs(c.powerSteps); ++i) {
    c.powerSteps > 0 ? tank.powerUp() : tank.powerDown();
  }
  EXPECT_EQ(aimText(tank), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AimText,
    testing::Values(AimCase{0, 0, 0, "Turn 0.0\xB0  Tilt 0.0\xB0  Power 11/23"},
                    AimCase{3, 16, -2, "Turn 5.6\xB0  Tilt 30.0\xB0  Power 9/23"},
                    AimCase{-1, 48, 20, "Turn 358.1\xB0  Tilt 90.0\xB0  Power 23/23"},
                    AimCase{96, 0, -20, "Turn 180.0\xB0  Tilt 0.0\xB0  Power 0/23"}));

// Where a shot's landing point must be.
enum class Landing { OnTheGround, WhereTheFuseRanOut, OnGreen, OnRed };

struct ShotCase {
  const char* name;
  // Sets the shot going in the match.
  std::function<void(World&)> shoot;
  Landing landing;
};

// The ground's height under (x, z): the plane of the facet below it.
double groundHeight(const Terrain& terrain, double x, double z) {
  const Triangle* facets = terrain.getGrid();
  for (int i = 0; i < terrain.getGridSize(); ++i) {
    const std::array<Vector, 3>& v = facets[i].getVertices();
    const auto side = [x, z](const Vector& a, const Vector& b) {
      return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
    };
    const double s0 = side(v[0], v[1]);
    const double s1 = side(v[1], v[2]);
    const double s2 = side(v[2], v[0]);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) {
      const Vector n = (v[1] - v[0]).cross(v[2] - v[0]);
      return v[0].y - (n.x * (x - v[0].x) + n.z * (z - v[0].z)) / n.y;
    }
  }
  return -1e9;
}

class ShotOutcome : public testing::TestWithParam<ShotCase> {};

// The outcome the display shows is the line the console wrote, and the trail
// holds every place the shell was.
TEST_P(ShotOutcome, IsTheConsolesLine) {
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  test::CueRecorder cues;
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  ShotWatch watch;
  test::ConsoleCapture console;
  GetParam().shoot(*world);
  int steps = 0;
  for (; steps < 500 && world->getBullet() != nullptr; ++steps) {
    watch.observe(*world);
    world->step();
    watch.observe(*world);
  }
  ASSERT_EQ(world->getBullet(), nullptr);
  const std::string text = console.text();
  const std::string line = text.substr(0, text.find('\n'));
  EXPECT_EQ(watch.outcome(), line);
  ASSERT_TRUE(watch.lastShot(0));
  EXPECT_FALSE(watch.lastShot(1));
  const Shot& shot = *watch.lastShot(0);
  ASSERT_TRUE(shot.landing);
  EXPECT_GE(static_cast<int>(shot.path.size()), steps - 3);
  const Vector& at = *shot.landing;
  switch (GetParam().landing) {
    case Landing::OnTheGround: {
      // Where the shell met the ground, within its radius above it: not
      // where the last step would have taken it, under the ground.
      const double above = at.y - groundHeight(world->getTerrain(), at.x, at.z);
      EXPECT_GE(above, -1e-9);
      EXPECT_LE(above, 3 * Bullet::BULLET_RADIUS);
      break;
    }
    case Landing::WhereTheFuseRanOut:
      EXPECT_EQ(at, shot.path.back());
      break;
    case Landing::OnGreen:
      EXPECT_EQ(at, world->getTank(1).getLoc());
      break;
    case Landing::OnRed:
      EXPECT_EQ(at, world->getTank(0).getLoc());
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shots, ShotOutcome,
    testing::Values(ShotCase{"OnTheGround",
                             [](World& w) {
                               for (int i = 0; i < 24; ++i) {
                                 w.upPhi();
                               }
                               w.downPower();
                               w.upTheta();
                               w.fire();
                             },
                             Landing::OnTheGround},
                    // Far beside the ground, falling for good.
                    ShotCase{"FuseOut",
                             [](World& w) {
                               WorldProbe::launch(w, Bullet(Vector(-40, 20, -40), Vector(0, 0, 0)));
                             },
                             Landing::WhereTheFuseRanOut},
                    // Just above Green, coming down on it.
                    ShotCase{"OnGreen",
                             [](World& w) {
                               const Vector green = w.getTank(1).getLoc();
                               WorldProbe::launch(
                                   w, Bullet(green + Vector(0, 1.5, 0), Vector(0, -0.1, 0)));
                             },
                             Landing::OnGreen},
                    // Red's own shell coming down on Red: the console's
                    // suicide line, not a kill's.
                    ShotCase{"OnItsShooter",
                             [](World& w) {
                               const Vector red = w.getTank(0).getLoc();
                               WorldProbe::launch(
                                   w, Bullet(red + Vector(0, 1.5, 0), Vector(0, -0.1, 0)));
                             },
                             Landing::OnRed}),
    [](const testing::TestParamInfo<ShotCase>& each) { return each.param.name; });

// ---- What the display writes, and where ----

constexpr int SIZE = 400;
const Vector WHITE(1, 1, 1);

// Plays the flight in the air to its end, the display watching.
void flyOut(World& world, Hud& hud) {
  for (int i = 0; i < 500 && world.getBullet() != nullptr; ++i) {
    hud.beforeStep(world, i);
    world.step();
    hud.afterStep(world, i, 0);
  }
}

// Steps on until the turn is the seat's.
void passTo(World& world, Hud& hud, int seat) {
  for (int i = 0; i < 10 && world.getCurrentPlayer() != seat; ++i) {
    hud.beforeStep(world, i);
    world.step();
    hud.afterStep(world, i, 0);
  }
  ASSERT_EQ(world.getCurrentPlayer(), seat);
}

void dropOn(World& world, int seat) {
  WorldProbe::launch(world,
                     Bullet(world.getTank(seat).getLoc() + Vector(0, 1.5, 0), Vector(0, -0.1, 0)));
}

const HudText* find(const HudLayout& layout, const std::string& text) {
  const auto it = std::find_if(layout.texts.begin(), layout.texts.end(),
                               [&text](const HudText& t) { return t.text == text; });
  return it == layout.texts.end() ? nullptr : &*it;
}

// Whether the band holds the text whole, with room to spare on every side.
bool holds(const HudBand& band, const HudText& t, int room = 0) {
  return t.x - room >= band.left && t.x + t.width + room <= band.right &&
         t.y - t.descent - room >= band.bottom && t.y + t.ascent + room <= band.top;
}

// Every text lies on a band that holds it whole, inside the window.
void expectReadable(const HudLayout& layout) {
  for (const HudText& t : layout.texts) {
    EXPECT_TRUE(std::any_of(layout.bands.begin(), layout.bands.end(),
                            [&t](const HudBand& b) { return holds(b, t); }))
        << "'" << t.text << "' at " << t.x << ", " << t.y << " lies on no band";
    EXPECT_TRUE(holds(HudBand{0, 0, SIZE, SIZE}, t)) << "'" << t.text << "' leaves the window";
  }
}

class HudLayoutTest : public testing::Test {
 protected:
  void SetUp() override { BRAKKAFELL_REQUIRE_GL(gl); }

  test::HeadlessGL gl;
  test::CueRecorder cues;
  test::ConsoleCapture console;
  Hud hud;
};

TEST_F(HudLayoutTest, AMatchUnderWayShowsWhoseTurnTopLeftAndTheAimAlongTheBottom) {
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  hud.beforeStep(*world, 0);
  const HudLayout layout = hud.matchLayout(*world, false, false, SIZE, SIZE);
  ASSERT_EQ(layout.texts.size(), 2u);
  const HudText& turn = layout.texts[0];
  EXPECT_EQ(turn.text, "Red's turn.");
  EXPECT_EQ(turn.colour, world->getTank(0).getColor());
  EXPECT_EQ(turn.x, Hud::MARGIN);
  EXPECT_GT(turn.y, SIZE - 40);
  const HudText& aim = layout.texts[1];
  EXPECT_EQ(aim.text, aimText(world->getTank(0)));
  EXPECT_EQ(aim.colour, WHITE);
  EXPECT_EQ(aim.x, Hud::MARGIN);
  EXPECT_LT(aim.y, 30);
  EXPECT_EQ(find(layout, "Paused."), nullptr);
  expectReadable(layout);
}

TEST_F(HudLayoutTest, PausedIsWrittenAtTheTopRightOnlyWhilePaused) {
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  const HudLayout layout = hud.matchLayout(*world, true, false, SIZE, SIZE);
  const HudText* paused = find(layout, "Paused.");
  ASSERT_NE(paused, nullptr);
  EXPECT_EQ(paused->colour, WHITE);
  EXPECT_EQ(paused->x + paused->width, SIZE - Hud::MARGIN);
  EXPECT_EQ(paused->y, layout.texts[0].y);
  expectReadable(layout);
}

TEST_F(HudLayoutTest, TheLastShotsOutcomeStandsUnderTheTurnAndTheTurnPasses) {
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  WorldProbe::launch(*world, Bullet(Vector(-40, 20, -40), Vector(0, 0, 0)));
  flyOut(*world, hud);
  passTo(*world, hud, 1);
  const HudLayout layout = hud.matchLayout(*world, false, false, SIZE, SIZE);
  ASSERT_EQ(layout.texts.size(), 3u);
  EXPECT_EQ(layout.texts[0].text, "Green's turn.");
  EXPECT_EQ(layout.texts[0].colour, world->getTank(1).getColor());
  const HudText& outcome = layout.texts[1];
  EXPECT_EQ(outcome.text, "Bullet's fuse ran out of time.");
  EXPECT_EQ(outcome.colour, WHITE);
  EXPECT_EQ(outcome.x, Hud::MARGIN);
  EXPECT_LT(outcome.y + outcome.ascent, layout.texts[0].y - layout.texts[0].descent);
  expectReadable(layout);
}

// Red destroys Green, lets its next shell's fuse run out, then destroys
// Blue: Red wins with 2 kills, the others have none.
class FinishedMatch : public HudLayoutTest, public testing::WithParamInterface<bool> {};

TEST_P(FinishedMatch, ShowsGameOverAndTheResultOnItsPanel) {
  const bool held = GetParam();
  std::unique_ptr<World> world = WorldProbe::newSeeded(3, SEED);
  dropOn(*world, 1);
  flyOut(*world, hud);
  passTo(*world, hud, 2);
  WorldProbe::launch(*world, Bullet(Vector(-40, 20, -40), Vector(0, 0, 0)));
  flyOut(*world, hud);
  passTo(*world, hud, 0);
  dropOn(*world, 2);
  flyOut(*world, hud);
  ASSERT_EQ(world->getTanksLeft(), 1);

  const HudLayout layout = hud.matchLayout(*world, false, held, SIZE, SIZE);
  const HudText& heading = layout.texts[0];
  EXPECT_EQ(heading.text, "Game over.");
  EXPECT_EQ(heading.colour, WHITE);
  EXPECT_EQ(heading.x, Hud::MARGIN);
  for (const HudText& t : layout.texts) {
    EXPECT_EQ(t.text.find("'s turn."), std::string::npos) << t.text;
  }
  EXPECT_NE(find(layout, "Red has killed Blue!"), nullptr);

  std::vector<std::pair<std::string, Vector>> result = {
      {"Red is the winner!", world->getTank(0).getColor()},
      {"Red: 2 kills", world->getTank(0).getColor()},
      {"Green: 0 kills", world->getTank(1).getColor()},
      {"Blue: 0 kills", world->getTank(2).getColor()}};
  if (held) {
    result.emplace_back("Press a key or close the window to end.", WHITE);
  }
  ASSERT_GE(layout.texts.size(), result.size());
  const std::vector<HudText> shown(layout.texts.end() - static_cast<long>(result.size()),
                                   layout.texts.end());
  const HudBand& panel = layout.bands.back();
  for (std::size_t i = 0; i < result.size(); ++i) {
    EXPECT_EQ(shown[i].text, result[i].first);
    EXPECT_EQ(shown[i].colour, result[i].second) << shown[i].text;
    // Centred on the panel, each line below the one before.
    EXPECT_LE(std::abs(2 * shown[i].x + shown[i].width - SIZE), 1) << shown[i].text;
    EXPECT_TRUE(holds(panel, shown[i], Hud::MARGIN / 2))
        << "'" << shown[i].text << "' is not on the panel with room to spare";
    if (i > 0) {
      EXPECT_LE(shown[i].y + shown[i].ascent, shown[i - 1].y - shown[i - 1].descent);
    }
  }
  expectReadable(layout);
}

INSTANTIATE_TEST_SUITE_P(Held, FinishedMatch, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& each) {
                           return std::string(each.param ? "UntilAKey" : "AsItEnds");
                         });

TEST(HudKillsText, CountsOneKillAndOtherNumbersOfKills) {
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  test::CueRecorder cues;
  test::ConsoleCapture console;
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  EXPECT_EQ(killsText(*world, 0), "Red: 0 kills");
  dropOn(*world, 1);
  for (int i = 0; i < 500 && world->getBullet() != nullptr; ++i) {
    world->step();
  }
  EXPECT_EQ(killsText(*world, 0), "Red: 1 kill");
  EXPECT_EQ(winnerText(*world), "Red is the winner!");
}

TEST_F(HudLayoutTest, ThePromptsQuestionAndHintAreCentredOnTheirBand) {
  const HudLayout layout = hud.promptLayout(SIZE, SIZE);
  ASSERT_EQ(layout.texts.size(), 2u);
  EXPECT_EQ(layout.texts[0].text, promptText());
  EXPECT_EQ(layout.texts[1].text, promptHintText());
  for (const HudText& t : layout.texts) {
    EXPECT_EQ(t.colour, WHITE);
    EXPECT_LE(std::abs(2 * t.x + t.width - SIZE), 1) << t.text;
  }
  EXPECT_LE(layout.texts[1].y + layout.texts[1].ascent,
            layout.texts[0].y - layout.texts[0].descent);
  expectReadable(layout);
}

// ---- What the display draws: the picture read back ----

// The game's projection, and a camera at eye looking at target.
void look(const Vector& eye, const Vector& target) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 1, 0);
}

struct Pixel {
  int x;
  int y;
};

// The pixels of exactly this colour (0..255 each).
std::vector<Pixel> pixelsOf(const test::HeadlessGL& gl, int r, int g, int b, int within = 0) {
  std::vector<Pixel> found;
  for (int y = 0; y < gl.height(); ++y) {
    for (int x = 0; x < gl.width(); ++x) {
      const auto p = gl.pixel(x, y);
      if (std::abs(p[0] - r) <= within && std::abs(p[1] - g) <= within &&
          std::abs(p[2] - b) <= within) {
        found.push_back(Pixel{x, y});
      }
    }
  }
  return found;
}

Pixel projected(const Vector& at) {
  std::array<GLdouble, 16> m{};
  std::array<GLdouble, 16> p{};
  std::array<GLint, 4> v{};
  glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
  glGetDoublev(GL_PROJECTION_MATRIX, p.data());
  glGetIntegerv(GL_VIEWPORT, v.data());
  GLdouble x = 0;
  GLdouble y = 0;
  GLdouble z = 0;
  gluProject(at.x, at.y, at.z, m.data(), p.data(), v.data(), &x, &y, &z);
  return Pixel{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

class HudPicture : public HudLayoutTest {
 protected:
  void draw(const World& world) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hud.drawMatch(world, false, false);
    glFinish();
  }
};

// Red's colour, (1, 0, 0), is the marker's while Red's turn lasts.
TEST_F(HudPicture, TheMarkerPointsDownAtTheCurrentTankWhileItIsInThePicture) {
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  const Vector red = world->getTank(0).getLoc();
  look(red + Vector(4, 3, 4), red);
  const Pixel tank = projected(red);
  const std::optional<HudMarker> marker = hud.marker(*world);
  ASSERT_TRUE(marker);
  EXPECT_FALSE(marker->atEdge);
  draw(*world);
  const std::vector<Pixel> marked = pixelsOf(gl, 255, 0, 0);
  ASSERT_GT(marked.size(), 40u);
  for (const Pixel& p : marked) {
    // Above the tank, within the marker's size of it.
    EXPECT_LE(std::abs(p.x - tank.x), Hud::MARKER_SIZE + 1);
    EXPECT_GE(p.y, tank.y - 1);
    EXPECT_LE(p.y, tank.y + 60);
  }
}

TEST_F(HudPicture, TheMarkerStandsAtTheEdgeTowardsATankOutOfThePicture) {
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  const Vector red = world->getTank(0).getLoc();
  // Red lies far to the left of the picture.
  look(red + Vector(0, 2, 6), red + Vector(12, 2, 0));
  const std::optional<HudMarker> marker = hud.marker(*world);
  ASSERT_TRUE(marker);
  EXPECT_TRUE(marker->atEdge);
  EXPECT_LT(marker->dx, 0);
  draw(*world);
  const std::vector<Pixel> marked = pixelsOf(gl, 255, 0, 0);
  ASSERT_GT(marked.size(), 40u);
  for (const Pixel& p : marked) {
    EXPECT_LE(p.x, Hud::EDGE_INSET + 3 * Hud::MARKER_SIZE);
  }
}

// Red's last shot: a faint trail that ends where it landed, and a landing
// point of 7 by 7 pixels there.
TEST_F(HudPicture, TheTrailEndsOnItsLandingPointDrawnSevenPixelsWide) {
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  for (int i = 0; i < 24; ++i) {
    world->upPhi();
  }
  world->upTheta();
  world->fire();
  flyOut(*world, hud);
  const std::optional<Shot>& shot = hud.shots().lastShot(0);
  ASSERT_TRUE(shot && shot->landing);
  const std::vector<Vector> trail = hud.trail(0);
  ASSERT_EQ(trail.size(), shot->path.size() + 1);
  EXPECT_EQ(trail.front(), shot->path.front());
  EXPECT_EQ(trail.back(), *shot->landing);

  // Seen from above the landing, Red's tank far from it; the marker now
  // is Green's.
  look(*shot->landing + Vector(0.01, 6, 0), *shot->landing);
  draw(*world);
  const Pixel landing = projected(*shot->landing);
  // Red at 0.9 over black.
  const std::vector<Pixel> dot = pixelsOf(gl, 230, 0, 0, 2);
  EXPECT_GE(dot.size(), 40u);
  EXPECT_LE(dot.size(), 64u);
  for (const Pixel& p : dot) {
    EXPECT_LE(std::abs(p.x - landing.x), 4);
    EXPECT_LE(std::abs(p.y - landing.y), 4);
  }
  // The trail itself, fainter (0.45 over black), reaching the point.
  const std::vector<Pixel> faint = pixelsOf(gl, 115, 0, 0, 3);
  EXPECT_GT(faint.size(), 10u);
  EXPECT_TRUE(std::any_of(faint.begin(), faint.end(), [&landing](const Pixel& p) {
    return std::abs(p.x - landing.x) <= 6 && std::abs(p.y - landing.y) <= 6;
  }));
}

// Behind the eye, a tank's projection comes out mirrored: the marker must
// point the way to it all the same, here down and back.
TEST_F(HudPicture, TheMarkerPointsTheWayToATankBehindTheEye) {
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  const Vector red = world->getTank(0).getLoc();
  const Vector eye = red + Vector(0, 3, -1);
  look(eye, eye + Vector(0, 0, -10));
  const std::optional<HudMarker> marker = hud.marker(*world);
  ASSERT_TRUE(marker);
  EXPECT_TRUE(marker->atEdge);
  EXPECT_LT(marker->dy, 0);
  draw(*world);
  const std::vector<Pixel> marked = pixelsOf(gl, 255, 0, 0);
  ASSERT_GT(marked.size(), 40u);
  for (const Pixel& p : marked) {
    EXPECT_LE(p.y, Hud::EDGE_INSET + 3 * Hud::MARKER_SIZE);
  }
}

// A tank that destroyed itself gets no marker while its turn ends.
TEST_F(HudPicture, NoMarkerOverADestroyedTank) {
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  dropOn(*world, 0);
  flyOut(*world, hud);
  ASSERT_FALSE(world->getTank(0).isAlive());
  ASSERT_EQ(world->getCurrentPlayer(), 0);
  EXPECT_FALSE(hud.marker(*world));
  const Vector red = world->getTank(0).getLoc();
  look(red + Vector(4, 3, 4), red);
  draw(*world);
  EXPECT_TRUE(pixelsOf(gl, 255, 0, 0).empty());
}

// The bands darken what lies under them: the top one and the bottom one.
TEST_F(HudPicture, DarkBandsRunAlongTheTopAndTheBottom) {
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  look(Vector(7, 30, 7.01), Vector(7, 0, 7));
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  hud.drawMatch(*world, false, false);
  glFinish();
  for (const int y : {2, SIZE - 3}) {
    const auto p = gl.pixel(SIZE - 30, y);
    EXPECT_LT(p[0], 160) << "at height " << y;
    EXPECT_EQ(p[0], p[2]) << "at height " << y;
  }
  EXPECT_EQ(gl.pixel(SIZE - 30, SIZE / 2)[0], 255);
}

}  // namespace
}  // namespace brakkafell
