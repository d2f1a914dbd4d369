#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ControlsScreen.h"

namespace brakkafell::e2e {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A program run with its standard input, output and error on pipes. Output
// is collected by two threads as it arrives.
class Child {
 public:
  struct Options {
    std::vector<std::string> argv;
    std::vector<std::string> env;  // NAME=value, the whole environment
    std::string cwd;
  };
  // What the program starts with instead of the pipes, for its faults.
  struct Streams {
    // Standard input read from this file.
    std::string inputFile;
    // Descriptors of the three standard ones it starts without.
    std::vector<int> closed;
  };

  explicit Child(const Options& options) : Child(options, Streams{}) {}
  Child(const Options& options, const Streams& streams);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void write(const std::string& text);
  void closeStdin();

  std::string out() const;
  std::string err() const;
  // Waits until the output holds text at or after offset from; true if so.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout,
                     std::size_t from = 0) const;

  // The exit status, or 128 + the signal that ended it; empty on timeout.
  std::optional<int> waitExit(std::chrono::milliseconds timeout);
  bool running();
  void kill();
  // Sends the signal to the program alone.
  void signal(int number);
  pid_t pid() const { return pid_; }

 private:
  void collect(int fd, std::string& into);

  pid_t pid_ = -1;
  int stdin_ = -1;
  std::optional<int> status_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::string out_;
  std::string err_;
  std::thread outReader_;
  std::thread errReader_;
};

// The current environment without the variables a run sets itself.
std::vector<std::string> cleanEnvironment();

// A private virtual X server (Xvfb with llvmpipe GL), on the first free
// display number it finds itself, so parallel runs never collide.
class XServer {
 public:
  // screen: its size, "WIDTHxHEIGHT"; more arguments for Xvfb (-auth FILE,
  // say).
  explicit XServer(const std::vector<std::string>& arguments = {},
                   const std::string& screen = "640x480");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A window's content as read back from the X server.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top

  Rgb at(int x, int y) const;
  // How many pixels differ from the same pixel of other.
  int differences(const Picture& other) const;
  void savePpm(const std::string& path) const;
};

// Where a window lies on the screen and how large it is, in pixels.
struct WindowPlace {
  int x, y, width, height;
};

// One run of the game binary under its own X server, with a pipe for the
// prompt held open, and the means to press keys, drag and look.
class Game {
 public:
  struct Options {
    bool fixedClock = true;  // time() at 2024-01-01 00:00:01 UTC: one fixed placement
    // The second time() answers with the fixed clock: another placement.
    long long clockSecond = 1704067201;
    bool withDisplay = true;
    // More arguments for the X server.
    std::vector<std::string> serverArguments;
    // Started from the assets folder, where stone.bmp is; otherwise from the
    // test's own folder, which has no texture.
    bool withTexture = true;
    // Another program than the build's game (the installed command), with
    // its arguments and the folder it starts in (then withTexture is unused).
    std::string program;
    std::vector<std::string> arguments;
    std::string workingDirectory;
    // The display is named by -display on the command line, not by DISPLAY.
    bool displayArgument = false;
    // A real window manager (openbox) runs on the display before the game
    // starts, and places, focuses and decorates its window.
    bool windowManager = false;
    // The virtual screen's size.
    std::string screen = "640x480";
    // NAME=value entries for the program's environment, each replacing the
    // variable of that name.
    std::vector<std::string> environment;
    // The X server is killed inside glutInit, just before GL's driver asks
    // it about an extension (tests/support/DisplayLossAtGlxStart.c).
    bool displayLostAtGlxStart = false;
    // Standard input from a file, standard streams closed.
    Child::Streams streams;
    // Each buffer swap waits for the next refresh of a display at this rate
    // (tests/support/SwapPacing.c); 0: swaps as Xvfb does them, at once.
    int swapHz = 0;
    // With swap pacing, the file the number of swaps so far is written to.
    std::string swapCountFile;
    // Every model-view matrix GL gives back is one unit in the last place
    // off (tests/support/FacetsShift.c): the terrain's facets differ.
    bool facetsShifted = false;
  };

  Game() : Game(Options{}) {}
  explicit Game(const Options& options);
  ~Game();

  Child& process() { return *child_; }
  std::string out() const { return child_->out(); }
  std::string err() const { return child_->err(); }
  bool waitForOutput(const std::string& text, std::size_t from = 0,
                     std::chrono::milliseconds timeout = seconds(60)) const {
    return child_->waitForOutput(text, timeout, from);
  }
  void answer(const std::string& line) { child_->write(line); }
  std::optional<int> waitExit(std::chrono::milliseconds timeout = seconds(60)) {
    return child_->waitExit(timeout);
  }

  // Waits until the window shows the match's first frame, the ground under the
  // sky (at the prompt it shows the sky alone); false if it never does.
  bool waitForFirstFrame();
  // Waits until the window exists (drawn or not) and points at it.
  bool waitForWindow();
  // Waits until the window has the keyboard's focus, giving it the focus
  // when the window manager has not yet (a busy machine delays it); false
  // if it never gets it.
  bool waitForFocus();
  // Keys as xdotool names them ("space", "plus", "period", "p", "P", "5").
  void keys(const std::vector<std::string>& names);
  // Holds the left button at from, moves through the points, releases.
  void drag(const std::vector<std::pair<int, int>>& points);
  // Asks the game to close its window, as a window manager would.
  void closeWindow();
  // Closes the window and waits for the game to end, as long as a busy
  // machine needs (a minute): its exit status, or empty if it outlives the
  // bound, and how long that took.
  struct Ending {
    std::optional<int> status;
    milliseconds took;
  };
  Ending closeWindowAndTimeExit();
  // The same, with the time printed (tools/close-to-exit.sh measures it).
  std::optional<int> closeWindowAndWaitExit();
  // Ends the X server under the running game, as when a session goes away.
  void stopXServer() { server_.reset(); }
  Picture screenshot() const;
  // The picture once the input sent has all been drawn: the game is paused
  // or waiting, so two shots 200 ms apart that agree (and are not empty)
  // mean it has caught up (on a busy machine that can take seconds). The
  // last shot if it never settles within a minute.
  Picture settledScreenshot() const;
  // What xprop says of the game's window for these properties.
  std::string windowProperties(const std::vector<std::string>& names) const;
  // Unmaps the window and maps it again: it is then exposed afresh.
  void remapWindow();
  // The window's _NET_WM_ICON as 32-bit items: width, height, then each
  // pixel as ARGB.
  std::vector<std::uint32_t> windowIcon() const;
  // The window's place on the screen; empty when it cannot be read.
  std::optional<WindowPlace> windowPlace() const;
  // Destroys the window from another client, as a program killing windows
  // would (not the polite request closeWindow sends).
  void destroyWindow();

 private:
  std::string tool(const std::vector<std::string>& argv) const;
  bool startWindowManager();
  void pointAtWindow();
  bool waitFor(bool firstFrame);

  std::optional<XServer> server_;
  std::optional<Child> windowManager_;
  std::optional<Child> child_;
  std::string window_;
};

// The number of buffer swaps so far that swap pacing wrote to the file (0
// before the first).
long long swapsSoFar(const std::string& swapCountFile);

using test::controlsScreen;
extern const char* const PROMPT;
constexpr Rgb SKY{166, 191, 255};
// The in-window display's plates.
constexpr Rgb PLATE{24, 26, 32};

}  // namespace brakkafell::e2e
