#pragma once
// Arithmetic on compass directions: conversion to and from vectors and angles, and steps of 45 degrees.
// Steps are taken modulo 8, so NONE only survives Opposite; the other operations expect a real direction.

#include "math/CardinalDirection.h"
#include "engine/Vector2.h"

class Direction {
public:
    static constexpr float cosPiByEight = 0.9238795f;
    static constexpr float cosThreePiByEight = 0.38268343f;
    static constexpr float cosPiByFour = 0.70710677f;

    // The nearest of the eight directions; a zero vector gives WEST.
    static CardinalDirection FromVector(Vector2 vector);
    // Unit vector of the direction; (0, 0) for NONE.
    static Vector2 ToVector(CardinalDirection direction);
    // Radians counter-clockwise from east (EAST 0, NORTH pi/2).
    static float ToRadians(CardinalDirection direction);
    // Degrees clockwise from east (EAST 0, SOUTH 90, NORTH 270).
    static float ToDegrees(CardinalDirection direction);
    // `steps` of 45 degrees clockwise (negative: counter-clockwise).
    static CardinalDirection Rotate(CardinalDirection direction, int steps);
    // Steps between two directions the shorter way round, 0 to 4.
    static int Difference(CardinalDirection a, CardinalDirection b);
    // The direction halfway along the shorter way round (integer steps, rounding towards the lower index).
    static CardinalDirection Average(CardinalDirection a, CardinalDirection b);
    static CardinalDirection Opposite(CardinalDirection direction);
    // `direction` mirrored about `normal`.
    static CardinalDirection Reflect(CardinalDirection direction, CardinalDirection normal);
};
