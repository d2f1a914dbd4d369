#include "hud/PlateCache.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstdlib>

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
  glDeleteRenderbuffers(1, &colour);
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
    glGenRenderbuffers(1, &colour);
  }
  GLint drawBinding = 0;
  GLint renderbufferBinding = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbufferBinding);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbufferBinding));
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
  for (std::size_t i = 0; i < plates.size(); ++i) {
    if (groupOf[i] == i) {
      placeOf[i] = now.size();
      now.push_back(Group{{}, true});
    }
    now[placeOf[groupOf[i]]].plates.push_back(plates[i]);
  }
  std::vector<Plate> fresh;
  for (Group& group : now) {
    const auto known = std::find_if(held.begin(), held.end(), [&](const Group& h) {
      return sameGroup(h.plates, group.plates);
    });
    if (known != held.end()) {
      group.inkOnPlates = known->inkOnPlates;
      continue;
    }
    for (const Plate& plate : group.plates) {
      group.inkOnPlates = group.inkOnPlates && type.inkOnPlate(plate);
    }
    if (group.inkOnPlates) {
      fresh.insert(fresh.end(), group.plates.begin(), group.plates.end());
    }
  }
  held = std::move(now);
  GLint drawBinding = 0;
  GLint readBinding = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
  if (!fresh.empty()) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    type.draw(fresh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    drawn += static_cast<long>(fresh.size());
  }
  // In the plates' order, so that letters reaching past a plate drawn
  // directly fall as they would.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  for (std::size_t i = 0; i < plates.size(); ++i) {
    const Box& b = plates[i].box;
    if (held[placeOf[groupOf[i]]].inkOnPlates) {
      glBlitFramebuffer(b.left, b.bottom, b.right, b.top, b.left, b.bottom, b.right, b.top,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      type.draw({plates[i]});
    }
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
}

}  // namespace brakkafell
