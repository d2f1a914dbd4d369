/*
 * Times the two distance queries on fixed segments and points, so that each iteration repeats the
 * same work and runs can be compared.
 */
#include <benchmark/benchmark.h>

#include "geometry/SegmentDistance.h"

namespace brakkafell {
namespace {

// The collision pass asks three of each query per facet per step.
void BM_LineLineMinimumDistance(benchmark::State& state) {
  const Vector s(1.2, 5.0, 3.3);
  const Vector e(1.5, 4.9, 3.6);
  const Vector a(1.0, 4.0, 3.0);
  const Vector b(1.3333, 4.1, 3.0);
  double alpha = 0;
  double beta = 0;
  for (auto _ : state) {
    lineLineMinimumDistance(s, e, a, b, alpha, beta);
    // The results come back through these two arguments; marking them as used keeps the compiler
    // from dropping the call.
    benchmark::DoNotOptimize(alpha);
    benchmark::DoNotOptimize(beta);
  }
}
BENCHMARK(BM_LineLineMinimumDistance);

void BM_LinePointMinimumDistance(benchmark::State& state) {
  const Vector s(1.2, 5.0, 3.3);
  const Vector e(1.5, 4.9, 3.6);
  const Vector v(1.0, 4.0, 3.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(linePointMinimumDistance(s, e, v));
  }
}
BENCHMARK(BM_LinePointMinimumDistance);

}  // namespace
}  // namespace brakkafell
