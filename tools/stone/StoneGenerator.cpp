// Writes the terrain texture "stone.bmp": 512 x 512 pixels of rough grey stone,
// 24 bits, uncompressed, rows bottom to top. The picture repeats seamlessly
// (the terrain tiles it), so every noise below is periodic over the image.
//
// Layers, from coarse to fine:
//   - a warped sum of gradient-noise octaves gives the mottled body of the rock;
//   - cellular noise (distance to the nearest and second-nearest feature point)
//     gives cracks where the two distances are nearly equal, and a faint
//     facetting of the slabs between them;
//   - fine value noise and a per-pixel hash give the grain.
// Only +, -, *, /, sqrt and floor are used, so the bytes are the same on every
// IEEE machine and build; the tests compare them with the committed file.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int SIZE = 512;

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

double unit(std::uint32_t h) {
  return (h & 0xFFFFFFu) / 16777216.0;
}

int wrap(int i, int period) {
  return ((i % period) + period) % period;
}

int floorInt(double v) {
  const int i = static_cast<int>(v);
  return v < i ? i - 1 : i;
}

double fade(double t) {
  return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double mix(double a, double b, double t) {
  return a + (b - a) * t;
}

// Sixteen unit directions, written out so that no trigonometry is needed.
constexpr std::array<std::array<double, 2>, 16> DIRECTIONS = {{
    {1.0, 0.0},
    {0.9238795325112867, 0.3826834323650898},
    {0.7071067811865476, 0.7071067811865476},
    {0.3826834323650898, 0.9238795325112867},
    {0.0, 1.0},
    {-0.3826834323650898, 0.9238795325112867},
    {-0.7071067811865476, 0.7071067811865476},
    {-0.9238795325112867, 0.3826834323650898},
    {-1.0, 0.0},
    {-0.9238795325112867, -0.3826834323650898},
    {-0.7071067811865476, -0.7071067811865476},
    {-0.3826834323650898, -0.9238795325112867},
    {0.0, -1.0},
    {0.3826834323650898, -0.9238795325112867},
    {0.7071067811865476, -0.7071067811865476},
    {0.9238795325112867, -0.3826834323650898},
}};

// Gradient noise in about -1..1 at (u, v) in lattice units, repeating every
// `period` cells in both directions.
double gradientNoise(double u, double v, int period, std::uint32_t seed) {
  const int iu = floorInt(u);
  const int iv = floorInt(v);
  const double fu = u - iu;
  const double fv = v - iv;
  double corner[2][2];
  for (int dv = 0; dv < 2; ++dv) {
    for (int du = 0; du < 2; ++du) {
      const std::uint32_t h = hash(static_cast<std::uint32_t>(wrap(iu + du, period)),
                                   static_cast<std::uint32_t>(wrap(iv + dv, period)), seed);
      const auto& g = DIRECTIONS[h & 15u];
      corner[dv][du] = g[0] * (fu - du) + g[1] * (fv - dv);
    }
  }
  const double su = fade(fu);
  const double sv = fade(fv);
  return 1.4142135623730951 *
         mix(mix(corner[0][0], corner[0][1], su), mix(corner[1][0], corner[1][1], su), sv);
}

// Value noise in 0..1, periodic like gradientNoise.
double valueNoise(double u, double v, int period, std::uint32_t seed) {
  const int iu = floorInt(u);
  const int iv = floorInt(v);
  const double su = fade(u - iu);
  const double sv = fade(v - iv);
  auto at = [&](int du, int dv) {
    return unit(hash(static_cast<std::uint32_t>(wrap(iu + du, period)),
                     static_cast<std::uint32_t>(wrap(iv + dv, period)), seed));
  };
  return mix(mix(at(0, 0), at(1, 0), su), mix(at(0, 1), at(1, 1), su), sv);
}

// Octaves of gradient noise over the image: x, y in 0..1, base period in
// cells across the image, each octave doubling it at `gain` of the amplitude.
double fractal(double x, double y, int basePeriod, int octaves, double gain, std::uint32_t seed) {
  double sum = 0.0;
  double amplitude = 1.0;
  double total = 0.0;
  int period = basePeriod;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * gradientNoise(x * period, y * period, period, seed + 101u * o);
    total += amplitude;
    amplitude *= gain;
    period *= 2;
  }
  return sum / total;
}

struct Cells {
  double nearest;
  double second;
  std::uint32_t id;
};

// Distances to the two nearest feature points, one jittered point per cell of
// a `period` x `period` grid over the torus, in cell units.
Cells cellular(double x, double y, int period, std::uint32_t seed) {
  const double u = x * period;
  const double v = y * period;
  const int iu = floorInt(u);
  const int iv = floorInt(v);
  Cells c{1e9, 1e9, 0};
  for (int dv = -2; dv <= 2; ++dv) {
    for (int du = -2; du <= 2; ++du) {
      const int cu = iu + du;
      const int cv = iv + dv;
      const std::uint32_t wu = static_cast<std::uint32_t>(wrap(cu, period));
      const std::uint32_t wv = static_cast<std::uint32_t>(wrap(cv, period));
      const double pu = cu + 0.1 + 0.8 * unit(hash(wu, wv, seed));
      const double pv = cv + 0.1 + 0.8 * unit(hash(wu, wv, seed + 7u));
      const double d2 = (pu - u) * (pu - u) + (pv - v) * (pv - v);
      if (d2 < c.nearest) {
        c.second = c.nearest;
        c.nearest = d2;
        c.id = hash(wu, wv, seed + 13u);
      } else if (d2 < c.second) {
        c.second = d2;
      }
    }
  }
  c.nearest = std::sqrt(c.nearest);
  c.second = std::sqrt(c.second);
  return c;
}

double clamp01(double v) {
  return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

double smoothstep(double a, double b, double v) {
  const double t = clamp01((v - a) / (b - a));
  return t * t * (3.0 - 2.0 * t);
}

// Height of the rough surface for the relief shading.
double surface(double x, double y) {
  return fractal(x, y, 16, 4, 0.6, 5u) + 0.5 * fractal(x, y, 64, 2, 0.5, 7u);
}

// One pixel as red, green, blue in 0..1; x and y in 0..1 over the image.
std::array<double, 3> stone(double x, double y) {
  // Warp the coordinates so that nothing lines up with a grid.
  const double wx = x + 0.04 * fractal(x, y, 3, 4, 0.5, 11u);
  const double wy = y + 0.04 * fractal(x, y, 3, 4, 0.5, 23u);

  // The body: broad mottling, finer roughness and a few ridged veins.
  const double body = fractal(wx, wy, 3, 7, 0.55, 1u);
  const double rough = fractal(wx, wy, 24, 4, 0.55, 5u);
  const double ridge = 1.0 - std::fabs(fractal(wx, wy, 5, 4, 0.5, 17u));
  const double vein = smoothstep(0.86, 0.97, ridge);

  // Cracks along the borders of irregular cells, each further warped, of
  // varying width, and fading in and out along their length.
  const double cx = wx + 0.03 * fractal(x, y, 12, 3, 0.5, 37u);
  const double cy = wy + 0.03 * fractal(x, y, 12, 3, 0.5, 43u);
  const Cells coarse = cellular(cx, cy, 5, 41u);
  const Cells fine = cellular(cx + 0.5 * 0.03 * rough, cy, 11, 59u);
  const double width = 0.015 + 0.05 * valueNoise(cx * 16, cy * 16, 16, 61u);
  const double coarseMask = smoothstep(-0.25, 0.15, fractal(x, y, 4, 3, 0.5, 67u));
  const double fineMask = smoothstep(0.0, 0.35, fractal(x, y, 6, 3, 0.5, 73u));
  const double crackWide = (1.0 - smoothstep(0.0, width, coarse.second - coarse.nearest));
  const double crackThin = (1.0 - smoothstep(0.0, 0.6 * width, fine.second - fine.nearest));
  const double crack = clamp01(crackWide * coarseMask + 0.6 * crackThin * fineMask);
  // A slight lift of the rock beside a crack, where it has weathered.
  const double lip = 0.05 * coarseMask *
                     (smoothstep(0.0, 0.06, coarse.second - coarse.nearest) -
                      smoothstep(0.06, 0.2, coarse.second - coarse.nearest));

  // Pits: small dark hollows of varied size at a few points of a fine cell grid.
  const Cells pits = cellular(wx, wy, 36, 89u);
  const double pitSize = 0.08 + 0.2 * unit(pits.id >> 8);
  const double pit =
      unit(pits.id) < 0.12 ? 1.0 - smoothstep(0.3 * pitSize, pitSize, pits.nearest) : 0.0;

  // Relief: the rough surface lit from one side, by the slope of its height.
  const double step = 1.0 / SIZE;
  const double slopeX = surface(wx + step, wy) - surface(wx - step, wy);
  const double slopeY = surface(wx, wy + step) - surface(wx, wy - step);
  const double relief = clamp01(0.5 + 2.2 * (slopeY - slopeX)) - 0.5;

  // Grain: fine value noise plus a per-pixel speckle.
  const double grain = valueNoise(x * 128, y * 128, 128, 83u) - 0.5;
  const int px = static_cast<int>(x * SIZE);
  const int py = static_cast<int>(y * SIZE);
  const double speckle =
      unit(hash(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py), 97u)) - 0.5;

  double grey = 0.56 + 0.24 * body + 0.05 * rough + 0.22 * relief + 0.06 * vein + lip +
                0.06 * grain + 0.07 * speckle;
  grey *= (1.0 - 0.6 * crack) * (1.0 - 0.3 * pit);

  // A faint mineral tint: warmer in places, cooler in others.
  const double tint = 0.04 * fractal(x, y, 2, 3, 0.5, 131u);
  return {clamp01(grey * (1.0 + tint + 0.01)), clamp01(grey * (1.0 + 0.2 * tint)),
          clamp01(grey * (1.0 - tint - 0.01))};
}

void put16(std::vector<unsigned char>& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) {
    out.push_back(static_cast<unsigned char>((v >> (8 * k)) & 0xFF));
  }
}

std::vector<unsigned char> bitmap() {
  const std::uint32_t pixelBytes = SIZE * SIZE * 3;  // 512 * 3 is a multiple of 4: no fill
  std::vector<unsigned char> out;
  out.reserve(54 + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  put32(out, 54 + pixelBytes);
  put16(out, 0);
  put16(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, SIZE);
  put32(out, SIZE);  // positive: bottom row first
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, pixelBytes);
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (int row = 0; row < SIZE; ++row) {
    for (int column = 0; column < SIZE; ++column) {
      const auto rgb = stone((column + 0.5) / SIZE, (row + 0.5) / SIZE);
      for (int channel = 2; channel >= 0; --channel) {
        out.push_back(static_cast<unsigned char>(rgb[channel] * 255.0 + 0.5));
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stdout, "usage: %s OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  const std::vector<unsigned char> bytes = bitmap();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::fprintf(stdout, "cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed ? 0 : 1;
}
