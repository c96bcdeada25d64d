#pragma once
// The city's procedural-audio environment as the simulation sees it: the music of the city's loadout, updated
// with the city, reset on restart and released with it, and the timings that place the city's sounding events on
// the music's pulse grid. The music implements it and installs the factory that makes one for a loadout id; with
// none installed, or for a city without a loadout, the city is silent and takes the default timings.
// Main thread only.

#include "audio/AudioEventType.h"
#include "content/StationType.h"

#include <functional>
#include <memory>
#include <string>

class City;
class TimeInterval;

class ICityAudioEnvironment {
public:
    virtual ~ICityAudioEnvironment() = default;
    virtual void Update(const TimeInterval& time) = 0;
    virtual void Reset() = 0;
    virtual void FadeOut() = 0;
    // Deactivates the loadout; the environment is dropped afterwards.
    virtual void Deactivate() = 0;
    virtual bool IsGainDynamic() const = 0;
    virtual void SetIsGainDynamic(bool value) = 0;
    virtual int PeepPulseStepCount() const = 0;
    virtual int PeepPulseRhythm() const = 0;
    virtual float PeepPulsePeriod() const = 0; // in hours
    // The fraction of a pulse at which a note of such an event sounds in pulse `pulseIndex` (0: on the pulse).
    virtual float GetNoteTiming(int pulseIndex, AudioEventType type, StationType stationType, bool isTransfer) = 0;
    virtual int WeekIndex() const = 0;
    virtual void SetWeekIndex(int value) = 0;
    virtual int BassIndex() const = 0;
    virtual void SetBassIndex(int value) = 0;
    // The loudness of a line's sounds, dimmed while another line is selected or edited.
    virtual float GetLineGain(int lineIndex) const = 0;
};

namespace CityAudio {
// Makes the environment of a loadout id for a city (`menu`: the front end that owns the city, or null); null
// when no loadout of that id exists.
using Factory =
    std::function<std::unique_ptr<ICityAudioEnvironment>(const std::string& loadoutId, City& city, const void* menu)>;
// Installed by the application (tests put the previous one back). Returns the one it replaced.
Factory Install(Factory factory);
std::unique_ptr<ICityAudioEnvironment> Create(const std::string& loadoutId, City& city, const void* menu);
} // namespace CityAudio
