#pragma once

#include <cstdint>

#include "terrain/Triangle.h"

namespace brakkafell {

// The steps of drawing the ground, in the order Terrain::draw takes them:
// beginGroundTexture, the facets' primitives, drawSquareBeneath,
// endGroundTexture. The facets reach GL through sendFacets, which is also
// what the terrain compiles once into its display list.

// Texturing on, the texel modulated by the vertex grey, this texture bound.
void beginGroundTexture(std::uint32_t texture);

// Each facet's own textured primitive (its textureDraw), in order.
void sendFacets(const Triangle* facets, int count);

// The square at height 0 beneath the terrain, black under modulation. Its two
// facets are built, and so standardized on the matrix stack, anew each time:
// never between glBegin and glEnd, nor while a display list is compiled.
void drawSquareBeneath();

// Texturing off; the environment mode stays GL_MODULATE.
void endGroundTexture();

}  // namespace brakkafell
