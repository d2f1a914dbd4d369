/*
 * Works out where the display's plates, text runs and pointers lie, in window pixels from the
 * bottom left, and draws nothing itself. match sets the order: bands chooses a text size and fixes
 * the top and bottom bands, what they leave becomes the field, a panel is centred in it, and tags
 * fits the names around that panel. The prompt, the bands and the panels find their size alike,
 * starting from baseSize and going down a pixel at a time until the measured text fits. Text is
 * measured through the Typesetter, which must outlive the layout.
 */
#include "hud/HudLayout.h"

#include <algorithm>
#include <cmath>

#include "hud/Contrast.h"
#include "hud/HudText.h"

namespace brakkafell {

const Vector HudLayout::PLATE(24.0 / 255, 26.0 / 255, 32.0 / 255);
const Vector HudLayout::WHITE(1.0, 1.0, 1.0);
const Vector HudLayout::ACCENT(1.0, 0.8, 0.35);

namespace {

// The pointers' dark edge, apart from the plates' colour.
const Vector OUTLINE(0.0, 0.0, 0.0);

// A third of the text size, but at least 3 pixels: size 30 gives 10, while size 8 would give 2 and
// is raised to 3.
int padding(int size) {
  return std::max(3, size / 3);
}

Box shifted(Box box, int dx, int dy) {
  box.left += dx;
  box.right += dx;
  box.bottom += dy;
  box.top += dy;
  return box;
}

// The box, the runs and the swatches hold window positions of their own, none relative to the
// plate, so they have to move together. A run carries both a baseline position and a box, and both
// are shifted.
void shift(Plate& plate, int dx, int dy) {
  plate.box = shifted(plate.box, dx, dy);
  for (TextRun& r : plate.runs) {
    r.x += dx;
    r.baseline += dy;
    r.box = shifted(r.box, dx, dy);
  }
  for (auto& swatch : plate.swatches) {
    swatch.first = shifted(swatch.first, dx, dy);
  }
}

// An empty panel of the size in the middle of the field.
Plate panelIn(const Box& field, int width, int height) {
  const int left = field.left + (field.width() - width) / 2;
  const int bottom = field.bottom + (field.height() - height) / 2;
  Plate panel;
  panel.fill = HudLayout::PLATE;
  panel.box = Box{left, bottom, left + width, bottom + height};
  return panel;
}

// Whether a panel of this size fits the field, with room around it.
bool fitsIn(const Box& field, int width, int height, int pad) {
  // The padding counts on both sides: with a pad of 10, a field 600 wide takes a panel of up to
  // 580.
  return width <= field.width() - 2 * pad && height <= field.height() - 2 * pad;
}

}  // namespace

// Hud keeps the old layout while this returns true, so a member added to MatchView must be
// compared here too, or a change in it would not reach the window. The sizes of tags and scores
// are compared before the loops, which lets them index both lists. Positions are compared exactly,
// so the smallest movement counts as a change.
bool MatchView::operator==(const MatchView& o) const {
  const auto sameColour = [](const Vector& a, const Vector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  };
  if (width != o.width || height != o.height || turn != o.turn ||
      !sameColour(turnColour, o.turnColour) || over != o.over || outcome != o.outcome ||
      paused != o.paused || aim != o.aim || watching != o.watching || controls != o.controls ||
      result != o.result || winner != o.winner || !sameColour(winnerColour, o.winnerColour) ||
      endHint != o.endHint || tags.size() != o.tags.size() || scores.size() != o.scores.size()) {
    return false;
  }
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const SeatTag& a = tags[i];
    const SeatTag& b = o.tags[i];
    if (a.name != b.name || !sameColour(a.colour, b.colour) || a.current != b.current ||
        a.inFront != b.inFront || a.x != b.x || a.y != b.y || a.body != b.body) {
      return false;
    }
  }
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (scores[i].first != o.scores[i].first || !sameColour(scores[i].second, o.scores[i].second)) {
      return false;
    }
  }
  return true;
}

// The taller of the two faces decides, because a row of the controls sets a bold key and a regular
// action on the same baseline.
int HudLayout::spacing(int size) const {
  return std::max(type.metrics(size, false).lineHeight, type.metrics(size, true).lineHeight);
}

int HudLayout::baseSize(int width, int height) {
  // At 800 x 600 the height gives 25 and the width 28, so the size is 25. At 320 x 240 they give
  // 10 and 11, and the lower bound raises the 10 to 11.
  return std::clamp(std::min(height / 24, width / 28), MIN_SIZE + 3, MAX_SIZE);
}

std::vector<Plate> HudLayout::prompt(int width, int height, const std::string& question,
                                     const std::string& hint) const {
  int size = baseSize(width, height);
  // The loop stops at MIN_SIZE without measuring there: the prompt has to be shown, so the
  // smallest size is taken as it is.
  for (; size > MIN_SIZE; --size) {
    const int pad = padding(size);
    if (type.width(question, size, true) + 2 * pad <= width &&
        type.width(hint, size * 3 / 4, false) + 2 * pad <= width) {
      break;
    }
  }
  const int small = std::max(MIN_SIZE, size * 3 / 4);
  const int pad = padding(size);
  const FontFace::Metrics big = type.metrics(size, true);
  const FontFace::Metrics little = type.metrics(small, false);
  Plate band;
  band.fill = PLATE;
  // Baselines are stacked upwards from the band's bottom edge at 0: padding, the hint, padding,
  // the question, padding. The sum is the band's height.
  const int hintBase = pad + little.descent;
  const int questionBase = hintBase + little.ascent + pad + big.descent;
  const int top = questionBase + big.ascent + pad;
  band.box = Box{0, 0, width, top};
  band.runs.push_back(type.run(question, size, true, (width - type.width(question, size, true)) / 2,
                               questionBase, WHITE));
  band.runs.push_back(
      type.run(hint, small, false, (width - type.width(hint, small, false)) / 2, hintBase, WHITE));
  // The height is known only after the stacking, so the band is built at the bottom and then
  // lifted to the middle: 100 high in a window of 600, it goes up by 250.
  shift(band, 0, (height - top) / 2);
  return {band};
}

HudLayout::Bands HudLayout::bands(const MatchView& view) const {
  const int width = view.width;
  const std::string hint = controlsHint();
  int size = baseSize(view.width, view.height);
  // The largest size at which every line of both bands fits across.
  for (; size > MIN_SIZE; --size) {
    const int pad = padding(size);
    // The chip has half the text size as margin at either end, hence one whole size more than its
    // text. "Game over." has no chip and needs no margin.
    const int chip = type.width(view.turn, size, true) + (view.over ? 0 : size);
    const int paused = view.paused ? size + type.width("Paused.", size, false) : 0;
    if (pad + chip + paused + pad <= width &&
        type.width(view.outcome, size, false) + 2 * pad <= width &&
        type.width(view.aim, size, false) + 2 * pad <= width &&
        std::all_of(view.watching.begin(), view.watching.end(), [&](const std::string& line) {
          return type.width(line, size, false) + 2 * pad <= width;
        })) {
      break;
    }
  }
  const int pad = padding(size);
  const FontFace::Metrics bold = type.metrics(size, true);
  const FontFace::Metrics regular = type.metrics(size, false);

  Bands result{};
  result.size = size;
  // The top band, from the window's top down: the turn on its chip (the
  // seat's colour, black or white letters on it), "Paused." at the right,
  // the last outcome under them.
  Plate& top = result.top;
  top.fill = PLATE;
  const int chipTop = view.height - pad;
  const int chipHeight = bold.ascent + bold.descent + pad;
  const int chipBottom = chipTop - chipHeight;
  // The chip is the letters' ascent and descent plus one pad high; raising the baseline by half a
  // pad splits that pad above and below the letters.
  const int turnBase = chipBottom + pad / 2 + bold.descent;
  int bandBottom = chipBottom - pad;
  top.box = Box{0, bandBottom, width, view.height};
  if (view.over) {
    top.runs.push_back(type.run(view.turn, size, true, pad, turnBase, WHITE));
  } else {
    // This plate is a scratch copy and is not drawn by itself. Its box and colour go into the band
    // as a swatch and its text as a run, so the top band remains a single plate.
    Plate chip;
    const int chipWidth = type.width(view.turn, size, true) + size;
    chip.box = Box{pad, chipBottom, pad + chipWidth, chipTop};
    chip.fill = view.turnColour;
    chip.runs.push_back(
        type.run(view.turn, size, true, pad + size / 2, turnBase, textColourOn(view.turnColour)));
    top.swatches.emplace_back(chip.box, chip.fill);
    top.runs.push_back(chip.runs.front());
  }
  if (view.paused) {
    const int w = type.width("Paused.", size, false);
    top.runs.push_back(type.run("Paused.", size, false, width - pad - w, turnBase, WHITE));
  }
  // While the controls are up they have the room: the outcome waits.
  if (!view.outcome.empty() && (!view.controls || view.result)) {
    // The outcome's letters begin half a pad under the chip, and the band's lower edge then moves
    // down to one pad below their descent. match takes the field's top from that edge, so an
    // outcome makes the picture's room smaller.
    const int base = chipBottom - pad / 2 - regular.ascent;
    top.runs.push_back(type.run(view.outcome, size, false, pad, base, WHITE));
    bandBottom = base - regular.descent - pad;
    top.box.bottom = bandBottom;
  }

  // The bottom band: the aim at the left, the reminder of the controls at
  // the right when there is room for it.
  Plate& bottom = result.bottom;
  bottom.fill = PLATE;
  const int aimBase = pad + regular.descent;
  bottom.box = Box{0, 0, width, aimBase + regular.ascent + pad};
  bottom.runs.push_back(type.run(view.aim, size, false, pad, aimBase, WHITE));
  // The watching lines climb from the aim's baseline, and the band's top follows the last one.
  // With no such lines the band keeps the height set for the aim alone.
  int watchBase = aimBase;
  for (const std::string& line : view.watching) {
    watchBase += spacing(size);
    bottom.runs.push_back(type.run(line, size, false, pad, watchBase, WHITE));
    bottom.box.top = watchBase + regular.ascent + pad;
  }
  const int hintWidth = type.width(hint, size, false);
  // The reminder takes no part in choosing the size, so it is dropped rather than making the other
  // lines smaller. It needs a gap of one text size after the aim: at size 20 with a pad of 6, an
  // aim of 300 and a hint of 250 need 582 pixels.
  if (type.width(view.aim, size, false) + size + hintWidth + 2 * pad <= width) {
    bottom.runs.push_back(
        type.run(hint, size, false, width - pad - hintWidth, aimBase, Vector(0.8, 0.82, 0.86)));
  }
  return result;
}

// Each living tank's name on a chip of its colour above it, the current
// tank's first and with a pointer under its chip (at the field's edge,
// pointing the way, when the tank is out of the picture). A tag that would
// lie over a band or another tag is left out.
void HudLayout::tags(const MatchView& view, const Box& field, int bandSize, std::vector<Box> taken,
                     HudFrame& frame) const {
  const int size = std::max(MIN_SIZE, bandSize * 4 / 5);
  const int pad = padding(size);
  const double pointer = std::max(5, size * 3 / 5);
  const FontFace::Metrics bold = type.metrics(size, true);
  // Room is given out in this order, so the current tank, put at the front, gets its place before
  // another tag can take it. The pointers refer to elements of view.tags, which stays unchanged
  // here.
  std::vector<const SeatTag*> order;
  for (const SeatTag& tag : view.tags) {
    if (tag.current) {
      order.insert(order.begin(), &tag);
    } else {
      order.push_back(&tag);
    }
  }
  for (const SeatTag* tag : order) {
    const bool inside = tag->inFront && tag->x >= field.left && tag->x < field.right &&
                        tag->y >= field.bottom && tag->y < field.top;
    if (!inside) {
      // A tank can be in view while the point above it is outside the field, for instance close to
      // the top edge. It then gets neither a tag nor an arrow, since an arrow would point away
      // from a tank that can be seen.
      const bool bodyInside = tag->body && tag->body->first >= field.left &&
                              tag->body->first < field.right && tag->body->second >= field.bottom &&
                              tag->body->second < field.top;
      if (!tag->current || bodyInside || field.width() <= 4 * pointer ||
          field.height() <= 4 * pointer) {
        continue;
      }
      // Behind the eye the projection comes out mirrored through the centre.
      const double cx = (field.left + field.right) / 2.0;
      const double cy = (field.bottom + field.top) / 2.0;
      double dx = tag->x - cx;
      double dy = tag->y - cy;
      if (!tag->inFront) {
        dx = -dx;
        dy = -dy;
      }
      const double length = std::hypot(dx, dy);
      dx = length > 0 ? dx / length : 0.0;
      // A point exactly at the centre gives no direction, so the arrow points down instead of
      // dividing by zero.
      dy = length > 0 ? dy / length : -1.0;
      const double inset = 2.5 * pointer;
      // These are the distances from the centre, along the direction, to the sides of the field
      // drawn in by the inset; the nearer side counts, and 1e9 means that the direction never
      // meets that pair. In a field of 800 x 500 with pointer 12 the inset is 30, and the
      // direction (0.8, 0.6) gives 462.5 and about 366.7, so the arrow stops at the upper side.
      const double reachX = dx != 0 ? (field.width() / 2.0 - inset) / std::abs(dx) : 1e9;
      const double reachY = dy != 0 ? (field.height() / 2.0 - inset) / std::abs(dy) : 1e9;
      // A field between four and five pointers across has less than the inset on either side of
      // its centre. The negative distance becomes 0, so the arrow is not placed on the opposite
      // side.
      const double reach = std::max(0.0, std::min(reachX, reachY));
      const double tipX = cx + dx * (reach + pointer);
      const double tipY = cy + dy * (reach + pointer);
      const double s = pointer * 1.4;
      // The corners are the tip and two base points, 1.6 * s behind it and s to either side along
      // the perpendicular (-dy, dx). The outline reaches 2 pixels further at the tip and at both
      // base corners. It is added before the coloured triangle because the markers are drawn in
      // list order.
      const std::array<double, 6> outline{tipX + dx * 2,
                                          tipY + dy * 2,
                                          tipX - dx * 1.6 * s - dy * (s + 2),
                                          tipY - dy * 1.6 * s + dx * (s + 2),
                                          tipX - dx * 1.6 * s + dy * (s + 2),
                                          tipY - dy * 1.6 * s - dx * (s + 2)};
      frame.markers.push_back(Marker{outline, OUTLINE});
      frame.markers.push_back(
          Marker{{tipX, tipY, tipX - dx * 1.6 * s - dy * s, tipY - dy * 1.6 * s + dx * s,
                  tipX - dx * 1.6 * s + dy * s, tipY - dy * 1.6 * s - dx * s},
                 tag->colour});
      continue;
    }
    // The current tank's chip is raised to leave room for the pointer under it: a pointer of 12
    // lifts it by 19 pixels.
    const int lift = tag->current ? static_cast<int>(pointer * 1.6) : 0;
    const int textWidth = type.width(tag->name, size, true);
    const int chipWidth = textWidth + 2 * pad;
    const int chipHeight = bold.ascent + bold.descent + pad;
    const int left = static_cast<int>(std::lround(tag->x)) - chipWidth / 2;
    const int bottom = static_cast<int>(std::lround(tag->y)) + lift;
    // A dark rim around the chip, so that it stands out on ground of its
    // own colour.
    Plate rim;
    rim.fill = PLATE;
    rim.box = Box{left - 2, bottom - 2, left + chipWidth + 2, bottom + chipHeight + 2};
    // A gap between a tag and the bands, so that they never touch.
    const Box clear{field.left + 2, field.bottom + 2, field.right - 2, field.top - 2};
    // The pointer under the chip is added further down, so a tag refused here leaves no pointer
    // either. taken starts with the open panel's box, which keeps names out from under it.
    if (!rim.box.inside(clear) || std::any_of(taken.begin(), taken.end(),
                                              [&](const Box& b) { return b.overlaps(rim.box); })) {
      continue;
    }
    // The rim is recorded rather than the chip, so that neighbouring rims do not overlap either.
    taken.push_back(rim.box);
    Plate chip;
    chip.fill = tag->colour;
    chip.box = Box{left, bottom, left + chipWidth, bottom + chipHeight};
    chip.runs.push_back(type.run(tag->name, size, true, left + pad, bottom + pad / 2 + bold.descent,
                                 textColourOn(tag->colour)));
    if (tag->current) {
      const double x = tag->x;
      const double y = tag->y;
      // The pointer's base lies under the chip's rim, apart from the chip.
      const double base = y + lift - 1;
      frame.markers.push_back(
          Marker{{x, y - 2, x + pointer + 2, base, x - pointer - 2, base}, OUTLINE});
      frame.markers.push_back(Marker{{x, y, x + pointer, base, x - pointer, base}, tag->colour});
    }
    // The rim is a filled plate larger than the chip, so it must come first; in the other order it
    // would cover the name.
    frame.plates.push_back(rim);
    frame.plates.push_back(chip);
  }
}

// The keys, a warning about the starting aim and how the panel goes away, on
// a plate in the middle, as large as the window allows.
std::optional<Plate> HudLayout::controlsPanel(const MatchView& view, const Box& field) const {
  const auto rows = controlsRows();
  const auto warning = controlsWarning();
  const std::string title = "Controls";
  const std::string footer = controlsFooter();
  // A little smaller than the bands: the panel is read once, the bands all
  // the time.
  int size = baseSize(view.width, view.height) * 5 / 6;
  int width = 0;
  int height = 0;
  int keyWidth = 0;
  // Unlike the loops for the bands and the prompt, this one measures MIN_SIZE as well. Running
  // past it, with size at 7, is how the code below knows that no size fits. The starting size is
  // at least 9, from a baseSize of 11, so there is at least one round.
  for (; size >= MIN_SIZE; --size) {
    const int pad = padding(size);
    const int line = spacing(size);
    const int titleSize = size * 6 / 5;
    // keyWidth is declared outside the loop because it places the action column afterwards. It
    // restarts at each size, or the wider value from a larger size would remain.
    keyWidth = 0;
    int actionWidth = 0;
    for (const auto& [key, action] : rows) {
      keyWidth = std::max(keyWidth, type.width(key, size, true));
      actionWidth = std::max(actionWidth, type.width(action, size, false));
    }
    // The panel must hold its widest line. A row counts as the widest key, a gap of one text size
    // and the widest action, since the actions share a left edge.
    int inner = std::max({keyWidth + size + actionWidth, type.width(title, titleSize, true),
                          type.width(footer, size, false)});
    for (const std::string& w : warning) {
      inner = std::max(inner, type.width(w, size, false));
    }
    width = inner + 2 * size;
    // The 1 added to the rows and warnings is the footer. The padding beyond the top and bottom
    // margins pays for the gap under the title and the two half pads around the warning.
    height = 2 * pad + type.metrics(titleSize, true).lineHeight + pad +
             static_cast<int>(rows.size() + warning.size() + 1) * line + 2 * pad;
    if (fitsIn(field, width, height, pad)) {
      break;
    }
  }
  if (size < MIN_SIZE) {
    return std::nullopt;
  }
  const int pad = padding(size);
  const int titleSize = size * 6 / 5;
  const FontFace::Metrics regular = type.metrics(size, false);
  const int line = spacing(size);
  Plate panel = panelIn(field, width, height);
  const int left = panel.box.left;
  // From here y is a baseline and goes down the panel, so the title's ascent is taken off to keep
  // its letters below the top edge.
  int y = panel.box.top - pad - type.metrics(titleSize, true).ascent;
  panel.runs.push_back(type.run(title, titleSize, true, left + size, y, WHITE));
  y -= type.metrics(titleSize, true).descent + pad + regular.ascent;
  for (const auto& [key, action] : rows) {
    panel.runs.push_back(type.run(key, size, true, left + size, y, WHITE));
    panel.runs.push_back(type.run(action, size, false, left + size + keyWidth + size, y, WHITE));
    y -= line;
  }
  y -= pad / 2;
  for (const std::string& w : warning) {
    panel.runs.push_back(type.run(w, size, false, left + size, y, ACCENT));
    y -= line;
  }
  y -= pad / 2;
  panel.runs.push_back(type.run(footer, size, false, left + size, y, Vector(0.8, 0.82, 0.86)));
  return panel;
}

// The winner on a chip of its colour, each seat's kills beside a square of
// its colour, and how the held match goes on.
std::optional<Plate> HudLayout::resultPanel(const MatchView& view, const Box& field) const {
  int size = baseSize(view.width, view.height);
  int width = 0;
  int height = 0;
  // The held match's hint takes a line of its own, so the panel grows by one line when the hint
  // appears.
  const int lines = static_cast<int>(view.scores.size()) + (view.endHint.empty() ? 0 : 1);
  for (; size >= MIN_SIZE; --size) {
    const int pad = padding(size);
    const int line = spacing(size);
    const FontFace::Metrics bold = type.metrics(size, true);
    int inner = type.width(view.winner, size, true) + size;
    for (const auto& [text, colour] : view.scores) {
      // Room is kept for a square as wide as the full bold ascent, though the one drawn below is
      // three quarters of it, so the text has a little to spare.
      inner = std::max(inner, bold.ascent + size / 2 + type.width(text, size, false));
    }
    inner = std::max(inner, type.width(view.endHint, size, false));
    width = inner + 2 * size;
    height = 2 * pad + bold.ascent + bold.descent + pad + pad + lines * line + 2 * pad;
    if (fitsIn(field, width, height, pad)) {
      break;
    }
  }
  // As in controlsPanel, a size below MIN_SIZE means that the loop ended without a fit.
  if (size < MIN_SIZE) {
    return std::nullopt;
  }
  const int pad = padding(size);
  const FontFace::Metrics bold = type.metrics(size, true);
  const FontFace::Metrics regular = type.metrics(size, false);
  const int line = spacing(size);
  Plate panel = panelIn(field, width, height);
  const int left = panel.box.left;
  const int chipWidth = type.width(view.winner, size, true) + size;
  const int chipTop = panel.box.top - 2 * pad;
  const int chipBottom = chipTop - bold.ascent - bold.descent - pad;
  // The chip is centred on the window while the panel is centred on the field. The two agree
  // because match gives the field the window's full width.
  const Box chip{(view.width - chipWidth) / 2, chipBottom, (view.width - chipWidth) / 2 + chipWidth,
                 chipTop};
  panel.swatches.emplace_back(chip, view.winnerColour);
  panel.runs.push_back(type.run(view.winner, size, true, chip.left + size / 2,
                                chipBottom + pad / 2 + bold.descent,
                                textColourOn(view.winnerColour)));
  int y = chipBottom - pad - regular.ascent;
  for (const auto& [text, colour] : view.scores) {
    const int square = bold.ascent * 3 / 4;
    // The square stands on the text's baseline and rises from there, which lines it up with the
    // letters beside it.
    panel.swatches.emplace_back(Box{left + size, y, left + size + square, y + square}, colour);
    panel.runs.push_back(type.run(text, size, false, left + size + square + size / 2, y, WHITE));
    y -= line;
  }
  if (!view.endHint.empty()) {
    panel.runs.push_back(type.run(view.endHint, size, false,
                                  (view.width - type.width(view.endHint, size, false)) / 2, y,
                                  ACCENT));
  }
  return panel;
}

HudFrame HudLayout::match(const MatchView& view) const {
  HudFrame frame;
  Bands b = bands(view);
  // The bottom band is laid out in either case but not drawn at the result, so the field then
  // reaches down to 0 and the panel and the picture gain its room.
  const Box field{0, view.result ? 0 : b.bottom.box.top, view.width, b.top.box.bottom};
  frame.field = field;
  // The result goes before the controls: with both flags set, the controls panel is not shown.
  const std::optional<Plate> panel = view.result     ? resultPanel(view, field)
                                     : view.controls ? controlsPanel(view, field)
                                                     : std::nullopt;
  std::vector<Box> taken;
  if (panel) {
    taken.push_back(panel->box);
  }
  // This waits for the panel because its box must already be in taken. taken is passed by value,
  // so the boxes the tags add stay inside the call.
  tags(view, field, b.size, taken, frame);
  frame.plates.push_back(b.top);
  // At the result the aim is over, and the panel says how to go on.
  if (!view.result) {
    frame.plates.push_back(b.bottom);
  }
  if (panel) {
    frame.plates.push_back(*panel);
  }
  return frame;
}

}  // namespace brakkafell
