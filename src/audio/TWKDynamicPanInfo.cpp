/*
 * Carries gain changes from the setters to the mixed output, one output buffer at a time. A setter
 * leaves a next gain and two marks, one on the channel and one on the whole object. PlayerWillMix
 * must run before mixing: it turns marked channels into a current gain and, for large changes, a
 * ramp. Both PanMix methods end in MixInto, which only reads that state, so several samples can
 * share it within one buffer. PlayerDidMix then ends the ramps.
 */
#include "audio/TWKDynamicPanInfo.h"

#include "audio/TWKPlayer.h"

#include <cmath>

namespace Tonwerk {

TWKDynamicPanInfo::TWKDynamicPanInfo(bool startsActive) : TWKDynamicPanInfo(TWKPlayer::Default(), startsActive) {}

TWKDynamicPanInfo::TWKDynamicPanInfo(const std::shared_ptr<TWKPlayer>& owner, bool startsActive) : player(owner) {
    for (int i = 0; i < MaxChannels; ++i) {
        channels[static_cast<std::size_t>(i)].ChannelNumber = i;
    }
    SetActive(startsActive);
}

TWKDynamicPanInfo::~TWKDynamicPanInfo() {
    CleanUp();
}

// The early return lets the destructor call CleanUp on an object that is already inactive without
// leaving the player's lists twice. If the player is gone, the weak pointer yields nothing and
// only the flag changes.
void TWKDynamicPanInfo::SetActive(bool value) {
    if (value == active) {
        return;
    }
    active = value;
    if (auto p = player.lock()) {
        if (value) {
            p->AddWillMix(this);
            p->AddDidMix(this);
        } else {
            p->RemoveWillMix(this);
            p->RemoveDidMix(this);
        }
    }
}

// SetGainForChannel calls this only for a channel in range and not yet known, so a channel enters
// the list once and the length cannot pass MaxChannels. Current and next gain are equal and the
// channel's own mark stays unset, so PlayerWillMix skips it and no ramp from 0 occurs.
void TWKDynamicPanInfo::AddChannel(float gain, int channel) {
    TWKDynamicChannelGain& g = channels[static_cast<std::size_t>(channel)];
    g.Gain.store(gain, std::memory_order_relaxed);
    g.nextGain.store(gain, std::memory_order_relaxed);
    const int n = orderLength.load(std::memory_order_relaxed);
    order[static_cast<std::size_t>(n)] = channel;
    known[static_cast<std::size_t>(channel)] = true;
    orderLength.store(n + 1, std::memory_order_release);
}

void TWKDynamicPanInfo::SetGains(std::span<const float> gains) {
    for (std::size_t i = 0; i < gains.size(); ++i) {
        SetGainForChannel(gains[i], static_cast<int>(i));
    }
}

float TWKDynamicPanInfo::GetGainForChannel(int channel) const {
    if (channel < 0 || channel >= MaxChannels || !known[static_cast<std::size_t>(channel)]) {
        return -1.0f;
    }
    return channels[static_cast<std::size_t>(channel)].Gain.load(std::memory_order_relaxed);
}

void TWKDynamicPanInfo::PlayerWillMix() {
    // The mark is cleared before the channels are read. A change arriving during the loop sets it
    // again and is picked up at the next buffer; clearing it afterwards could lose that change.
    if (!needsUpdate.exchange(false, std::memory_order_acquire)) {
        return;
    }
    const float maxDelta = TWKInfo::MaxGainDelta();
    const float frames = static_cast<float>(TWKInfo::AudioBufferSizePerChannel());
    const int n = orderLength.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i) {
        TWKDynamicChannelGain& g = channels[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
        if (!g.needsUpdate.exchange(false, std::memory_order_acquire)) {
            continue;
        }
        g.PrevGain = g.Gain.load(std::memory_order_relaxed);
        const float next = g.nextGain.load(std::memory_order_relaxed);
        g.Gain.store(next, std::memory_order_relaxed);
        const float change = next - g.PrevGain;
        g.ShouldInterpolate = change > maxDelta || change < -maxDelta;
        // Going from 0.2 to 0.7 over 500 frames gives 0.5 / 500 = 0.001 per frame, provided 0.5
        // exceeds the largest allowed step.
        g.InterpolationDelta = g.ShouldInterpolate ? change / frames : 0.0f;
    }
}

// Without this, a channel left unchanged would repeat its old ramp in the next buffer, because
// PlayerWillMix does not touch unmarked channels.
void TWKDynamicPanInfo::PlayerDidMix() {
    const int n = orderLength.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i) {
        channels[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].ShouldInterpolate = false;
    }
}

void TWKDynamicPanInfo::MixInto(const TWKData& source, int sourceIndex, int frameOffset, int length,
                                std::span<float> audioBuffer, float gain, bool firstChunk) const {
    const int nbOfChannels = TWKInfo::NbOfChannels();
    const int n = orderLength.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i) {
        const TWKDynamicChannelGain& g = channels[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
        // In interlaced data, a channel number at or above the channel count would land in the
        // following frame.
        if (g.ChannelNumber >= nbOfChannels) {
            continue;
        }
        // The first chunk of a sample has no earlier output to glide from, so it starts at the new
        // gain directly.
        if (!g.ShouldInterpolate || firstChunk) {
            const float current = g.Gain.load(std::memory_order_relaxed);
            if (current != 0.0f) {
                source.GainMixToInterlaced(audioBuffer, frameOffset * nbOfChannels, sourceIndex, length,
                                           g.ChannelNumber, gain == 1.0f ? current : current * gain);
            }
        } else {
            source.SmoothedGainMixToInterlaced(audioBuffer, frameOffset * nbOfChannels, sourceIndex, length,
                                               g.ChannelNumber, g.PrevGain, g.InterpolationDelta, gain);
        }
    }
}

void TWKDynamicPanInfo::PanMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer,
                                     float gain) {
    MixInto(*sample.AudioData(), sample.NextIndex(), sample.OffsetInBuffer(), length, audioBuffer, gain,
            sample.IsFirstChunk());
}

void TWKDynamicPanInfo::PanMixProcessingBuffer(TWKBufferedSample& sample, int length, std::span<float> audioBuffer,
                                               float gain) {
    MixInto(sample.ProcessingBuffer(), 0, sample.OffsetInBuffer(), length, audioBuffer, gain, sample.IsFirstChunk());
}

} // namespace Tonwerk
