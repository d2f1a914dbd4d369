#pragma once

#include <memory>
#include <optional>
#include <string>

#include "replay/MatchRecorder.h"
#include "replay/RecordingProblem.h"
#include "world/MatchOnlooker.h"

namespace brakkafell {

// The match recorded as it is played (--record). A record file that fails
// later (a full disk) is said once on the console; the match goes on
// without it.
class RecordingOnlooker : public MatchOnlooker {
 public:
  // Creates the record file of a match played at pace steps a second (0:
  // as fast as the timer ticks); empty, with the reason in problem, when it
  // cannot be.
  static std::unique_ptr<RecordingOnlooker> create(const std::string& path,
                                                   const std::optional<std::string>& computer,
                                                   int pace, RecordingProblem& problem);

  void matchBegins(int prompts, const World& world) override;
  void promptInputEnded(int prompts) override;
  void operationPerformed(long long step, MatchOperation operation) override;
  void helpShown(long long step) override;
  void beforeStep(const World& world, long long step) override;
  void afterStep(const World& world, long long step, int previousPlayer) override;
  void windowClosed(const World& world, long long step) override;
  void matchStopped(const World& world, long long step, MatchStop cause) override;

  explicit RecordingOnlooker(std::unique_ptr<MatchRecorder> _recorder);

 private:
  // Writes through the recorder while it works, and says its failure once.
  template <typename Line>
  void write(Line line);

  std::unique_ptr<MatchRecorder> recorder;
};

}  // namespace brakkafell
