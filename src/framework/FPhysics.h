#pragma once
// Scale values of the physics support: points per metre and back (set by the physics support when it starts).

class FPhysics {
public:
    static constexpr float DEFAULT_Z_THICKNESS = 1.0f;
    static inline float METERS_TO_POINTS = 0.0f;
    static inline float POINTS_TO_METERS = 0.0f;
};
