#pragma once
// Decides, frame by frame, how much game time may pass so that the game clock stays locked to the pulses:
// it starts the clock on a pulse, resumes it after a pause at the point of the pulse that matches the clock's
// position within its hour, and follows a speed change only once the music has taken it over. The game and
// the menu each own one and call SyncTime once per frame, before they advance their clock. Main thread only.

#include "engine/EnumTable.h"
#include "simulation/common/TimeInterval.h"

#include <cstdint>

class IGameMusic;

enum class AudioSyncState : std::int32_t {
    WaitForFirstPulse = 0,
    StartClock = 1,
    ResumeClock = 2,
    Scale = 3,
    Synced = 4,
};

template <> struct EnumInfo<AudioSyncState> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<AudioSyncState> entries[] = {
        {AudioSyncState::WaitForFirstPulse, "WaitForFirstPulse"},
        {AudioSyncState::StartClock, "StartClock"},
        {AudioSyncState::ResumeClock, "ResumeClock"},
        {AudioSyncState::Scale, "Scale"},
        {AudioSyncState::Synced, "Synced"},
    };
};

class AudioSync {
public:
    // Follows `music` (which must outlive it).
    explicit AudioSync(IGameMusic& music);

    void Reset(AudioSyncState nextState);
    bool IsSynced() const { return State == AudioSyncState::Synced; }

    // `deltaTime`: the frame's real delta (seconds); `nextPulseTime`: DSP time of the newest received pulse not
    // yet processed by the owner, -1 when none; `clock`: anything with Hour() (hour of the day, 0..24). Writes
    // the frame's deltas into `time`.
    template <typename ClockT>
    void SyncTime(float deltaTime, double nextPulseTime, const ClockT& clock, TimeInterval& time) {
        SyncTimeAtHour(deltaTime, nextPulseTime, static_cast<float>(clock.Hour()), time);
    }
    // The same with the clock's hour of the day given directly.
    void SyncTimeAtHour(float deltaTime, double nextPulseTime, float clockHour, TimeInterval& time);

    // Read and written by the owner: Synced when it pauses, ResumeClock when it unpauses.
    AudioSyncState State = AudioSyncState::WaitForFirstPulse;

    AudioSyncState NextSyncState() const { return nextSyncState; }
    bool IsSyncForced() const { return isSyncForced; }
    double LastPulseTime() const { return lastPulseTime; }
    double LastPulsePeriod() const { return lastPulsePeriod; }

private:
    IGameMusic* hub;
    AudioSyncState nextSyncState = AudioSyncState::StartClock;
    bool isSyncForced = false;
    double lastPulseTime = -1.0;   // DSP seconds of the last pulse seen to have sounded; -1 none
    double lastPulsePeriod = -1.0; // the hub's pulse period when it was recorded
};
