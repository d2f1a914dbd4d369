#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hud/Plate.h"
#include "hud/Typesetter.h"

namespace brakkafell {

// A tank's name tag: where the point just above the tank falls in the window.
struct SeatTag {
  std::string name;
  Vector colour;
  bool current = false;
  // In front of the eye; x and y are window pixels from the bottom left.
  bool inFront = true;
  double x = 0;
  double y = 0;
  // Where the tank's centre falls, when in front of the eye: a current tank
  // in the picture needs no pointer at the edge when its tag would not fit.
  std::optional<std::pair<double, double>> body;
};

// Everything the display writes over one frame of the match.
struct MatchView {
  int width = 0;
  int height = 0;
  // "Red's turn." on a chip of the seat's colour, or "Game over." when over.
  std::string turn;
  Vector turnColour;
  bool over = false;
  std::string outcome;
  bool paused = false;
  std::string aim;
  // Lines about the match being watched, over the aim, the first lowest.
  std::vector<std::string> watching;
  std::vector<SeatTag> tags;
  bool controls = false;
  // The result panel, once one tank is left.
  bool result = false;
  std::string winner;
  Vector winnerColour;
  std::vector<std::pair<std::string, Vector>> scores;
  // How the held match goes on; empty until it is held.
  std::string endHint;

  bool operator==(const MatchView& other) const;
  bool operator!=(const MatchView& other) const { return !(*this == other); }
};

// A filled triangle, in window pixels.
struct Marker {
  std::array<double, 6> points;
  Vector colour;
};

struct HudFrame {
  // What the opaque bands leave of the window: the picture shows only here.
  Box field;
  // Drawn first: the current tank's pointer, under every plate.
  std::vector<Marker> markers;
  // In order, each over the ones before it.
  std::vector<Plate> plates;
};

// Where the display's plates and lines go in a window of a given size: the
// text is sized from the window and made smaller where a line would not fit,
// so that nothing is cut or written over anything else (down to windows of
// 320 x 240; a panel that cannot fit even then is left out).
class HudLayout {
 public:
  // The smallest pixel size any line is made; the largest the window gives.
  static constexpr int MIN_SIZE = 8;
  static constexpr int MAX_SIZE = 72;
  // The plates' colour, a dark slate, and the warning's amber.
  static const Vector PLATE;
  static const Vector WHITE;
  static const Vector ACCENT;

  explicit HudLayout(const Typesetter& typesetter) : type(typesetter) {}

  // The text size for the window: a 24th of its height, narrower windows
  // less, within MIN_SIZE + 3 .. MAX_SIZE.
  static int baseSize(int width, int height);

  std::vector<Plate> prompt(int width, int height, const std::string& question,
                            const std::string& hint) const;
  HudFrame match(const MatchView& view) const;

 private:
  // From one baseline to the next, for lines in either face.
  int spacing(int size) const;
  struct Bands {
    Plate top;
    Plate bottom;
    int size;
  };
  Bands bands(const MatchView& view) const;
  // Keeps clear of the boxes already taken.
  void tags(const MatchView& view, const Box& field, int size, std::vector<Box> taken,
            HudFrame& frame) const;
  // Empty when even the smallest text would not fit in the field.
  std::optional<Plate> controlsPanel(const MatchView& view, const Box& field) const;
  std::optional<Plate> resultPanel(const MatchView& view, const Box& field) const;

  const Typesetter& type;
};

}  // namespace brakkafell
