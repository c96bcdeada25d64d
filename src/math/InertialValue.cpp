/*
 * Advances a scalar by spring and averages its speed, bending the shown value past the bounds.
 * StartSpring records target and origin, Update moves the raw value and then the velocity, and
 * ConstrainedValue derives its result on demand without changing state. While a spring runs,
 * Update recomputes the raw value from the origin, so a value set meanwhile is lost unless Hold
 * comes first.
 */
#include "math/InertialValue.h"

#include <cmath>

InertialValue::InertialValue(float minimum, float maximum, float overshootRange)
    : min(minimum), max(maximum), range(overshootRange) {}

float InertialValue::ConstrainedValue() const {
    const float r = Range();
    if (rawValue > max) {
        // With r = 100 and d = 100 the overshoot is 100 * (1 - 1 / 1.55), about 35.5.
        const float d = rawValue - max;
        return r > 0.0f ? max + r * (1.0f - 1.0f / (Inertia * d / r + 1.0f)) : max;
    }
    if (rawValue < min) {
        const float d = min - rawValue;
        return r > 0.0f ? min - r * (1.0f - 1.0f / (Inertia * d / r + 1.0f)) : min;
    }
    return rawValue;
}

void InertialValue::Update(float dt) {
    if (springTime > 0.0f) {
        springTime -= dt;
        // Bounds are read on each update, so a running spring follows one that moves.
        const float target = springTarget == SpringTarget::Absolute ? springTargetAbsolute
                             : springTarget == SpringTarget::Max    ? max
                             : springTarget == SpringTarget::Min    ? min
                                                                    : rawValue;
        if (springTime <= 0.0f) {
            springTime = -1.0f;
            rawValue = target;
        } else {
            const float u = (SpringDuration - springTime) / SpringDuration;
            const float left = 1.0f - u;
            // Halfway in time left is 0.5, and 1 - 0.0625 = 0.9375 of the way is covered.
            rawValue = springOrigin + (target - springOrigin) * (1.0f - left * left * left * left);
        }
    }
    // The first update after Hold skips the average, so a jump made in between adds no velocity.
    if (resetVelocity) {
        resetVelocity = false;
    } else {
        const float a = std::exp(-dt / VelocityTimeConstant);
        averageVelocity = (rawValue - previousRawValue) * (1.0f - a) + averageVelocity * a;
    }
    previousRawValue = rawValue;
}

void InertialValue::SpringBackToExtents() {
    if (rawValue > max) {
        StartSpring(SpringTarget::Max);
    } else if (rawValue < min) {
        StartSpring(SpringTarget::Min);
    }
}

void InertialValue::SpringTo(float target) {
    springTargetAbsolute = target;
    StartSpring(SpringTarget::Absolute);
}

void InertialValue::Hold() {
    springTarget = SpringTarget::None;
    springTime = -1.0f;
    resetVelocity = true;
    averageVelocity = 0.0f;
}

void InertialValue::StartSpring(SpringTarget target) {
    springTarget = target;
    springTime = SpringDuration;
    springOrigin = rawValue;
}
