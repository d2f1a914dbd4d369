#include "geometry/SegmentDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brakkafell {
namespace {

struct PointCase {
  Vector start, end, point;
  double expected;
};

TEST(LinePointMinimumDistance, ClampsTheProjectionToTheSegment) {
  const PointCase cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {1, 5, 0}, 0.5},  {{0, 0, 0}, {2, 0, 0}, {-1, 5, 0}, 0.0},
      {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, 1.0},  {{0, 0, 0}, {4, 0, 0}, {1, 3, 0}, 0.25},
      {{1, 1, 1}, {1, 1, 1}, {7, -3, 2}, 0.0},  // a point-like segment
  };
  for (const auto& c : cases) {
    EXPECT_EQ(linePointMinimumDistance(c.start, c.end, c.point), c.expected);
  }
}

TEST(LinePointMinimumDistance, TurnsANaNParameterIntoOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(linePointMinimumDistance({0, 0, 0}, {1, 0, 0}, {nan, 0, 0}), 1.0);
}

struct PairCase {
  const char* name;
  Vector start1, end1, start2, end2;
  double alpha, beta;
};

TEST(LineLineMinimumDistance, CorrectsTheLineParametersByTheTable) {
  const PairCase cases[] = {
      {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, 0.5, 0.5},
      {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, -1.0, -1.0},
      {"collinear apart", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, -1.0, -1.0},
      {"first is a point", {0, 0, 0}, {0, 0, 0}, {0, -1, 1}, {0, 1, 1}, 0.0, 0.5},
      {"second is a point", {0, 0, 0}, {2, 0, 0}, {3, 3, 0}, {3, 3, 0}, 1.0, 0.0},
      {"inside, below", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 2, 1}, 0.5, 0.0},
      {"inside, above", {0, 0, 0}, {2, 0, 0}, {1, 2, 1}, {1, 1, 0}, 0.5, 1.0},
      // Line parameters -1.5 and 0.5: alpha clamped, beta reprojected from start1.
      {"below, inside", {0, 0, 0}, {2, 0, 0}, {-3, -1, 1}, {-3, 1, 1}, 0.0, 0.5},
      // Line parameters 2.5 and 0.5.
      {"above, inside", {0, 0, 0}, {2, 0, 0}, {5, -1, 1}, {5, 1, 1}, 1.0, 0.5},
      // The same rows where the projected end decides the answer (projecting
      // the other end would give another value).
      {"inside, below, reprojected", {0, 0, 0}, {2, 0, 0}, {0.5, 1, 0}, {1.5, 2, 1}, 0.25, 0.0},
      {"inside, above, reprojected", {0, 0, 0}, {2, 0, 0}, {1.5, 2, 1}, {0.5, 1, 0}, 0.25, 1.0},
      {"below, inside, reprojected", {0, 0, 0}, {2, 0, 0}, {-1, -1, 1}, {-2, 1, 1}, 0.0, 0.2},
      {"above, inside, reprojected", {0, 0, 0}, {2, 0, 0}, {3, -1, 1}, {4, 1, 1}, 1.0, 0.2},
      // Line parameters -0.5 and 1.5: both set to ends without projecting.
      {"below, above", {0, 0, 0}, {2, 0, 0}, {-1, -3, 1}, {-1, -1, 1}, 0.0, 1.0},
      // Line parameters 1.5 and -0.25.
      {"above, below", {0, 0, 0}, {2, 0, 0}, {3, 1, 1}, {3, 5, 1}, 1.0, 0.0},
  };
  for (const auto& c : cases) {
    double alpha = 99;
    double beta = 99;
    lineLineMinimumDistance(c.start1, c.end1, c.start2, c.end2, alpha, beta);
    EXPECT_DOUBLE_EQ(alpha, c.alpha) << c.name;
    EXPECT_DOUBLE_EQ(beta, c.beta) << c.name;
  }
}

TEST(LineLineMinimumDistance, RuleAClampsThePointFartherBeforeItsStart) {
  double alpha = 0;
  double beta = 0;
  // Line parameters -8.5 and -2.0; overshoots 17 and about 14.14.
  lineLineMinimumDistance({0, 0, 0}, {2, 0, 0}, {-3, -2, 1}, {4, -3, 1}, alpha, beta);
  EXPECT_EQ(alpha, 0.0);
  EXPECT_NEAR(beta, 0.38, 1e-12);
  // Swapping the segments swaps the roles: now the second is farther out.
  lineLineMinimumDistance({-3, -2, 1}, {4, -3, 1}, {0, 0, 0}, {2, 0, 0}, alpha, beta);
  EXPECT_NEAR(alpha, 0.38, 1e-12);
  EXPECT_EQ(beta, 0.0);
}

TEST(LineLineMinimumDistance, RuleBClampsThePointFartherBeyondItsEnd) {
  double alpha = 0;
  double beta = 0;
  // Line parameters 2.5 and 1.5; overshoots 3 and about 1.41.
  lineLineMinimumDistance({0, 0, 0}, {2, 0, 0}, {2, 1, -3}, {4, 1, -1}, alpha, beta);
  EXPECT_EQ(alpha, 1.0);
  EXPECT_NEAR(beta, 0.75, 1e-12);
  // Line parameters 2.0 and 4.0; overshoots 2 and about 5.20.
  lineLineMinimumDistance({0, 0, 0}, {2, 0, 0}, {0, 4, 4}, {1, 3, 3}, alpha, beta);
  EXPECT_EQ(beta, 1.0);
  EXPECT_NEAR(alpha, 0.5, 1e-12);
}

TEST(LineLineMinimumDistance, NearlyParallelSegmentsAreSolvedNotFlagged) {
  double alpha = 0;
  double beta = 0;
  // The products c*a and b*b differ, so the general solution runs.
  lineLineMinimumDistance({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1e-7}, alpha, beta);
  EXPECT_NE(alpha, -1.0);
  EXPECT_NE(beta, -1.0);
}

TEST(LineLineMinimumDistance, TreatsANaNLineParameterAsInside) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double alpha = 0;
  double beta = 0;
  lineLineMinimumDistance({0, 0, 0}, {1, 0, 0}, {nan, 0, 1}, {0, 1, 1}, alpha, beta);
  EXPECT_TRUE(std::isnan(alpha));
  EXPECT_TRUE(std::isnan(beta));
}

}  // namespace
}  // namespace brakkafell
