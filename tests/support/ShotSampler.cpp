/*
 * Draws random shells that stress the collision pass, one family per ShotKind, and moves them a
 * step at a time. All numbers come from one seeded engine through uniform, between and below, so a
 * shot depends on the seed and on the draws made before it: adding, dropping or reordering a draw
 * changes the shots that follow. Starting points are taken from the terrain's height map and
 * facets, and the sampler keeps a reference, so the terrain must outlive it. The result of next is
 * then handed to advance once per step.
 */
#include "ShotSampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace brakkafell::test {

namespace {

constexpr int COLS = Terrain::COLS;
// Where grid point j lies along x (or z), as the terrain computes it.
double gridLine(int j) {
  // With 45 columns the spacing is 15 / 45, a third of a unit, and the last point lies at 44 / 3 =
  // 14.67, short of 15.
  return (static_cast<double>(j) / COLS) * 15.0;
}
const double FAR_EDGE = gridLine(COLS - 1);

}  // namespace

const char* nameOf(ShotKind kind) {
  switch (kind) {
    case ShotKind::Lobbed:
      return "Lobbed";
    case ShotKind::SteepAndFast:
      return "SteepAndFast";
    case ShotKind::RimSlide:
      return "RimSlide";
    case ShotKind::EdgeParallel:
      return "EdgeParallel";
    case ShotKind::AtRest:
      return "AtRest";
    case ShotKind::HighOverhead:
      return "HighOverhead";
    case ShotKind::NotFinite:
      return "NotFinite";
  }
  return "?";
}

ShotSampler::ShotSampler(const Terrain& _terrain, std::uint64_t seed)
    : terrain(_terrain), random(seed) {}

// The shift leaves an integer below 2^53, which a double holds exactly, so the largest result is 1
// - 2^-53.
double ShotSampler::uniform() {
  // 53 random bits, the same on every standard library.
  return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

double ShotSampler::between(double lo, double hi) {
  return lo + (hi - lo) * uniform();
}

// n is the divisor, so it must be positive.
int ShotSampler::below(int n) {
  return static_cast<int>(random() % static_cast<std::uint64_t>(n));
}

// Takes the nearest grid point's height without interpolating. Positions off the map clamp to the
// rim: with 45 columns, x = 16 gives 48, then 44. Rows run along z.
double ShotSampler::groundAt(double x, double z) const {
  const int j = std::clamp(static_cast<int>(std::lround(x * 3)), 0, COLS - 1);
  const int i = std::clamp(static_cast<int>(std::lround(z * 3)), 0, COLS - 1);
  return terrain.getMap()[i * COLS + j];
}

SampledShot ShotSampler::next(ShotKind kind) {
  switch (kind) {
    case ShotKind::Lobbed: {
      // Tanks fire at most 23 / 22.5 units per step, from near the ground.
      const double x = between(-1, 16);
      const double z = between(-1, 16);
      const Vector loc(x, groundAt(x, z) + between(0, 3), z);
      // Theta is the elevation, just short of straight up or down; phi slightly overshoots a full
      // turn of 6.283.
      const double theta = between(-1.5, 1.5);
      const double phi = between(0, 6.3);
      const double speed = between(0, 23.0 / 22.5);
      const Vector vel(std::cos(theta) * std::cos(phi) * speed, std::sin(theta) * speed,
                       std::cos(theta) * std::sin(phi) * speed);
      return {Bullet(loc, vel), true, Bullet::INITIAL_LIFE};
    }
    case ShotKind::SteepAndFast: {
      const double x = between(0, 15);
      const double z = between(0, 15);
      const Vector loc(x, groundAt(x, z) + between(0, 12), z);
      // Spread evenly over powers of ten: half the speeds lie below 10, the rest reach up to 100.
      const double speed = std::pow(10.0, between(0, 2));
      const double vx = between(-0.3, 0.3) * speed;
      const double vy = -between(0.5, 1) * speed;
      const double vz = between(-0.3, 0.3) * speed;
      return {Bullet(loc, Vector(vx, vy, vz)), true, 20};
    }
    case ShotKind::RimSlide: {
      // Level along one of the four rim lines (or the grid line next to it),
      // at, under or just over height 0, by steps the grid is made of or not.
      static constexpr std::array<double, 9> heights = {0,      0,      0,    0.005, 0.01,
                                                        0.0199, 0.0201, 0.03, -0.01};
      const double height = heights[below(static_cast<int>(heights.size()))];
      const int line = below(4);
      const bool inner = below(4) == 0;
      const double across =
          line < 2 ? (inner ? gridLine(1) : 0.0) : (inner ? gridLine(COLS - 2) : FAR_EDGE);
      const double offset = below(3) == 0 ? between(-0.03, 0.03) : 0.0;
      // Half the speeds are a quarter, a half, one or two grid spacings per step, so a slide can
      // keep meeting grid lines.
      double speed = below(2) == 0 ? (gridLine(1) - gridLine(0)) * std::ldexp(1.0, below(4) - 2)
                                   : between(0.01, 1.0);
      if (below(2) == 0) {
        speed = -speed;
      }
      const double along = between(-0.5, 15.5);
      const bool alongX = line % 2 == 0;
      const Vector loc =
          alongX ? Vector(along, height, across + offset) : Vector(across + offset, height, along);
      const Vector vel = alongX ? Vector(speed, 0, 0) : Vector(0, 0, speed);
      return {Bullet(loc, vel), false, 24};
    }
    case ShotKind::EdgeParallel: {
      // D a power-of-two multiple of an edge B - A, and S - D near 2A - B,
      // where the parallel answer of the edge test reaches.
      const int count = terrain.getGridSize();
      const Triangle& facet = terrain.getGrid()[below(count)];
      const int i = below(3);
      const Vector& A = facet.getVertices()[i];
      const Vector& B = facet.getVertices()[(i + 1) % 3];
      const double sign = below(2) == 0 ? 1.0 : -1.0;
      // k is 0.25, 0.5, 1 or 2 with either sign. Scaling by it adds no rounding, so D stays
      // exactly parallel to the computed B - A.
      const double k = std::ldexp(sign, below(4) - 2);
      const Vector D = (B - A) * k;
      Vector offset;
      for (int c = 0; c < 3; ++c) {
        offset[c] = below(3) == 0 ? 0.0 : between(-0.03, 0.03);
      }
      // Starting at 2A - B + D makes S - D come out at 2A - B plus the offset, up to rounding.
      const Vector loc = below(2) == 0 ? (A + (B - A) * -1.0) + D + offset : A + offset;
      return {Bullet(loc, D), false, 3};
    }
    case ShotKind::AtRest: {
      const int count = terrain.getGridSize();
      const Triangle& facet = terrain.getGrid()[below(count)];
      Vector loc = facet.getVertices()[below(3)];
      if (below(4) != 0) {
        for (int c = 0; c < 3; ++c) {
          loc[c] += between(-0.05, 0.05);
        }
      }
      // At rest for one step, then falling from there.
      return {Bullet(loc, Vector()), below(2) == 0, 4};
    }
    case ShotKind::HighOverhead: {
      Vector loc;
      Vector vel;
      for (int c = 0; c < 3; ++c) {
        loc[c] = c == 1 ? between(9, 40) : between(4, 11);
      }
      for (int c = 0; c < 3; ++c) {
        vel[c] = between(-0.3, 0.3);
      }
      return {Bullet(loc, vel), true, 30};
    }
    case ShotKind::NotFinite: {
      constexpr double inf = std::numeric_limits<double>::infinity();
      constexpr double nan = std::numeric_limits<double>::quiet_NaN();
      const std::array<double, 6> odd = {inf, -inf, nan, 1e300, 2e6, -5e7};
      const double x = between(0, 15);
      const double z = between(0, 15);
      Vector loc(x, groundAt(x, z) + between(-0.05, 0.5), z);
      Vector vel;
      for (int c = 0; c < 3; ++c) {
        vel[c] = between(-1, 1);
      }
      // One component of the position or the velocity is spoiled; the other five stay ordinary.
      Vector& which = below(2) == 0 ? loc : vel;
      const int component = below(3);
      which[component] = odd[below(static_cast<int>(odd.size()))];
      return {Bullet(loc, vel), true, 3};
    }
  }
  return {Bullet(), true, 1};
}

void ShotSampler::advance(SampledShot& shot) {
  // Read before the move, because the move is where gravity changes the velocity; without gravity
  // the old value is put back.
  const Vector vel = shot.shell.getVel();
  shot.shell.move(1.0);
  if (!shot.gravity) {
    shot.shell.setVel(vel);
  }
}

}  // namespace brakkafell::test
