/*
 * Carries out the vector operations that are not inline in the class. normalize() rests on
 * length(), and reflect() on normalize() and dot(), so a zero vector given as the normal turns the
 * whole reflection into NaN.
 */
#include "geometry/Vector.h"

#include <cmath>
#include <iostream>

#include "geometry/Constants.h"

namespace brakkafell {

bool Vector::operator==(const Vector& src) const {
  // 0 equals 0.00006 and 0.00006 equals 0.00012, yet 0 does not equal 0.00012.
  return std::fabs(x - src.x) < EPSILON && std::fabs(y - src.y) < EPSILON &&
         std::fabs(z - src.z) < EPSILON;
}

bool Vector::operator!=(const Vector& src) const {
  // As the plain negation, this is true for a vector holding NaN even against itself.
  return !(*this == src);
}

Vector Vector::operator/(double scale) const {
  const double reciprocal = 1.0 / scale;
  return Vector(x * reciprocal, y * reciprocal, z * reciprocal);
}

Vector& Vector::operator+=(const Vector& src) {
  x += src.x;
  y += src.y;
  z += src.z;
  return *this;
}

Vector& Vector::operator-=(const Vector& src) {
  x -= src.x;
  y -= src.y;
  z -= src.z;
  return *this;
}

Vector& Vector::operator*=(double scale) {
  x *= scale;
  y *= scale;
  z *= scale;
  return *this;
}

Vector& Vector::operator/=(double scale) {
  // scale is a copy, so v /= v.x divides all three components by the old x.
  const double reciprocal = 1.0 / scale;
  x *= reciprocal;
  y *= reciprocal;
  z *= reciprocal;
  return *this;
}

Vector Vector::normalize() const {
  return *this * (1.0 / length());
}

Vector Vector::cross(const Vector& v) const {
  return Vector(y * v.z - v.y * z, v.x * z - x * v.z, v.y * x - y * v.x);
}

double Vector::length() const {
  return std::sqrt(x * x + y * y + z * z);
}

double Vector::distance(Vector v) const {
  const double dx = x - v.x;
  const double dy = y - v.y;
  const double dz = z - v.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vector Vector::reflect(Vector norm) const {
  // r = v - 2 (v . n) n, written as v + n (2 d) with d = (-v) . n.
  const Vector n = norm.normalize();
  // For (1, -1, 0) and the normal (0, 2, 0), n is (0, 1, 0) and d is 1, which gives (1, 1, 0).
  const double d = (*this * -1.0).dot(n);
  return *this + n * (2.0 * d);
}

void Vector::print() const {
  std::cout << "<" << x << ", " << y << ", " << z << ">" << std::endl;
}

Vector average(Vector l1, Vector l2) {
  return (l1 + l2) / 2.0;
}

bool collinear(Vector v1, Vector v2, Vector v3) {
  const double r1 = v1.x / v2.x;
  // s1 works out as v2.x / v1.x, the factor that must also carry v1's y and z to v2's.
  const double s1 = 1.0 / r1;
  const bool a = v2.y == v1.y * s1 && v2.z == v1.z * s1;
  const double r2 = v2.x / v3.x;
  const double s2 = 1.0 / r2;
  const bool b = v3.y == v2.y * s2 && v3.z == v2.z * s2;
  return a && b;
}

}  // namespace brakkafell
