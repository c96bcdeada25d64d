#pragma once
// The sound of one city (a game's or the menu's background city): it activates the city's loadout when it is
// made and deactivates it when it goes, forwards the city's frame and restart to it, and answers the timings
// the city places its sounding events by. The harmony's week and bass indices are kept for the saved game; the
// music modules that read them come with their own work. Main thread only.

#include "music/AudioLoadout.h"
#include "simulation/common/CityAudioEnvironment.h"

#include <memory>
#include <string>
#include <vector>

class AudioSample;
class AudioSystem;
struct AudioHarmony;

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

    // ---- Harmony ----
    int Transposition() const { return transposition; }
    void SetTransposition(int value) { transposition = value; }
    // The harmony playing now, or null.
    const AudioHarmony* CurrentHarmony() const;
    // Notes of the current harmony, transposed; empty without a harmony.
    std::string GetLineNote(int lineIndex);
    std::string GetSecondaryNote(int lineIndex);
    std::string GetBassNote();
    std::vector<std::string> GetScreenSequence(GameScreen screen);
    void UpdateLineNote(int lineIndex);
    void RecycleLineNote(int lineIndex);
    int GetStablestLineIndex(int lineIndexInSequence) const;
    const std::vector<int>& LineNotes() const { return lineNotes; }
    // Harmony reads of the loadout chain.
    std::vector<int> HarmonySequenceAssignments() const;
    bool PedalingBass() const;
    int GetSequenceAssignment(int lineIndex) const;
    int GetStaticSequenceOffset(int lineIndex) const;

    // ---- Voices and line gains ----
    void AddVoice(AudioSample* voice);
    // Stops the oldest voice when at least `voiceLimit` are held (below 1: the city's line count).
    void LimitVoices(double fadeTime, int voiceLimit);
    std::size_t VoiceCount() const { return voices.size(); }
    float GetLineGain(int lineIndex) const override;
    int LineSlotCount() const { return static_cast<int>(lineGains.size()); }
    // The sum of the live links of the city's lines.
    int CityLinkCount() const;
    // Stations per 100 units of track of the line over the best line's (`max`), or the worst line's over it.
    float GetLineEfficiency(int lineIndex, bool max) const;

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
    int transposition = 0;
    std::vector<int> lineNotes;
    std::vector<int> recycledLineNotes;
    std::vector<AudioSample*> voices;
    std::vector<float> oldLineGains;
    std::vector<float> lineGains;
    int selectedLineIndex = -1;
    int editingLineIndex = -1;
    float gainChangeTime = -1.0f;
};
