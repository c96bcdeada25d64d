/*
 * Calculates from its arguments alone and keeps no state between calls. The peak functions share
 * one strided scan, GetMaxAndMin, whose results start at 0, so silence and an empty range both
 * give a peak of 0. Pitch conversions go through log2 and pow with 12 steps to the octave and note
 * 69 as the tuning A. Callers must pass index ranges that lie inside the span.
 */
#include "audio/TWKMaths.h"

#include <cmath>
#include <cstdio>

namespace Tonwerk {

// The factor is source samples per output sample: 1000 samples at 2.0 become 500, and a fraction
// is cut off.
int TWKMaths::ResampledLength(int sourceLength, double resamplingFactor) {
    return static_cast<int>(sourceLength / resamplingFactor);
}

int TWKMaths::ClampedResampledLength(int sourceLength, int targetLength, double resamplingFactor) {
    // With 1000 source samples and a factor of 2.0, a target of 600 would need 1200, so 500 is
    // returned; a target of 400 needs 800 and is kept.
    if (static_cast<int>(targetLength * resamplingFactor) > sourceLength) {
        return static_cast<int>(sourceLength / resamplingFactor);
    }
    return targetLength;
}

float TWKMaths::GetRatioForInterval(float semiTones) {
    // 12 semitones give 2.0 and -12 give 0.5; 0 skips pow and gives exactly 1.
    return semiTones == 0.0f ? 1.0f : std::pow(2.0f, semiTones / 12.0f);
}

float TWKMaths::GetSemiTonesForRatio(float ratio) {
    return std::log2(ratio) * 12.0f;
}

void TWKMaths::GetMaxAndMin(std::span<const float> data, int fromIndex, int length, float& min, float& max,
                            int stride) {
    min = 0.0f;
    max = 0.0f;
    const int end = fromIndex + length;
    // A stride of 0 or less would never reach the end, so it scans nothing and both results stay
    // 0.
    for (int i = fromIndex; i < end && stride > 0; i += stride) {
        const float v = data[static_cast<std::size_t>(i)];
        if (v > max) {
            max = v;
        } else if (v < min) {
            min = v;
        }
    }
}

float TWKMaths::GetAbsMaxValue(std::span<const float> data, int fromIndex, int length) {
    float min;
    float max;
    GetMaxAndMin(data, fromIndex, length, min, max);
    // min is never above 0, so -min is the size of the lowest value.
    return std::max(max, -min);
}

float TWKMaths::GetAbsMaxValueFromInterleaved(std::span<const float> data, int fromIndex, int length, int channelNb,
                                              int nbOfChannels) {
    float min;
    float max;
    // The length shrinks by the channel offset so that the end stays put: 8 values from 0, 2
    // channels and channel 1 read 1, 3, 5 and 7.
    GetMaxAndMin(data, fromIndex + channelNb, length - channelNb, min, max, nbOfChannels);
    return std::max(max, -min);
}

void TWKMaths::ClampData(std::span<float> data, float minValue, float maxValue, int& nbOfClippedFloats) {
    nbOfClippedFloats = 0;
    for (float& v : data) {
        // A value equal to a limit is neither changed nor counted.
        if (v > maxValue) {
            v = maxValue;
            ++nbOfClippedFloats;
        } else if (v < minValue) {
            v = minValue;
            ++nbOfClippedFloats;
        }
    }
}

int TWKMaths::GetIndexOfMaxValue(std::span<const float> data) {
    return GetIndexOfMaxValue(data, 0, static_cast<int>(data.size()));
}

int TWKMaths::GetIndexOfMaxValue(std::span<const float> data, int first, int toIndex) {
    int index = 0;
    float max = 0.0f;
    for (int i = first; i < toIndex; ++i) {
        // Strictly greater, so the first of equal peaks wins; the index counts from the start of
        // data, not from first.
        if (data[static_cast<std::size_t>(i)] > max) {
            max = data[static_cast<std::size_t>(i)];
            index = i;
        }
    }
    return index;
}

bool TWKMaths::IsPrime(int number) {
    if (number % 2 == 0) {
        return number == 2;
    }
    // A negative number has no real root: no divisor is tried (its square root is not a number, whose
    // conversion to int would be undefined).
    const int root = number < 0 ? 0 : static_cast<int>(std::sqrt(static_cast<float>(number)));
    // An odd composite has an odd divisor no larger than its root: 49 is caught at 7.
    for (int d = 3; d <= root; d += 2) {
        if (number % d == 0) {
            return false;
        }
    }
    return true;
}

void TWKMaths::MakeHanningWindow(std::span<float> data) {
    const float n = static_cast<float>(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Dividing by n, not n - 1, makes the window periodic: 4 values give 0, 0.5, 1, 0.5.
        data[i] = (1.0f - std::cos(6.2831855f * static_cast<float>(i) / n)) * 0.5f;
    }
}

void TWKMaths::MakeHammingWindow(std::span<float> data) {
    const float n = static_cast<float>(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Starts at 0.08 instead of 0 and peaks at 1.
        data[i] = 0.54f - 0.46f * std::cos(6.2831855f * static_cast<float>(i) / n);
    }
}

const char* const TWKMidiHelper::SharpNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const TWKMidiHelper::FlatNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

std::string TWKMidiHelper::MidiCodeToString(int midiCode, bool flats) {
    if (midiCode < 12) {
        return std::string();
    }
    char text[32];
    const unsigned code = static_cast<unsigned>(midiCode); // at least 12 here
    const unsigned octave = code / 12u - 1u;
    std::snprintf(text, sizeof text, "%s-%u", (flats ? FlatNames : SharpNames)[code % 12u], octave);
    return text;
}

int TWKMidiHelper::FrequencyToClosestMidiCode(float frequency) {
    return static_cast<int>(std::nearbyint(std::log2(frequency / 440.0f) * 12.0f + 69.0f));
}

float TWKMidiHelper::FrequencyToMidiCode(float frequency, float tuningA) {
    return std::log2(frequency / tuningA) * 12.0f + 69.0f;
}

float TWKMidiHelper::MidiCodeToFrequency(float midicode, float tuningA) {
    // 0.03125 is 1/32, since the tuning A lies five octaves above note 9: for 69 the power is 32
    // and the result is tuningA.
    return tuningA * 0.03125f * std::pow(2.0f, (midicode - 9.0f) / 12.0f);
}

namespace {
// "0.##" followed by a space: up to two decimals, trailing zeros dropped.
std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    // The text always has a decimal point, which stops the stripping: "10.00" becomes "10." and
    // then "10".
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s + " ";
}
} // namespace

std::string TWKStringExtensions::HumanReadableBytes(int numBytes) {
    if (numBytes >= 1048576) {
        // Whole kilobytes are taken first: 1572864 bytes are 1536 KB, written as 1.5 MB.
        return TwoDecimals(static_cast<double>(numBytes / 1024) / 1024.0) + "MB";
    }
    if (numBytes <= 1023) {
        return std::to_string(numBytes) + " B";
    }
    return TwoDecimals(numBytes / 1024.0) + "KB";
}

} // namespace Tonwerk
