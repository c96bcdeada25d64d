/*
 * Resolves a control name to an entry in a filter's control table and drives that entry with a
 * sine. The TWKFilterParam constructors end in Bind, so a finished object has both a filter and a
 * control; it owns neither, and the filter must stay alive while the object is used.
 * LFOFilterParam builds one in Enable and then joins the player's listeners, after which
 * PlayerWillMix writes one value per call. The speed reaches the audio thread as an atomic phase
 * step.
 */
#include "audio/TWKFilterParam.h"

#include "audio/TWKBindedProperty.h"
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

// The first exact name match wins. The control's kind is not checked here: a Bool such as the gain
// filter's Clip binds, and ParamValue or SetParamValue throws later.
void TWKFilterParam::Bind() {
    for (const TWKFilterControl& candidate : filter->ControlInterfaceType().Controls) {
        if (candidate.Name == paramName) {
            // This points into the interface's own table, which must outlive the object.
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
    // Leaving the listener list here keeps the player from calling a destroyed object.
    Disable();
}

void LFOFilterParam::SetFrequency(float value) {
    frequency = value;
    // Radians per output sample: 1 Hz at 48000 Hz is about 0.000131.
    phaseIncrement.store(value * TwoPi / static_cast<float>(TWKInfo::OutputSampleRate()), std::memory_order_relaxed);
}

void LFOFilterParam::Enable() {
    if (joined) {
        return;
    }
    // The step depends on the output rate and is 0 until SetFrequency has run once, so each enable
    // works it out again.
    SetFrequency(frequency);
    if (!player) {
        // A default picked here stays in player, so later enables use the same one.
        player = TWKManager::DefaultPlayer();
    }
    // Emptied first, so that if the binding throws, no old binding remains and joined is still
    // null.
    filterParam.reset();
    filterParam = isTrackFilter ? TWKFilterParam(trackNb, filterSlot, paramName, player.get())
                                : TWKFilterParam(filterSlot, paramName, player.get());
    // Joining comes after the binding, so the first callback already finds a control to set.
    joined = player;
    joined->AddWillMix(this);
}

void LFOFilterParam::Disable() {
    if (joined) {
        // player is public and may have changed since Enable, so the sweep leaves the one it
        // joined. The phase is kept, and the next enable resumes from it.
        joined->RemoveWillMix(this);
        joined.reset();
    }
}

void LFOFilterParam::PlayerWillMix() {
    if (!filterParam) {
        return;
    }
    // Maps the sine's -1 to 1 onto min to max: with 200 and 1000, phase 0 gives 600 and a quarter
    // turn gives 1000.
    filterParam->SetParamValue(min + (max - min) * (std::sin(phase) + 1.0f) / 2.0f);
    phase += phaseIncrement.load(std::memory_order_relaxed) * static_cast<float>(TWKInfo::AudioBufferSizePerChannel());
    // Wrapping keeps the phase small, where floats are precise. One subtraction is enough while a
    // buffer advances it by at most a full turn.
    if (phase > TwoPi) {
        phase -= TwoPi;
    }
}

void LFOFilterParam::RegisterMembers() {
    const std::type_index self(typeid(LFOFilterParam));
    // The pointer must have started as an LFOFilterParam pointer, since a cast from void adjusts
    // nothing. The setters below need the any to hold exactly the registered type, or any_cast
    // throws.
    const auto of = [](void* owner) -> LFOFilterParam& { return *static_cast<LFOFilterParam*>(owner); };
    TWKMemberTable::Register(self, {"TrackNb", false, typeid(int), [of](void* o) { return std::any(of(o).TrackNb()); },
                                    [of](void* o, const std::any& v) { of(o).SetTrackNb(std::any_cast<int>(v)); }, {}});
    TWKMemberTable::Register(self, {"_trackNb", true, typeid(int), [of](void* o) { return std::any(of(o).trackNb); },
                                    [of](void* o, const std::any& v) { of(o).trackNb = std::any_cast<int>(v); }, {}});
    TWKMemberTable::Register(self,
                             {"Frequency", false, typeid(float), [of](void* o) { return std::any(of(o).Frequency()); },
                              [of](void* o, const std::any& v) { of(o).SetFrequency(std::any_cast<float>(v)); }, {}});
    // Writing this field directly leaves the phase step as it was until SetFrequency or Enable
    // runs.
    TWKMemberTable::Register(self,
                             {"_frequency", true, typeid(float), [of](void* o) { return std::any(of(o).frequency); },
                              [of](void* o, const std::any& v) { of(o).frequency = std::any_cast<float>(v); }, {}});
    TWKMemberTable::Register(self,
                             {"isTrackFilter", true, typeid(bool), [of](void* o) { return std::any(of(o).isTrackFilter); },
                              [of](void* o, const std::any& v) { of(o).isTrackFilter = std::any_cast<bool>(v); }, {}});
}

const BindedValueProperty& LFOFilterParam::TrackNbBinding() {
    // Built once, on first use; the members are registered before the property that names them is
    // made.
    static const BindedIntProperty binding = [] {
        RegisterMembers();
        return BindedIntProperty("TrackNb", typeid(LFOFilterParam), "isTrackFilter");
    }();
    return binding;
}

const BindedValueProperty& LFOFilterParam::FrequencyBinding() {
    static const BindedFloatProperty binding = [] {
        RegisterMembers();
        return BindedFloatProperty("Frequency", typeid(LFOFilterParam));
    }();
    return binding;
}

} // namespace Tonwerk
