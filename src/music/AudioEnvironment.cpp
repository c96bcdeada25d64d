#include "music/AudioEnvironment.h"

#include "music/AudioDatabase.h"
#include "music/AudioSystem.h"

AudioEnvironment* AudioEnvironment::current = nullptr;

AudioEnvironment::AudioEnvironment(std::shared_ptr<AudioLoadout> cityLoadout, City* owner, const void* owningMenu)
    : loadout(std::move(cityLoadout)), city(owner), menu(owningMenu) {
    current = this;
    if (loadout) {
        loadout->Activate(this);
    }
}

AudioEnvironment::~AudioEnvironment() {
    Deactivate();
    if (current == this) {
        current = nullptr;
    }
}

void AudioEnvironment::Update(const TimeInterval&) {
    if (loadout) {
        loadout->Update();
    }
}

void AudioEnvironment::Reset() {
    isGainDynamic = false;
    if (loadout) {
        loadout->Reset();
    }
}

void AudioEnvironment::Deactivate() {
    if (loadout) {
        loadout->Deactivate();
        loadout.reset();
    }
    if (current == this) {
        current = nullptr;
    }
}

float AudioEnvironment::GetNoteTiming(int pulseIndex, AudioEventType type, StationType stationType, bool isTransfer) {
    return loadout ? loadout->GetNoteTiming(pulseIndex, type, stationType, isTransfer) : 0.0f;
}

CityAudio::Factory AudioEnvironment::InstallCityFactory(AudioSystem* hub) {
    if (!hub) {
        return CityAudio::Install({});
    }
    return CityAudio::Install([hub](const std::string& loadoutId, City& owner,
                                    const void* owningMenu) -> std::unique_ptr<ICityAudioEnvironment> {
        AudioDatabase* database = hub->Database();
        std::shared_ptr<AudioLoadout> found = database ? database->GetLoadout(loadoutId) : nullptr;
        if (!found) {
            return nullptr;
        }
        return std::make_unique<AudioEnvironment>(std::move(found), &owner, owningMenu);
    });
}
