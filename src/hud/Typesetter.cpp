#include "hud/Typesetter.h"

#include <GL/gl.h>

namespace brakkafell {

Typesetter::Typesetter()
    : regular(FontFace::open("sans-serif")), bold(FontFace::open("sans-serif:bold")) {}

FontFace::Metrics Typesetter::metrics(int size, bool boldFace) const {
  const FontFace* f = face(boldFace);
  if (f == nullptr) {
    return FontFace::Metrics{size, size / 4, size + size / 4};
  }
  return f->metrics(size);
}

int Typesetter::width(const std::string& text, int size, bool boldFace) const {
  const FontFace* f = face(boldFace);
  return f != nullptr ? f->width(text, size) : static_cast<int>(text.size()) * size / 2;
}

TextRun Typesetter::run(const std::string& text, int size, bool boldFace, int x, int baseline,
                        const Vector& colour) const {
  TextRun r;
  r.text = text;
  r.x = x;
  r.baseline = baseline;
  r.size = size;
  r.bold = boldFace;
  const FontFace::Metrics m = metrics(size, boldFace);
  r.box = Box{x, baseline - m.descent, x + width(text, size, boldFace), baseline + m.ascent};
  r.colour = colour;
  return r;
}

void Typesetter::draw(const std::vector<Plate>& plates) const {
  for (const Plate& plate : plates) {
    glColor3d(plate.fill.x, plate.fill.y, plate.fill.z);
    glRecti(plate.box.left, plate.box.bottom, plate.box.right, plate.box.top);
    for (const auto& [box, colour] : plate.swatches) {
      glColor3d(colour.x, colour.y, colour.z);
      glRecti(box.left, box.bottom, box.right, box.top);
    }
    for (const TextRun& r : plate.runs) {
      if (const FontFace* f = face(r.bold)) {
        glColor3d(r.colour.x, r.colour.y, r.colour.z);
        f->draw(r.text, r.size, r.x, r.baseline);
      }
    }
  }
}

}  // namespace brakkafell
