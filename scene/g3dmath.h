// Matrix and vector functions of the scene model. Every transform
// post-multiplies (M := M x T); angles are degrees, converted to radians as
// -a * 6.281 / 360 (the system's own constant, kept on purpose).
#pragma once

#include <cmath>

#include "scene/flpmatrix.h"
#include "scene/flpvector.h"

// The degrees-to-radians factor of every rotation; not 2 pi.
constexpr double G3D_ANGLE_FACTOR = 6.281;

// Radians of an angle in degrees, as every rotation converts it.
double DegreesToRadians(float degrees);

void InitMatrix(FLPMATRIX& m);
void CopyMatrix(const FLPMATRIX& source, FLPMATRIX& destination);
// c := a x b; c must be distinct from a and b.
void MultMatrix(const FLPMATRIX& a, const FLPMATRIX& b, FLPMATRIX& c);
void Translate(FLPMATRIX& m, float tx, float ty, float tz);
void Scale(FLPMATRIX& m, float s);
void RotateXYZ(FLPMATRIX& m, float ax, float ay, float az);
void RotateYXZ(FLPMATRIX& m, float ax, float ay, float az);

// Inline: the frame pipeline calls these for every triangle.
inline float FLPVectorDot(const FLPVECTOR& a, const FLPVECTOR& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float FLPVectorMagnitude(const FLPVECTOR& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float FLPVectorDistance(const FLPVECTOR& a, const FLPVECTOR& b);
void FLPVectorAdd(const FLPVECTOR& a, const FLPVECTOR& b, FLPVECTOR& out);
// out := b - a, the vector from a to b.
inline void FLPVectorSub(const FLPVECTOR& a, const FLPVECTOR& b, FLPVECTOR& out) {
  out.x = b.x - a.x;
  out.y = b.y - a.y;
  out.z = b.z - a.z;
}
void FLPVectorCross(const FLPVECTOR& a, const FLPVECTOR& b, FLPVECTOR& out);
// Scales v to length 1; a vector of length exactly 0 is left unchanged.
// Inline: every lit point or face normalises its direction to the light.
inline void FLPVectorNormalize(FLPVECTOR& v) {
  float length = FLPVectorMagnitude(v);
  if (length == 0.0f)
    return;
  float inverse = 1.0f / length;
  v.x *= inverse;
  v.y *= inverse;
  v.z *= inverse;
}

// The first argument unless it is larger than the second.
template <typename T> constexpr T MinValue(T a, T b) {
  return a > b ? b : a;
}

// The first argument unless it is smaller than the second.
template <typename T> constexpr T MaxValue(T a, T b) {
  return a < b ? b : a;
}

// The point (x, y, z, 1) x M in single precision: x, y, z of the result, w 0.
// Shared by every per-point transform of the scene model.
inline FLPVECTOR TransformPoint(const FLPVECTOR& p, const FLPMATRIX& m) {
  FLPVECTOR r;
  r.x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
  r.y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
  r.z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
  return r;
}

// A normal's tip carried by M minus the already carried base point: the
// normal's direction after M (of the scale factor's length).
inline FLPVECTOR TransformTip(const FLPVECTOR& tip, const FLPMATRIX& m, const FLPVECTOR& base) {
  FLPVECTOR moved = TransformPoint(tip, m);
  FLPVECTOR direction;
  FLPVectorSub(base, moved, direction);
  return direction;
}
