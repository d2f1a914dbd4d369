#include "shell/GameShell.h"

#include <GL/freeglut.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <utility>

#include "hud/FlightMarks.h"
#include "replay/RecordingFormat.h"
#include "replay/RecordingReader.h"
#include "seats/HostSeats.h"
#include "seats/JoinerSeats.h"
#include "shell/ConsoleInput.h"
#include "shell/ConsoleLine.h"
#include "shell/GameGlobals.h"
#include "shell/Help.h"
#include "shell/Prompt.h"

namespace brakkafell {

namespace {

constexpr unsigned char ENTER = '\r';
constexpr unsigned char ESCAPE = 27;

// A signal that ends the game (TERM, INT, HUP) while a match is recorded:
// the match's end line is written between two steps, at the next tick, and
// then the signal ends the game as it would have at once. Before the match
// there is nothing to end, and the signal ends it at once. Which thread the
// signal lands on does not matter: the handler only leaves it for the tick.
std::atomic<int> pendingSignal{0};
std::atomic<bool> matchRecorded{false};

void signalled(int signal) {
  if (!matchRecorded.load()) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  pendingSignal.store(signal);
}

constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// A recording's pace is one --pace could have given.
static_assert(RecordingFormat::MAX_PACE == StepPace::MOST_STEPS_PER_SECOND);

MatchStop stopBy(int signal) {
  return signal == SIGTERM  ? MatchStop::Terminated
         : signal == SIGINT ? MatchStop::Interrupted
                            : MatchStop::HungUp;
}

}  // namespace

GameShell& GameShell::current() {
  static GameShell shell;
  return shell;
}

std::optional<RecordingProblem> GameShell::open(const GameOptions& options) {
  // A joiner's computer asks the host for its seats' operations as the
  // joiner's keyboard does: it plays through the network, not here.
  if (options.computer && !options.join) {
    playComputerSeats(options.computerSeats);
  }
  if (options.record && options.replay) {
    return RecordingProblem{usageRefusal("--record and --replay cannot be given together"),
                            USAGE_STATUS};
  }
  if (options.replay && options.computer) {
    return RecordingProblem{
        usageRefusal("--computer cannot be given with --replay (the recording has its seats)"),
        USAGE_STATUS};
  }
  if (options.host || options.join || options.seats) {
    if (std::optional<RecordingProblem> refused = playAcrossMachines(options)) {
      return refused;
    }
  }
  if (options.record) {
    return recordTo(*options.record, options.computer);
  }
  if (options.replay) {
    if (std::optional<RecordingProblem> refused = replayFrom(*options.replay)) {
      return refused;
    }
    // The recorded match's pace, when its file says it, unless --pace says
    // otherwise.
    if (!options.pace && playback->recordedPace() != StepPace::AS_FAST_AS_TICKS) {
      setPace(playback->recordedPace());
    }
  }
  return std::nullopt;
}

std::optional<RecordingProblem> GameShell::playAcrossMachines(const GameOptions& options) {
  if (options.host && options.join) {
    return RecordingProblem{usageRefusal("--host and --join cannot be given together"),
                            USAGE_STATUS};
  }
  if (options.replay) {
    return RecordingProblem{usageRefusal("--replay cannot be given with --host or --join"),
                            USAGE_STATUS};
  }
  if (options.seats && !options.host) {
    return RecordingProblem{usageRefusal("--seats is given with --host"), USAGE_STATUS};
  }
  SeatPlan plan;
  if (options.seats) {
    if (std::optional<std::string> refusal = SeatPlan::parse(*options.seats, plan)) {
      return RecordingProblem{usageRefusal(*refusal), USAGE_STATUS};
    }
    if (std::optional<std::string> refusal = plan.conflictWith(options.computerSeats)) {
      return RecordingProblem{usageRefusal(*refusal), USAGE_STATUS};
    }
  }
  RecordingProblem problem;
  if (options.host) {
    network = HostSeats::listen(*options.host, options.computerSeats, plan, problem);
  } else {
    network = JoinerSeats::connect(*options.join, options.computerSeats, problem);
  }
  if (!network) {
    return problem;
  }
  // A refusal's line starts a line of its own, the prompt's question or not.
  network->sayThrough([](const std::string& line) {
    std::cout << (ConsoleLine::midLine() ? "\n" : "") << line << std::endl;
  });
  return std::nullopt;
}

std::optional<RecordingProblem> GameShell::recordTo(const std::string& path,
                                                    const std::optional<std::string>& computer) {
  RecordingProblem problem;
  recording = RecordingOnlooker::create(path, computer, pace.stepsPerSecond(), problem);
  if (!recording) {
    return problem;
  }
  for (const int signal : ENDING_SIGNALS) {
    struct sigaction action {};
    action.sa_handler = signalled;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
  return std::nullopt;
}

std::optional<RecordingProblem> GameShell::replayFrom(const std::string& path) {
  RecordingReader::Result read = RecordingReader::fromFile(path);
  if (!read.recording) {
    return read.problem;
  }
  playback = std::make_unique<ReplaySeats>(std::move(*read.recording));
  return std::nullopt;
}

void GameShell::playComputerSeats(const ComputerSeats& seats) {
  computerSeats = std::make_unique<ComputerTurns>(seats);
}

void GameShell::showHud(bool swapWaitsForRefresh) {
  hud = std::make_unique<Hud>();
  // Game over's lines, cue and status stay as they are; only the end waits.
  // The held result is drawn: its panel says how to go on.
  World::setExitHandler([](int status) {
    current().heldExitStatus = status;
    current().somethingChanged();
  });
  // A frame no longer asks for the next: the loop asks when something moved.
  World::setRedisplayRequest([] {});
  drawsOnChange = true;
  frames = FrameSchedule(swapWaitsForRefresh ? FASTEST_REFRESH : STEADY_REFRESH);
  view.handRates = true;
}

void GameShell::somethingChanged() {
  if (!drawsOnChange || frames.request(FrameSchedule::Clock::now())) {
    glutPostRedisplay();
    return;
  }
  armFrameTimer();
}

void GameShell::armFrameTimer() {
  const std::optional<int> wait = frames.millisecondsToWaiting(FrameSchedule::Clock::now());
  if (frameTimerArmed || !wait) {
    return;
  }
  frameTimerArmed = true;
  glutTimerFunc(
      static_cast<unsigned>(*wait), [](int) { current().frameDue(); }, 0);
}

void GameShell::frameDue() {
  frameTimerArmed = false;
  if (frames.due(FrameSchedule::Clock::now())) {
    glutPostRedisplay();
  } else {
    armFrameTimer();
  }
}

void GameShell::addSeatController(std::unique_ptr<SeatController> controller) {
  addedControllers.push_back(std::move(controller));
}

void GameShell::addOnlooker(std::unique_ptr<MatchOnlooker> onlooker) {
  addedOnlookers.push_back(std::move(onlooker));
}

std::vector<SeatController*> GameShell::controllers() const {
  std::vector<SeatController*> all;
  for (SeatController* controller : {static_cast<SeatController*>(playback.get()),
                                     static_cast<SeatController*>(computerSeats.get()),
                                     static_cast<SeatController*>(network.get())}) {
    if (controller != nullptr) {
      all.push_back(controller);
    }
  }
  for (const std::unique_ptr<SeatController>& controller : addedControllers) {
    all.push_back(controller.get());
  }
  all.push_back(people.get());
  return all;
}

template <typename Moment>
void GameShell::tell(Moment moment) const {
  for (MatchOnlooker* onlooker :
       {static_cast<MatchOnlooker*>(hud.get()), static_cast<MatchOnlooker*>(recording.get()),
        static_cast<MatchOnlooker*>(playback.get()), static_cast<MatchOnlooker*>(network.get())}) {
    if (onlooker != nullptr) {
      moment(*onlooker);
    }
  }
  for (const std::unique_ptr<MatchOnlooker>& onlooker : addedOnlookers) {
    moment(*onlooker);
  }
}

const SeatController& GameShell::driverOf(int seat) const {
  for (const SeatController* controller : controllers()) {
    if (controller->drives(seat)) {
      return *controller;
    }
  }
  return *people;
}

bool GameShell::computerDrivesTurn() const {
  return GameWorld && computerSeats &&
         &driverOf(GameWorld->getCurrentPlayer()) == computerSeats.get();
}

bool GameShell::running() const {
  return again;
}

bool GameShell::singleStepPending() const {
  return step;
}

void GameShell::read() {
  // A joiner's match is placed once the host has told it its seats; the
  // window is served meanwhile.
  while (network && !network->beforeMatch(SeatController::Clock::now())) {
    if (hud && network->waitLines(SeatController::Clock::now()) != shownWaits) {
      shownWaits = network->waitLines(SeatController::Clock::now());
      glutPostRedisplay();
    }
    glutMainLoopEvent();
    ::usleep(ConsoleInput::WAIT_MS * 1000);
  }
  for (const SeatController* controller : controllers()) {
    const std::optional<PromptAnswers> answers = controller->promptAnswers();
    if (!answers) {
      continue;
    }
    std::istringstream in(answers->typed);
    int prompts = 0;
    const std::optional<int> players = askNumberOfPlayers(in, std::cout, &prompts);
    std::cout << std::flush;
    if (!players) {
      std::exit(END_OF_INPUT_STATUS);
    }
    glutMainLoopEvent();
    GameWorld = std::make_unique<World>(*players, answers->placementSeed);
    // A joiner's match begins as the host's did: its recording has the
    // host's answers and seed (a replay's onlookers know them already).
    if (network) {
      tell([&](MatchOnlooker& onlooker) { onlooker.matchBegins(prompts, *GameWorld); });
    }
    glutPostRedisplay();
    return;
  }
  ConsoleInput console(
      STDIN_FILENO,
      hud ? std::function<bool()>([this] { return windowAnswer.has_value(); }) : nullptr);
  std::istream in(&console);
  // Reading flushes the pending prompt, as std::cin would.
  in.tie(&std::cout);
  int prompts = 0;
  std::optional<int> players = askNumberOfPlayers(in, std::cout, &prompts);
  if (windowAnswer) {
    // The window answered while the console's word was still unfinished.
    players = windowAnswer;
  }
  if (!players) {
    tell([&](MatchOnlooker& onlooker) { onlooker.promptInputEnded(prompts); });
    std::exit(END_OF_INPUT_STATUS);
  }
  // The window is open while the console waits, and keys typed into it are
  // queued. Dispatch them now, while there is no World, so that they are
  // ignored rather than acted on once the match has begun.
  glutMainLoopEvent();
  GameWorld = std::make_unique<World>(*players);
  tell([&](MatchOnlooker& onlooker) { onlooker.matchBegins(prompts, *GameWorld); });
  matchRecorded.store(recording != nullptr);
  glutPostRedisplay();
}

void GameShell::display() const {
  // Before the players are known the window shows the sky (it is served and
  // exposed while the console waits).
  if (!GameWorld) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (hud) {
      hud->drawPrompt(network ? network->waitLines(SeatController::Clock::now())
                              : std::vector<std::string>());
    }
    glutSwapBuffers();
    return;
  }
  view.place();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (hud) {
    hud->showWatching(playback  ? playback->watchLines()
                      : network ? network->waitLines(SeatController::Clock::now())
                                : std::vector<std::string>());
    hud->beginPicture(*GameWorld, !again, heldExitStatus.has_value(), canPlayAgain());
  }
  GameWorld->display();
  if (hud) {
    hud->endPicture();
    FlightMarks::drawBearing(*GameWorld);
    hud->drawMatch(*GameWorld, !again, heldExitStatus.has_value(), canPlayAgain());
    FlightMarks::drawShell(*GameWorld, hud->field());
  }
  glutSwapBuffers();
  if (drawsOnChange) {
    frames.drawn(FrameSchedule::Clock::now());
  }
}

void GameShell::perform(MatchOperation operation) {
  switch (operation) {
    case MatchOperation::Step:
      again = false;
      step = true;
      std::cout << "Stepping..." << std::endl;
      break;
    case MatchOperation::Pause:
    case MatchOperation::Resume:
      // Resuming arms no timer: the one chain of ticks never stopped.
      again = operation == MatchOperation::Resume;
      step = false;
      std::cout << (again ? "Resumed." : "Paused.") << std::endl;
      break;
    default:
      GameWorld->perform(operation);
      break;
  }
  tell([&](MatchOnlooker& onlooker) { onlooker.operationPerformed(steps, operation); });
  // The computer's and the replay's operations come with no key.
  if (hud) {
    somethingChanged();
  }
}

bool GameShell::hand(const SeatController& from, MatchOperation operation) {
  // The seat whose turn it is aims and fires only through its own
  // controller: a computer seat's barrel, power and shot are its own.
  if (isAimOrFire(operation) && &driverOf(GameWorld->getCurrentPlayer()) != &from) {
    return false;
  }
  perform(operation);
  return true;
}

void GameShell::showHelp() {
  help();
  tell([&](MatchOnlooker& onlooker) { onlooker.helpShown(steps); });
}

bool GameShell::canPlayAgain() const {
  return hud && heldExitStatus && !recording && !playback;
}

void GameShell::playAgain() {
  const int players = GameWorld->getNumPlayers();
  GameWorld.reset();
  GameWorld = std::make_unique<World>(players);
  heldExitStatus.reset();
  again = true;
  step = false;
  steps = 0;
  hud->newMatch();
  turnCamera = TurnCamera();
  if (computerSeats) {
    computerSeats->newMatch();
  }
}

// With the display on, the keys that print the controls show them in the
// window too, and Esc and the game's keys close them there; Esc still prints
// the controls on the console, as it always did.
void GameShell::keyboard(unsigned char key) {
  if (heldExitStatus) {
    if ((key == ENTER || key == '\n') && canPlayAgain()) {
      playAgain();
      somethingChanged();
      return;
    }
    std::exit(*heldExitStatus);
  }
  if (!GameWorld) {
    if (hud && key >= '0' + MIN_PLAYERS && key <= '0' + World::MAX_PLAYERS) {
      windowAnswer = key - '0';
    }
    return;
  }
  if (hud && key == TurnCamera::TURN_VIEW_KEY) {
    hud->hideControls();
    turnCamera.showTurnView(*GameWorld, TurnCamera::Clock::now(), view);
    somethingChanged();
    return;
  }
  for (SeatController* controller : controllers()) {
    const KeyAnswer answer = controller->key(key, again);
    if (!answer.taken) {
      continue;
    }
    if (hud) {
      hud->hideControls();
    }
    if (answer.operation && !hand(*controller, *answer.operation)) {
      return;
    }
    somethingChanged();
    return;
  }
  if (view.key(key)) {
    turnCamera.takenByPlayer();
    if (hud) {
      hud->hideControls();
    }
  } else {
    showHelp();
    if (hud) {
      key == ESCAPE ? hud->hideControls() : hud->showControls();
    }
  }
  somethingChanged();
}

void GameShell::motion(int x, int y) {
  view.drag(x, y);
  turnCamera.takenByPlayer();
  somethingChanged();
}

void GameShell::tick() {
  if (const int signal = pendingSignal.exchange(0)) {
    endBySignal(signal);
  }
  if (!GameWorld && network) {
    // The host takes its joiners while its prompt waits.
    network->beforeMatch(SeatController::Clock::now());
  }
  if (!GameWorld || heldExitStatus) {
    return;
  }
  if (network) {
    network->beforeTick(SeatController::Clock::now(), steps);
  }
  // Usually one round a tick; a replay played faster takes more, each with
  // the controllers' own ticks, and as fast as it goes it stops after a part
  // of a frame, so that the picture is still drawn.
  long long rounds = 1;
  for (const SeatController* controller : controllers()) {
    if (controller != nullptr && controller->stepsPerTick() != 1) {
      rounds = controller->stepsPerTick();
    }
  }
  const SeatController::Clock::time_point started = SeatController::Clock::now();
  for (long long round = 0; rounds == SeatController::FULL_SPEED || round < rounds; ++round) {
    if (!tickRound() || heldExitStatus) {
      return;
    }
    if (rounds == SeatController::FULL_SPEED && round % 16 == 15 &&
        SeatController::Clock::now() - started > FULL_SPEED_SHARE) {
      return;
    }
  }
}

bool GameShell::tickControllers(SeatController::Clock::time_point now) {
  // Every controller has its tick, whichever holds the match.
  bool mayStep = true;
  for (SeatController* controller : controllers()) {
    if (!controller->tick(*GameWorld, now, *this)) {
      mayStep = false;
    }
  }
  return mayStep;
}

bool GameShell::tickRound() {
  if (!tickControllers(SeatController::Clock::now()) || !(again || step)) {
    return false;
  }
  const int previousPlayer = GameWorld->getCurrentPlayer();
  const bool wasFlying = GameWorld->isBulletActive();
  const int tanksLeft = GameWorld->getTanksLeft();
  tell([&](MatchOnlooker& onlooker) { onlooker.beforeStep(*GameWorld, steps); });
  inStep = true;
  GameWorld->step();
  inStep = false;
  ++steps;
  step = false;
  tell([&](MatchOnlooker& onlooker) { onlooker.afterStep(*GameWorld, steps, previousPlayer); });
  if (wasFlying && !GameWorld->isBulletActive()) {
    turnCamera.shellLanded(SeatController::Clock::now());
  }
  stepMoved = stepMoved || wasFlying || GameWorld->isBulletActive() ||
              GameWorld->getCurrentPlayer() != previousPlayer ||
              GameWorld->getTanksLeft() != tanksLeft;
  return true;
}

void GameShell::endBySignal(int signal) {
  if (GameWorld) {
    tell(
        [&](MatchOnlooker& onlooker) { onlooker.matchStopped(*GameWorld, steps, stopBy(signal)); });
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // The signal's default action ends the game; should it not, the game
  // ends with the status a shell would give.
  std::_Exit(128 + signal);
}

void GameShell::displayLost() {
  // In the middle of a step the match is half way between two states: the
  // file then stops at its last line.
  if (GameWorld && !inStep) {
    tell([&](MatchOnlooker& onlooker) {
      onlooker.matchStopped(*GameWorld, steps, MatchStop::DisplayLost);
    });
  }
}

int GameShell::pacedTick() {
  // The camera's ticks while it moves come at the refresh of the screens
  // most players have.
  constexpr int CAMERA_TICK_MS = 16;
  const SeatController::Clock::time_point now = SeatController::Clock::now();
  const bool playing = GameWorld && !heldExitStatus;
  int ticks = 1;
  if (playing && again) {
    ticks = pace.stepsAt(now);
  } else {
    pace.hold();
  }
  if (ticks == 0 && playing) {
    // No step due: the controllers keep their own time meanwhile.
    tickControllers(now);
  }
  stepMoved = false;
  for (int i = 0; i < ticks; ++i) {
    tick();
  }
  bool moved = stepMoved;
  if (hud && playing && network) {
    // What the match waits for is shown as its seconds go by.
    std::vector<std::string> waits = network->waitLines(now);
    moved = moved || waits != shownWaits;
    shownWaits = std::move(waits);
  }
  const bool cameraMoves = hud && playing && turnCamera.follow(*GameWorld, now, view, *this);
  if (drawsOnChange && moved) {
    somethingChanged();
  }
  int wait = pace.millisecondsToNextStep(now);
  // The computer's seat keeps its pace in wall time, as ever.
  if (playing && computerDrivesTurn()) {
    wait = 1;
  }
  if (const std::optional<int> frame = frames.millisecondsToWaiting(now)) {
    wait = std::min(wait, *frame);
  }
  if (cameraMoves) {
    wait = std::min(wait, CAMERA_TICK_MS);
  }
  return wait;
}

void GameShell::windowClosed() {
  // Before the match (at the prompt) there is nothing to end: the file then
  // stops in its header, and a replay refuses it.
  if (GameWorld) {
    tell([&](MatchOnlooker& onlooker) { onlooker.windowClosed(*GameWorld, steps); });
  }
  if (heldExitStatus) {
    std::exit(*heldExitStatus);
  }
}

}  // namespace brakkafell
