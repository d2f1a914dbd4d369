#pragma once

// Constants of the geometry every layer shares. Lengths are world units,
// angles radians.
namespace brakkafell {

// The game's own value of pi; angles and wrap-around use exactly this.
constexpr double PI = 3.141592653;

// Tolerance of Vector equality and of contact times.
constexpr double EPSILON = 0.0001;

}  // namespace brakkafell
