/*
 * Builds, combines, inverts and measures 2D affine transforms. Translate, Scale, Rotate and Concat
 * apply their change after the transform already held, so they act on the offset as well;
 * ConcatOther puts the other transform first, and RotateInPlace leaves the offset alone. The
 * combining and inverting calls all end in ConcatAndCopyValues or InvertAndCopyValues.
 */
#include "framework/FMatrix.h"

#include "base/Format.h"

#include <cmath>

// Scales 2 and 3 with a quarter turn send (1, 0) to (0, 2) and (0, 1) to (-3, 0): each scale
// follows its own axis round.
void FMatrix::SetScaleThenRotate(float x, float y, float scaleX, float scaleY, float rotationInRadians) {
    float cs = std::cos(rotationInRadians);
    float sn = std::sin(rotationInRadians);
    a = scaleX * cs;
    b = scaleX * sn;
    c = -scaleY * sn;
    d = scaleY * cs;
    tx = x;
    ty = y;
}

// Here the scales act on the turned axes: 2 and 3 with a quarter turn send (1, 0) to (0, 3).
// Unequal scales at other angles skew the shape.
void FMatrix::SetRotateThenScale(float x, float y, float scaleX, float scaleY, float rotationInRadians) {
    float cs = std::cos(rotationInRadians);
    float sn = std::sin(rotationInRadians);
    a = scaleX * cs;
    b = scaleY * sn;
    c = -scaleX * sn;
    d = scaleY * cs;
    tx = x;
    ty = y;
}

void FMatrix::Translate(float dx, float dy) {
    tx += dx;
    ty += dy;
}

void FMatrix::Scale(float sx, float sy) {
    a *= sx;
    c *= sx;
    tx *= sx;
    b *= sy;
    d *= sy;
    ty *= sy;
}

// The new values wait in locals because each pair of results needs both old values. An offset of
// (10, 0) turned by a quarter becomes (0, 10).
void FMatrix::Rotate(float r) {
    float cs = std::cos(r);
    float sn = std::sin(r);
    float na = a * cs - b * sn;
    float nb = a * sn + b * cs;
    float nc = c * cs - d * sn;
    float nd = c * sn + d * cs;
    float ntx = tx * cs - ty * sn;
    float nty = tx * sn + ty * cs;
    a = na;
    b = nb;
    c = nc;
    d = nd;
    tx = ntx;
    ty = nty;
}

void FMatrix::RotateInPlace(float r) {
    float cs = std::cos(r);
    float sn = std::sin(r);
    float na = a * cs - b * sn;
    float nb = a * sn + b * cs;
    float nc = c * cs - d * sn;
    float nd = c * sn + d * cs;
    a = na;
    b = nb;
    c = nc;
    d = nd;
}

// The result is built apart, so either argument may be this matrix. Moving by 5 and then doubling
// gives tx = 2 * 5 + 0 = 10; the reverse order gives 5.
void FMatrix::ConcatAndCopyValues(const FMatrix& first, const FMatrix& second) {
    FMatrix r;
    r.a = second.a * first.a + second.c * first.b;
    r.b = second.b * first.a + second.d * first.b;
    r.c = second.a * first.c + second.c * first.d;
    r.d = second.b * first.c + second.d * first.d;
    r.tx = second.a * first.tx + second.c * first.ty + second.tx;
    r.ty = second.b * first.tx + second.d * first.ty + second.ty;
    *this = r;
}

void FMatrix::Concat(const FMatrix& other) {
    FMatrix first = *this;
    ConcatAndCopyValues(first, other);
}

void FMatrix::ConcatOther(const FMatrix& other) {
    FMatrix second = *this;
    ConcatAndCopyValues(other, second);
}

// Needs a non-zero determinant, so neither scale may be 0. Doubling with tx 10 has determinant 4
// and inverts to a = 0.5, tx = -5, which takes 10 back to 0.
void FMatrix::InvertAndCopyValues(const FMatrix& m) {
    float det = m.a * m.d - m.b * m.c;
    float inv = 1.0f / det;
    FMatrix r;
    r.a = m.d * inv;
    r.b = -m.b * inv;
    r.c = -m.c * inv;
    r.d = m.a * inv;
    r.tx = (m.c * m.ty - m.d * m.tx) * inv;
    r.ty = (m.b * m.tx - m.a * m.ty) * inv;
    *this = r;
}

void FMatrix::Invert() {
    FMatrix m = *this;
    InvertAndCopyValues(m);
}

// The length of the transformed x axis, so a mirrored axis still reads as positive.
float FMatrix::GetScaleX() const {
    return std::sqrt(a * a + b * b);
}

float FMatrix::GetScaleY() const {
    return std::sqrt(c * c + d * d);
}

// Measured from the transformed y axis, less the quarter turn that axis has at rest. Results run
// from about -3π/2 to π/2, so a turn of 3π/4 reads as -5π/4.
float FMatrix::GetRotation() const {
    return std::atan2(d, c) - 1.5707964f;
}

std::string FMatrix::ToString() const {
    return Veldra::FormatV("[[Matrix A:{0} B:{1} C:{2} D:{3} TX:{4} TY:{5} ]]", a, b, c, d, tx, ty);
}
