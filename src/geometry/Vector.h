#pragma once

#include <cassert>

namespace brakkafell {

// Three doubles: a point, a direction, a velocity or an RGB colour (r = x).
// Equality is tolerant (EPSILON per component); everything else is plain IEEE
// arithmetic with no guards, so division by zero gives infinities and NaNs.
class Vector {
 public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  Vector() = default;
  Vector(double _x, double _y, double _z) : x(_x), y(_y), z(_z) {}
  Vector(const Vector& v) = default;
  ~Vector() = default;
  Vector& operator=(const Vector& src) = default;

  // True when every component differs by strictly less than EPSILON.
  // Not transitive; any NaN makes it false.
  bool operator==(const Vector& src) const;
  bool operator!=(const Vector& src) const;

  Vector operator+(const Vector& src) const { return Vector(x + src.x, y + src.y, z + src.z); }
  Vector operator-(const Vector& src) const { return Vector(x - src.x, y - src.y, z - src.z); }
  Vector operator-() const { return Vector(-x, -y, -z); }
  Vector operator*(double scale) const { return Vector(x * scale, y * scale, z * scale); }
  // Multiplies by the reciprocal, computed once: (3, 0, 4) / 5 has x = 0.6000000000000001.
  Vector operator/(double scale) const;

  Vector& operator+=(const Vector& src);
  Vector& operator-=(const Vector& src);
  Vector& operator*=(double scale);
  Vector& operator/=(double scale);

  // 0 = x, 1 = y, 2 = z; other indices are a caller error (asserted in debug builds).
  // Inline: the collision pass indexes components in its inner loops.
  double& operator[](int index) {
    assert(index >= 0 && index <= 2);
    return index == 0 ? x : (index == 1 ? y : z);
  }
  const double& operator[](int index) const {
    assert(index >= 0 && index <= 2);
    return index == 0 ? x : (index == 1 ? y : z);
  }

  // The receiver times 1 / length; the receiver itself is unchanged.
  Vector normalize() const;
  Vector cross(const Vector& v) const;
  double dot(const Vector& v) const { return x * v.x + y * v.y + z * v.z; }
  double length() const;
  double distance(Vector v) const;
  // Mirror image about the plane whose normal is norm (any length).
  Vector reflect(Vector norm) const;
  // Writes "<x, y, z>" and a newline in the stream's default format, then flushes.
  void print() const;
};

// The midpoint (l1 + l2) / 2.0.
Vector average(Vector l1, Vector l2);

// Whether v2 is an exact multiple of v1 and v3 of v2, each factor taken from
// the x components. Exact comparisons: no tolerance, and zero x components
// give NaN factors and so false.
bool collinear(Vector v1, Vector v2, Vector v3);

}  // namespace brakkafell
