/*
 * Converts compass directions to and from vectors and angles, and does arithmetic on their
 * indices. Most results pass through FromIndex, which wraps them into 0 to 7, so NONE (-1) counts
 * as NORTHWEST unless a method handles it first.
 */
#include "math/Direction.h"

namespace {

int Index(CardinalDirection d) {
    return static_cast<int>(d);
}

// Modulo 8 into 0..7 for any integer.
CardinalDirection FromIndex(int value) {
    // The second step lifts negative remainders: -1 becomes 7.
    return static_cast<CardinalDirection>(((value % 8) + 8) % 8);
}

} // namespace

// The height alone picks the sector and the sign of x the side, hence the need for unit length.
CardinalDirection Direction::FromVector(Vector2 vector) {
    if (vector.SqrMagnitude() != 1.0f) {
        vector.Normalize();
    }
    if (vector.y > 0.0f) {
        if (vector.y >= cosPiByEight) {
            return CardinalDirection::NORTH;
        }
        if (vector.y >= cosThreePiByEight) {
            return vector.x > 0.0f ? CardinalDirection::NORTHEAST : CardinalDirection::NORTHWEST;
        }
        return vector.x > 0.0f ? CardinalDirection::EAST : CardinalDirection::WEST;
    }
    float down = -vector.y;
    if (down >= cosPiByEight) {
        return CardinalDirection::SOUTH;
    }
    if (down >= cosThreePiByEight) {
        return vector.x > 0.0f ? CardinalDirection::SOUTHEAST : CardinalDirection::SOUTHWEST;
    }
    return vector.x > 0.0f ? CardinalDirection::EAST : CardinalDirection::WEST;
}

Vector2 Direction::ToVector(CardinalDirection direction) {
    constexpr float k = cosPiByFour;
    switch (direction) {
    case CardinalDirection::NORTH:
        return {0.0f, 1.0f};
    case CardinalDirection::NORTHEAST:
        return {k, k};
    case CardinalDirection::EAST:
        return {1.0f, 0.0f};
    case CardinalDirection::SOUTHEAST:
        return {k, -k};
    case CardinalDirection::SOUTH:
        return {0.0f, -1.0f};
    case CardinalDirection::SOUTHWEST:
        return {-k, -k};
    case CardinalDirection::WEST:
        return {-1.0f, 0.0f};
    case CardinalDirection::NORTHWEST:
        return {-k, k};
    default:
        return {0.0f, 0.0f};
    }
}

float Direction::ToRadians(CardinalDirection direction) {
    // Adding 6 counts from east instead of north; the subtraction below makes it anticlockwise.
    // NORTH gives 6, then 2, so a quarter turn.
    int fromEastClockwise = Index(FromIndex(Index(direction) + 6));
    return static_cast<float>((8 - fromEastClockwise) % 8) * 0.7853982f;
}

float Direction::ToDegrees(CardinalDirection direction) {
    // Clockwise from east: NORTH gives 270.
    return static_cast<float>(Index(FromIndex(Index(direction) + 6))) * 45.0f;
}

CardinalDirection Direction::Rotate(CardinalDirection direction, int steps) {
    // Reducing the steps first keeps the sum from overflowing.
    return FromIndex(Index(direction) + steps % 8);
}

int Direction::Difference(CardinalDirection a, CardinalDirection b) {
    int x = Index(FromIndex(Index(a) - Index(b)));
    // Takes the shorter way round: 7 steps become 1.
    return x <= 4 ? x : 8 - x;
}

CardinalDirection Direction::Average(CardinalDirection a, CardinalDirection b) {
    int ia = Index(a);
    int ib = Index(b);
    int gap = ia > ib ? ia - ib : ib - ia;
    // Averages across north: 7 and 1 give 16 / 2 = 8, which wraps to NORTH.
    if (gap > 4) {
        return FromIndex((ia + ib + 8) / 2);
    }
    return FromIndex((ia + ib) / 2);
}

CardinalDirection Direction::Opposite(CardinalDirection direction) {
    // Without this NONE would become SOUTHEAST.
    if (direction == CardinalDirection::NONE) {
        return CardinalDirection::NONE;
    }
    return FromIndex(Index(direction) + 4);
}

CardinalDirection Direction::Reflect(CardinalDirection direction, CardinalDirection normal) {
    // NORTHEAST about NORTH gives -1, so NORTHWEST.
    return FromIndex(2 * Index(normal) - Index(direction));
}
