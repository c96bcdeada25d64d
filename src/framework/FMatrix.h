/*
 * Holds a transform as six plain floats with nothing cached beside them, so callers may write the
 * fields directly between calls. The changing methods work in place and return nothing; Clone
 * gives a separate value to work on.
 */
#pragma once
// The framework's 2D affine matrix: a point (x, y) maps to (a x + c y + tx, b x + d y + ty). "Concat(other)"
// means this transform first, then other.

#include "engine/Vector2.h"
#include "engine/Vector3.h"

#include <string>

class FMatrix {
public:
    // The defaults are the identity. (a, b) is where the x axis lands, (c, d) where the y axis
    // lands, and (tx, ty) where the origin lands.
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    void SetScaleThenRotate(float x, float y, float scaleX, float scaleY, float rotationInRadians);
    void SetRotateThenScale(float x, float y, float scaleX, float scaleY, float rotationInRadians);
    void Translate(float dx, float dy);
    void Scale(float sx, float sy);
    void Rotate(float rotationInRadians);
    void RotateInPlace(float rotationInRadians);
    void Concat(const FMatrix& other);
    void ConcatOther(const FMatrix& other);
    void ConcatAndCopyValues(const FMatrix& first, const FMatrix& second);
    void Invert();
    void InvertAndCopyValues(const FMatrix& other);
    void CopyValues(const FMatrix& other) { *this = other; }
    FMatrix Clone() const { return *this; }
    void ResetToIdentity() { *this = FMatrix(); }

    Vector2 GetNewTransformedVector(Vector2 v) const { return {a * v.x + c * v.y + tx, b * v.x + d * v.y + ty}; }
    // The direction (1, 0) under the linear part.
    Vector2 GetTransformedUnitVector() const { return {a, b}; }
    // z passes through untouched; the matrix acts on x and y only.
    Vector3 GetVector3FromLocalVector2(Vector2 v, float z) const {
        return {a * v.x + c * v.y + tx, b * v.x + d * v.y + ty, z};
    }
    // Fills a vector the caller already holds, overwriting all three components.
    void ApplyVector3FromLocalVector2(Vector3& out, Vector2 v, float z) const {
        out.x = a * v.x + c * v.y + tx;
        out.y = b * v.x + d * v.y + ty;
        out.z = z;
    }
    float GetScaleX() const;
    float GetScaleY() const;
    float GetRotation() const;
    std::string ToString() const;

    // Compares exactly, with no tolerance: a matrix turned and turned back may differ through
    // rounding, and one holding a NaN does not equal itself.
    bool operator==(const FMatrix& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};
