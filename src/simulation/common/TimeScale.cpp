/*
 * Defines the four shared speeds and maps a raw scale onto one of them; a value near none of the
 * first three, such as 1.2, falls through to DoubleSlow.
 */
#include "simulation/common/TimeScale.h"

#include "engine/Mathf.h"

const TimeScale TimeScale::Single(1.0f);
const TimeScale TimeScale::SingleSlow(0.75f);
const TimeScale TimeScale::Double(2.0f);
const TimeScale TimeScale::DoubleSlow(1.5f);

const TimeScale& TimeScale::FromScale(float value) {
    if (Mathf::Approximately(value, 1.0f)) {
        return Single;
    }
    if (Mathf::Approximately(value, 0.75f)) {
        return SingleSlow;
    }
    if (Mathf::Approximately(value, 2.0f)) {
        return Double;
    }
    return DoubleSlow;
}
