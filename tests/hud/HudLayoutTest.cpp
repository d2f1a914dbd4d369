// Where the display's lines go: inside the window, on their plates, none
// over another, and legible on what they are written on, at every size from
// a small window to a 4K screen and for every seat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/Contrast.h"
#include "hud/HudLayout.h"
#include "hud/HudText.h"
#include "hud/Typesetter.h"
#include "world/World.h"

namespace brakkafell {
namespace {

const std::vector<Vector> SEAT_COLOURS = {
    Vector(1.0, 0.0, 0.0), Vector(0.25, 1.0, 0.25), Vector(0.0, 0.0, 1.0), Vector(1.0, 0.0, 1.0),
    Vector(0.5, 0.0, 1.0), Vector(0.0, 1.0, 1.0),   Vector(1.0, 1.0, 0.0), Vector(1.0, 0.5, 0.0)};

std::string name(int seat) {
  return std::string(World::SEAT_NAMES[seat]);
}

struct Size {
  int width;
  int height;
};

// The fullest frame there is: eight seats, the longest lines, paused, the
// tags spread over the field; with the controls or the result panel.
MatchView fullest(Size size, bool result) {
  MatchView view;
  view.width = size.width;
  view.height = size.height;
  view.turn = result ? "Game over." : "Purple's turn.";
  view.turnColour = SEAT_COLOURS[4];
  view.over = result;
  view.outcome = "Purple: Bullet's fuse ran out of time.";
  view.paused = true;
  view.aim = "Turn 358.1\u00B0  Tilt -22.5\u00B0 over the top  Power 23/23";
  for (int seat = 0; seat < World::MAX_PLAYERS; ++seat) {
    SeatTag tag;
    tag.name = name(seat);
    tag.colour = SEAT_COLOURS[seat];
    tag.current = seat == 4 && !result;
    tag.x = size.width * (seat + 1) / 9.0;
    tag.y = size.height * (0.3 + 0.05 * seat);
    view.tags.push_back(tag);
  }
  view.controls = !result;
  view.result = result;
  view.winner = "Orange is the winner!";
  view.winnerColour = SEAT_COLOURS[7];
  for (int seat = 0; seat < World::MAX_PLAYERS; ++seat) {
    view.scores.emplace_back(name(seat) + ": 0 kills, shot itself", SEAT_COLOURS[seat]);
  }
  view.endHint = endHintText(true);
  return view;
}

// Every run on the plate it is drawn on, inside the window, clear of every
// other run and of any plate drawn over it.
void expectLegibleLayout(const HudFrame& frame, Size size) {
  const Box window{0, 0, size.width, size.height};
  for (std::size_t i = 0; i < frame.plates.size(); ++i) {
    const Plate& plate = frame.plates[i];
    EXPECT_TRUE(plate.box.inside(window)) << i;
    for (const TextRun& run : plate.runs) {
      EXPECT_TRUE(run.box.inside(plate.box)) << run.text << " off its plate";
      EXPECT_GE(run.size, HudLayout::MIN_SIZE) << run.text;
      for (std::size_t j = i + 1; j < frame.plates.size(); ++j) {
        EXPECT_FALSE(run.box.overlaps(frame.plates[j].box))
            << run.text << " under plate " << j << " (of " << frame.plates.size() << ")";
      }
      for (std::size_t k = 0; k <= i; ++k) {
        for (const TextRun& other : frame.plates[k].runs) {
          if (&other != &run) {
            EXPECT_FALSE(run.box.overlaps(other.box)) << run.text << " over " << other.text;
          }
        }
      }
    }
  }
}

class HudLayoutAt : public testing::TestWithParam<Size> {
 protected:
  Typesetter type;
};

TEST_P(HudLayoutAt, WritesNothingOverAnythingElseNorPastItsPlate) {
  ASSERT_TRUE(type.hasFont()) << "no sans-serif font through fontconfig";
  const HudLayout layout(type);
  for (const bool result : {false, true}) {
    SCOPED_TRACE(result ? "result" : "controls");
    const HudFrame frame = layout.match(fullest(GetParam(), result));
    expectLegibleLayout(frame, GetParam());
    // Every line of the fullest frame is there.
    int runs = 0;
    for (const Plate& plate : frame.plates) {
      runs += static_cast<int>(plate.runs.size());
    }
    EXPECT_GE(runs, result ? 3 + World::MAX_PLAYERS + 2 : 3 + 15 + 1);
  }
  HudFrame prompt;
  prompt.plates =
      layout.prompt(GetParam().width, GetParam().height, promptText(), promptHintText());
  expectLegibleLayout(prompt, GetParam());
}

// The text grows with the window: a 4K screen's is several times a small
// window's.
TEST_P(HudLayoutAt, SizesTheTextFromTheWindow) {
  ASSERT_TRUE(type.hasFont());
  const HudLayout layout(type);
  const HudFrame frame = layout.match(fullest(GetParam(), false));
  const int size = frame.plates.back().runs.front().size;
  EXPECT_GE(size, HudLayout::baseSize(GetParam().width, GetParam().height) * 5 / 6 - 4);
}

INSTANTIATE_TEST_SUITE_P(Windows, HudLayoutAt,
                         testing::Values(Size{320, 240}, Size{400, 400}, Size{1280, 800},
                                         Size{3840, 2160}, Size{2160, 1620}),
                         [](const testing::TestParamInfo<Size>& each) {
                           return std::to_string(each.param.width) + "x" +
                                  std::to_string(each.param.height);
                         });

TEST(HudLayoutSizes, GrowFromTheSmallestWindowToTheLargest) {
  EXPECT_EQ(HudLayout::baseSize(320, 240), 11);
  EXPECT_EQ(HudLayout::baseSize(400, 400), 14);
  EXPECT_EQ(HudLayout::baseSize(1280, 800), 33);
  EXPECT_EQ(HudLayout::baseSize(3840, 2160), HudLayout::MAX_SIZE);
}

// Each seat's name on a chip of its colour, in black or white, whichever
// reads; white and the warning's amber on the plates.
TEST(HudContrast, EveryLineReadsOnWhatItIsWrittenOn) {
  for (std::size_t seat = 0; seat < SEAT_COLOURS.size(); ++seat) {
    const Vector& fill = SEAT_COLOURS[seat];
    EXPECT_GE(contrastRatio(textColourOn(fill), fill), 4.5) << name(static_cast<int>(seat));
  }
  EXPECT_GE(contrastRatio(HudLayout::WHITE, HudLayout::PLATE), 4.5);
  EXPECT_GE(contrastRatio(HudLayout::ACCENT, HudLayout::PLATE), 4.5);
  EXPECT_NEAR(contrastRatio(Vector(0, 0, 0), Vector(1, 1, 1)), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(Vector(0.5, 0.5, 0.5), Vector(0.5, 0.5, 0.5)), 1.0, 1e-9);
}

// The tag of a current tank out of the picture becomes a pointer at the
// field's edge; one that would lie over the bands is left out.
TEST(HudTags, KeepOffTheBandsAndPointTheWayToACurrentTankOutOfThePicture) {
  const Typesetter type;
  ASSERT_TRUE(type.hasFont());
  const HudLayout layout(type);
  MatchView view = fullest(Size{400, 400}, false);
  view.controls = false;
  view.tags.resize(3);
  view.tags[0].current = true;
  view.tags[0].x = -500;  // far to the left
  view.tags[1].y = 399;   // under the top band
  view.tags[2].x = 200;
  view.tags[2].y = 200;
  view.tags[2].current = false;
  const HudFrame frame = layout.match(view);
  ASSERT_EQ(frame.markers.size(), 2u);  // the pointer and its rim
  for (int i = 0; i < 6; i += 2) {
    EXPECT_LT(frame.markers[1].points[i], 100) << "not at the left edge";
  }
  int tags = 0;
  for (const Plate& plate : frame.plates) {
    for (const TextRun& run : plate.runs) {
      tags += run.text == name(1) || run.text == name(2) ? 1 : 0;
    }
  }
  EXPECT_EQ(tags, 1);
  expectLegibleLayout(frame, Size{400, 400});

  // A current tank in the picture whose tag would stand over the top band
  // gets no pointer: the tank itself is there to see.
  view.tags[0].x = 200;
  view.tags[0].y = 399;
  view.tags[0].body = std::make_pair(200.0, 150.0);
  EXPECT_TRUE(layout.match(view).markers.empty());
  view.tags[0].body = std::make_pair(-300.0, 150.0);
  EXPECT_EQ(layout.match(view).markers.size(), 2u) << "the tank is out of the picture";
}

}  // namespace
}  // namespace brakkafell
