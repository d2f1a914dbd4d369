// Measures the game's frame against the floors beneath it, in the game's own
// 400 x 400 window with a match of two players and one of eight, each waiting
// for Red's shot (tanks placed from a fixed seed, so every run draws alike). All
// variants run in this one process, interleaved round after round, so that
// whatever else the machine does hits them alike; what is worth comparing is
// their ratios, not the absolute rates. After the rounds of slots the same
// variants are drawn once more frame by frame, one variant's frame after
// another's in a shuffled order, and each frame timed alone: a change in the
// machine's load then falls on all variants within a few milliseconds, and the
// medians of the frame times give steadier ratios than the slots' rates.
// Nothing is printed while measuring. Run by tools/fps.sh.
#include <GL/freeglut.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LoadAverage.h"
#include "shell/MatchDriver.h"
#include "shell/OrbitCamera.h"
#include "terrain/GroundDrawing.h"
#include "window/GameWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each variant draws for a slot of this long per round (shorter slots and more
// rounds interleave more finely on a busy machine); the first round, of short
// slots, only warms up (first texture use, shader compiles, the lists made on
// first use).
constexpr long DEFAULT_SLOT_MS = 1000;
constexpr long MIN_SLOT_MS = 50;
constexpr long MAX_SLOT_MS = 10000;
constexpr double WARM_UP_SLOT_SECONDS = 0.25;
constexpr long DEFAULT_ROUNDS = 5;
constexpr long MAX_ROUNDS = 1000;
// Frames of each variant in the frame-by-frame part, for each round.
constexpr long FRAMES_PER_ROUND = 200;

// CPU time of every thread of this process (the driver's rasterizer threads
// included), in seconds.
double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The ground's facets compiled once, as the tool's own reference for the
// floor a display list gives; the square beneath is still built each frame.
GLuint groundList = 0;

void drawGround(bool fromList) {
  const brakkafell::Terrain& terrain = brakkafell::MatchDriver::world().getTerrain();
  brakkafell::beginGroundTexture(terrain.getTexture());
  if (fromList) {
    glCallList(groundList);
  } else {
    brakkafell::sendFacets(terrain.getGrid(), terrain.getGridSize());
  }
  brakkafell::drawSquareBeneath();
  brakkafell::endGroundTexture();
}

// Placed from a fixed seed, so every run (and --pictures) draws the same tanks.
constexpr std::uint32_t PLACEMENT_SEED = 1;

// The two-player match is the game's; the eight-player one is put in its
// place for its own frames.
brakkafell::World* match = nullptr;
std::unique_ptr<brakkafell::World> eightPlayers;

void gameFrame() {
  brakkafell::MatchDriver::drawFrame();
}

template <typename Draw>
void withEightPlayers(Draw draw) {
  eightPlayers = brakkafell::MatchDriver::exchangeWorld(std::move(eightPlayers));
  draw();
  eightPlayers = brakkafell::MatchDriver::exchangeWorld(std::move(eightPlayers));
}

void gameEightPlayersFrame() {
  withEightPlayers(gameFrame);
}

// The game's camera and clear, the ground alone, the swap.
void groundFrame(bool fromList) {
  brakkafell::MatchDriver::placeCamera();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawGround(fromList);
  glutSwapBuffers();
  glutPostRedisplay();
}

void groundImmediateFrame() {
  groundFrame(false);
}

void groundListFrame() {
  groundFrame(true);
}

void clearSwapFrame() {
  brakkafell::MatchDriver::placeCamera();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glutSwapBuffers();
  glutPostRedisplay();
}

// The in-window display as --hud shows it, with Red's last shot on the ground
// (made in a match of its own, placed as the measured one, so that the measured
// one still waits for Red).
std::unique_ptr<brakkafell::Hud> measuredHud;

void prepareHud() {
  measuredHud = std::make_unique<brakkafell::Hud>();
  std::ostringstream silenced;
  std::streambuf* const console = std::cout.rdbuf(silenced.rdbuf());
  brakkafell::World shot(2, PLACEMENT_SEED);
  for (int i = 0; i < 24; ++i) {
    shot.upPhi();
  }
  shot.upTheta();
  shot.upTheta();
  shot.fire();
  for (int i = 0; i < 200 && shot.getCurrentPlayer() == 0; ++i) {
    measuredHud->beforeStep(shot, i);
    shot.step();
    measuredHud->afterStep(shot, i + 1, 0);
  }
  std::cout.rdbuf(console);
}

void gameWithHudFrame() {
  measuredHud = brakkafell::MatchDriver::exchangeHud(std::move(measuredHud));
  brakkafell::MatchDriver::drawFrame();
  measuredHud = brakkafell::MatchDriver::exchangeHud(std::move(measuredHud));
}

struct Variant {
  const char* name;
  void (*frame)();
};

enum VariantIndex { GAME, GAME_EIGHT, GROUND, GROUND_LIST, CLEAR_SWAP, GAME_HUD, VARIANT_COUNT };

constexpr std::array<Variant, VARIANT_COUNT> VARIANTS{{
    {"game frame", gameFrame},
    {"game frame, 8 players", gameEightPlayersFrame},
    {"ground, a primitive per facet", groundImmediateFrame},
    {"ground from a display list", groundListFrame},
    {"clear and swap", clearSwapFrame},
    {"game frame with the display (--hud)", gameWithHudFrame},
}};

struct Sample {
  double fps;
  double cpuMsPerFrame;
};

long rounds = DEFAULT_ROUNDS;
double slotSeconds = DEFAULT_SLOT_MS / 1000.0;
// samples[round][variant]; sized before the measuring starts.
std::vector<std::array<Sample, VARIANT_COUNT>> samples;
std::string loadAtStart;

// -1 is the warm-up round.
long round = -1;
int slot = 0;
long frames = 0;
Clock::time_point slotStart;
double cpuAtSlotStart = 0.0;
bool started = false;

// Each round starts one variant later, so no variant always follows the same.
int currentVariant() {
  return static_cast<int>((slot + std::max(round, 0L)) % VARIANT_COUNT);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename Value>
std::vector<double> perRound(Value value) {
  std::vector<double> values;
  for (const auto& row : samples) {
    values.push_back(value(row));
  }
  return values;
}

// "median (lowest-highest)", padded to a column of its own.
std::string spread(const std::vector<double>& values, int precision) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::ostringstream text;
  text << std::fixed << std::setprecision(precision) << median(values) << " (" << *low << "-"
       << *high << ")";
  return text.str();
}

constexpr int NAME_WIDTH = 46;
constexpr int COLUMN_WIDTH = 24;

// The ratios both parts print, through the part's own printer.
template <typename Print>
void printRatios(Print print) {
  print("game frame / ground from a display list", GAME, GROUND_LIST);
  print("game frame, 8 players / ground from a list", GAME_EIGHT, GROUND_LIST);
  print("game frame / clear and swap", GAME, CLEAR_SWAP);
  print("game frame with the display / game frame", GAME_HUD, GAME);
}

void printRatio(const char* what, VariantIndex over, VariantIndex under) {
  // Frame time over frame time (the inverse ratio of the rates), and CPU time
  // over CPU time, round by round.
  std::cout << std::left << std::setw(NAME_WIDTH) << what << std::setw(COLUMN_WIDTH)
            << spread(perRound([&](const auto& row) { return row[under].fps / row[over].fps; }), 2)
            << spread(perRound([&](const auto& row) {
                        return row[over].cpuMsPerFrame / row[under].cpuMsPerFrame;
                      }),
                      2)
            << "\n";
}

// The variants' table (cells gives a variant's two columns), then the
// ratios under their heading.
template <typename Cells, typename Print>
void printTables(const char* timeColumn, Cells cells, const char* ratioHeading, Print print) {
  std::cout << std::left << std::setw(NAME_WIDTH) << "variant" << std::setw(COLUMN_WIDTH)
            << timeColumn << "CPU ms per frame (all threads)\n";
  for (int v = 0; v < VARIANT_COUNT; ++v) {
    const auto [time, cpu] = cells(v);
    std::cout << std::setw(NAME_WIDTH) << VARIANTS[v].name << std::setw(COLUMN_WIDTH) << time << cpu
              << "\n";
  }
  std::cout << "\n"
            << std::setw(NAME_WIDTH) << ratioHeading << std::setw(COLUMN_WIDTH) << "frame time"
            << "CPU time\n";
  printRatios(print);
  std::cout << std::flush;
}

void report() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::cout << "Renderer " << (renderer != nullptr ? renderer : "unknown") << ", "
            << std::thread::hardware_concurrency() << " hardware threads, load average "
            << loadAtStart << " at start, " << brakkafell::tools::loadAverage() << " at end.\n"
            << rounds << " interleaved rounds of " << slotSeconds
            << " s per variant; median (lowest-highest) over the rounds.\n\n";
  printTables(
      "frames per second",
      [](int v) {
        return std::make_pair(
            spread(perRound([&](const auto& row) { return row[v].fps; }), 1),
            spread(perRound([&](const auto& row) { return row[v].cpuMsPerFrame; }), 2));
      },
      "ratio, round by round", printRatio);
}

// The frame-by-frame part: each frame's time from its start to the next
// frame's start (its swap and the main loop's turn included), and the CPU
// time of all threads over the same span, by variant.
std::vector<int> frameOrder;
std::size_t frameAt = 0;
int framedVariant = -1;
Clock::time_point frameStart;
double cpuAtFrameStart = 0.0;
std::array<std::vector<double>, VARIANT_COUNT> frameMs;
std::array<std::vector<double>, VARIANT_COUNT> frameCpuMs;

// Every variant FRAMES_PER_ROUND times a round, shuffled from a fixed seed
// so that no variant keeps the same neighbours.
void planFrames() {
  for (long k = 0; k < rounds * FRAMES_PER_ROUND; ++k) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
      frameOrder.push_back(v);
    }
  }
  std::mt19937 shuffle(PLACEMENT_SEED);
  std::shuffle(frameOrder.begin(), frameOrder.end(), shuffle);
}

// "median (first quartile-third quartile)".
std::string quartiles(std::vector<double> values, int precision) {
  std::sort(values.begin(), values.end());
  std::ostringstream text;
  text << std::fixed << std::setprecision(precision) << median(values) << " ("
       << values[values.size() / 4] << "-" << values[(3 * values.size()) / 4] << ")";
  return text.str();
}

void printFrameRatio(const char* what, VariantIndex over, VariantIndex under) {
  std::cout << std::left << std::setw(NAME_WIDTH) << what << std::setw(COLUMN_WIDTH) << std::fixed
            << std::setprecision(2) << median(frameMs[over]) / median(frameMs[under])
            << median(frameCpuMs[over]) / median(frameCpuMs[under]) << "\n";
}

void reportFrames() {
  std::cout << "\nFrame by frame: " << rounds * FRAMES_PER_ROUND
            << " frames of each variant, one at a time in a shuffled order, each timed alone;\n"
            << "median (first quartile-third quartile) over the frames.\n\n";
  printTables(
      "ms per frame",
      [](int v) { return std::make_pair(quartiles(frameMs[v], 3), quartiles(frameCpuMs[v], 3)); },
      "ratio of the medians", printFrameRatio);
}

// One frame of the frame-by-frame part; the first only starts the clock.
void frameByFrame() {
  const Clock::time_point now = Clock::now();
  const double cpu = cpuSeconds();
  if (framedVariant >= 0) {
    frameMs[framedVariant].push_back(std::chrono::duration<double>(now - frameStart).count() *
                                     1000.0);
    frameCpuMs[framedVariant].push_back((cpu - cpuAtFrameStart) * 1000.0);
  }
  if (frameAt == frameOrder.size()) {
    reportFrames();
    std::exit(0);
  }
  framedVariant = frameOrder[frameAt++];
  frameStart = now;
  cpuAtFrameStart = cpu;
  VARIANTS[framedVariant].frame();
}

void startSlot() {
  frames = 0;
  slotStart = Clock::now();
  cpuAtSlotStart = cpuSeconds();
}

void measuringDisplay() {
  if (round == rounds) {
    frameByFrame();
    return;
  }
  if (!started) {
    started = true;
    startSlot();
  }
  VARIANTS[currentVariant()].frame();
  ++frames;
  const double seconds = std::chrono::duration<double>(Clock::now() - slotStart).count();
  if (seconds < (round < 0 ? WARM_UP_SLOT_SECONDS : slotSeconds)) {
    return;
  }
  if (round >= 0) {
    const double cpu = cpuSeconds() - cpuAtSlotStart;
    samples[round][currentVariant()] = {static_cast<double>(frames) / seconds,
                                        cpu * 1000.0 / static_cast<double>(frames)};
  }
  if (++slot == VARIANT_COUNT) {
    slot = 0;
    if (++round == rounds) {
      report();
      planFrames();
      frameByFrame();
      return;
    }
  }
  startSlot();
}

// --pictures: the game's frame (without the swap) read back from the back
// buffer, for comparing the drawing of one build with another's byte for byte.
std::string picturesFolder;

// The frame in the back buffer, as PPM.
void readPicture(const std::string& name) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int width = viewport[2];
  const int height = viewport[3];
  glFinish();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::ofstream out(picturesFolder + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  // PPM runs top to bottom; GL's rows bottom to top.
  for (int row = height - 1; row >= 0; --row) {
    out.write(reinterpret_cast<const char*>(rgb.data()) + static_cast<std::size_t>(row) * width * 3,
              static_cast<std::streamsize>(width) * 3);
  }
  std::cout << picturesFolder << "/" << name << ".ppm" << (out ? "" : ": not written") << "\n";
}

void writePicture(const std::string& name) {
  brakkafell::MatchDriver::placeCamera();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  brakkafell::MatchDriver::world().display();
  readPicture(name);
}

// The whole frame with the display, as the game draws it with --hud; read
// back after its swap, which under Xvfb copies the back buffer out and
// leaves it as drawn.
void writeHudPicture(const std::string& name) {
  measuredHud = brakkafell::MatchDriver::exchangeHud(std::move(measuredHud));
  brakkafell::MatchDriver::drawFrame();
  measuredHud = brakkafell::MatchDriver::exchangeHud(std::move(measuredHud));
  readPicture(name);
}

// Pans the camera by its keys from where it is to as near target as its
// steps go.
void panCamera(brakkafell::Vector& at, const brakkafell::Vector& target) {
  using brakkafell::OrbitCamera;
  const auto press = [](double from, double to, unsigned char up, unsigned char down) {
    const long steps = std::lround((to - from) / OrbitCamera::CAM_INCREMENT);
    for (long k = 0; k < std::labs(steps); ++k) {
      brakkafell::MatchDriver::pressKey(steps > 0 ? up : down);
    }
    return from + static_cast<double>(steps) * OrbitCamera::CAM_INCREMENT;
  };
  at.x = press(at.x, target.x, 'a', 'A');
  at.y = press(at.y, target.y, 's', 'S');
  at.z = press(at.z, target.z, 'd', 'D');
}

// Both matches as they start, from the starting camera and zoomed out; then
// with a shell in flight over each, seen from further out; then close to the
// current tank of each, with its bead and the shell. The two-player match
// with the display as measured (the controls up), and again with the shell
// in flight (the controls closed). The console's lines of the match (none
// are expected) are dropped.
void picturesDisplay() {
  std::ostringstream silenced;
  std::streambuf* const console = std::cout.rdbuf(silenced.rdbuf());
  const auto picture = [&](const std::string& name) {
    std::cout.rdbuf(console);
    writePicture(name);
    std::cout.rdbuf(silenced.rdbuf());
  };
  const auto hudPicture = [&](const std::string& name) {
    std::cout.rdbuf(console);
    writeHudPicture(name);
    std::cout.rdbuf(silenced.rdbuf());
  };
  const auto both = [&](const std::string& view) {
    picture("2-players-" + view);
    withEightPlayers([&] { picture("8-players-" + view); });
  };
  picture("2-players-start");
  hudPicture("2-players-hud");
  withEightPlayers([&] { picture("8-players-start"); });
  for (int k = 0; k < 3; ++k) {
    brakkafell::MatchDriver::pressKey('Z');
  }
  both("zoomed-out");
  for (brakkafell::World* world : {match, eightPlayers.get()}) {
    for (int k = 0; k < 20; ++k) {
      world->upPhi();
    }
    for (int k = 0; k < 5; ++k) {
      world->upPower();
    }
    world->fire();
    for (int k = 0; k < 12; ++k) {
      world->step();
    }
  }
  both("shell-in-flight");
  measuredHud->hideControls();
  hudPicture("2-players-hud-shell-in-flight");
  brakkafell::MatchDriver::pressKey('z');
  brakkafell::MatchDriver::pressKey('z');
  using brakkafell::OrbitCamera;
  brakkafell::Vector at(OrbitCamera::INIT_CAM_X, OrbitCamera::INIT_CAM_Y, OrbitCamera::INIT_CAM_Z);
  panCamera(at, match->getTank(0).getLoc());
  picture("2-players-close");
  panCamera(at, eightPlayers->getTank(0).getLoc());
  withEightPlayers([&] { picture("8-players-close"); });
  std::cout.rdbuf(console);
  std::cout << std::flush;
  std::exit(0);
}

}  // namespace

// A whole number from low to high, or nothing.
bool parseWhole(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

int main(int argc, char** argv) {
  // --pictures FOLDER, or [rounds [slot milliseconds]]; whatever follows goes
  // to GLUT.
  if (argc > 2 && std::string(argv[1]) == "--pictures") {
    picturesFolder = argv[2];
    for (int j = 1; j + 2 <= argc; ++j) {
      argv[j] = argv[j + 2];
    }
    argc -= 2;
  }
  for (int k = 0; k < 2 && argc > 1 && argv[1][0] != '-'; ++k) {
    long value = 0;
    const bool ok = k == 0 ? parseWhole(argv[1], 1, MAX_ROUNDS, value)
                           : parseWhole(argv[1], MIN_SLOT_MS, MAX_SLOT_MS, value);
    if (!ok) {
      std::cout << "usage: fps.sh [rounds, 1 to " << MAX_ROUNDS << " [milliseconds per slot, "
                << MIN_SLOT_MS << " to " << MAX_SLOT_MS << "]]" << std::endl;
      return 2;
    }
    if (k == 0) {
      rounds = value;
    } else {
      slotSeconds = static_cast<double>(value) / 1000.0;
    }
    // Moves the remaining arguments down, so that GLUT sees only its own.
    for (int j = 1; j + 1 <= argc; ++j) {
      argv[j] = argv[j + 1];
    }
    --argc;
  }
  samples.resize(static_cast<std::size_t>(rounds));
  loadAtStart = brakkafell::tools::loadAverage();
  brakkafell::openGameWindow(&argc, argv,
                             picturesFolder.empty() ? measuringDisplay : picturesDisplay);
  match = &brakkafell::MatchDriver::startMatch(2, PLACEMENT_SEED);
  eightPlayers = std::make_unique<brakkafell::World>(8, PLACEMENT_SEED);

  const brakkafell::Terrain& terrain = brakkafell::MatchDriver::world().getTerrain();
  groundList = glGenLists(1);
  glNewList(groundList, GL_COMPILE);
  brakkafell::sendFacets(terrain.getGrid(), terrain.getGridSize());
  glEndList();

  prepareHud();
  glutPostRedisplay();
  glutMainLoop();
  return 0;
}
