#pragma once
// Small stateless helpers of the audio engine: resampled lengths, pitch ratios, peak and clamp scans, analysis
// windows, MIDI note names and frequencies, and byte counts written for people. Single precision unless noted.

#include <span>
#include <string>

namespace Tonwerk {

struct TWKMaths {
    static constexpr double SQRT2 = 1.414213562373095;

    static int ResampledLength(int sourceLength, double resamplingFactor);
    static int ClampedResampledLength(int sourceLength, int targetLength, double resamplingFactor);
    static float GetRatioForInterval(float semiTones);
    static float GetSemiTonesForRatio(float ratio);
    // max >= 0 >= min over data[fromIndex], data[fromIndex + stride], ... below fromIndex + length.
    static void GetMaxAndMin(std::span<const float> data, int fromIndex, int length, float& min, float& max,
                             int stride = 1);
    static float GetAbsMaxValue(std::span<const float> data, int fromIndex, int length);
    static float GetAbsMaxValueFromInterleaved(std::span<const float> data, int fromIndex, int length, int channelNb,
                                               int nbOfChannels);
    static void ClampData(std::span<float> data, float minValue, float maxValue, int& nbOfClippedFloats);
    // The first largest element above 0, or 0 when none is above 0.
    static int GetIndexOfMaxValue(std::span<const float> data);
    static int GetIndexOfMaxValue(std::span<const float> data, int first, int toIndex);
    static bool IsPrime(int number);
    static void MakeHanningWindow(std::span<float> data);
    static void MakeHammingWindow(std::span<float> data);
};

struct TWKMidiHelper {
    static const char* const SharpNames[12];
    static const char* const FlatNames[12];

    // "" below 12; otherwise name and octave, "C-4" for 60.
    static std::string MidiCodeToString(int midiCode, bool flats);
    static int FrequencyToClosestMidiCode(float frequency);
    static float FrequencyToMidiCode(float frequency, float tuningA);
    static float MidiCodeToFrequency(float midicode, float tuningA);
};

struct TWKStringExtensions {
    // "512 B", "1.5 KB", "3 MB".
    static std::string HumanReadableBytes(int numBytes);
};

} // namespace Tonwerk
