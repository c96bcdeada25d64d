#include "audio/TWKGainFilter.h"

#include "audio/TWKException.h"

namespace Tonwerk {

bool TWKGainFilter::ProcessChunk(float* data, int fromIndex, int length, bool emptyData) {
    if (emptyData) {
        return false;
    }
    float* s = data + fromIndex;
    const float g = Gain();
    if (g != 1.0f) {
        for (int i = 0; i < length; ++i) {
            s[i] *= g;
        }
    }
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

void TWKGainFilter::SetClip(bool value) {
    if (value != Clip()) {
        clip.store(value, std::memory_order_relaxed);
        if (!value) {
            clipped.store(0, std::memory_order_relaxed);
        }
    }
}

} // namespace Tonwerk
