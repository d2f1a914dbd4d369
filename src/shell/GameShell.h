#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hud/Hud.h"
#include "options/CommandLine.h"
#include "pace/FrameSchedule.h"
#include "pace/StepPace.h"
#include "replay/RecordingProblem.h"
#include "seats/ComputerTurns.h"
#include "seats/KeyboardSeats.h"
#include "seats/MatchControls.h"
#include "seats/NetworkSeats.h"
#include "seats/ReplaySeats.h"
#include "shell/OrbitCamera.h"
#include "shell/RecordingOnlooker.h"
#include "shell/TurnCamera.h"
#include "world/MatchOnlooker.h"

namespace brakkafell {

// Everything of the run that is not the game's own globals (GameGlobals.h):
// the camera, the in-window display, the seats' controllers and the match's
// onlookers, the prompt's window answer and the step count. Built at start,
// before the window opens, and kept as long as the process.
//
// The seats' controllers hand their operations here and only here; the
// onlookers are told every moment of the match from here, in one order: the
// display, the recorder, the playback's checks.
class GameShell : private MatchControls {
 public:
  // The one shell of the run.
  static GameShell& current();

  // From the game's options, before the window opens: the computer's seats,
  // and --record or --replay (refused together, and --replay with
  // --computer: a replay plays the recorded seats); the record file is
  // created with the pace set by then, the replay file read and checked
  // whole, and its recorded pace, when it has one, taken unless --pace was
  // given. The line to print and the status to end with when the game
  // cannot go on.
  std::optional<RecordingProblem> open(const GameOptions& options);
  std::optional<RecordingProblem> recordTo(const std::string& path,
                                           const std::optional<std::string>& computer);
  std::optional<RecordingProblem> replayFrom(const std::string& path);
  // --host or --join (with --seats): the host listening, or the joiner's
  // host reached and greeted, before the window opens.
  std::optional<RecordingProblem> playAcrossMachines(const GameOptions& options);
  void playComputerSeats(const ComputerSeats& seats);
  // Turns the in-window display on. The window then answers the prompt too
  // (the keys 2..8 typed into it), and the end of standard input no longer
  // ends the game while the window is open; at game over the finished match
  // stays in the window until a key or the window's closing ends the game,
  // with game over's status.
  // The window then also draws only when what it shows changes (a key, a
  // drag, the camera, the shell in flight, the turn), at most once every
  // STEADY_REFRESH, or FASTEST_REFRESH when its buffer swaps wait for the
  // display's refresh themselves; and the camera serves the turn.
  void showHud(bool swapWaitsForRefresh = false);
  static constexpr std::chrono::microseconds STEADY_REFRESH{16667};
  static constexpr std::chrono::microseconds FASTEST_REFRESH{4167};
  // The pace of the match (--pace), in steps a second of real time; at
  // start (and at 0) one step every tick, as fast as the timer delivers them.
  void setPace(int stepsPerSecond) { pace = StepPace(stepsPerSecond); }
  int stepsPerSecond() const { return pace.stepsPerSecond(); }
  // One more controller, before the keyboard (which drives every seat no
  // other controller does), and one more onlooker, told after the others.
  void addSeatController(std::unique_ptr<SeatController> controller);
  void addOnlooker(std::unique_ptr<MatchOnlooker> onlooker);

  // The game loop's work (GameLoop.h has the callbacks).
  void read();
  void display() const;
  void keyboard(unsigned char key);
  void motion(int x, int y);
  void tick();
  void windowClosed();
  // The connection to the display is lost: the game ends right after this.
  void displayLost();
  // The ticks keep a pace, or the window draws only on change: then the
  // timer is served by pacedTick instead of tick.
  bool paced() const {
    return pace.stepsPerSecond() != StepPace::AS_FAST_AS_TICKS || drawsOnChange;
  }
  // The steps due by now, several when the ticks come slower than the pace;
  // while paused or held, the tick without a step. Returns the milliseconds
  // until the next tick is worth serving.
  int pacedTick();
  // How much of a tick a replay played as fast as it goes may take.
  static constexpr std::chrono::milliseconds FULL_SPEED_SHARE{12};

  // Performs one operation on the match, as its key does, console line and
  // onlookers included. Needs the match (GameWorld) to exist.
  void perform(MatchOperation operation);

  long long stepsTaken() const override { return steps; }
  const OrbitCamera& camera() const { return view; }
  // The seat whose turn it is is driven by the computer.
  bool computerDrivesTurn() const;
  // The playback of --replay, when there is one.
  ReplaySeats* replay() const { return playback.get(); }
  // Puts another display in place of this one and gives this one back: the
  // frame benchmark draws the same match with and without it.
  std::unique_ptr<Hud> exchangeHud(std::unique_ptr<Hud> other) {
    hud.swap(other);
    return other;
  }
  // Game over has come while the window holds the finished match.
  bool holdsFinishedMatch() const { return heldExitStatus.has_value(); }
  bool showsHud() const { return hud != nullptr; }
  // At the display's held result Enter starts a new match with the same
  // players, seats and options, placed from the clock, in the same window.
  // Not while a match is recorded or replayed: a record file holds one match.
  bool canPlayAgain() const;
  void playAgain();

 private:
  friend struct ShellProbe;

  // MatchControls: what the seats' controllers reach.
  bool hand(const SeatController& from, MatchOperation operation) override;
  void showHelp() override;
  bool running() const override;
  bool singleStepPending() const override;
  void countStepsTo(long long count) override { steps = count; }

  // In the order a key is offered to them, and a seat belongs to the first
  // that drives it: the playback, the computer, those added, the keyboard.
  std::vector<SeatController*> controllers() const;
  // Tells every onlooker present the same moment, in one order: the
  // display, the recorder, the playback's checks.
  template <typename Moment>
  void tell(Moment moment) const;
  const SeatController& driverOf(int seat) const;
  // Every controller's tick; false when one holds the match.
  bool tickControllers(SeatController::Clock::time_point now);
  // One round of a tick: the controllers' ticks, then a step when they let
  // the match go on. Whether a step was taken.
  bool tickRound();
  // A signal that ends the game came while a match was recorded.
  [[noreturn]] void endBySignal(int signal);
  // Something the window shows changed: a redisplay, at once or, when the
  // window draws only on change, as soon as its refresh allows.
  void requestFrame();

  OrbitCamera view;
  TurnCamera turnCamera;
  StepPace pace{StepPace::AS_FAST_AS_TICKS};
  bool drawsOnChange = false;
  // A step since the last look moved what the window shows (the shell in
  // flight, the turn, a tank).
  bool stepMoved = false;
  // When the window last drew, kept by the drawing itself.
  mutable FrameSchedule frames{FrameSchedule::Clock::duration::zero()};
  std::unique_ptr<Hud> hud;
  std::unique_ptr<RecordingOnlooker> recording;
  std::unique_ptr<ReplaySeats> playback;
  std::unique_ptr<ComputerTurns> computerSeats;
  std::unique_ptr<NetworkSeats> network;
  // The network's waits the window shows now.
  std::vector<std::string> shownWaits;
  std::vector<std::unique_ptr<SeatController>> addedControllers;
  std::vector<std::unique_ptr<MatchOnlooker>> addedOnlookers;
  std::unique_ptr<KeyboardSeats> people = std::make_unique<KeyboardSeats>();
  // The number of players typed into the window, once it has answered.
  std::optional<int> windowAnswer;
  // Game over's exit status while the window holds the finished match.
  std::optional<int> heldExitStatus;
  // How many steps the World has taken: an operation on the match happens
  // "at" this count, between that step and the next.
  long long steps = 0;
  // World::step is under way (a lost display can be noticed inside it).
  bool inStep = false;
};

}  // namespace brakkafell
