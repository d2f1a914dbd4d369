#include <GL/freeglut.h>

#include <iostream>
#include <optional>
#include <string>

#include "game/StandardStreams.h"
#include "options/CommandLine.h"
#include "pace/StepPace.h"
#include "shell/ConsoleLine.h"
#include "shell/GameLoop.h"
#include "shell/GameShell.h"
#include "shell/Help.h"
#include "sound/SoundCue.h"
#include "window/GameWindow.h"
#include "window/MemoryShortage.h"

// Closed standard streams are mended before anything opens a file. Then
// --help and --version answer before anything else is touched, the sound
// device included, and a bad command line is refused as early. Then the
// controls, the window and the players: the World needs the window's GL
// context. The sound device opens meanwhile.
// glutMainLoop never returns; the game ends inside it.
int main(int argc, char** argv) {
  brakkafell::openClosedStandardStreams();
  brakkafell::endOnMemoryShortage();
  if (brakkafell::answerInformationRequest(argc, argv)) {
    return 0;
  }
  brakkafell::GameOptions options;
  if (const std::optional<std::string> refusal = brakkafell::takeGameOptions(argc, argv, options)) {
    std::cout << brakkafell::usageRefusal(*refusal) << std::endl;
    return brakkafell::USAGE_STATUS;
  }
  brakkafell::GameShell& shell = brakkafell::GameShell::current();
  // With the display on the match keeps a steady pace unless told otherwise.
  int pace = options.hud ? brakkafell::StepPace::STEADY : brakkafell::StepPace::AS_FAST_AS_TICKS;
  if (options.pace) {
    if (const std::optional<std::string> refusal =
            brakkafell::StepPace::parse(*options.pace, pace)) {
      std::cout << brakkafell::usageRefusal(*refusal) << std::endl;
      return brakkafell::USAGE_STATUS;
    }
  }
  shell.setPace(pace);
  if (const auto problem = shell.open(options)) {
    std::cout << problem->line << std::endl;
    return problem->status;
  }
  // Knows whether the console is mid-line (after the prompt); it lives as
  // long as the process, which ends inside glutMainLoop.
  brakkafell::ConsoleLine console;
  brakkafell::help();
  brakkafell::startSound();
  // Before the window: its size and keys depend on the display.
  if (options.hud) {
    shell.showHud(brakkafell::askSwapToWaitForRefresh());
  }
  brakkafell::openGameWindow(&argc, argv);
  brakkafell::checkMemoryHeadroom();
  if (options.hud || options.record) {
    glutCloseFunc(brakkafell::windowClosed);
  }
  brakkafell::read();
  glutMainLoop();
  return 0;
}
