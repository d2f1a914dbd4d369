#pragma once

// Constants shared by every subsystem of the game. Lengths are world units,
// times are simulation steps, angles radians.
namespace brakkafell {

// The game's own value of pi; angles and wrap-around use exactly this.
constexpr double PI = 3.141592653;

// Power that fills the power bar; powerUp works while power is below it.
constexpr double MAX_POWER = 22.5;
// Starting shot power (truncated to 11 by the tank).
constexpr double INITIAL_POWER = MAX_POWER / 2;

// Starting camera elevation above the look-at point (30 degrees).
constexpr double VIEW_THETA = PI / 6;
// Starting camera azimuth around the vertical axis (135 degrees).
constexpr double VIEW_PHI = 3 * PI / 4;

// One aiming step of the barrel, radians.
constexpr double THETA_INCREMENT = PI / 96;
constexpr double PHI_INCREMENT = PI / 96;

// Acceleration of a shell along y, world units per step per step.
constexpr double GRAVITY = -0.02;

// Radius of a shell's sphere, world units.
constexpr double BULLET_RADIUS = 0.02;
// Radius of a tank's sphere, world units.
constexpr double TANK_RADIUS = 0.25;

// Tolerance of Vector equality and of contact times.
constexpr double EPSILON = 0.0001;

// The default drawing colour, yellow (red, green, blue in 0..1).
constexpr double COLORR = 1.0;
constexpr double COLORG = 1.0;
constexpr double COLORB = 0.0;

}  // namespace brakkafell
