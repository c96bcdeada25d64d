/*
 * Keeps one factory in a function-local static, built on first use, which Create calls only for a
 * non-empty id.
 */
#include "simulation/common/CityAudioEnvironment.h"

namespace {

CityAudio::Factory& Installed() {
    static CityAudio::Factory factory;
    return factory;
}

} // namespace

namespace CityAudio {

Factory Install(Factory factory) {
    // A moved-from std::function holds an unspecified value, so the assignment below must follow.
    Factory previous = std::move(Installed());
    Installed() = std::move(factory);
    return previous;
}

std::unique_ptr<ICityAudioEnvironment> Create(const std::string& loadoutId, City& city, const void* menu) {
    if (loadoutId.empty() || !Installed()) {
        return nullptr;
    }
    return Installed()(loadoutId, city, menu);
}

} // namespace CityAudio
