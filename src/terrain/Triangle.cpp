#include "terrain/Triangle.h"

#include <GL/gl.h>

#include <cmath>
#include <iostream>

#include "draw/Draw.h"
#include "geometry/Constants.h"

namespace brakkafell {

namespace {

// 180 / PI with the game's PI, for glRotatef's degrees.
constexpr double DEGREES_PER_RADIAN = 57.29577952383886;

// The texture spans 15 world units in x and z: coordinate = x / 15.
constexpr double TEXTURE_SCALE = 0.06666666666666667;
// Height grey: black at 0, white at the top height 8.
constexpr double HEIGHT_SHADE = 0.125;

// acos rounded to float, scaled in double, held in float: the angle as GL gets it.
float degreesOfAcos(double cosine) {
  const float radians = static_cast<float>(std::acos(cosine));
  return static_cast<float>(radians * DEGREES_PER_RADIAN);
}

// The rotation part of a GL matrix applied to a direction, in double.
Vector rotate(const float* m, const Vector& d) {
  Vector out;
  for (int r = 0; r < 3; ++r) {
    out[r] = 0.0;
    for (int c = 0; c < 3; ++c) {
      out[r] += static_cast<double>(m[4 * c + r]) * d[c];
    }
  }
  return out;
}

}  // namespace

Triangle::Triangle() : normal(0.0, 0.0, 0.0), color(COLORR, COLORG, COLORB) {}

Triangle::Triangle(const Vector& _v1, const Vector& _v2, const Vector& _v3)
    : normal(0.0, 0.0, 0.0),
      color(COLORR, COLORG, COLORB),
      vertices{_v1, _v2, _v3},
      stdVertices{Vector(5.0, -1.0, 10.0), Vector(1.0, 1.0, 1.0), Vector(2.0, 3.0, 4.0)} {
  normal = (vertices[1] - vertices[0]).cross(vertices[2] - vertices[0]);
  standardize();
}

void Triangle::setColor(Vector col) {
  color = col;
}

void Triangle::translate(Vector tvec) {
  for (Vector& v : vertices) {
    v += tvec;
  }
  standardize();
}

void Triangle::print() const {
  std::cout << "Vertices:" << std::endl;
  for (const Vector& v : vertices) {
    v.print();
  }
  std::cout << "Standardized vertices:" << std::endl;
  for (const Vector& v : stdVertices) {
    v.print();
  }
}

void Triangle::draw() const {
  draw::color(color);
  glBegin(GL_TRIANGLES);
  for (const Vector& v : vertices) {
    draw::vertex(v);
  }
  glEnd();

  // The back side, white: shows only where culling hides the front.
  glCullFace(GL_FRONT);
  glColor3f(1.0f, 1.0f, 1.0f);
  glBegin(GL_TRIANGLES);
  for (const Vector& v : vertices) {
    draw::vertex(v);
  }
  glEnd();
  glCullFace(GL_BACK);
}

void Triangle::textureDraw() const {
  glBegin(GL_TRIANGLES);
  for (const Vector& v : vertices) {
    glTexCoord2f(static_cast<float>(v.x * TEXTURE_SCALE), static_cast<float>(v.z * TEXTURE_SCALE));
    const float grey = static_cast<float>(v.y * HEIGHT_SHADE);
    glColor3f(grey, grey, grey);
    draw::vertex(v);
  }
  glEnd();
}

// The frame is R2 * R1 * T(-P0):
//   T(-P0) moves P0 to the origin;
//   R1 turns the edge direction e = (P2 - P0) / |P2 - P0| onto +x, about e x X
//      by acos(e . X) (no turn, or a half turn about y, when e is already +-X);
//   R2 turns about x so that P1, after R1, lands in y = 0 on the side z > 0.
// GL composes the matrix, so its rounding is GL's single precision.
void Triangle::standardize() {
  if (collinear(vertices[0], vertices[1], vertices[2])) {
    return;
  }
  glPushMatrix();

  Vector d1 = vertices[1] - vertices[0];
  const Vector d2 = vertices[2] - vertices[0];
  const Vector e = d2.normalize();
  const Vector X(1.0, 0.0, 0.0);

  float angle1 = 0.0f;
  Vector axis1(0.0, 1.0, 0.0);
  const bool edgeDefined = std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z);
  if (!edgeDefined) {
    // P2 on P0: there is no edge to align, so no first turn.
  } else if (e != X && e != -X) {
    axis1 = e.cross(X).normalize();
    angle1 = degreesOfAcos(e.dot(X));
    glLoadIdentity();
    glRotatef(angle1, static_cast<float>(axis1.x), static_cast<float>(axis1.y),
              static_cast<float>(axis1.z));
    float r1[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, r1);
    d1 = rotate(r1, d1);
  } else if (e == -X) {
    angle1 = 180.0f;
    d1 = Vector(-d1.x, d1.y, -d1.z);
  }

  const Vector p(0.0, d1.y, d1.z);
  float angle2 = degreesOfAcos(p.z / p.length());
  if (!std::isfinite(angle2)) {
    // P1 on the line of the edge: no side to turn it to.
    angle2 = 0.0f;
  }
  const Vector axis2 = d1.y >= 0.0 ? X : -X;

  glLoadIdentity();
  glRotatef(angle2, static_cast<float>(axis2.x), static_cast<float>(axis2.y),
            static_cast<float>(axis2.z));
  glRotatef(angle1, static_cast<float>(axis1.x), static_cast<float>(axis1.y),
            static_cast<float>(axis1.z));
  glTranslatef(static_cast<float>(-vertices[0].x), static_cast<float>(-vertices[0].y),
               static_cast<float>(-vertices[0].z));
  glGetFloatv(GL_MODELVIEW_MATRIX, tmatrix.data());
  glPopMatrix();

  for (int k = 0; k < 3; ++k) {
    Vector& q = stdVertices[k];
    for (int r = 0; r < 3; ++r) {
      q[r] = 0.0;
      for (int c = 0; c < 3; ++c) {
        q[r] += static_cast<double>(tmatrix[4 * c + r]) * vertices[k][c];
      }
      q[r] += static_cast<double>(tmatrix[12 + r]);
    }
  }
}

}  // namespace brakkafell
