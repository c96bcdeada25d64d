#pragma once
// A springy scalar of the camera: gestures set its raw value, which may run past the allowed interval; what is
// shown is the constrained value, which approaches a bound plus or minus the overshoot range but never reaches
// it (a rubber band). A spring eases the raw value to a bound or an absolute target over SpringDuration with a
// quartic ease-out, and the average velocity follows the raw value's change per frame. Plain value, no
// allocation; main thread only.

class InertialValue {
public:
    enum class SpringTarget : int { None = 0, Min = 1, Max = 2, Absolute = 3 };

    // Rubber-band stiffness.
    static constexpr float Inertia = 0.55f;
    // Seconds a spring takes.
    static constexpr float SpringDuration = 0.45f;
    // Seconds over which the average velocity forgets (e^(-dt / 0.3) a frame).
    static constexpr float VelocityTimeConstant = 0.3f;

    InertialValue() = default;
    // Raw value 0, no spring, the next update only records.
    InertialValue(float min, float max, float range);

    float Min() const { return min; }
    void SetMin(float value) { min = value; }
    float Max() const { return max; }
    void SetMax(float value) { max = value; }
    // The overshoot scale: the given range when at least 0, else max - min.
    float Range() const { return range >= 0.0f ? range : max - min; }
    void SetRange(float value) { range = value; }
    float RawValue() const { return rawValue; }
    void SetRawValue(float value) { rawValue = value; }
    float AverageVelocity() const { return averageVelocity; }
    float SpringTargetAbsolute() const { return springTargetAbsolute; }
    void SetSpringTargetAbsolute(float value) { springTargetAbsolute = value; }
    SpringTarget Target() const { return springTarget; }

    float ConstrainedValue() const;
    bool IsWithinConstraints() const { return min <= rawValue && rawValue <= max; }
    bool IsSpringing() const { return springTime >= 0.0f; }

    // `dt`: the frame's unsynced delta (seconds, not scaled by the game speed).
    void Update(float dt);
    // Springs to the bound the raw value is beyond; nothing while within.
    void SpringBackToExtents();
    void SpringToMin() { StartSpring(SpringTarget::Min); }
    void SpringToMax() { StartSpring(SpringTarget::Max); }
    void SpringTo(float target);
    // Stops any spring and forgets the velocity.
    void Hold();

private:
    void StartSpring(SpringTarget target);

    float min = 0.0f;
    float max = 0.0f;
    float range = -1.0f;
    float rawValue = 0.0f;
    float averageVelocity = 0.0f;
    bool resetVelocity = true;
    float previousRawValue = 0.0f;
    SpringTarget springTarget = SpringTarget::None;
    float springTargetAbsolute = 0.0f;
    float springTime = -1.0f; // seconds left; -1 when no spring runs
    float springOrigin = 0.0f;
};
