/*
 * Mixes a sample into the interleaved output with one constant gain per channel. The two PanMix
 * methods differ only in their source: the sample's audio data from its next index on, or its
 * processing buffer from 0.
 */
#include "audio/ATWKPanInfo.h"

#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKPlayer.h"

namespace Tonwerk {

namespace {

const char* const WrongCount = "The array of gains should have as many items as there are channels. Use 0f gain in "
                               "indexes where you need a silent channel.";

void MixFixed(const std::vector<TWKChannelGain>& gains, const TWKData& source, int sourceIndex, int frameOffset,
              int length, std::span<float> audioBuffer, float gain) {
    const int n = TWKInfo::NbOfChannels();
    for (const TWKChannelGain& g : gains) {
        // The offset counts frames, so with two channels a frameOffset of 100 starts at item 200
        // of the buffer.
        source.GainMixToInterlaced(audioBuffer, frameOffset * n, sourceIndex, length, g.ChannelNumber,
                                   gain == 1.0f ? g.Gain : g.Gain * gain);
    }
}

} // namespace

TWKFixedPanInfo::TWKFixedPanInfo(std::span<const float> values) {
    SetGains(values);
}

void TWKFixedPanInfo::SetGains(std::span<const float> values) {
    if (isSet) {
        throw TWKException(
            "TWKFixedPanInfo gains per channel can only be set once. Use TWKDynamicPanInfo for dynamic panning.");
    }
    if (static_cast<int>(values.size()) != TWKInfo::NbOfChannels()) {
        throw TWKException(WrongCount);
    }
    // Silent channels are left out and cost no mixing pass: on two channels, gains of 0 and 0.7
    // leave the single entry {1, 0.7}.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] != 0.0f) {
            gains.push_back({static_cast<int>(i), values[i]});
        }
    }
    // Set last, so a call refused for its count does not use up the one permitted setting.
    isSet = true;
}

void TWKFixedPanInfo::PanMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer, float gain) {
    MixFixed(gains, *sample.AudioData(), sample.NextIndex(), sample.OffsetInBuffer(), length, audioBuffer, gain);
}

void TWKFixedPanInfo::PanMixProcessingBuffer(TWKBufferedSample& sample, int length, std::span<float> audioBuffer,
                                             float gain) {
    MixFixed(gains, sample.ProcessingBuffer(), 0, sample.OffsetInBuffer(), length, audioBuffer, gain);
}

} // namespace Tonwerk
