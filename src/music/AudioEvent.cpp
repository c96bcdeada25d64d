#include "music/AudioEvent.h"

#include "base/Format.h"
#include "music/AudioSystem.h"

#include <algorithm>
#include <vector>

thread_local int AudioEvent::nextId = 1;

namespace {

// Spare events, reused before new ones are made. Main thread only, like every event.
std::vector<std::shared_ptr<AudioEvent>>& Pool() {
    static std::vector<std::shared_ptr<AudioEvent>> pool = [] {
        std::vector<std::shared_ptr<AudioEvent>> v;
        v.reserve(AudioEvent::MaxPooledEvents);
        return v;
    }();
    return pool;
}

} // namespace

std::shared_ptr<AudioEvent> AudioEvent::Fresh(double atDspTime, AudioEventType eventType) {
    std::shared_ptr<AudioEvent> e;
    auto& pool = Pool();
    if (!pool.empty()) {
        e = std::move(pool.back());
        pool.pop_back();
        *e = AudioEvent();
    } else {
        e = std::make_shared<AudioEvent>();
    }
    e->id = nextId++;
    e->type = eventType;
    e->dspTime = atDspTime;
    return e;
}

void AudioEvent::Recycle(std::shared_ptr<AudioEvent>&& audioEvent) {
    auto& pool = Pool();
    if (audioEvent && audioEvent.use_count() == 1 && pool.size() < MaxPooledEvents) {
        pool.push_back(std::move(audioEvent));
    }
    audioEvent.reset();
}

std::size_t AudioEvent::PooledCount() {
    return Pool().size();
}

void AudioEvent::ReserveSpares(std::size_t count) {
    auto& pool = Pool();
    while (pool.size() < std::min(count, MaxPooledEvents)) {
        pool.push_back(std::make_shared<AudioEvent>());
    }
}

std::shared_ptr<AudioEvent> AudioEvent::CreateEvent(double atDspTime, AudioEventType eventType, float eventPan,
                                                    float eventGain, float eventDuration) {
    auto e = Fresh(atDspTime, eventType);
    e->gain = eventGain;
    e->pan = eventPan;
    e->duration = eventDuration;
    return e;
}

std::shared_ptr<AudioEvent> AudioEvent::CreateTimeScaleEvent(const AudioSystem& hub, const ::TimeScale& value,
                                                             bool paused) {
    auto e = Fresh(hub.DspTime(), AudioEventType::TimeScaleChanged);
    e->timeScale = &value;
    e->isPaused = paused;
    return e;
}

std::string AudioEvent::ToString() const {
    std::string text = Veldra::FormatV("[AudioEvent: Type={0}, DspTime={1}, Pan={2}, Day={3}, Week={4}, Id={5}",
                                       EnumName(type), dspTime, pan, day, week, id);
    if (type == AudioEventType::TimeScaleChanged) {
        text += Veldra::FormatV(", TimeScale={0}, IsPaused={1}", timeScale->Scale(), isPaused);
    }
    text += "]";
    return text;
}
