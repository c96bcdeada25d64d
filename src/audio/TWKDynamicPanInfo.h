#pragma once
// The per-channel gains of one sound source in the music's mix. The main thread sets the next gains; the
// audio thread's mixer reads them at its next buffer (each gain is one atomic float, so a read never sees a
// torn value; the two channels of a pair may come from two successive sets). The mixer that subscribes to
// active sources is not part of the audio engine yet: a source only records whether it wants to be mixed.

#include "audio/TWKInfo.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace Tonwerk {

class TWKDynamicPanInfo {
public:
    // The most output channels a source keeps gains for; gains for channels beyond the output's are ignored.
    static constexpr int MaxChannels = 8;

    explicit TWKDynamicPanInfo(bool startsActive = true);
    TWKDynamicPanInfo(const TWKDynamicPanInfo&) = delete;
    TWKDynamicPanInfo& operator=(const TWKDynamicPanInfo&) = delete;

    // Channels outside 0 .. the output's channel count - 1 are ignored. Inline, as every car sets its gains after
    // each of its placements.
    void SetGainForChannel(float gain, int channel) {
        if (channel < 0 || channel >= KeptChannels()) {
            return;
        }
        gains[static_cast<std::size_t>(channel)].store(gain, std::memory_order_relaxed);
    }
    // SetGainForChannel(left, 0) then SetGainForChannel(right, 1), the channel count read once.
    void SetStereoGains(float left, float right) {
        const int channels = KeptChannels();
        if (channels > 0) {
            gains[0].store(left, std::memory_order_relaxed);
        }
        if (channels > 1) {
            gains[1].store(right, std::memory_order_relaxed);
        }
    }
    // 0 for a channel that is not kept.
    float GainForChannel(int channel) const;

    bool Active() const { return active.load(std::memory_order_relaxed); }
    void SetActive(bool value) { active.store(value, std::memory_order_relaxed); }

private:
    static int KeptChannels() { return std::min(MaxChannels, TWKInfo::NbOfChannels()); }

    std::array<std::atomic<float>, MaxChannels> gains; // written by the main thread, read by the mixer
    std::atomic<bool> active;
};

} // namespace Tonwerk
