#include "audio/TWKFilterParam.h"

#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKPlayer.h"
#include "audio/TWKTrack.h"

#include <cmath>

namespace Tonwerk {

namespace {

constexpr float TwoPi = 6.2831855f;

TWKPlayer& PlayerOrDefault(TWKPlayer* player) {
    if (player) {
        return *player;
    }
    const auto& fallback = TWKManager::DefaultPlayer();
    if (!fallback) {
        throw TWKException("No player to reach a filter in: the audio engine is not running.");
    }
    return *fallback;
}

} // namespace

TWKFilterParam::TWKFilterParam(ATWKFilter& f, std::string name) : paramName(std::move(name)), filter(&f) {
    Bind();
}

TWKFilterParam::TWKFilterParam(int trackNb, int slotNb, std::string name, TWKPlayer* player)
    : paramName(std::move(name)), filter(nullptr) {
    TWKTrack* track = PlayerOrDefault(player).GetTrack(trackNb);
    if (!track) {
        throw TWKException("Track " + std::to_string(trackNb) + " does not exist.");
    }
    filter = track->FiltersHandler().GetFilterAtSlot(slotNb);
    if (!filter) {
        throw TWKException("No filter found in slot " + std::to_string(slotNb) + " of track " +
                           std::to_string(trackNb));
    }
    Bind();
}

TWKFilterParam::TWKFilterParam(int slotNb, std::string name, TWKPlayer* player)
    : paramName(std::move(name)), filter(nullptr) {
    filter = PlayerOrDefault(player).FiltersHandler().GetFilterAtSlot(slotNb);
    if (!filter) {
        throw TWKException("No filter found in slot " + std::to_string(slotNb) + " of player.");
    }
    Bind();
}

void TWKFilterParam::Bind() {
    for (const TWKFilterControl& candidate : filter->ControlInterfaceType().Controls) {
        if (candidate.Name == paramName) {
            control = &candidate;
            return;
        }
    }
    throw TWKException("No such filter!");
}

float TWKFilterParam::ParamValue() const {
    if (control->Type != TWKFilterControl::Kind::Float || !control->Get) {
        throw TWKException("The control '" + paramName + "' is not a float.");
    }
    return static_cast<float>(control->Get(*filter));
}

void TWKFilterParam::SetParamValue(float value) {
    if (control->Type != TWKFilterControl::Kind::Float || !control->Set) {
        throw TWKException("The control '" + paramName + "' is not a float.");
    }
    control->Set(*filter, static_cast<double>(value));
}

LFOFilterParam::~LFOFilterParam() {
    Disable();
}

void LFOFilterParam::SetFrequency(float value) {
    frequency = value;
    phaseIncrement.store(value * TwoPi / static_cast<float>(TWKInfo::OutputSampleRate()), std::memory_order_relaxed);
}

void LFOFilterParam::Enable() {
    if (joined) {
        return;
    }
    SetFrequency(frequency);
    if (!player) {
        player = TWKManager::DefaultPlayer();
    }
    filterParam.reset();
    filterParam = isTrackFilter ? TWKFilterParam(trackNb, filterSlot, paramName, player.get())
                                : TWKFilterParam(filterSlot, paramName, player.get());
    joined = player;
    joined->AddWillMix(this);
}

void LFOFilterParam::Disable() {
    if (joined) {
        joined->RemoveWillMix(this);
        joined.reset();
    }
}

void LFOFilterParam::PlayerWillMix() {
    if (!filterParam) {
        return;
    }
    filterParam->SetParamValue(min + (max - min) * (std::sin(phase) + 1.0f) / 2.0f);
    phase += phaseIncrement.load(std::memory_order_relaxed) * static_cast<float>(TWKInfo::AudioBufferSizePerChannel());
    if (phase > TwoPi) {
        phase -= TwoPi;
    }
}

} // namespace Tonwerk
