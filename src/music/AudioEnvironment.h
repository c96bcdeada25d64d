#pragma once
// The sound of one city (a game's or the menu's background city): it activates the city's loadout when it is
// made and deactivates it when it goes, forwards the city's frame and restart to it, and answers the timings
// the city places its sounding events by. The harmony's week and bass indices are kept for the saved game; the
// music modules that read them come with their own work. Main thread only.

#include "music/AudioLoadout.h"
#include "simulation/CityAudioEnvironment.h"

#include <memory>

class AudioSystem;

class AudioEnvironment final : public ICityAudioEnvironment {
public:
    // Activates `loadout` and becomes the current environment. `city` and `menu` may be null.
    AudioEnvironment(std::shared_ptr<AudioLoadout> loadout, City* city, const void* menu);
    ~AudioEnvironment() override;
    AudioEnvironment(const AudioEnvironment&) = delete;
    AudioEnvironment& operator=(const AudioEnvironment&) = delete;

    // The environment made last and not yet deactivated, or null.
    static AudioEnvironment* Current() { return current; }

    AudioLoadout* Loadout() const { return loadout.get(); }
    City* GetCity() const { return city; }
    const void* Menu() const { return menu; }

    void Update(const TimeInterval& time) override;
    void Reset() override;
    void FadeOut() override {}
    void Deactivate() override;
    bool IsGainDynamic() const override { return isGainDynamic; }
    void SetIsGainDynamic(bool value) override { isGainDynamic = value; }
    int PeepPulseStepCount() const override { return loadout ? loadout->PeepPulseStepCount() : 2; }
    int PeepPulseRhythm() const override { return loadout ? loadout->PeepPulseRhythm() : 2; }
    float PeepPulsePeriod() const override { return loadout ? loadout->PeepPulsePeriod() : 0.5f; }
    float GetNoteTiming(int pulseIndex, AudioEventType type, StationType stationType, bool isTransfer) override;
    int WeekIndex() const override { return weekIndex; }
    void SetWeekIndex(int value) override { weekIndex = value; }
    int BassIndex() const override { return bassIndex; }
    void SetBassIndex(int value) override { bassIndex = value; }

    // Cities make their environments from the loadouts of `hub`'s database as it stands when they start their
    // audio (null: no music). Returns the factory it replaced, for putting back.
    static CityAudio::Factory InstallCityFactory(AudioSystem* hub);

private:
    static AudioEnvironment* current;

    std::shared_ptr<AudioLoadout> loadout;
    City* city;
    const void* menu;
    bool isGainDynamic = false;
    int weekIndex = 0;
    int bassIndex = 0;
};
