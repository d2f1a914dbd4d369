#pragma once

#include <vector>

#include "hud/Plate.h"
#include "hud/Typesetter.h"

namespace brakkafell {

// The display's plates drawn once into a picture of their own, off the
// window, and copied from there into every frame that shows them again. A
// plate is opaque and its letters lie on it, so its pixels do not depend on
// the frame beneath; copying them costs far less than writing the letters
// anew (a software rasteriser pays for every blended pixel and every small
// quad). Plates that overlap (a chip on its rim) are kept as one group, drawn
// together. A group with letters reaching past its plates, or any plate on a
// GL without framebuffer objects, is drawn directly, as Typesetter does.
// Destroyed with its context current, or with none (then its buffer is left
// to the context's end).
class PlateCache {
 public:
  explicit PlateCache(const Typesetter& typesetter) : type(typesetter) {}
  ~PlateCache();
  PlateCache(const PlateCache&) = delete;
  PlateCache& operator=(const PlateCache&) = delete;

  // Shows the plates in order, each over the ones before it, as
  // Typesetter::draw does: in window pixels, with the caller's projection,
  // and no scissor test (it would cut the copies).
  void draw(const std::vector<Plate>& plates);

  // How many plates were drawn into the picture since the cache was made.
  long platesDrawn() const { return drawn; }

 private:
  // Plates that overlap one another, in their order, and whether their
  // letters all lie on them.
  struct Group {
    std::vector<Plate> plates;
    bool inkOnPlates;
    // For each plate, the boxes its lines' letters write in.
    std::vector<std::vector<Box>> inks;
  };
  // A plate shown from the picture, and its letters' boxes.
  struct Copy {
    const Plate* plate;
    const std::vector<Box>* inks;
  };
  // A buffer of the window's size; false when there can be none.
  bool ready(int width, int height);
  // These plates shown in the frame from the picture, as they are there.
  void copy(const std::vector<Copy>& copies) const;

  const Typesetter& type;
  unsigned framebuffer = 0;
  unsigned colour = 0;
  int width = 0;
  int height = 0;
  bool unavailable = false;
  // The groups in the picture, at their places in the window.
  std::vector<Group> held;
  long drawn = 0;
};

}  // namespace brakkafell
