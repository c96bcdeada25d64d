#include "audio/TWKData.h"

#include "audio/TWKInfo.h"

#include <algorithm>
#include <cstring>

namespace Tonwerk {

void TWKData::CopyTo(float* destination, int destinationIndex, int sourceIndex, int length) const {
    if (length > 0) {
        std::memmove(destination + destinationIndex, Samples() + sourceIndex, sizeof(float) * std::size_t(length));
    }
}

void TWKData::CopyTo(TWKData& destination, int destinationIndex, int sourceIndex, int length) const {
    CopyTo(destination.Samples(), destinationIndex, sourceIndex, length);
}

void TWKData::CopyFrom(const float* source, int destinationIndex, int sourceIndex, int length) {
    if (length > 0) {
        std::memmove(Samples() + destinationIndex, source + sourceIndex, sizeof(float) * std::size_t(length));
    }
}

void TWKData::MixTo(TWKData& destination, int destinationIndex, int sourceIndex, int length) const {
    float* to = destination.Samples() + destinationIndex;
    const float* from = Samples() + sourceIndex;
    for (int i = 0; i < length; ++i) {
        to[i] += from[i];
    }
}

void TWKData::CopyGainTo(TWKData& destination, int sourceIndex, int destinationIndex, int length, float gain) const {
    float* to = destination.Samples() + destinationIndex;
    const float* from = Samples() + sourceIndex;
    for (int i = 0; i < length; ++i) {
        to[i] = from[i] * gain;
    }
}

void TWKData::GainMixTo(TWKData& destination, int sourceIndex, int destinationIndex, int length, float gain) const {
    float* to = destination.Samples() + destinationIndex;
    const float* from = Samples() + sourceIndex;
    for (int i = 0; i < length; ++i) {
        to[i] += from[i] * gain;
    }
}

void TWKData::Gain(int fromIndex, int endIndex, float gain) {
    float* s = Samples();
    for (int i = fromIndex; i < endIndex; ++i) {
        s[i] *= gain;
    }
}

void TWKData::Clear(int fromIndex, int length) {
    if (length > 0) {
        std::memset(Samples() + fromIndex, 0, sizeof(float) * std::size_t(length));
    }
}

void TWKData::Reverse(int fromIndex, int length) {
    if (length > 1) {
        std::reverse(Samples() + fromIndex, Samples() + fromIndex + length);
    }
}

void TWKData::SmoothedGain(int fromIndex, int length, float fromGain, float toGain) {
    if (length <= 0) {
        return;
    }
    const float step = (toGain - fromGain) / static_cast<float>(length);
    float g = fromGain;
    float* s = Samples() + fromIndex;
    for (int i = 0; i < length; ++i) {
        s[i] *= g;
        g += step;
    }
}

void TWKData::GainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex, int length,
                                  int channel, float gain) const {
    const int n = TWKInfo::NbOfChannels();
    const long long destinationLength = static_cast<long long>(destination.size());
    long long to = static_cast<long long>(destinationOffset) + channel;
    long long from = static_cast<long long>(viewOffset) + sourceIndex;
    if (from < 0) {
        return;
    }
    for (int i = 0; i < length; ++i, to += n, ++from) {
        if (to < 0 || to >= destinationLength || from >= parentSize) {
            return;
        }
        destination[static_cast<std::size_t>(to)] += parentData[from] * gain;
    }
}

void TWKData::SmoothedGainMixToInterlaced(std::span<float> destination, int destinationOffset, int sourceIndex,
                                          int length, int channel, float fromGain, float delta, float igain) const {
    const int n = TWKInfo::NbOfChannels();
    const long long destinationLength = static_cast<long long>(destination.size());
    long long to = static_cast<long long>(destinationOffset) + channel;
    long long from = static_cast<long long>(viewOffset) + sourceIndex;
    float g = fromGain;
    for (int i = 0; i < length; ++i, to += n, ++from) {
        if (to < 0 || to >= destinationLength || from < 0 || from >= parentSize) {
            return;
        }
        destination[static_cast<std::size_t>(to)] += parentData[from] * g * igain;
        g += delta;
    }
}

void TWKData::FadeIn(int fadeLength) {
    const int n = std::min(fadeLength, Count());
    if (n < 1) {
        return;
    }
    const float step = 1.0f / static_cast<float>(n);
    float* s = Samples();
    for (int i = 0; i < n; ++i) {
        s[i] *= static_cast<float>(i) * step;
    }
}

void TWKData::FadeOut(int fadeLength) {
    const int n = std::min(fadeLength, Count());
    if (n < 1) {
        return;
    }
    const float step = 1.0f / static_cast<float>(n);
    float* s = Samples() + (Count() - n);
    for (int i = 0; i < n; ++i) {
        s[i] *= 1.0f - static_cast<float>(i) * step;
    }
}

double TWKData::ResampleCopyFrom(const float* source, double index, int targetLength, int targetOffset,
                                 double factor) {
    float* to = Samples() + targetOffset;
    double x = index;
    for (int i = 0; i < targetLength; ++i) {
        const int k = static_cast<int>(x);
        const float f = static_cast<float>(x - k);
        to[i] = source[k] + (source[k + 1] - source[k]) * f;
        x += factor;
    }
    return x;
}

// --- TWKDataSource --------------------------------------------------------------------------------------------

void TWKDataSource::SetData(TWKData* value) {
    nextIndex = 0.0;
    TWKData* previous = view;
    view = value;
    if (view) {
        view->Retain();
    }
    if (previous) {
        previous->Release();
    }
}

void TWKDataSource::Dispose() {
    SetData(nullptr);
}

int TWKDataSource::GetData(TWKData& target, int targetLength, int offsetInTarget, bool reverse) {
    if (!view) {
        return 0;
    }
    const int count = view->Count();
    const int b = static_cast<int>(nextIndex);
    int c = reverse ? b - targetLength : b + targetLength;
    int length;
    if (c < count) {
        if (c >= 0) {
            length = targetLength;
        } else {
            length = b + 1;
            c = 0;
        }
    } else {
        length = std::max(count - b, 0);
    }
    if (reverse) {
        view->CopyTo(target, offsetInTarget, c, length);
        target.Reverse(offsetInTarget, length);
    } else {
        view->CopyTo(target, offsetInTarget, b, length);
    }
    nextIndex = c;
    return length;
}

int TWKDataSource::GetResampledData(TWKData& target, int targetLength, int offsetInTarget, double pitch,
                                    bool& endOfData) {
    if (!view || targetLength <= 0) {
        return 0;
    }
    const int count = view->Count();
    const double last = nextIndex + (targetLength - 1) * pitch;
    const double truncated = static_cast<double>(static_cast<long long>(last));
    long long l = static_cast<long long>(last);
    if (last - truncated > 0.0) {
        l += pitch > 0.0 ? 1 : (pitch < 0.0 ? -1 : 0);
    }
    const double x = nextIndex + view->MemOffset();
    if (l >= 0 && l < count - 1) {
        target.ResampleCopyFrom(view->ParentArray(), x, targetLength, offsetInTarget, pitch);
        nextIndex = last + pitch;
        return targetLength;
    }
    int n = pitch == 0.0 ? 0
            : l < 0      ? 1 - static_cast<int>((nextIndex - 1.0) / pitch)
                  : static_cast<int>((count - 1 - nextIndex) / pitch);
    n = std::clamp(n, 0, targetLength);
    target.ResampleCopyFrom(view->ParentArray(), x, n, offsetInTarget, pitch);
    endOfData = true;
    return n;
}

} // namespace Tonwerk
