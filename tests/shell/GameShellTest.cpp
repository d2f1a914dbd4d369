#include "shell/GameShell.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ConsoleCapture.h"
#include "GlutStandIn.h"
#include "HeadlessGL.h"
#include "ShellFixture.h"
#include "combatants/Tank.h"
#include "shell/Help.h"
#include "world/MatchOnlooker.h"

namespace brakkafell {
namespace {

// The camera and run flags, to compare before and after a key.
struct ShellState {
  double theta = ShellProbe::camera().theta;
  double phi = ShellProbe::camera().phi;
  double viewRadius = ShellProbe::camera().viewRadius;
  double camX = ShellProbe::camera().camX;
  double camY = ShellProbe::camera().camY;
  double camZ = ShellProbe::camera().camZ;
  bool again = brakkafell::again;
  bool step = brakkafell::step;
};

struct CameraKey {
  unsigned char key;
  double dx, dy, dz, dRadius;
};

// Named by the key (the default byte dump would put padding in the name).
void PrintTo(const CameraKey& c, std::ostream* out) {
  *out << "key " << c.key;
}

class CameraKeys : public test::ShellWithWorld, public testing::WithParamInterface<CameraKey> {};

TEST_P(CameraKeys, PanAndZoomMoveOnlyTheirOwnValue) {
  const CameraKey& c = GetParam();
  ShellProbe::camera().viewRadius = 3.5;
  const ShellState before;
  test::ConsoleCapture console;

  keyboard(c.key, 10, 20);

  EXPECT_EQ(ShellProbe::camera().camX, before.camX + c.dx);
  EXPECT_EQ(ShellProbe::camera().camY, before.camY + c.dy);
  EXPECT_EQ(ShellProbe::camera().camZ, before.camZ + c.dz);
  EXPECT_EQ(ShellProbe::camera().viewRadius, before.viewRadius + c.dRadius);
  EXPECT_EQ(ShellProbe::camera().theta, before.theta);
  EXPECT_EQ(ShellProbe::camera().phi, before.phi);
  EXPECT_TRUE(again);
  EXPECT_FALSE(step);
  EXPECT_EQ(console.text(), "");
  EXPECT_EQ(test::glutCalls().postRedisplay, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CameraKeys,
    testing::Values(CameraKey{'a', 0.5, 0, 0, 0}, CameraKey{'A', -0.5, 0, 0, 0},
                    CameraKey{'s', 0, 0.5, 0, 0}, CameraKey{'S', 0, -0.5, 0, 0},
                    CameraKey{'d', 0, 0, 0.5, 0}, CameraKey{'D', 0, 0, -0.5, 0},
                    CameraKey{'z', 0, 0, 0, -1.0}, CameraKey{'Z', 0, 0, 0, 1.0}));

using Keyboard = test::ShellWithWorld;

TEST_F(Keyboard, ZoomStopsAtHalfAUnit) {
  keyboard('z', 0, 0);
  EXPECT_EQ(ShellProbe::camera().viewRadius, 0.5);
  keyboard('Z', 0, 0);
  keyboard('z', 0, 0);
  EXPECT_EQ(ShellProbe::camera().viewRadius, 0.5);
  keyboard('Z', 0, 0);
  keyboard('Z', 0, 0);
  EXPECT_EQ(ShellProbe::camera().viewRadius, 2.5);
  keyboard('z', 0, 0);
  keyboard('z', 0, 0);
  keyboard('z', 0, 0);
  EXPECT_EQ(ShellProbe::camera().viewRadius, 0.5);
}

TEST_F(Keyboard, PauseTogglesAndAnnounces) {
  test::ConsoleCapture console;
  keyboard('p', 0, 0);
  EXPECT_FALSE(again);
  EXPECT_FALSE(step);
  keyboard('p', 0, 0);
  EXPECT_TRUE(again);
  EXPECT_EQ(console.text(), "Paused.\nResumed.\n");
  EXPECT_EQ(console.flushes(), test::lines(console.text()));
  // Resuming arms no timer of its own.
  EXPECT_TRUE(test::glutCalls().timers.empty());
}

TEST_F(Keyboard, SingleStepPausesWithOneStepPendingAndPauseClearsIt) {
  test::ConsoleCapture console;
  keyboard('.', 0, 0);
  EXPECT_FALSE(again);
  EXPECT_TRUE(step);
  keyboard('.', 0, 0);
  EXPECT_TRUE(step);
  keyboard('p', 0, 0);
  EXPECT_TRUE(again);
  EXPECT_FALSE(step);
  EXPECT_EQ(console.text(), "Stepping...\nStepping...\nResumed.\n");
  EXPECT_EQ(console.flushes(), test::lines(console.text()));
}

class HelpKeys : public test::ShellWithWorld, public testing::WithParamInterface<unsigned char> {};

TEST_P(HelpKeys, PrintTheControlsScreenAndChangeNothingElse) {
  std::string screen;
  {
    test::ConsoleCapture console;
    help();
    screen = console.text();
  }
  const ShellState before;
  const Tank tank = world().getTank(0);
  test::ConsoleCapture console;

  keyboard(GetParam(), 0, 0);

  EXPECT_EQ(console.text(), screen);
  const ShellState after;
  EXPECT_EQ(after.camX, before.camX);
  EXPECT_EQ(after.camY, before.camY);
  EXPECT_EQ(after.camZ, before.camZ);
  EXPECT_EQ(after.viewRadius, before.viewRadius);
  EXPECT_EQ(after.again, before.again);
  EXPECT_EQ(after.step, before.step);
  EXPECT_EQ(world().getTank(0).getTheta(), tank.getTheta());
  EXPECT_EQ(world().getTank(0).getPhi(), tank.getPhi());
  EXPECT_EQ(world().getTank(0).getPower(), tank.getPower());
  EXPECT_FALSE(world().isBulletActive());
  EXPECT_TRUE(cues().cues().empty());
  EXPECT_EQ(test::glutCalls().postRedisplay, 1);
}

// Upper-case P, Enter, Escape, the other digits, below the space, above 'z'.
INSTANTIATE_TEST_SUITE_P(Keys, HelpKeys,
                         testing::Values('P', '\r', 27, '5', '0', '9', 1, '{', 255, 'q', 'x'));

TEST_F(Keyboard, AimAndPowerKeysActOnTheCurrentTank) {
  Tank expected = world().getTank(0);
  // The same operations on a copy of the tank give the expected result.

  keyboard('6', 0, 0);
  expected.rotateTheta(Tank::THETA_INCREMENT);
  keyboard('4', 0, 0);
  keyboard('4', 0, 0);
  expected.rotateTheta(-Tank::THETA_INCREMENT);
  expected.rotateTheta(-Tank::THETA_INCREMENT);
  keyboard('8', 0, 0);
  expected.rotatePhi(Tank::PHI_INCREMENT);
  keyboard('2', 0, 0);
  keyboard('2', 0, 0);
  expected.rotatePhi(-Tank::PHI_INCREMENT);
  expected.rotatePhi(-Tank::PHI_INCREMENT);
  keyboard('+', 0, 0);
  expected.powerUp();
  keyboard('-', 0, 0);
  keyboard('-', 0, 0);
  expected.powerDown();
  expected.powerDown();

  EXPECT_EQ(world().getTank(0).getTheta(), expected.getTheta());
  EXPECT_EQ(world().getTank(0).getPhi(), expected.getPhi());
  EXPECT_EQ(world().getTank(0).getPower(), expected.getPower());
  EXPECT_EQ(world().getTank(0).getPower(), 10);
  EXPECT_EQ(world().getTank(1).getPower(), 11);
  EXPECT_EQ(test::glutCalls().postRedisplay, 9);
}

TEST_F(Keyboard, SpaceFiresTheCurrentPlayersShell) {
  keyboard(' ', 0, 0);
  EXPECT_TRUE(world().isBulletActive());
  EXPECT_TRUE(world().isShotTaken());
  EXPECT_EQ(test::glutCalls().postRedisplay, 1);
}

TEST(KeyboardWithoutWorld, DoesNothingAtAll) {
  test::resetShell();
  test::ConsoleCapture console;
  for (const unsigned char key : {'a', 'p', '.', 'z', '5', ' '}) {
    keyboard(key, 0, 0);
  }
  EXPECT_EQ(ShellProbe::camera().camX, OrbitCamera::INIT_CAM_X);
  EXPECT_EQ(ShellProbe::camera().viewRadius, OrbitCamera::INIT_VIEW_RADIUS);
  EXPECT_TRUE(again);
  EXPECT_FALSE(step);
  EXPECT_EQ(console.text(), "");
  EXPECT_EQ(test::glutCalls().postRedisplay, 0);
}

// With the display on, the window's keys 2 to 8 answer the prompt, and only
// they.
TEST(KeyboardWithoutWorld, WithTheDisplayTheKeysTwoToEightAnswerThePrompt) {
  test::resetShell();
  GameShell::current().showHud();
  for (const unsigned char key : {'0', '1', '9', 'a'}) {
    keyboard(key, 0, 0);
    EXPECT_FALSE(ShellProbe::windowAnswer()) << key;
  }
  for (const unsigned char key : {'2', '8'}) {
    ShellProbe::windowAnswer().reset();
    keyboard(key, 0, 0);
    EXPECT_EQ(ShellProbe::windowAnswer(), key - '0');
  }
  test::resetShell();
}

class Motion : public testing::Test {
 protected:
  void SetUp() override { test::resetShell(); }
  void TearDown() override { test::resetShell(); }
};

TEST_F(Motion, TheFirstEventOnlyAnchors) {
  motion(200, 200);
  EXPECT_EQ(ShellProbe::camera().theta, OrbitCamera::VIEW_THETA);
  EXPECT_EQ(ShellProbe::camera().phi, OrbitCamera::VIEW_PHI);
  EXPECT_EQ(ShellProbe::camera().currX, 200);
  EXPECT_EQ(ShellProbe::camera().currY, 200);
  EXPECT_EQ(test::glutCalls().postRedisplay, 1);
}

TEST_F(Motion, ADragAcrossTheReferenceSizeTurnsByPi) {
  motion(100, 100);
  motion(150, 120);
  EXPECT_EQ(ShellProbe::camera().phi, OrbitCamera::VIEW_PHI + (50.0 / 400) * PI);
  EXPECT_EQ(ShellProbe::camera().theta, OrbitCamera::VIEW_THETA + (20.0 / 400) * PI);
  EXPECT_EQ(test::glutCalls().postRedisplay, 2);
}

struct Jump {
  int dx, dy;
  bool turns;
};

// Printed by value: the default byte dump would show the padding after
// `turns`, which changes from build to build, in the test's name.
void PrintTo(const Jump& j, std::ostream* out) {
  *out << j.dx << "," << j.dy << (j.turns ? " turns" : " reanchors");
}

class MotionJumps : public Motion, public testing::WithParamInterface<Jump> {};

TEST_P(MotionJumps, A65PixelStepTurnsAnd66OnlyReanchors) {
  const Jump& j = GetParam();
  motion(200, 200);
  motion(200 + j.dx, 200 + j.dy);
  EXPECT_EQ(ShellProbe::camera().phi != OrbitCamera::VIEW_PHI ||
                ShellProbe::camera().theta != OrbitCamera::VIEW_THETA,
            j.turns);
  EXPECT_EQ(ShellProbe::camera().currX, 200 + j.dx);
  EXPECT_EQ(ShellProbe::camera().currY, 200 + j.dy);
}

INSTANTIATE_TEST_SUITE_P(Steps, MotionJumps,
                         testing::Values(Jump{65, 0, true}, Jump{-65, 0, true}, Jump{0, 65, true},
                                         Jump{0, -65, true}, Jump{65, 65, true}, Jump{66, 0, false},
                                         Jump{-66, 0, false}, Jump{0, 66, false},
                                         Jump{0, -66, false}, Jump{10, 66, false},
                                         Jump{66, 10, false}));

TEST_F(Motion, AnEventAtTheLeftEdgeMakesTheNextOneOnlyAnchor) {
  motion(10, 100);
  motion(0, 100);
  const double phiAtEdge = ShellProbe::camera().phi;
  motion(20, 100);
  EXPECT_EQ(ShellProbe::camera().phi, phiAtEdge);
}

TEST_F(Motion, ThetaStopsAtEightyDegreesAndPhiNeverWraps) {
  // Each 50-pixel step turns by PI / 8.
  motion(100, 0);
  for (int y = 50; y <= 300; y += 50) {
    motion(100, y);
  }
  EXPECT_EQ(ShellProbe::camera().theta, 1.3962634013333333);
  motion(100, 250);
  EXPECT_LT(ShellProbe::camera().theta, 1.3962634013333333);
  for (int y = 200; y >= -400; y -= 50) {
    motion(100, y);
  }
  EXPECT_EQ(ShellProbe::camera().theta, -1.3962634013333333);

  for (int x = 150; x <= 3000; x += 50) {
    motion(x, -400);
  }
  EXPECT_GT(ShellProbe::camera().phi, 6 * PI);
}

// The eye of a model-view matrix: the point it maps to the origin.
Vector eyeOf(const float m[16]) {
  const Vector t(m[12], m[13], m[14]);
  return Vector(-(m[0] * t.x + m[1] * t.y + m[2] * t.z), -(m[4] * t.x + m[5] * t.y + m[6] * t.z),
                -(m[8] * t.x + m[9] * t.y + m[10] * t.z));
}

TEST(PlaceCamera, LooksFromAboveTheStartPointTowardsTheField) {
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  test::resetShell();
  glTranslatef(5.0f, 5.0f, 5.0f);  // whatever was there is replaced

  GameShell::current().camera().place();

  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const Vector eye = eyeOf(m);
  EXPECT_NEAR(eye.x, -3.306186, 1e-5);
  EXPECT_NEAR(eye.y, 11.25, 1e-5);
  EXPECT_NEAR(eye.z, -3.306186, 1e-5);
  // The view axis (third row) points back at the eye: the view runs
  // towards +x and +z, 30 degrees down.
  EXPECT_NEAR(m[2], -0.612372, 1e-5);
  EXPECT_NEAR(m[6], 0.5, 1e-5);
  EXPECT_NEAR(m[10], -0.612372, 1e-5);
  // Up on the screen (second row) is the world's up tilted into the view.
  EXPECT_NEAR(m[1], 0.353553, 1e-5);
  EXPECT_NEAR(m[5], 0.866025, 1e-5);
  EXPECT_NEAR(m[9], 0.353553, 1e-5);
}

TEST(PlaceCamera, FollowsZoomPanAndTheAngles) {
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  test::resetShell();
  ShellProbe::camera().viewRadius = 2.5;
  ShellProbe::camera().camX = 1.0;
  ShellProbe::camera().camY = 2.0;
  ShellProbe::camera().camZ = 3.0;
  ShellProbe::camera().theta = -0.4;
  ShellProbe::camera().phi = 10.0;

  GameShell::current().camera().place();

  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const Vector eye = eyeOf(m);
  EXPECT_NEAR(eye.x, 1.0 - 2.5 * std::sin(10.0) * std::cos(-0.4), 1e-5);
  EXPECT_NEAR(eye.y, 2.0 + 2.5 * std::sin(-0.4), 1e-5);
  EXPECT_NEAR(eye.z, 3.0 + 2.5 * std::cos(10.0) * std::cos(-0.4), 1e-5);
  test::resetShell();
}

using Display = test::ShellWithWorld;

TEST(DisplayWithoutWorld, ShowsTheSkyAloneOrTheQuestion) {
  // The window is served and exposed while the console waits for the players.
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  for (const bool withHud : {false, true}) {
    test::resetShell();
    if (withHud) {
      ShellProbe::hud() = std::make_unique<Hud>();
    }
    glClearColor(0.65f, 0.75f, 1.0f, 0.0f);
    display();
    EXPECT_EQ(test::glutCalls().swapBuffers, 1);
    EXPECT_EQ(test::glutCalls().postRedisplay, 0);
    EXPECT_TRUE(test::glutCalls().spheres.empty());
    EXPECT_EQ(gl.pixel(2, 2), (std::array<std::uint8_t, 4>{166, 191, 255, 0}));
    // With the display on, the question is asked in the window too, on its
    // dark plate across the middle (in the display's own font, not GLUT's).
    EXPECT_TRUE(test::glutCalls().texts.empty());
    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    const std::array<std::uint8_t, 4> middle = gl.pixel(view[2] / 2, view[3] / 2 + 1);
    EXPECT_EQ(middle[0] != 166, withHud) << int(middle[0]);
  }
  test::resetShell();
}

// With the display on, a change that comes right after a frame (a key, a
// drag, the camera) is drawn at the end of the refresh interval by a timer
// of its own, not left to the step timer, which at a slow pace or while the
// match is held may be a second away; more changes meanwhile make one frame.
TEST_F(Display, WithTheHudAChangeRightAfterAFrameIsDrawnAtTheEndOfTheRefresh) {
  GameShell& shell = GameShell::current();
  shell.showHud();
  shell.setPace(1);
  display();
  test::resetGlutCalls();
  shell.somethingChanged();
  shell.somethingChanged();
  const test::GlutCalls calls = test::glutCalls();
  // Drawn at once only when the machine stalled for a whole refresh since
  // the frame; else one timer for the interval's end.
  if (calls.postRedisplay == 0) {
    ASSERT_EQ(calls.timers.size(), 1u);
    EXPECT_LE(calls.timers[0].milliseconds,
              std::chrono::ceil<std::chrono::milliseconds>(GameShell::STEADY_REFRESH).count());
    std::this_thread::sleep_for(GameShell::STEADY_REFRESH);
    calls.timers[0].callback(calls.timers[0].value);
  }
  EXPECT_EQ(test::glutCalls().postRedisplay, 1);
  EXPECT_EQ(test::glutCalls().timers.size(), calls.timers.size()) << "a second timer";
}

TEST_F(Display, ClearsDrawsTheMatchAndSwapsOnce) {
  glClearColor(0.65f, 0.75f, 1.0f, 0.0f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);

  display();

  EXPECT_EQ(test::glutCalls().swapBuffers, 1);
  // The match posts the next frame.
  EXPECT_GE(test::glutCalls().postRedisplay, 1);
  // The bead of Red's power bar is a sphere drawn this frame.
  EXPECT_FALSE(test::glutCalls().spheres.empty());
}

// A controller of one seat that hands over what it is given at its next tick.
class OneSeat : public SeatController {
 public:
  OneSeat(int seat, std::vector<MatchOperation> operations, bool letsStep = true)
      : seat_(seat), operations_(std::move(operations)), letsStep_(letsStep) {}
  bool drives(int seat) const override { return seat == seat_; }
  bool tick(World& /*world*/, Clock::time_point /*now*/, MatchControls& controls) override {
    for (const MatchOperation operation : operations_) {
      controls.hand(*this, operation);
    }
    operations_.clear();
    return letsStep_;
  }

 private:
  int seat_;
  std::vector<MatchOperation> operations_;
  bool letsStep_;
};

struct HandedCase {
  const char* name;
  int seat;  // the seat the controller drives; it is Red's turn
  MatchOperation operation;
  bool performed;
  const char* console;  // what performing it prints
};

void PrintTo(const HandedCase& c, std::ostream* out) {
  *out << c.name;
}

class HandedOperation : public test::ShellWithWorld,
                        public testing::WithParamInterface<HandedCase> {};

// The shell's rules hold for every controller alike: a seat's aim, power
// and shot come only from the controller that drives it; the game loop's
// operations come from any.
TEST_P(HandedOperation, AimsAndFiresOnlyForTheControllersOwnSeat) {
  const HandedCase& c = GetParam();
  GameShell::current().addSeatController(
      std::make_unique<OneSeat>(c.seat, std::vector<MatchOperation>{c.operation}));
  const int power = world().getTank(0).getPower();
  test::ConsoleCapture console;
  timeStep(1);
  EXPECT_EQ(console.text(), c.performed ? c.console : "");
  EXPECT_EQ(world().getTank(0).getPower(),
            power + (c.performed && c.operation == MatchOperation::UpPower ? 1 : 0));
  EXPECT_EQ(world().isBulletActive(), c.performed && c.operation == MatchOperation::Fire);
  // The keyboard drives only the seats no other controller does.
  const int before = world().getTank(0).getPower();
  keyboard('+', 0, 0);
  EXPECT_EQ(world().getTank(0).getPower(), before + (c.seat == 0 ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandedOperation,
    testing::Values(HandedCase{"OwnSeatsPower", 0, MatchOperation::UpPower, true, ""},
                    HandedCase{"OwnSeatsShot", 0, MatchOperation::Fire, true, ""},
                    HandedCase{"OtherSeatsPower", 1, MatchOperation::UpPower, false, ""},
                    HandedCase{"OtherSeatsShot", 1, MatchOperation::Fire, false, ""},
                    HandedCase{"PauseFromAnyone", 1, MatchOperation::Pause, true, "Paused.\n"},
                    HandedCase{"StepFromAnyone", 1, MatchOperation::Step, true, "Stepping...\n"}),
    [](const testing::TestParamInfo<HandedCase>& each) { return std::string(each.param.name); });

// Writes down each moment it is told, with its step count.
class MomentLog : public MatchOnlooker {
 public:
  explicit MomentLog(std::string& log) : log_(log) {}
  void matchBegins(int prompts, const World& /*world*/) override {
    log_ += "begins " + std::to_string(prompts) + "\n";
  }
  void operationPerformed(long long step, MatchOperation operation) override {
    log_ += "op " + std::to_string(step) + " " + std::to_string(static_cast<int>(operation)) + "\n";
  }
  void helpShown(long long step) override { log_ += "help " + std::to_string(step) + "\n"; }
  void beforeStep(const World& /*world*/, long long step) override {
    log_ += "before " + std::to_string(step) + "\n";
  }
  void afterStep(const World& /*world*/, long long step, int previousPlayer) override {
    log_ += "after " + std::to_string(step) + " " + std::to_string(previousPlayer) + "\n";
  }
  void windowClosed(const World& /*world*/, long long step) override {
    log_ += "closed " + std::to_string(step) + "\n";
  }

 private:
  std::string& log_;
};

using Onlookers = test::ShellWithWorld;

// The keys, the ticks, a controller's operations and the window's closing
// tell every onlooker the same moments, with the steps taken so far.
TEST_F(Onlookers, AreToldEveryMomentWithTheStepCount) {
  std::string log;
  GameShell::current().addOnlooker(std::make_unique<MomentLog>(log));
  GameShell::current().addSeatController(
      std::make_unique<OneSeat>(1, std::vector<MatchOperation>{MatchOperation::Pause}));
  test::ConsoleCapture console;
  keyboard('+', 0, 0);
  keyboard('q', 0, 0);
  timeStep(1);
  keyboard('.', 0, 0);
  timeStep(1);
  timeStep(1);
  windowClosed();
  const auto op = [](MatchOperation operation) {
    return std::to_string(static_cast<int>(operation));
  };
  EXPECT_EQ(log, "op 0 " + op(MatchOperation::UpPower) + "\nhelp 0\nop 0 " +
                     op(MatchOperation::Pause) + "\nop 0 " + op(MatchOperation::Step) +
                     "\nbefore 0\nafter 1 0\nclosed 1\n");
}

// A controller that holds the match (a replay's watcher) keeps it from
// stepping while the ticks go on.
TEST_F(Onlookers, SeeNoStepWhileAControllerHoldsTheMatch) {
  std::string log;
  GameShell::current().addOnlooker(std::make_unique<MomentLog>(log));
  GameShell::current().addSeatController(
      std::make_unique<OneSeat>(1, std::vector<MatchOperation>{}, false));
  timeStep(1);
  timeStep(1);
  EXPECT_EQ(log, "");
  EXPECT_EQ(GameShell::current().stepsTaken(), 0);
  EXPECT_EQ(test::glutCalls().timers.size(), 2u);
}

}  // namespace
}  // namespace brakkafell
