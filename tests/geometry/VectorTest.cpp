/*
 * Pins the vector arithmetic down to the last bit, along with its tolerant equality and its
 * printed form. Results are mostly compared one component at a time with exact equality, since the
 * vector's own == would hide small differences. A change in the order of operations, such as
 * dividing where the code multiplies by a reciprocal, can therefore fail here.
 */
#include "geometry/Vector.h"

#include <gtest/gtest.h>

#include "ConsoleCapture.h"

#include <cmath>
#include <limits>
#include <string>

namespace brakkafell {
namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Captures what print() writes to std::cout; it flushes once, at the end.
std::string printed(const Vector& v) {
  // The capture has to exist before print() runs, and the text is read while it is still alive.
  test::ConsoleCapture console;
  v.print();
  EXPECT_EQ(console.flushes(), test::lines(console.text()));
  return console.text();
}

struct EqualityCase {
  Vector a;
  Vector b;
  bool equal;
};

TEST(Vector, EqualityIsTolerantStrictAndNotTransitive) {
  // The tolerance applies to each component, not to the distance: in the first row both
  // differences are 0.00009 and pass, though the vectors lie about 0.000127 apart.
  const EqualityCase cases[] = {
      {{0, 0, 0}, {0.00009, -0.00009, 0}, true},
      {{0, 0, 0}, {0.0001, 0, 0}, false},  // the bound is strict
      {{0, 0, 0}, {0, 0, -0.0001}, false},
      {{0, 0, 0}, {0.00006, 0, 0}, true},
      {{0.00006, 0, 0}, {0.00012, 0, 0}, true},
      {{0, 0, 0}, {0.00012, 0, 0}, false},  // so not transitive
      {{NaN, 0, 0}, {NaN, 0, 0}, false},
      {{1, 2, NaN}, {1, 2, 3}, false},
      {{Inf, 0, 0}, {Inf, 0, 0}, false},  // inf - inf is NaN
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printed(c.a) + printed(c.b));
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
  // Comparing an object with itself gives no shortcut to true: a NaN component makes it unequal
  // even then.
  const Vector withNaN(NaN, 1, 1);
  EXPECT_FALSE(withNaN == withNaN);
  EXPECT_TRUE(withNaN != withNaN);
}

TEST(Vector, ArithmeticIsComponentWiseAndInPlaceFormsChangeTheReceiver) {
  const Vector a(1, 2, 3);
  const Vector b(4, -5, 6);
  const Vector sum = a + b;
  EXPECT_EQ(sum.x, 5);
  EXPECT_EQ(sum.y, -3);
  EXPECT_EQ(sum.z, 9);
  const Vector difference = a - b;
  EXPECT_EQ(difference.y, 7);
  const Vector negated = -a;
  EXPECT_EQ(negated.z, -3);
  const Vector scaled = a * 2.5;
  EXPECT_EQ(scaled.z, 7.5);
  EXPECT_EQ(a.x, 1);  // receiver unchanged

  // The in-place forms return the receiver itself, so the chained -= also lands on c: (1, 2, 3)
  // becomes (5, -3, 9) and then (4, -4, 8).
  Vector c(1, 2, 3);
  (c += b) -= Vector(1, 1, 1);
  EXPECT_EQ(c.x, 4);
  EXPECT_EQ(c.y, -4);
  EXPECT_EQ(c.z, 8);
  c *= 0.5;
  EXPECT_EQ(c.z, 4);
  c /= 4.0;
  EXPECT_EQ(c.z, 1);

  Vector indexed;
  indexed[0] = 7;
  indexed[2] = 9;
  EXPECT_EQ(indexed.x, 7);
  // The cast makes this read go through a const vector, so indexing has to work there too.
  EXPECT_EQ(static_cast<const Vector&>(indexed)[2], 9);
}

TEST(Vector, DivisionMultipliesByTheReciprocal) {
  // 1/3 is inexact, so x * (1/3) differs from x / 3 for some x.
  const Vector v(10, 0, 0);
  EXPECT_EQ((v / 3.0).x, 10 * (1.0 / 3.0));
  EXPECT_NE((v / 3.0).x, 10.0 / 3.0);
  Vector w(10, 0, 0);
  w /= 3.0;
  EXPECT_EQ(w.x, 10 * (1.0 / 3.0));
}

TEST(Vector, DivisionByZeroFollowsIEEE) {
  const Vector q = Vector(1, 2, 3) / 0.0;
  EXPECT_EQ(q.x, Inf);
  EXPECT_EQ(q.y, Inf);
  EXPECT_EQ(q.z, Inf);
  // The reciprocal of 0 is infinite, and 0 times infinity is NaN, so a zero component does not
  // stay zero.
  EXPECT_TRUE(std::isnan((Vector(0, 1, 0) / 0.0).x));
}

TEST(Vector, NormalizeScalesByTheReciprocalLength) {
  // The length is 5 and its reciprocal 0.2; 3 * 0.2 rounds to 0.6000000000000001, where 3 / 5
  // would give 0.6.
  EXPECT_EQ(Vector(3, 0, 4).normalize().x, 0.6000000000000001);
  EXPECT_EQ(Vector(3, 0, 4).normalize().z, 0.8);
  const Vector v(0, 0, 2);
  const Vector unit = v.normalize();
  EXPECT_EQ(unit.z, 1.0);
  EXPECT_EQ(v.z, 2.0);
  // A zero vector has no direction, and the result is NaN throughout rather than zero or an error.
  const Vector zero = Vector().normalize();
  EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

TEST(Vector, CrossDotLengthDistance) {
  const Vector k = Vector(1, 0, 0).cross(Vector(0, 1, 0));
  EXPECT_EQ(k.x, 0);
  EXPECT_EQ(k.y, 0);
  EXPECT_EQ(k.z, 1);
  const Vector n = Vector(0, 0, 15).cross(Vector(15, 0, 15));
  EXPECT_EQ(n.y, 225);
  EXPECT_EQ(Vector(1, 2, 3).dot(Vector(4, 5, 6)), 32);
  EXPECT_EQ(Vector(3, 4, 12).length(), 13);
  EXPECT_EQ(Vector(1, 1, 1).distance(Vector(4, 5, 1)), 5);
}

TEST(Vector, ReflectIgnoresTheNormalsLength) {
  const Vector v(1, -1, 0);
  // The normal has length 2 on purpose. Used without scaling it to length 1, the usual formula v -
  // 2(v.n)n would give y = 7 instead of 1.
  const Vector r = v.reflect(Vector(0, 2, 0));
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, 1);
  EXPECT_EQ(r.z, 0);
  EXPECT_EQ(v.y, -1);
}

TEST(Vector, AverageIsTheMidpoint) {
  const Vector m = average(Vector(0, 2, 4), Vector(2, 4, -4));
  EXPECT_EQ(m.x, 1);
  EXPECT_EQ(m.y, 3);
  EXPECT_EQ(m.z, 0);
}

TEST(Vector, PrintUsesTheDefaultStreamFormat) {
  // The stream's default of six significant digits rounds 1234567 and moves it to exponent form; a
  // precision set on the stream would change these texts.
  const std::pair<Vector, std::string> cases[] = {
      {Vector(), "<0, 0, 0>\n"},
      {Vector(1, 2.5, -3), "<1, 2.5, -3>\n"},
      {Vector(1234567, 0.1, 1e-7), "<1.23457e+06, 0.1, 1e-07>\n"},
      {Vector(10.6066017, 1.0 / 3.0, -Inf), "<10.6066, 0.333333, -inf>\n"},
  };
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(printed(v), text);
  }
}

struct CollinearCase {
  Vector v1, v2, v3;
  bool expected;
  const char* why;
};

// Collinear here means being multiples of one vector, not three points on a line: (1, 5, 7), (2,
// 5, 7) and (3, 5, 7) do share a line in space, yet the factors 2 and 3 taken from x do not fit y
// and z.
TEST(Vector, CollinearIsExactAndTakesFactorsFromX) {
  const CollinearCase cases[] = {
      {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}, true, "exact multiples"},
      {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, true, "the diagonal"},
      {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, false, "zero x gives NaN factors"},
      {{1, 2, 3}, {2, 4, 6.000001}, {3, 6, 9}, false, "no tolerance"},
      {{1, 0, 0}, {2, 5, 0}, {3, 0, 0}, false, "second is not a multiple"},
      {{1, 5, 7}, {2, 5, 7}, {3, 5, 7}, false, "x components differ, y and z do not"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collinear(c.v1, c.v2, c.v3), c.expected) << c.why;
  }
}

}  // namespace
}  // namespace brakkafell
