/*
 * The waiting states hold the delta at zero until a pulse has sounded, the scaling and resuming
 * states then adjust it, and the pulse is recorded last. A resume therefore measures from a pulse
 * that an earlier call stored. One call can pass through two states, since the tests follow one
 * another and read the updated State.
 */
#include "simulation/AudioSync.h"

#include "simulation/IGameMusic.h"
#include "simulation/common/TimeScale.h"

#include <cmath>

AudioSync::AudioSync(IGameMusic& music) : hub(&music) {}

void AudioSync::Reset(AudioSyncState nextState) {
    State = AudioSyncState::WaitForFirstPulse;
    nextSyncState = nextState;
    isSyncForced = false;
    lastPulseTime = -1.0;
    lastPulsePeriod = -1.0;
}

void AudioSync::SyncTimeAtHour(float deltaTime, double nextPulseTime, float clockHour, TimeInterval& time) {
    float d = deltaTime;
    time.SetUnsyncedDelta(deltaTime);
    if (State == AudioSyncState::WaitForFirstPulse || State == AudioSyncState::StartClock) {
        d = 0.0f;
        if (nextPulseTime >= 0.0 && nextPulseTime <= hub->DspTime()) {
            if (State == AudioSyncState::StartClock) {
                // The clock starts exactly on that pulse.
                State = AudioSyncState::Synced;
                // The delta is the time since the pulse: with the pulse at 10.00 and the DSP clock
                // at 10.01, the clock starts 0.01 in.
                time.SetDelta(static_cast<float>(hub->DspTime() - nextPulseTime));
                return;
            }
            State = nextSyncState;
        }
    }
    if (State == AudioSyncState::Scale) {
        const TimeScale& active = hub->ActivePulseTimeScale();
        if (&active == &time.Scale()) {
            State = AudioSyncState::Synced;
        } else {
            // Scaled game time advances at the speed the music already plays at.
            d = d / time.Scale().Scale() * active.Scale();
        }
    } else if (State == AudioSyncState::ResumeClock && lastPulseTime >= 0.0) {
        float h = clockHour - std::floor(clockHour);
        float p = static_cast<float>((hub->DspTime() - lastPulseTime) / lastPulsePeriod);
        if (h > p) {
            // The clock is ahead of the music within the pulse: it waits.
            isSyncForced = true;
            d = 0.0f;
        } else {
            float gap = static_cast<float>((p - h) * hub->PulsePeriod());
            // With a period of 0.5 s, p at 0.4 and h at 0.3 the gap is 0.05 s. A frame of 0.016 s
            // allows jumps up to 0.032 s, so the clock waits unless the sync is forced.
            if (isSyncForced || gap <= 2.0f * d) {
                time.SetIsPaused(false);
                State = AudioSyncState::Scale;
                isSyncForced = false;
                d = gap;
            } else {
                d = 0.0f;
            }
        }
    }
    if (nextPulseTime != -1.0 && nextPulseTime <= hub->DspTime()) {
        if (State == AudioSyncState::ResumeClock) {
            isSyncForced = true;
        }
        lastPulseTime = nextPulseTime;
        lastPulsePeriod = hub->PulsePeriod();
    }
    time.SetDelta(d);
}
