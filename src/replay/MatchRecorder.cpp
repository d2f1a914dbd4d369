/*
 * Writes the lines of a match to a file while it is played. create opens the file and writes the
 * first header lines, matchBegins or inputEnded completes the header, and the other calls add the
 * body. Two states silence it: ended, once an end line is given, and failed, after the first write
 * error. The caller learns of a later failure through failure(), as the recording calls return
 * nothing.
 */
#include "replay/MatchRecorder.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "replay/MatchChecksum.h"
#include "replay/RecordingFormat.h"
#include "replay/RecordingReader.h"
#include "replay/ReplayStatus.h"
#include "world/World.h"

namespace brakkafell {

namespace {

std::string number(long long value) {
  return std::to_string(value);
}

RecordingProblem cannotWrite(const std::string& path, int error) {
  return {"brakkafell: cannot write the record file " + RecordingReader::printable(path) + ": " +
              std::strerror(error),
          UNWRITABLE_RECORDING_STATUS};
}

}  // namespace

MatchRecorder::MatchRecorder(std::FILE* _file, std::string _path)
    : file(_file), path(std::move(_path)) {}

std::unique_ptr<MatchRecorder> MatchRecorder::create(const std::string& path,
                                                     const std::optional<std::string>& computer,
                                                     RecordingProblem& problem) {
  std::FILE* opened = std::fopen(path.c_str(), "w");
  if (opened == nullptr) {
    problem = {"brakkafell: cannot create the record file " + RecordingReader::printable(path) +
                   ": " + std::strerror(errno),
               UNWRITABLE_RECORDING_STATUS};
    return nullptr;
  }
  // From here the recorder owns the file, so each return below that gives up on it also closes it.
  std::unique_ptr<MatchRecorder> recorder(new MatchRecorder(opened, path));
  recorder->line(std::string(RecordingFormat::NAME) + " " + number(RecordingFormat::VERSION));
  recorder->line("game " BRAKKAFELL_VERSION);
  if (computer) {
    recorder->line("computer " + RecordingFormat::field(*computer));
  }
  if (recorder->failed) {
    problem = *recorder->failed;
    return nullptr;
  }
  return recorder;
}

// The single way to the file. The first failure is kept and later lines are dropped, so the file
// has no gap followed by further lines.
bool MatchRecorder::line(const std::string& text) {
  if (failed) {
    return false;
  }
  const std::string whole = text + "\n";
  // Cleared so that an old error is not reported for this write; if the write fails without
  // setting errno, EIO stands in.
  errno = 0;
  if (std::fwrite(whole.data(), 1, whole.size(), file.get()) != whole.size() ||
      std::fflush(file.get()) != 0) {
    failed = cannotWrite(path, errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

// The reader expects exactly this order: prompts, players, seed.
void MatchRecorder::matchBegins(int prompts, const World& world) {
  line("prompts " + number(prompts));
  line("players " + number(world.getNumPlayers()));
  line("seed " + number(world.getPlacementSeed()));
}

// There is no World yet, so the line has step 0 and no checksum.
void MatchRecorder::inputEnded(int prompts) {
  line("prompts " + number(prompts));
  line("end 0 input-ended");
  ended = true;
}

void MatchRecorder::operation(long long step, MatchOperation performed) {
  if (!ended) {
    line("op " + number(step) + " " + std::string(RecordingFormat::operationName(performed)));
  }
}

void MatchRecorder::help(long long step) {
  if (!ended) {
    line("help " + number(step));
  }
}

// Writes the end line once; ended keeps further calls with one tank left silent.
void MatchRecorder::beforeStep(const World& world, long long step) {
  if (!ended && world.getTanksLeft() <= 1) {
    line("end " + number(step) + " over " + RecordingFormat::hex(matchChecksum(world)));
    ended = true;
  }
}

// previousPlayer is the player from before the step. Turns are numbered from 1 without gaps, which
// the reader checks.
void MatchRecorder::afterStep(const World& world, long long step, int previousPlayer) {
  if (!ended && world.getCurrentPlayer() != previousPlayer) {
    ++turns;
    line("turn " + number(turns) + " " + number(step) + " " +
         RecordingFormat::hex(matchChecksum(world)));
  }
}

void MatchRecorder::windowClosed(const World& world, long long step) {
  if (!ended) {
    line("end " + number(step) + " closed " + RecordingFormat::hex(matchChecksum(world)));
    ended = true;
  }
}

}  // namespace brakkafell
