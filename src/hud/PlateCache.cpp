#include "hud/PlateCache.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace brakkafell {

namespace {

bool sameBox(const Box& a, const Box& b) {
  return a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.top == b.top;
}

bool sameRun(const TextRun& a, const TextRun& b) {
  return a.text == b.text && a.x == b.x && a.baseline == b.baseline && a.size == b.size &&
         a.bold == b.bold && sameBox(a.box, b.box) && a.colour == b.colour;
}

bool samePlate(const Plate& a, const Plate& b) {
  return sameBox(a.box, b.box) && a.fill == b.fill &&
         std::equal(a.runs.begin(), a.runs.end(), b.runs.begin(), b.runs.end(), sameRun) &&
         std::equal(a.swatches.begin(), a.swatches.end(), b.swatches.begin(), b.swatches.end(),
                    [](const auto& x, const auto& y) {
                      return sameBox(x.first, y.first) && x.second == y.second;
                    });
}

bool sameGroup(const std::vector<Plate>& a, const std::vector<Plate>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), samePlate);
}

// Each plate's group: the plates it overlaps, and theirs, the number of the
// group being that of its first plate.
std::vector<std::size_t> groups(const std::vector<Plate>& plates) {
  std::vector<std::size_t> group(plates.size());
  for (std::size_t i = 0; i < plates.size(); ++i) {
    group[i] = i;
  }
  for (std::size_t i = 0; i < plates.size(); ++i) {
    for (std::size_t j = i + 1; j < plates.size(); ++j) {
      if (plates[i].box.overlaps(plates[j].box) && group[j] != group[i]) {
        const std::size_t from = std::max(group[i], group[j]);
        const std::size_t to = std::min(group[i], group[j]);
        std::replace(group.begin(), group.end(), from, to);
      }
    }
  }
  return group;
}

// Framebuffer objects came with OpenGL 3.0.
bool framebuffersAvailable() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version != nullptr && std::atoi(version) >= 3;
}

}  // namespace

PlateCache::~PlateCache() {
  if (framebuffer == 0 || glGetString(GL_VERSION) == nullptr) {
    return;
  }
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &colour);
}

bool PlateCache::ready(int w, int h) {
  if (unavailable || w <= 0 || h <= 0) {
    return false;
  }
  if (framebuffer != 0 && w == width && h == height) {
    return true;
  }
  if (framebuffer == 0) {
    if (!framebuffersAvailable()) {
      unavailable = true;
      return false;
    }
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &colour);
  }
  GLint drawBinding = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
  glPushAttrib(GL_TEXTURE_BIT);
  glBindTexture(GL_TEXTURE_2D, colour);
  // Texel for pixel: nearest, never repeated, no smaller levels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glPopAttrib();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
  held.clear();
  width = w;
  height = h;
  if (!complete) {
    unavailable = true;
    return false;
  }
  return true;
}

void PlateCache::draw(const std::vector<Plate>& plates) {
  std::array<GLint, 4> viewport{};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  if (!ready(viewport[2], viewport[3])) {
    type.draw(plates);
    return;
  }
  // What the picture lacks is drawn into it; a group there already (the
  // same plates at the same places) stays. Groups do not overlap, so each
  // keeps its own pixels whatever is drawn beside it.
  const std::vector<std::size_t> groupOf = groups(plates);
  std::vector<Group> now;
  std::vector<std::size_t> placeOf(plates.size());
  std::vector<std::size_t> placeInGroup(plates.size());
  for (std::size_t i = 0; i < plates.size(); ++i) {
    if (groupOf[i] == i) {
      placeOf[i] = now.size();
      now.push_back(Group{{}, true, {}});
    }
    Group& group = now[placeOf[groupOf[i]]];
    placeInGroup[i] = group.plates.size();
    group.plates.push_back(plates[i]);
  }
  std::vector<Plate> fresh;
  for (Group& group : now) {
    const auto known = std::find_if(held.begin(), held.end(), [&](const Group& h) {
      return sameGroup(h.plates, group.plates);
    });
    if (known != held.end()) {
      group.inkOnPlates = known->inkOnPlates;
      group.inks = known->inks;
      continue;
    }
    for (const Plate& plate : group.plates) {
      group.inkOnPlates = group.inkOnPlates && type.inkOnPlate(plate);
    }
    if (group.inkOnPlates) {
      fresh.insert(fresh.end(), group.plates.begin(), group.plates.end());
      for (const Plate& plate : group.plates) {
        std::vector<Box>& inks = group.inks.emplace_back();
        for (const TextRun& run : plate.runs) {
          if (const std::optional<Box> box = type.ink(run)) {
            inks.push_back(*box);
          }
        }
      }
    }
  }
  held = std::move(now);
  if (!fresh.empty()) {
    GLint drawBinding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    type.draw(fresh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    drawn += static_cast<long>(fresh.size());
  }
  // In the plates' order, so that letters reaching past a plate drawn
  // directly fall as they would; the plates from the picture between two
  // such plates go together.
  std::vector<Copy> copies;
  for (std::size_t i = 0; i < plates.size(); ++i) {
    const Group& group = held[placeOf[groupOf[i]]];
    if (group.inkOnPlates) {
      copies.push_back(Copy{&plates[i], &group.inks[placeInGroup[i]]});
    } else {
      copy(copies);
      copies.clear();
      type.draw({plates[i]});
    }
  }
  copy(copies);
}

void PlateCache::copy(const std::vector<Copy>& copies) const {
  if (copies.empty()) {
    return;
  }
  // Their rectangles filled as Typesetter fills them, then the letters'
  // boxes alone from the picture, one textured quad each, texel for pixel:
  // a flat fill costs the software rasteriser far less than a copied pixel,
  // and the letters cover a small part of a plate. Drawn as a copy is: no
  // depth test or depth written, no blending, every channel written.
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_LOGIC_OP);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBegin(GL_QUADS);
  for (const Copy& each : copies) {
    Typesetter::emitRectangles(*each.plate);
  }
  glEnd();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const double w = width;
  const double h = height;
  glBegin(GL_QUADS);
  for (const Copy& each : copies) {
    for (const Box& b : *each.inks) {
      glTexCoord2d(b.left / w, b.bottom / h);
      glVertex2i(b.left, b.bottom);
      glTexCoord2d(b.right / w, b.bottom / h);
      glVertex2i(b.right, b.bottom);
      glTexCoord2d(b.right / w, b.top / h);
      glVertex2i(b.right, b.top);
      glTexCoord2d(b.left / w, b.top / h);
      glVertex2i(b.left, b.top);
    }
  }
  glEnd();
  glPopAttrib();
}

}  // namespace brakkafell
