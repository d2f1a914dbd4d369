/*
 * Runs the game for the tests against a private X server, feeds it input and reads back its
 * console, window and exit status. Game brings up an XServer, optionally a window manager, builds
 * the environment and preload list, and starts the program as a Child. Child connects the
 * program's streams to pipes that two reader threads empty into strings under one mutex, so tests
 * can wait for output while it runs. Input goes in through short-lived xdotool runs or direct Xlib
 * calls, and a Picture carries pixels back. A wait for the window has to succeed first, since it
 * finds the window id that the other window calls use.
 */
#include "GameUnderX.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

extern char** environ;

// Only the game's own end-to-end test builds the start-up preload.
#ifndef BRAKKAFELL_DISPLAY_LOSS_AT_GLX_START
#define BRAKKAFELL_DISPLAY_LOSS_AT_GLX_START ""
#endif

namespace brakkafell::e2e {

namespace {

// The result borrows the strings' own buffers, so the vector passed in must outlive it and stay
// unchanged until the exec. The closing null is the end mark that exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) {
    result.push_back(s.data());
  }
  result.push_back(nullptr);
  return result;
}

// Xlib's default handler ends the process on any error; a window that has
// gone away is only an empty picture here.
int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

// The match's first frame: the ground drawn over a tenth of the picture or
// more outside its middle fifth, which at the prompt is sky alone (with --hud
// the question stands across that middle; in the match the display's panels
// cover the top and bottom edges). A window not yet drawn is black, so black
// is neither sky nor ground; the sky itself need not show, as the turn's
// camera may look down on a tank from close by.
bool showsTheMatch(const Picture& picture) {
  // An empty picture has to be turned away here: with no pixels both sums below are 0, and 0 >= 0
  // would report a match.
  if (picture.width <= 0) {
    return false;
  }
  constexpr Rgb UNDRAWN{0, 0, 0};
  long drawn = 0;
  long ground = 0;
  for (int y = 0; y < picture.height; ++y) {
    // For a picture 600 rows high the middle fifth is rows 240 to 359.
    const bool middle = y >= picture.height * 2 / 5 && y < picture.height * 3 / 5;
    for (int x = 0; x < picture.width; ++x) {
      const Rgb pixel = picture.at(x, y);
      const bool isSky = pixel == SKY;
      const bool isGround = !isSky && !(pixel == UNDRAWN);
      drawn += isSky || isGround ? 1 : 0;
      ground += isGround && !middle ? 1 : 0;
    }
  }
  const auto all = static_cast<long>(picture.pixels.size());
  // At least half of the picture must be drawn and a tenth be ground outside the middle. At
  // 800x600, 480000 pixels, that means 240000 drawn and 48000 ground. Multiplying instead of
  // dividing keeps the limits exact in integers.
  return drawn * 2 >= all && ground * 10 >= all;
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

// Starts the program with its three streams on pipes. In the child, dup2 gives descriptors 0 to 2
// copies that survive the exec, while the originals close by themselves through O_CLOEXEC. This
// also keeps the pipe ends out of other programs started later, where a stray write end would hold
// back the end of file that the readers wait for.
Child::Child(const Options& options, const Streams& streams) {
  int in[2];
  int out[2];
  int err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    return;
  }
  // Everything the child needs is made before fork: after it, only calls that
  // are safe in a child of a threaded process.
  std::vector<std::string> argvStrings = options.argv;
  std::vector<std::string> envStrings = options.env;
  std::vector<char*> argv = pointers(argvStrings);
  std::vector<char*> env = pointers(envStrings);
  const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();
  const char* inputFile = streams.inputFile.empty() ? nullptr : streams.inputFile.c_str();
  const std::vector<int> closed = streams.closed;

  pid_ = ::fork();
  if (pid_ == 0) {
    // Its own process group, so that a wrapper (faketime forks the game) and
    // the game go together when the run is stopped.
    ::setpgid(0, 0);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // A failure between fork and exec can be told only by the exit status: 126 when the folder or
    // the input file cannot be used, 127 when the program cannot be run.
    if (cwd != nullptr && ::chdir(cwd) != 0) {
      ::_exit(126);
    }
    // The file takes the place of the input pipe, so text passed to write() does not reach a
    // program started this way.
    if (inputFile != nullptr) {
      const int file = ::open(inputFile, O_RDONLY);
      if (file < 0 || ::dup2(file, STDIN_FILENO) < 0) {
        ::_exit(126);
      }
      ::close(file);
    }
    // This comes after the dup2 calls, so the list may name 0, 1 or 2 to start the program without
    // that stream.
    for (const int fd : closed) {
      ::close(fd);
    }
    ::execvpe(argv[0], argv.data(), env.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  stdin_ = in[1];
  // A child that ends before reading its input must not kill us by SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  // The threads start after the fork and take their descriptor by value, because the pipe arrays
  // are gone once the constructor returns. Each thread closes its own descriptor when it is done.
  outReader_ = std::thread([this, fd = out[0]] { collect(fd, out_); });
  errReader_ = std::thread([this, fd = err[0]] { collect(fd, err_); });
}

// The kill comes first: it closes the program's ends of the pipes, which lets the readers reach
// end of file and the joins return. A reader may have been joined by waitExit() already, hence the
// checks. Both must be finished before the strings and the mutex they use are destroyed.
Child::~Child() {
  kill();
  closeStdin();
  if (outReader_.joinable()) {
    outReader_.join();
  }
  if (errReader_.joinable()) {
    errReader_.join();
  }
}

// Body of a reader thread: it reads until end of file, which comes when the last holder of the
// pipe's write end has closed it.
void Child::collect(int fd, std::string& into) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    // The lock is taken after the blocking read, so out(), err() and waitForOutput() are not held
    // up while the program is silent.
    std::lock_guard<std::mutex> lock(mutex_);
    into.append(chunk, static_cast<std::size_t>(n));
    arrived_.notify_all();
  }
  ::close(fd);
}

// Does nothing once the input is closed. Writing to a program that has gone returns an error,
// which is dropped, as the constructor has SIGPIPE ignored.
void Child::write(const std::string& text) {
  if (stdin_ >= 0) {
    const ssize_t written = ::write(stdin_, text.data(), text.size());
    (void)written;
  }
}

void Child::closeStdin() {
  if (stdin_ >= 0) {
    ::close(stdin_);
    // The -1 marks the input as closed, so a second call or a later write() cannot touch a
    // descriptor number that has been reused since.
    stdin_ = -1;
  }
}

std::string Child::out() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return out_;
}

std::string Child::err() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return err_;
}

// Looks for the text from byte offset "from" of the output. A caller that notes out().size()
// before it acts is not satisfied by the same text printed earlier. The wait sleeps on arrived_,
// which collect() signals after each chunk, and the whole range is searched again, so text split
// over two chunks is still found.
bool Child::waitForOutput(const std::string& text, std::chrono::milliseconds timeout,
                          std::size_t from) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, timeout, [&] {
    return out_.size() >= from && out_.find(text, from) != std::string::npos;
  });
}

// Polls for the end of the program and keeps the status, since a process can be reaped just once;
// later calls return the stored value at once. An empty result means it was still running at the
// timeout.
std::optional<int> Child::waitExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_ && pid_ > 0) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A death by signal is given as shells give it: SIGTERM, 15, becomes 143, and SIGKILL, 9,
      // becomes 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  // The pipes close when the process has gone: then all output is in.
  if (status_) {
    // Joining here makes out() and err() complete for a caller that has received a status. A
    // process that outlives the program and still holds a pipe would keep this join waiting.
    if (outReader_.joinable()) {
      outReader_.join();
    }
    if (errReader_.joinable()) {
      errReader_.join();
    }
  }
  return status_;
}

// Asking has an effect: if the program has ended, this reaps it, stores its status and joins the
// readers.
bool Child::running() {
  return pid_ > 0 && !waitExit(milliseconds(0));
}

void Child::kill() {
  if (running()) {
    ::kill(-pid_, SIGKILL);
    // Waiting after SIGKILL reaps the process, so that no zombie stays behind.
    waitExit(seconds(10));
  }
}

// Reaches the started process alone, unlike kill(), which signals its whole group.
void Child::signal(int number) {
  ::kill(pid_, number);
}

// A copy of the tests' environment without the display, sanitizer, preload and test settings. What
// the test run itself was started with therefore does not leak into the game or the X tools, and
// Game adds back what a run asks for. The FAKETIME prefix has no '=', so it also drops longer
// names that begin that way.
std::vector<std::string> cleanEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (startsWith(entry, "DISPLAY=") || startsWith(entry, "XAUTHORITY=") ||
        startsWith(entry, "ASAN_OPTIONS=") || startsWith(entry, "LSAN_OPTIONS=") ||
        startsWith(entry, "UBSAN_OPTIONS=") || startsWith(entry, "LD_PRELOAD=") ||
        startsWith(entry, "FAKETIME") || startsWith(entry, "BRAKKAFELL_X_SERVER_PID=") ||
        startsWith(entry, "BRAKKAFELL_SWAP_HZ=") || startsWith(entry, "BRAKKAFELL_SWAP_COUNT=") ||
        startsWith(entry, "BRAKKAFELL_FIXED_SECOND=")) {
      continue;
    }
    env.push_back(entry);
  }
  return env;
}

// Starts Xvfb and waits up to 30 seconds for its display number. With -displayfd the server picks
// a free number itself, so servers running side by side do not collide. If no full number arrives,
// display_ is left as it was.
XServer::XServer(const std::vector<std::string>& arguments, const std::string& screen) {
  int numberPipe[2];
  if (::pipe(numberPipe) != 0) {
    return;
  }
  ::fcntl(numberPipe[0], F_SETFD, FD_CLOEXEC);
  // The write end is left open across the exec because Xvfb is told its descriptor number. The
  // read end is marked to close there.
  const std::string fd = std::to_string(numberPipe[1]);
  std::vector<std::string> argvStrings = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                          screen + "x24", "-nolisten",  "tcp", "-noreset"};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = pointers(argvStrings);
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(numberPipe[1]);
  // Xvfb writes its display number and a newline once it accepts clients.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{numberPipe[0], POLLIN, 0};
    // The short poll brings the loop back to its deadline check even when the server writes
    // nothing.
    if (::poll(&p, 1, 100) <= 0) {
      continue;
    }
    char c;
    // With the parent's copy of the write end closed, end of file here means that the server ended
    // before giving its number.
    if (::read(numberPipe[0], &c, 1) != 1) {
      break;
    }
    if (c == '\n') {
      // The digits 9 and 9 followed by a newline give ":99".
      display_ = ":" + number;
      break;
    }
    number.push_back(c);
  }
  ::close(numberPipe[0]);
}

XServer::~XServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Waiting for the server to end reaps it, and its display number is free again afterwards.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

// Pixels are rows from the top, packed as 0xRRGGBB: 0x102030 gives 16, 32, 48. The position is not
// checked, so x and y must lie inside the picture.
Rgb Picture::at(int x, int y) const {
  const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
  return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
             static_cast<int>(p & 0xFF)};
}

// Counts over the pixels both pictures have. An empty picture therefore differs from nothing, and
// callers must compare sizes themselves.
int Picture::differences(const Picture& other) const {
  int count = 0;
  for (std::size_t i = 0; i < pixels.size() && i < other.pixels.size(); ++i) {
    count += pixels[i] != other.pixels[i] ? 1 : 0;
  }
  return count;
}

// Binary PPM: a text header with the size and the top value 255, then three bytes for each pixel
// in the order red, green, blue.
void Picture::savePpm(const std::string& path) const {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << width << ' ' << height << "\n255\n";
  for (const std::uint32_t p : pixels) {
    file.put(static_cast<char>((p >> 16) & 0xFF));
    file.put(static_cast<char>((p >> 8) & 0xFF));
    file.put(static_cast<char>(p & 0xFF));
  }
}

// Sets up in the order of need: server, window manager, environment, then the game. If the server
// does not come up, the game is not started, and the waits for a window return false.
Game::Game(const Options& options) {
  std::vector<std::string> env = cleanEnvironment();
  if (options.withDisplay) {
    server_.emplace(options.serverArguments, options.screen);
    if (!server_->ok()) {
      return;
    }
    if (!options.displayArgument) {
      env.push_back("DISPLAY=" + server_->display());
    }
    if (options.windowManager) {
      // Without it the tests that need it fail on what it would have done.
      startWindowManager();
    }
  }
  // An entry replaces a variable of the same name, including the DISPLAY set above. It must have
  // the form NAME=value: the part up to '=' is the prefix to remove, and without an '=' that
  // prefix would be empty and match every variable.
  for (const std::string& entry : options.environment) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    env.erase(std::remove_if(env.begin(), env.end(),
                             [&name](const std::string& e) { return startsWith(e, name.c_str()); }),
              env.end());
    env.push_back(entry);
  }
  // The game is the sanitizer build: an address error or undefined behaviour
  // fails the run through its standard error. Leak detection is off for it:
  // Mesa unloads parts of its driver at exit, before the leak check, and what
  // they still hold is then reported from unnamed modules that no
  // suppression can match. verify_asan_link_order is off because the fixed
  // clock is a preloaded library.
  env.push_back(
      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=1:"
      "verify_asan_link_order=0");
  env.push_back("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1");
  Child::Options run;
  // LD_PRELOAD is one variable for several libraries, so the chosen ones are gathered here, joined
  // by ':', and set once at the end. They go into the game's environment alone; the X tools and
  // the window manager start from a clean one.
  std::string preload;
  if (options.fixedClock) {
    preload = BRAKKAFELL_FIXED_CLOCK;
    env.push_back("BRAKKAFELL_FIXED_SECOND=" + std::to_string(options.clockSecond));
  }
  if (options.displayLostAtGlxStart && server_) {
    preload += std::string(preload.empty() ? "" : ":") + BRAKKAFELL_DISPLAY_LOSS_AT_GLX_START;
    env.push_back("BRAKKAFELL_X_SERVER_PID=" + std::to_string(server_->pid()));
  }
  if (options.swapHz > 0) {
    preload += std::string(preload.empty() ? "" : ":") + BRAKKAFELL_SWAP_PACING;
    env.push_back("BRAKKAFELL_SWAP_HZ=" + std::to_string(options.swapHz));
    if (!options.swapCountFile.empty()) {
      env.push_back("BRAKKAFELL_SWAP_COUNT=" + options.swapCountFile);
    }
  }
  if (options.facetsShifted) {
    preload += std::string(preload.empty() ? "" : ":") + BRAKKAFELL_FACETS_SHIFT;
  }
  if (!preload.empty()) {
    env.push_back("LD_PRELOAD=" + preload);
  }

  run.argv = {options.program.empty() ? BRAKKAFELL_GAME : options.program};
  if (options.withDisplay && options.displayArgument) {
    run.argv.insert(run.argv.end(), {"-display", server_->display()});
  }
  run.argv.insert(run.argv.end(), options.arguments.begin(), options.arguments.end());
  run.env = env;
  // A folder named by the test wins, then the assets folder if the texture is wanted. An empty
  // string makes Child skip the chdir, so the game starts in the tests' own folder.
  run.cwd = !options.workingDirectory.empty() ? options.workingDirectory
            : options.withTexture             ? BRAKKAFELL_ASSETS
                                              : "";
  child_.emplace(run, options.streams);
}

// Gives 0 while the file is missing or holds no number yet.
long long swapsSoFar(const std::string& swapCountFile) {
  std::ifstream in(swapCountFile);
  long long swaps = 0;
  in >> swaps;
  return swaps;
}

// Clients go before the server they are connected to, so the game and the window manager do not
// meet a lost display during the cleanup.
Game::~Game() {
  if (child_) {
    child_->kill();
  }
  child_.reset();
  windowManager_.reset();
  server_.reset();
}

bool Game::startWindowManager() {
  std::vector<std::string> env = cleanEnvironment();
  env.push_back("DISPLAY=" + server_->display());
  windowManager_.emplace(Child::Options{{"openbox"}, env, ""});
  windowManager_->closeStdin();
  // Running once it has claimed the screen and named itself on the root.
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
        std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  std::cerr << "the window manager did not start: " << windowManager_->err() << std::endl;
  return false;
}

std::string Game::windowProperties(const std::vector<std::string>& names) const {
  std::vector<std::string> argv = {"xprop", "-id", window_};
  argv.insert(argv.end(), names.begin(), names.end());
  return tool(argv);
}

// With --sync xdotool waits for each change to take effect, so the window is really unmapped
// before it is mapped again.
void Game::remapWindow() {
  tool({"xdotool", "windowunmap", "--sync", window_});
  tool({"xdotool", "windowmap", "--sync", window_});
}

// Runs one helper program on the game's display and returns its standard output; its exit status
// and error output are not passed on. After 30 seconds the output so far is returned, and the
// Child's destructor kills the helper.
std::string Game::tool(const std::vector<std::string>& argv) const {
  std::vector<std::string> env = cleanEnvironment();
  env.push_back("DISPLAY=" + server_->display());
  Child run({argv, env, ""});
  run.closeStdin();
  run.waitExit(seconds(30));
  return run.out();
}

bool Game::waitForFirstFrame() {
  return waitFor(true);
}

bool Game::waitForWindow() {
  return waitFor(false);
}

// Looks for the window by its exact title, then, if asked, takes pictures until one shows the
// match. The id is kept once found, so a later wait goes straight to the pictures.
bool Game::waitFor(bool firstFrame) {
  if (!server_ || !server_->ok()) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (window_.empty()) {
      std::istringstream found(tool({"xdotool", "search", "--name", "^Brakkafell$"}));
      found >> window_;
    }
    if (!window_.empty()) {
      const Picture picture = firstFrame ? screenshot() : Picture{};
      if (!firstFrame || showsTheMatch(picture)) {
        // With no window manager to set the focus, X hands keys to the window under the pointer,
        // so the pointer has to rest on the game before keys() is used.
        pointAtWindow();
        return true;
      }
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  return false;
}

void Game::pointAtWindow() {
  tool({"xdotool", "mousemove", "--window", window_, "200", "200"});
}

bool Game::waitForFocus() {
  if (window_.empty()) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::istringstream focused(tool({"xdotool", "getwindowfocus"}));
    std::string window;
    focused >> window;
    // Both ids are decimal text as xdotool prints them, so comparing strings is enough. The focus
    // is asked for again on each round until the server reports it.
    if (window == window_) {
      return true;
    }
    tool({"xdotool", "windowfocus", window_});
    std::this_thread::sleep_for(milliseconds(100));
  }
  return false;
}

void Game::keys(const std::vector<std::string>& names) {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "20"};
  argv.insert(argv.end(), names.begin(), names.end());
  tool(argv);
}

// Needs at least one point. The pointer moves to the first before the button goes down, so the
// press lands there; a single point makes a plain click.
void Game::drag(const std::vector<std::pair<int, int>>& points) {
  const auto moveTo = [this](const std::pair<int, int>& p) {
    tool({"xdotool", "mousemove", "--window", window_, std::to_string(p.first),
          std::to_string(p.second)});
  };
  moveTo(points.front());
  tool({"xdotool", "mousedown", "1"});
  for (std::size_t i = 1; i < points.size(); ++i) {
    moveTo(points[i]);
  }
  tool({"xdotool", "mouseup", "1"});
}

void Game::closeWindow() {
  XSetErrorHandler(ignoreXError);
  Display* display = XOpenDisplay(server_->display().c_str());
  if (display == nullptr) {
    return;
  }
  // What a window manager sends when the player closes the window.
  XEvent event{};
  event.xclient.type = ClientMessage;
  // The window id is kept as decimal text for xdotool and turned back into a number for Xlib.
  event.xclient.window = std::strtoul(window_.c_str(), nullptr, 10);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask X delivers the event to the client that created the window, which is
  // the game.
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  // Closing the connection also flushes it, so the event is sent without a separate XFlush.
  XCloseDisplay(display);
}

// The clock starts before the close request, so the time includes connecting to the display. If
// the game is still running after 60 seconds, the status is empty.
Game::Ending Game::closeWindowAndTimeExit() {
  const auto start = std::chrono::steady_clock::now();
  closeWindow();
  const std::optional<int> status = waitExit(seconds(60));
  return {status,
          std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start)};
}

std::optional<int> Game::closeWindowAndWaitExit() {
  const Ending ending = closeWindowAndTimeExit();
  std::cout << "close to exit: " << ending.took.count() << " ms" << std::endl;
  return ending.status;
}

// Takes pictures 200 ms apart until two in a row agree. If the window keeps changing for 60
// seconds, the last picture is returned as it is, so a result does not prove that the picture
// stood still.
Picture Game::settledScreenshot() const {
  std::this_thread::sleep_for(milliseconds(300));
  Picture last = screenshot();
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(200));
    Picture next = screenshot();
    // A shot the X server could not give (too busy to answer) is empty, and
    // two of them agree on nothing.
    if (next.width > 0 && next.width == last.width && next.differences(last) == 0) {
      return next;
    }
    last = std::move(next);
  }
  return last;
}

std::vector<std::uint32_t> Game::windowIcon() const {
  std::vector<std::uint32_t> items;
  XSetErrorHandler(ignoreXError);
  Display* display = XOpenDisplay(server_->display().c_str());
  if (display == nullptr || window_.empty()) {
    return items;
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length limit counts 32-bit units, so up to 1048576 items are read in one call.
  if (XGetWindowProperty(display, std::strtoul(window_.c_str(), nullptr, 10),
                         XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    // Where a long has 64 bits, stepping through longs skips the padding, and the assignment keeps
    // the low 32 bits of each item.
    items.assign(longs, longs + count);
  }
  if (data != nullptr) {
    XFree(data);
  }
  XCloseDisplay(display);
  return items;
}

std::optional<WindowPlace> Game::windowPlace() const {
  if (window_.empty()) {
    return std::nullopt;
  }
  XSetErrorHandler(ignoreXError);
  Display* display = XOpenDisplay(server_->display().c_str());
  if (display == nullptr) {
    return std::nullopt;
  }
  const Window window = std::strtoul(window_.c_str(), nullptr, 10);
  XWindowAttributes attributes;
  int x = 0;
  int y = 0;
  Window child;
  std::optional<WindowPlace> place;
  // The attributes give a position relative to the parent, which may be a window manager's frame.
  // Translating the window's own corner (0, 0) to the root gives its place on the screen. Both
  // calls return 0 on failure, for instance when the window is gone, and the result is then empty.
  if (XGetWindowAttributes(display, window, &attributes) != 0 &&
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) !=
          0) {
    place = WindowPlace{x, y, attributes.width, attributes.height};
  }
  XCloseDisplay(display);
  return place;
}

// Destroys the window from another connection, so the game finds it gone without having been asked
// to close.
void Game::destroyWindow() {
  XSetErrorHandler(ignoreXError);
  Display* display = XOpenDisplay(server_->display().c_str());
  if (display == nullptr) {
    return;
  }
  XDestroyWindow(display, std::strtoul(window_.c_str(), nullptr, 10));
  XCloseDisplay(display);
}

// Returns an empty picture when the window is unknown, gone or not viewable, or when the server
// gives no image. As the screen is read, anything lying over the window is in the picture too.
Picture Game::screenshot() const {
  Picture picture;
  if (window_.empty()) {
    return picture;
  }
  XSetErrorHandler(ignoreXError);
  Display* display = XOpenDisplay(server_->display().c_str());
  if (display == nullptr) {
    return picture;
  }
  const Window window = std::strtoul(window_.c_str(), nullptr, 10);
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  int left = 0;
  int top = 0;
  Window child;
  // With no window manager the window sits at (-1, -1), partly off the
  // screen, where the window itself cannot be read: read the screen instead
  // and leave the pixels beyond its edge black.
  if (XGetWindowAttributes(display, window, &attributes) != 0 &&
      attributes.map_state == IsViewable &&
      XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child) != 0) {
    // The part of the window that lies on the screen, in screen coordinates, with x1 and y1 just
    // past its end. A window at (-1, -1) starts at x0 = 0 and y0 = 0.
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + attributes.width, DisplayWidth(display, 0));
    const int y1 = std::min(top + attributes.height, DisplayHeight(display, 0));
    XImage* image = x1 > x0 && y1 > y0
                        ? XGetImage(display, root, x0, y0, static_cast<unsigned>(x1 - x0),
                                    static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap)
                        : nullptr;
    if (image != nullptr) {
      picture.width = attributes.width;
      picture.height = attributes.height;
      picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 0);
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          // Screen positions are shifted back to window positions. With the window at (-1, -1) and
          // 800 wide, screen pixel (0, 0) goes to index 1 * 800 + 1 = 801, and the window's first
          // row and column stay black. The mask drops the bits above the 24 of colour, so that
          // equal colours compare equal.
          picture.pixels[static_cast<std::size_t>((y - top) * picture.width + (x - left))] =
              static_cast<std::uint32_t>(XGetPixel(image, x - x0, y - y0)) & 0xFFFFFF;
        }
      }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return picture;
}

const char* const PROMPT = "Please enter the number of players (max 8): ";

}  // namespace brakkafell::e2e
