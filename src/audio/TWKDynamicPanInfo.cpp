#include "audio/TWKDynamicPanInfo.h"

namespace Tonwerk {

TWKDynamicPanInfo::TWKDynamicPanInfo(bool startsActive) : active(startsActive) {
    for (auto& gain : gains) {
        gain.store(0.0f, std::memory_order_relaxed);
    }
}

float TWKDynamicPanInfo::GainForChannel(int channel) const {
    if (channel < 0 || channel >= MaxChannels) {
        return 0.0f;
    }
    return gains[static_cast<std::size_t>(channel)].load(std::memory_order_relaxed);
}

} // namespace Tonwerk
