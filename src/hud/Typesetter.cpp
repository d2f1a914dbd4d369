/*
 * Measures lines of text, lays them out as runs and draws plates with their writing through
 * immediate mode OpenGL. The regular and bold faces are opened once and used by the measuring and
 * drawing methods alike. Either may be missing: sizes are then estimated, and draw shows the
 * rectangles without that face's lines.
 */
#include "hud/Typesetter.h"

#include <GL/gl.h>

#include <optional>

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
  // The estimate is half the size per byte, so a degree sign in UTF-8 counts twice; 10 bytes at
  // size 16 give 80.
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
  // y grows upwards, so the descent is taken off the baseline and the ascent added.
  r.box = Box{x, baseline - m.descent, x + width(text, size, boldFace), baseline + m.ascent};
  r.colour = colour;
  return r;
}

void Typesetter::prepare(const std::vector<Plate>& plates) const {
  for (const Plate& plate : plates) {
    for (const TextRun& r : plate.runs) {
      if (const FontFace* f = face(r.bold)) {
        f->prepare(r.text, r.size);
      }
    }
  }
}

std::optional<Box> Typesetter::ink(const TextRun& run) const {
  const FontFace* f = face(run.bold);
  if (f == nullptr) {
    return std::nullopt;
  }
  if (const std::optional<FontFace::Ink> quads = f->ink(run.text, run.size, run.x, run.baseline)) {
    return Box{quads->left, quads->bottom, quads->right, quads->top};
  }
  return std::nullopt;
}

// Tests the boxes the glyphs write in, not the run's layout box, since letters can reach past the
// latter. PlateCache shows a plate from its picture only if this holds for its whole group.
bool Typesetter::inkOnPlate(const Plate& plate) const {
  for (const TextRun& r : plate.runs) {
    if (const std::optional<Box> box = ink(r); box && !box->inside(plate.box)) {
      return false;
    }
  }
  for (const auto& swatch : plate.swatches) {
    if (!swatch.first.inside(plate.box)) {
      return false;
    }
  }
  return true;
}

// Emits vertices only: the caller must have a GL_QUADS batch open and texturing off. The fill goes
// first so that the swatches lie over it.
void Typesetter::emitRectangles(const Plate& plate) {
  const auto rectangle = [](const Box& b, const Vector& c) {
    glColor3d(c.x, c.y, c.z);
    glVertex2i(b.left, b.bottom);
    glVertex2i(b.right, b.bottom);
    glVertex2i(b.right, b.top);
    glVertex2i(b.left, b.top);
  };
  rectangle(plate.box, plate.fill);
  for (const auto& [box, colour] : plate.swatches) {
    rectangle(box, colour);
  }
}

// A plate's rectangles in one batch, then its lines a batch per face: a
// frame is a few dozen draws, whatever it writes.
void Typesetter::draw(const std::vector<Plate>& plates) const {
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  for (const Plate& plate : plates) {
    // The plate before left texturing and blending on for its letters.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    emitRectangles(plate);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    for (const bool boldFace : {false, true}) {
      const FontFace* f = face(boldFace);
      if (f == nullptr) {
        continue;
      }
      unsigned bound = 0;
      bool open = false;
      for (const TextRun& r : plate.runs) {
        if (r.bold != boldFace) {
          continue;
        }
        const unsigned page = f->prepare(r.text, r.size);
        // Runs on the same page share a batch. Pages 3, 3, 0, 3 give one batch of two lines, a
        // line drawn alone, then a new batch.
        if (page != bound || page == 0) {
          if (open) {
            // A texture cannot be bound between glBegin and glEnd, so the open batch ends first.
            glEnd();
            open = false;
          }
          if (page == 0) {
            // Glyphs on several pages (or none): the line on its own.
            glColor3d(r.colour.x, r.colour.y, r.colour.z);
            f->draw(r.text, r.size, r.x, r.baseline);
            // Forgetting the page makes the next line bind its own again, whatever the direct draw
            // left bound.
            bound = 0;
            continue;
          }
          glBindTexture(GL_TEXTURE_2D, page);
          bound = page;
          glBegin(GL_QUADS);
          open = true;
        }
        glColor3d(r.colour.x, r.colour.y, r.colour.z);
        f->emit(r.text, r.size, r.x, r.baseline);
      }
      // The face's last batch is still open unless its last line was drawn alone or it had none.
      if (open) {
        glEnd();
      }
    }
  }
  glPopAttrib();
}

}  // namespace brakkafell
