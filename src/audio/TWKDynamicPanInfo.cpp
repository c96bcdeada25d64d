#include "audio/TWKDynamicPanInfo.h"

#include "audio/TWKInfo.h"

#include <algorithm>

namespace Tonwerk {

TWKDynamicPanInfo::TWKDynamicPanInfo(bool startsActive) : active(startsActive) {
    for (auto& gain : gains) {
        gain.store(0.0f, std::memory_order_relaxed);
    }
}

void TWKDynamicPanInfo::SetGainForChannel(float gain, int channel) {
    int channels = std::min(MaxChannels, TWKInfo::NbOfChannels());
    if (channel < 0 || channel >= channels) {
        return;
    }
    gains[static_cast<std::size_t>(channel)].store(gain, std::memory_order_relaxed);
}

float TWKDynamicPanInfo::GainForChannel(int channel) const {
    if (channel < 0 || channel >= MaxChannels) {
        return 0.0f;
    }
    return gains[static_cast<std::size_t>(channel)].load(std::memory_order_relaxed);
}

} // namespace Tonwerk
