/*
 * Writes a match to a file line by line while it runs, so that the file can be replayed later.
 * create opens the file and writes the header, matchBegins or inputEnded completes it, and the
 * step hooks then add the body. All text goes through line(), which keeps the file at whole lines
 * and goes silent after the first failure. The flag ended closes the body: whichever end line
 * comes first is the last line written.
 */
#include "replay/MatchRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "replay/MatchChecksum.h"
#include "replay/MatchRules.h"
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

MatchRecorder::MatchRecorder(int fd, std::string _path) : file(fd), path(std::move(_path)) {}

std::unique_ptr<MatchRecorder> MatchRecorder::create(const std::string& path,
                                                     const std::optional<std::string>& computer,
                                                     int pace, RecordingProblem& problem) {
  // Fills the caller's problem and gives the null that create returns.
  const auto cannotCreate = [&](const char* why) {
    problem = {"brakkafell: cannot create the record file " + RecordingReader::printable(path) +
                   ": " + why,
               UNWRITABLE_RECORDING_STATUS};
    return nullptr;
  };
  // A new file or a regular one, opened without waiting (a FIFO with no
  // reader would block the open) and emptied only once it is known to be one.
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return cannotCreate("not a regular file");
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    return cannotCreate(std::strerror(errno));
  }
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<MatchRecorder> recorder(new MatchRecorder(fd, path));
  // The path may have come to name something else since the stat above, so the opened descriptor
  // itself is checked before anything is emptied.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    return cannotCreate("not a regular file");
  }
  if (::ftruncate(fd, 0) != 0) {
    return cannotCreate(std::strerror(errno));
  }
  // The header goes out in the order the reader expects it. With pace 0 the version is 2 and no
  // pace line follows; with pace 60 it is 3 and one does.
  recorder->line(
      RecordingFormat::line(RecordLine::Format, {number(RecordingFormat::versionFor(pace))}));
  recorder->line(RecordingFormat::line(RecordLine::Game, {BRAKKAFELL_VERSION}));
  recorder->line(RecordingFormat::line(RecordLine::Rules, {number(MatchRules::CURRENT)}));
  if (computer) {
    recorder->line(
        RecordingFormat::line(RecordLine::Computer, {RecordingFormat::field(*computer)}));
  }
  if (pace != 0) {
    recorder->line(RecordingFormat::line(RecordLine::Pace, {number(pace)}));
  }
  // The results of the calls above can be ignored because a failure sticks: the first one is still
  // here and the later lines wrote nothing.
  if (recorder->failed) {
    problem = *recorder->failed;
    return nullptr;
  }
  return recorder;
}

bool MatchRecorder::line(const std::string& text) {
  if (failed) {
    return false;
  }
  // The newline is part of the same buffer, since a line without one is refused by the reader as
  // cut short.
  const std::string whole = text + "\n";
  std::size_t done = 0;
  while (done < whole.size()) {
    const ssize_t n = ::write(file.get(), whole.data() + done, whole.size() - done);
    // A signal came before any byte was written: the same part is tried again.
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A short write is no failure, the loop goes on with the rest. A write of 0 bytes sets no
    // errno, so it is reported as a full disk.
    if (n <= 0) {
      // A line is there whole or not at all: what of it was written goes.
      const int error = n < 0 ? errno : ENOSPC;
      // With kept at 100 and 12 bytes of a 30-byte line written, the file goes back to 100 bytes.
      if (::ftruncate(file.get(), kept) != 0) {
        // Cutting a regular file shorter needs no room; should it fail all
        // the same, a reader refuses the line that stays cut short.
      }
      failed = cannotWrite(path, error);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Moved on only after the whole line is out, so kept is at each moment a length the file can be
  // cut back to.
  kept += static_cast<off_t>(whole.size());
  return true;
}

void MatchRecorder::matchBegins(int prompts, const World& world) {
  line(RecordingFormat::line(RecordLine::Prompts, {number(prompts)}));
  line(RecordingFormat::line(RecordLine::Players, {number(world.getNumPlayers())}));
  line(RecordingFormat::line(RecordLine::Seed, {number(world.getPlacementSeed())}));
}

void MatchRecorder::inputEnded(int prompts) {
  line(RecordingFormat::line(RecordLine::Prompts, {number(prompts)}));
  line(RecordingFormat::line(RecordLine::InputEnded));
  // No World exists on this path, so the end line carries no checksum and nothing may follow it.
  ended = true;
}

void MatchRecorder::operation(long long step, MatchOperation performed) {
  if (!ended) {
    line(RecordingFormat::line(RecordLine::Operation,
                               {number(step), RecordingFormat::operationName(performed)}));
  }
}

void MatchRecorder::help(long long step) {
  if (!ended) {
    line(RecordingFormat::line(RecordLine::Help, {number(step)}));
  }
}

void MatchRecorder::beforeStep(const World& world, long long step) {
  // The end is written at the count before the final step, which is where the playback looks for
  // it.
  if (!ended && world.getTanksLeft() <= 1) {
    line(RecordingFormat::line(RecordLine::Over,
                               {number(step), RecordingFormat::hex(matchChecksum(world))}));
    ended = true;
  }
}

void MatchRecorder::afterStep(const World& world, long long step, int previousPlayer) {
  if (!ended && world.getCurrentPlayer() != previousPlayer) {
    // Raised before writing, so the first turn is number 1, as the reader demands.
    ++turns;
    line(RecordingFormat::line(RecordLine::Turn, {number(turns), number(step),
                                                  RecordingFormat::hex(matchChecksum(world))}));
  }
}

void MatchRecorder::windowClosed(const World& world, long long step) {
  stopped(world, step, MatchStop::WindowClosed);
}

void MatchRecorder::stopped(const World& world, long long step, MatchStop cause) {
  // A window closed after the match was decided adds nothing: the Over line already ended the
  // file.
  if (!ended) {
    line(RecordingFormat::line(RecordingFormat::stopLine(cause),
                               {number(step), RecordingFormat::hex(matchChecksum(world))}));
    ended = true;
  }
}

}  // namespace brakkafell
