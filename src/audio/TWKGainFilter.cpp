/*
 * Multiplies samples by a gain, optionally limits them to plus or minus a threshold, and publishes
 * its settings as named controls. ProcessChunk works in place, while the control table turns each
 * setting into a double, with Clip as 1 or 0, so that generic code such as TWKFilterParam can
 * reach it by name.
 */
#include "audio/TWKGainFilter.h"

#include "audio/TWKException.h"

namespace Tonwerk {

bool TWKGainFilter::ProcessChunk(float* data, int fromIndex, int length, bool emptyData) {
    if (emptyData) {
        return false;
    }
    float* s = data + fromIndex;
    // Read once, so the whole chunk gets the same gain even if it is changed meanwhile.
    const float g = Gain();
    if (g != 1.0f) {
        for (int i = 0; i < length; ++i) {
            s[i] *= g;
        }
    }
    // Limiting follows the gain: with gain 2 and threshold 1, 0.7 becomes 1.4 and is cut to 1,
    // while 0.3 stays at 0.6.
    if (Clip()) {
        const float upper = Threshold();
        const float lower = -upper;
        int count = 0;
        for (int i = 0; i < length; ++i) {
            if (s[i] > upper) {
                s[i] = upper;
                ++count;
            } else if (s[i] < lower) {
                s[i] = lower;
                ++count;
            }
        }
        // Holds the samples cut in this chunk alone, not a running total.
        clipped.store(count, std::memory_order_relaxed);
    }
    return true;
}

bool TWKGainFilter::ProcessChunk(float*, int, int, int) {
    throw TWKException("Not implemented");
}

std::unique_ptr<ATWKMonoFilter> TWKGainFilter::GetMultiChannelWrapper(int) {
    throw TWKException("Not implemented and not needed");
}

namespace {

const TWKGainFilter& Of(const ATWKFilter& filter) {
    return static_cast<const TWKGainFilter&>(filter);
}
// The cast is unchecked, so these controls may only be given a TWKGainFilter.
TWKGainFilter& Of(ATWKFilter& filter) {
    return static_cast<TWKGainFilter&>(filter);
}

// No inspector ranges are declared for these controls.
const TWKFilterControl GainControls[] = {
    {"Gain", TWKFilterControl::Kind::Float, std::nullopt, std::nullopt,
     [](const ATWKFilter& f) { return static_cast<double>(Of(f).Gain()); },
     [](ATWKFilter& f, double v) { Of(f).SetGain(static_cast<float>(v)); }},
    {"Clip", TWKFilterControl::Kind::Bool, std::nullopt, ToggleGroupProperty{1},
     [](const ATWKFilter& f) { return Of(f).Clip() ? 1.0 : 0.0; },
     [](ATWKFilter& f, double v) { Of(f).SetClip(v != 0.0); }},
    {"Threshold", TWKFilterControl::Kind::Float, std::nullopt, std::nullopt,
     [](const ATWKFilter& f) { return static_cast<double>(Of(f).Threshold()); },
     [](ATWKFilter& f, double v) { Of(f).SetThreshold(static_cast<float>(v)); }},
};

// Static storage keeps pointers to the entries valid after a parameter has bound one.
const TWKControlInterface GainInterface{"ITWKGainFilter", GainControls};

} // namespace

const TWKControlInterface& TWKGainFilter::ControlInterfaceType() const {
    return GainInterface;
}

void TWKGainFilter::SetClip(bool value) {
    if (value != Clip()) {
        clip.store(value, std::memory_order_relaxed);
        // With clipping off, ProcessChunk no longer updates the count, so the last value would
        // otherwise linger.
        if (!value) {
            clipped.store(0, std::memory_order_relaxed);
        }
    }
}

} // namespace Tonwerk
