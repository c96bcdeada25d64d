#pragma once
// The per-channel gains of one sound source in the music's mix. The main thread sets the next gains; the
// audio thread's mixer reads them at its next buffer (each gain is one atomic float, so a read never sees a
// torn value; the two channels of a pair may come from two successive sets). The mixer that subscribes to
// active sources is not part of the audio engine yet: a source only records whether it wants to be mixed.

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

    // Channels outside 0 .. the output's channel count - 1 are ignored.
    void SetGainForChannel(float gain, int channel);
    // 0 for a channel that is not kept.
    float GainForChannel(int channel) const;

    bool Active() const { return active.load(std::memory_order_relaxed); }
    void SetActive(bool value) { active.store(value, std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, MaxChannels> gains; // written by the main thread, read by the mixer
    std::atomic<bool> active;
};

} // namespace Tonwerk
