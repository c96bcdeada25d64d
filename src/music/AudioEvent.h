#pragma once
// Something the player may hear: what happened (a type flag), when it is to sound (a DSP time on the hub's
// clock, often slightly ahead), where (pan and distance gain) and, for a speed change, the new speed. The hub's
// event list owns events; modules keep a reference while they play one. Events are not changed after they have
// been scheduled. Main thread only.
//
// The events that carry game objects (stations, passengers, trains, lines, widgets) and their factories come
// with those objects; these factories build the events that need none.

#include "audio/AudioEventType.h"
#include "simulation/TimeScale.h"

#include <cstdint>
#include <memory>
#include <string>

class AudioSystem;

class AudioEvent {
public:
    // A fresh event of `type` at `dspTime` (seconds on the hub's clock); gains and pans lie in 0..1, `duration`
    // is seconds or -1 for none. Day and week stay -1: the event carries no clock.
    static std::shared_ptr<AudioEvent> CreateEvent(double atDspTime, AudioEventType eventType, float eventPan,
                                                   float eventGain, float eventDuration);
    // A TimeScaleChanged event at `hub`'s current DSP time (the hub it is for).
    static std::shared_ptr<AudioEvent> CreateTimeScaleEvent(const AudioSystem& hub, const ::TimeScale& scale,
                                                            bool paused);

    // Gives an event that nobody refers to any more back for reuse, so that steady play allocates no events.
    static void Recycle(std::shared_ptr<AudioEvent>&& audioEvent);
    static std::size_t PooledCount();
    // Makes spare events until `count` are pooled (at most MaxPooledEvents). A hub fills the pool with as many
    // as it can store, so that no burst of sounds takes an event from the heap.
    static void ReserveSpares(std::size_t count);
    // Largest number of spare events kept for reuse: a full hub's store (AudioSystem::MaxStoredEvents) and the
    // event being scheduled into it.
    static constexpr std::size_t MaxPooledEvents = 4097;

    int Id() const { return id; }
    AudioEventType Type() const { return type; }
    double DspTime() const { return dspTime; }
    float Gain() const { return gain; }
    float Pan() const { return pan; }
    int Day() const { return day; }
    int Week() const { return week; }
    const ::TimeScale& TimeScale() const { return *timeScale; }
    bool IsPaused() const { return isPaused; }
    float Duration() const { return duration; }
    int LineIndex() const { return lineIndex; }

    std::string ToString() const;

    // Use the factories; public only for the pool's make_shared.
    AudioEvent() = default;

private:
    static std::shared_ptr<AudioEvent> Fresh(double atDspTime, AudioEventType eventType);

    static thread_local int nextId; // the thread's (a game lives on one), from 1, never reset

    int lineIndex = -1;
    int id = 0;
    AudioEventType type = AudioEventType::None;
    double dspTime = 0.0;
    float gain = 1.0f;
    float pan = 0.5f;
    int day = -1;
    int week = -1;
    const ::TimeScale* timeScale = &::TimeScale::Single;
    bool isPaused = false;
    float duration = -1.0f;
};
