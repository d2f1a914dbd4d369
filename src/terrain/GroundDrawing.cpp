/*
 * Issues the fixed-function GL calls for the ground; texturing stays enabled between the begin and
 * end calls, covering facets and square alike.
 */
#include "terrain/GroundDrawing.h"

#include <GL/gl.h>

namespace brakkafell {

namespace {

// The dark square beneath the terrain spans 0..SQUARE_EXTENT in x and z.
constexpr double SQUARE_EXTENT = 15.0;

}  // namespace

void beginGroundTexture(std::uint32_t texture) {
  glEnable(GL_TEXTURE_2D);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void sendFacets(const Triangle* facets, int count) {
  // With a count of zero or less, facets is never read.
  for (int k = 0; k < count; ++k) {
    facets[k].textureDraw();
  }
}

void drawSquareBeneath() {
  {
    // The two halves meet along the diagonal from (0, 0, 0) to (15, 0, 15).
    const Triangle lower(Vector(0.0, 0.0, 0.0), Vector(0.0, 0.0, SQUARE_EXTENT),
                         Vector(SQUARE_EXTENT, 0.0, SQUARE_EXTENT));
    lower.textureDraw();
  }
  {
    const Triangle upper(Vector(0.0, 0.0, 0.0), Vector(SQUARE_EXTENT, 0.0, 0.0),
                         Vector(SQUARE_EXTENT, 0.0, SQUARE_EXTENT));
    upper.textureDraw();
  }
}

void endGroundTexture() {
  // The texture also stays bound.
  glDisable(GL_TEXTURE_2D);
}

}  // namespace brakkafell
