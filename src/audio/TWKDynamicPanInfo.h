#pragma once
// The per-channel gains of one sound source, changed by the main thread at any time and applied by the audio
// thread at the start of its next output buffer: a change of at most TWKInfo::MaxGainDelta is a step, a larger
// one ramps linearly across that one buffer. A channel given a gain for the first time sounds at that gain at
// once.
//
// Threads: the main thread writes a channel's next gain and then its update mark (release); the player's
// will-mix callback reads the mark (acquire), then the gain. Channel gain objects are kept inline for every
// channel the output can have; the list of channels in use grows on the main thread by writing the new entry
// before publishing the new length (release), so the audio thread sees the list before or after an addition,
// never during one. Current gains, ramps and PrevGain belong to the audio thread. While active, the pan info is
// one of its player's will-mix and did-mix listeners; it leaves them when made inactive or destroyed. Whoever
// plays a sample through a pan info keeps the pan info alive until that sample has ended.

#include "audio/ATWKPanInfo.h"
#include "audio/TWKInfo.h"
#include "audio/TWKPlayerListener.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

namespace Tonwerk {

class TWKPlayer;

struct TWKDynamicChannelGain {
    int ChannelNumber = 0;
    std::atomic<float> Gain{0.0f}; // written by the audio thread (and by the main thread before publication)
    bool ShouldInterpolate = false; // audio thread
    float InterpolationDelta = 0.0f; // audio thread: gain step per frame of the ramp
    float PrevGain = 0.0f;           // audio thread
    std::atomic<float> nextGain{0.0f};
    std::atomic<bool> needsUpdate{false};
};

class TWKDynamicPanInfo final : public ATWKPanInfo, public ITWKPlayerListener {
public:
    // The most output channels a source keeps gains for.
    static constexpr int MaxChannels = 8;

    // On the default player (TWKPlayer::Default()), which may be none.
    explicit TWKDynamicPanInfo(bool startsActive = true);
    TWKDynamicPanInfo(const std::shared_ptr<TWKPlayer>& player, bool startsActive);
    ~TWKDynamicPanInfo() override;
    TWKDynamicPanInfo(const TWKDynamicPanInfo&) = delete;
    TWKDynamicPanInfo& operator=(const TWKDynamicPanInfo&) = delete;

    // Main thread. Channels not below the output's channel count are ignored. Inline: every train car sets its
    // gains after each of its placements.
    void SetGainForChannel(float gain, int channel) {
        if (channel < 0 || channel >= KeptChannels()) {
            return;
        }
        requested[static_cast<std::size_t>(channel)] = gain;
        TWKDynamicChannelGain& g = channels[static_cast<std::size_t>(channel)];
        if (known[static_cast<std::size_t>(channel)]) {
            g.nextGain.store(gain, std::memory_order_relaxed);
            g.needsUpdate.store(true, std::memory_order_release);
        } else {
            AddChannel(gain, channel);
        }
        needsUpdate.store(true, std::memory_order_release);
    }
    void SetStereoGains(float left, float right) {
        SetGainForChannel(left, 0);
        SetGainForChannel(right, 1);
    }
    void SetGains(std::span<const float> gains) override;
    // The gain last set by the main thread; 0 for a channel never set.
    float GainForChannel(int channel) const {
        return channel >= 0 && channel < MaxChannels ? requested[static_cast<std::size_t>(channel)] : 0.0f;
    }
    // The gain in effect on the audio thread; -1 for a channel that has none.
    float GetGainForChannel(int channel) const;

    bool Active() const { return active; }
    void SetActive(bool value);
    void CleanUp() { SetActive(false); }

    // Audio thread.
    void PlayerWillMix() override;
    void PlayerDidMix() override;
    void PanMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer, float gain) override;
    void PanMixProcessingBuffer(TWKBufferedSample& sample, int length, std::span<float> audioBuffer,
                                float gain) override;
    // Adds `length` frames of `source` from `sourceIndex` into the output from frame `frameOffset`, ramping the
    // channels that change in this buffer unless `firstChunk`.
    void MixInto(const class TWKData& source, int sourceIndex, int frameOffset, int length,
                 std::span<float> audioBuffer, float gain, bool firstChunk) const;

private:
    static int KeptChannels() { return std::min(MaxChannels, TWKInfo::NbOfChannels()); }
    void AddChannel(float gain, int channel);

    std::array<TWKDynamicChannelGain, MaxChannels> channels;
    std::array<int, MaxChannels> order{};   // channel numbers in the order they were first given a gain
    std::atomic<int> orderLength{0};        // published by the main thread after writing order[n]
    std::array<bool, MaxChannels> known{};  // main thread
    std::array<float, MaxChannels> requested{}; // main thread
    std::atomic<bool> needsUpdate{false};
    std::weak_ptr<TWKPlayer> player; // main thread
    bool active = false;             // main thread
};

} // namespace Tonwerk
