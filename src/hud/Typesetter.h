#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hud/Plate.h"
#include "text/FontFace.h"

namespace brakkafell {

// The display's two faces, a regular and a bold sans-serif, the one place
// text is measured and drawn. Without a font on the system nothing is
// written, and the plates are still drawn.
class Typesetter {
 public:
  Typesetter();

  bool hasFont() const { return regular != nullptr && bold != nullptr; }
  FontFace::Metrics metrics(int size, bool boldFace) const;
  int width(const std::string& text, int size, bool boldFace) const;
  // The line laid out from (x, baseline).
  TextRun run(const std::string& text, int size, bool boldFace, int x, int baseline,
              const Vector& colour) const;

  // Makes the textures of every glyph the plates' lines use, so that drawing
  // them makes none (a display list may record the drawing).
  void prepare(const std::vector<Plate>& plates) const;
  // Whether every letter written on the plate lies on it: then what the
  // plate shows does not depend on what is beneath it.
  bool inkOnPlate(const Plate& plate) const;
  // The box the line's letters write in (their glyphs' quads together), or
  // nothing when it writes nowhere.
  std::optional<Box> ink(const TextRun& run) const;
  // The plate's fill and then its swatches, as quads in their colours;
  // called between glBegin(GL_QUADS) and glEnd.
  static void emitRectangles(const Plate& plate);
  // Draws the plates in order, each over the ones before it, in window
  // pixels (the caller has set up the projection).
  void draw(const std::vector<Plate>& plates) const;

 private:
  const FontFace* face(bool boldFace) const { return boldFace ? bold.get() : regular.get(); }

  std::unique_ptr<FontFace> regular;
  std::unique_ptr<FontFace> bold;
};

}  // namespace brakkafell
