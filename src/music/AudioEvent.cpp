/*
 * Makes the events the sound side plays and logs, and reuses their memory. Each factory takes a
 * blank event from Fresh, copies in what the event needs from the game objects it is given, and
 * returns a shared pointer; FromSimulation picks the factory for a report by the objects the
 * report carries. The private setters are order-sensitive, because some overwrite a field and
 * others fill it only when it is still empty. Recycle returns a finished event to a pool held per
 * thread, and the next Fresh on that thread wipes it and hands it out again under a new id.
 */
#include "music/AudioEvent.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "content/LinkState.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Clock.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

thread_local int AudioEvent::nextId = 1;

namespace {

// Spare events, reused before new ones are made: the thread's, as every event is its game's and a game lives on
// one thread.
std::vector<std::shared_ptr<AudioEvent>>& Pool() {
    // Room for the full pool is taken once per thread. Recycle and ReserveSpares stop at the same
    // limit, so adding a spare never makes the vector grow.
    thread_local std::vector<std::shared_ptr<AudioEvent>> pool = [] {
        std::vector<std::shared_ptr<AudioEvent>> v;
        v.reserve(AudioEvent::MaxPooledEvents);
        return v;
    }();
    return pool;
}

// A pending mothball counts as mothballed here except on a dangling link, which stays dangling.
// Code that must also leave out dangling links with a pending mothball has to test for that
// itself, as the station walk does.
bool IsMothballedLink(const Link& link) {
    return link.State() == LinkState::MOTHBALLED || (link.State() != LinkState::DANGLING && link.IsPendingMothball());
}

// The start's station is preferred and the end's is the fallback; null when neither end is at a
// station.
const Station* StationOfLink(const Link& link) {
    const Station* s = link.Start().GetStation();
    return s ? s : link.End().GetStation();
}

} // namespace

// Resetting happens here and not in Recycle, so a spare keeps its old values, pointers included,
// until it is taken again. Everything but the id, type, time and the station list's capacity
// returns to the defaults declared in the class.
std::shared_ptr<AudioEvent> AudioEvent::Fresh(double atDspTime, AudioEventType eventType) {
    std::shared_ptr<AudioEvent> e;
    auto& pool = Pool();
    if (!pool.empty()) {
        e = std::move(pool.back());
        pool.pop_back();
        // Keeps the station list's room: a reused event makes its list without the heap.
        std::vector<StationAudioData> room = std::move(e->stations);
        *e = AudioEvent();
        // Clearing drops the old stations but keeps the buffer. The list had to be moved out
        // before the assignment, which would have replaced it with an empty one.
        room.clear();
        e->stations = std::move(room);
    } else {
        e = std::make_shared<AudioEvent>();
    }
    // A reused event gets a new number too, so two events that lived at the same address can still
    // be told apart in a log.
    e->id = nextId++;
    e->type = eventType;
    e->dspTime = atDspTime;
    return e;
}

void AudioEvent::Recycle(std::shared_ptr<AudioEvent>&& audioEvent) {
    auto& pool = Pool();
    // A count of 1 means the caller's reference is the last one. Pooling an event that a module
    // still holds would let Fresh overwrite it while it plays.
    if (audioEvent && audioEvent.use_count() == 1 && pool.size() < MaxPooledEvents) {
        pool.push_back(std::move(audioEvent));
    }
    // The caller's pointer is null afterwards in every case: an event that is shared, or finds the
    // pool full, only loses this reference.
    audioEvent.reset();
}

std::size_t AudioEvent::PooledCount() {
    return Pool().size();
}

// Only tops the pool up, never shrinks it: with 10 spares a count of 4 adds nothing, and a count
// of 5000 stops at 4097. Spares made here have id 0 until Fresh numbers them.
void AudioEvent::ReserveSpares(std::size_t count) {
    auto& pool = Pool();
    while (pool.size() < std::min(count, MaxPooledEvents)) {
        pool.push_back(std::make_shared<AudioEvent>());
    }
}

void AudioEvent::SetClock(const Clock* clock) {
    if (clock) {
        day = clock->Day();
        week = clock->Week();
    }
}

// A line overwrites the city already set, while null clears the line and its index but leaves the
// city alone. CreatePassengerEvent depends on this difference.
void AudioEvent::SetLine(const Line* value) {
    line = value;
    lineIndex = value ? value->Index() : -1;
    if (value) {
        city = &value->GetCity();
    }
}

void AudioEvent::SetStation(const Station* value, bool withFlags) {
    station = value;
    if (!value) {
        return;
    }
    stationId = value->Id();
    // Only an empty shape is filled in, so an override must be stored before this call to survive
    // it.
    if (stationType == ::StationType::NONE) {
        stationType = value->Type();
    }
    if (withFlags) {
        isStationOvercrowded = value->NumPeepsOverCapacity() > 0;
        isStationInterchange = value->IsInterchange();
    }
    // The station's city is only a fallback. Calling SetLine first therefore lets the line's city
    // win.
    if (!city) {
        city = &value->GetCity();
    }
}

std::shared_ptr<AudioEvent> AudioEvent::CreateEvent(double atDspTime, AudioEventType eventType, const Clock* clock,
                                                    float eventPan, float eventGain, const Line* eventLine,
                                                    float eventDuration) {
    auto e = Fresh(atDspTime, eventType);
    e->gain = eventGain;
    e->pan = eventPan;
    e->duration = eventDuration;
    e->SetLine(eventLine);
    e->SetClock(clock);
    return e;
}

std::shared_ptr<AudioEvent> AudioEvent::CreateTimeScaleEvent(const AudioSystem& hub, const ::TimeScale& value,
                                                             bool paused) {
    auto e = Fresh(hub.DspTime(), AudioEventType::TimeScaleChanged);
    // The event keeps the address of the scale and not a copy, so the scale must live as long as
    // the event does.
    e->timeScale = &value;
    e->isPaused = paused;
    return e;
}

std::shared_ptr<AudioEvent> AudioEvent::CreateStationEvent(double atDspTime, AudioEventType eventType,
                                                           const Station& eventStation, ::StationType overrideType,
                                                           float stationPan, float stationGain) {
    auto e = Fresh(atDspTime, eventType);
    e->SetClock(&eventStation.GetCity().Clock());
    // Set before SetStation, which then keeps it; NONE lets the station's own shape through.
    e->stationType = overrideType;
    e->SetStation(&eventStation, true);
    e->pan = stationPan;
    e->gain = stationGain;
    return e;
}

std::shared_ptr<AudioEvent> AudioEvent::CreatePassengerEvent(double atDspTime, AudioEventType eventType,
                                                             const ::City* eventCity, const Peep& eventPeep,
                                                             const Station* eventStation, const Railcar* eventRailcar,
                                                             const Line* eventLine, bool transfer, float eventPan,
                                                             float eventGain) {
    auto e = Fresh(atDspTime, eventType);
    if (eventCity) {
        e->SetClock(&eventCity->Clock());
        e->city = eventCity;
    }
    e->peep = &eventPeep;
    e->peepId = eventPeep.Id();
    e->peepType = eventPeep.Type();
    e->SetStation(eventStation, true);
    e->railcar = eventRailcar;
    if (eventRailcar) {
        e->railcarId = eventRailcar->Id();
    }
    // The line is looked up through the car's train only when none was passed; a car without a
    // train leaves the event without a line.
    if (!eventLine && eventRailcar && eventRailcar->GetTrain()) {
        eventLine = eventRailcar->GetTrain()->GetLine();
    }
    // The city is settled anew: the line's first, then the station's, then the one passed in. It
    // is cleared so that the test after SetLine shows whether a line supplied one, as SetLine with
    // null would leave the earlier value standing.
    const ::City* given = e->city;
    e->city = nullptr;
    e->SetLine(eventLine);
    if (!e->city) {
        e->city = eventStation ? &eventStation->GetCity() : given;
    }
    // One less than the passenger's own count, so 3 is stored as 2.
    e->visitedStationsCount = eventPeep.VisitedStationsCount() - 1;
    e->isTransfer = transfer;
    e->pan = eventPan;
    e->gain = eventGain;
    return e;
}

std::shared_ptr<AudioEvent> AudioEvent::CreateLineEvent(double atDspTime, ::LineChangeType changeType,
                                                        const Line& eventLine, const Station* eventStation,
                                                        float eventPan) {
    auto e = Fresh(atDspTime, AudioEventType::LineChanged);
    e->lineChangeType = changeType;
    e->SetClock(&eventLine.GetCity().Clock());
    // The station serves only to decide whether the given pan applies; without one the sound sits
    // in the centre. It is not stored as the event's station.
    e->pan = eventStation ? eventPan : 0.5f;
    e->SetLine(&eventLine);
    e->isLineLooping = eventLine.IsLooping();
    // The counts start at -1, meaning no line data. Zeroing them before the early return makes a
    // released line answer true to IsLineDead, which needs a mothballed count of exactly 0.
    e->danglingLinkCount = 0;
    e->liveLinkCount = 0;
    e->mothballedLinkCount = 0;
    // A released line's links are not read. Its list stays unset, so StationCount gives -1.
    if (changeType == ::LineChangeType::Released) {
        return e;
    }
    int count = eventLine.Count();
    for (int i = 0; i < count; ++i) {
        const Link& link = *eventLine.GetItem(i);
        // Each link raises exactly one counter, and a dangling link goes to the dangling one even
        // with a mothball pending.
        if (IsMothballedLink(link)) {
            ++e->mothballedLinkCount;
        } else if (link.State() == LinkState::DANGLING) {
            ++e->danglingLinkCount;
        } else {
            ++e->liveLinkCount;
        }
        if (link.State() == LinkState::DANGLING) {
            e->isLineBeingEdited = true;
        }
    }
    // Two loose ends count as one more live link: 3 live and 2 dangling links are reported as 4
    // live and 2 dangling. The walk below bridges such a gap in the same way.
    if (e->danglingLinkCount >= 2) {
        ++e->liveLinkCount;
    }

    // The stations in travel order, from the first link on.
    auto& list = e->stations;
    // Set even if the walk finds nothing, so an empty list gives a StationCount of 0 and not -1.
    e->hasStations = true;
    list.reserve(static_cast<std::size_t>(count) + 1);
    auto listed = [&list](const Station* s) {
        return std::any_of(list.begin(), list.end(), [s](const StationAudioData& d) { return d.station == s; });
    };
    auto append = [&list](const Station* s, int order) { list.push_back({s, s->Id(), s->Type(), order}); };
    const Link* travelled = eventLine.FirstLink();
    const Station* at = travelled ? StationOfLink(*travelled) : nullptr;
    // The first link only supplied the starting station. It is forgotten again because the walk
    // skips the link it came by, and it must be free to leave along this one.
    travelled = nullptr;
    // At most one step per station slot and link: a walk that found no end by then stops.
    for (int guard = 0; at && guard <= count + 1; ++guard) {
        // Coming back to a listed station ends the walk. A loop A-B-C-A lists A, B and C as 0, 1
        // and 2 and stops on reaching A again.
        if (listed(at)) {
            break;
        }
        append(at, static_cast<int>(list.size()));
        const Link* next = nullptr;
        const LinkStop* nextStop = nullptr;
        for (const LinkStop* stop : at->LinkStops()) {
            const Link* link = stop->GetLink();
            // Skipping the travelled link keeps the walk from turning back, and a station may also
            // hold stops of other lines. The separate pending test catches dangling links, which
            // IsMothballedLink lets pass. The first link left over is taken, so where two are open
            // the order of the station's stops decides the direction.
            if (!link || link == travelled || link->GetLine() != &eventLine || IsMothballedLink(*link) ||
                link->State() == LinkState::MOTHBALLED || link->IsPendingMothball() || link->IsTerminator()) {
                continue;
            }
            next = link;
            nextStop = stop;
            break;
        }
        if (!next) {
            break;
        }
        if (next->State() != LinkState::DANGLING) {
            // A link with no other stop, or whose other stop has no station, makes the station
            // null and so ends the walk.
            const LinkStop* other = nextStop->OtherStop();
            travelled = next;
            at = other ? other->GetStation() : nullptr;
            continue;
        }
        // With a single dangling link there is no second piece of line to go on to, so the list
        // ends here.
        if (e->danglingLinkCount <= 1) {
            break;
        }
        // The line is open in the middle, so the walk goes on from the other dangling link's
        // station. With A-B and C-D both loose at the gap, starting at A, B jumps to C and the
        // orders run 0, 1, 2, 3.
        const Link* jump = nullptr;
        for (int i = 0; i < count && !jump; ++i) {
            const Link* candidate = eventLine.GetItem(i);
            if (candidate != next && candidate->State() == LinkState::DANGLING) {
                jump = candidate;
            }
        }
        if (!jump) {
            break;
        }
        // Marked as travelled so that the walk leaves the new station by its other link and does
        // not take the dangling one back across the gap.
        travelled = jump;
        at = StationOfLink(*jump);
    }
    // Mothballed stations follow the walked ones, so for a walked station the index in the list
    // equals its order. A station that is also on the live part keeps its place there and is not
    // added again.
    for (int i = 0; i < count; ++i) {
        const Link& link = *eventLine.GetItem(i);
        if (link.State() != LinkState::MOTHBALLED && !link.IsPendingMothball()) {
            continue;
        }
        const Station* start = link.Start().GetStation();
        const Station* end = link.End().GetStation();
        bool addStart = start && !listed(start);
        // Both tests run before either station is added, so a link with both ends at one station
        // needs the explicit comparison to avoid listing it twice.
        bool addEnd = end && end != start && !listed(end);
        if (addStart) {
            append(start, -1);
        }
        if (addEnd) {
            append(end, -1);
        }
    }
    return e;
}

std::shared_ptr<AudioEvent> AudioEvent::CreateRailcarEvent(double atDspTime, AudioEventType eventType,
                                                           const Railcar* eventRailcar, const Station* eventStation,
                                                           bool transferring, int eventTrainIndex, float eventPan,
                                                           float eventGain) {
    // Refused before Fresh, so no spare and no id is used up. Callers must expect null.
    if (!eventRailcar || !eventRailcar->GetTrain()) {
        return nullptr;
    }
    auto e = Fresh(atDspTime, eventType);
    // A train without a line leaves day and week at -1, and the city then comes from the station,
    // if there is one.
    const Line* trainLine = eventRailcar->GetTrain()->GetLine();
    if (trainLine) {
        e->SetClock(&trainLine->GetCity().Clock());
    }
    e->railcar = eventRailcar;
    e->railcarId = eventRailcar->Id();
    e->SetLine(trainLine);
    e->arePeepsTransferring = transferring;
    e->SetStation(eventStation, true);
    e->pan = eventPan;
    e->gain = eventGain;
    e->trainIndex = eventTrainIndex;
    return e;
}

std::shared_ptr<AudioEvent> AudioEvent::CreateUIEvent(::UIEventType uiType, ::UIAudioProfile profile,
                                                      const Clock* clock, float eventDuration, ::GameScreen screen,
                                                      bool next) {
    // The time comes from the global hub, unlike CreateTimeScaleEvent, which is told its hub. No
    // city is set.
    auto e = Fresh(AudioSystem::Instance().DspTime(), AudioEventType::UserInterface);
    e->uiEventType = uiType;
    e->uiAudioProfile = profile;
    e->duration = eventDuration;
    e->gameScreen = screen;
    e->nextScreen = next;
    e->SetClock(clock);
    return e;
}

std::shared_ptr<AudioEvent> AudioEvent::FromSimulation(const SimulationAudioEvent& r) {
    std::shared_ptr<AudioEvent> e;
    // The order of the tests matters, because a report may carry several objects: a passenger's
    // may also name a car, a station and a line, and must not end up as a car's or a station's
    // event. A line change without a line falls through to the later cases.
    if (r.type == AudioEventType::LineChanged && r.line) {
        e = CreateLineEvent(r.dspTime, r.lineChangeType, *r.line, r.station, r.pan);
    } else if (r.peep) {
        const ::City* peepCity = r.station ? &r.station->GetCity() : (r.line ? &r.line->GetCity() : nullptr);
        e = CreatePassengerEvent(r.dspTime, r.type, peepCity, *r.peep, r.station, r.railcar, r.line, r.isTransfer,
                                 r.pan, r.gain);
    } else if (r.railcar) {
        e = CreateRailcarEvent(r.dspTime, r.type, r.railcar, r.station, r.arePeepsTransferring, r.trainIndex, r.pan,
                               r.gain);
    } else if (r.station) {
        e = CreateStationEvent(r.dspTime, r.type, *r.station, r.overrideType, r.pan, r.gain);
    } else {
        e = CreateEvent(r.dspTime, r.type, r.clock, r.pan, r.gain, r.line, r.duration);
    }
    // These replace the flags SetStation read from the station when the event was built. The event
    // may be null here, after a report for a car without a train.
    if (e && r.station) {
        // The raising object knows its flags at the moment of the event.
        e->isStationOvercrowded = r.isOverCapacity;
        e->isStationInterchange = r.isInterchange;
    }
    if (e) {
        // Only CreateEvent takes a duration, so it is written here for the other kinds as well.
        e->duration = r.duration;
    }
    return e;
}

const StationAudioData& AudioEvent::GetStation(int stationIndex) const {
    // An event without a station list has an empty vector, so any index throws. The returned
    // reference points into the event and must not be kept past it.
    if (stationIndex < 0 || stationIndex >= static_cast<int>(stations.size())) {
        throw std::out_of_range("AudioEvent: station index out of range");
    }
    return stations[static_cast<std::size_t>(stationIndex)];
}

// Object pointers are only tested for null and the copied values are printed, so an event can be
// logged after its passenger or car is gone. The time scale is the exception: its pointer is
// followed.
std::string AudioEvent::ToString() const {
    std::string text = Veldra::FormatV("[AudioEvent: Type={0}, DspTime={1}, Pan={2}, Day={3}, Week={4}, Id={5}",
                                       EnumName(type), dspTime, pan, day, week, id);
    if (peep) {
        text += Veldra::FormatV(", Peep={0}, VisitedStationsCount={1}, StationsUntilDisembarkCount={2}, "
                                "StationsUntilDestinationCount={3}, IsTransfer={4}",
                                peepId, visitedStationsCount, StationsUntilDisembarkCount(),
                                StationsUntilDestinationCount(), isTransfer);
    }
    if (railcar) {
        text += Veldra::FormatV(", RailcarId={0}", railcarId);
    }
    if (trainIndex != -1) {
        text += Veldra::FormatV(", TrainIndex={0}", trainIndex);
    }
    if (station) {
        text += Veldra::FormatV(", StationId={0}", stationId);
    }
    // Depends on the shape and not on the station pointer, so it also covers a shape that came
    // from an override.
    if (stationType != ::StationType::NONE) {
        text += Veldra::FormatV(", StationType={0}, IsStationOvercrowded={1}, IsStationInterchange={2}",
                                EnumName(stationType), isStationOvercrowded, isStationInterchange);
    }
    if (line) {
        text += Veldra::FormatV(", LineChangeType={0}, LineIndex={1}, IsLineLooping={2}, IsLineBeingEdited={3}, "
                                "StationCount={4}, DanglingLinkCount={5}, LiveLinkCount={6}, MothballedLinkCount={7}",
                                EnumName(lineChangeType), lineIndex, isLineLooping, isLineBeingEdited, StationCount(),
                                danglingLinkCount, liveLinkCount, mothballedLinkCount);
    }
    if (uiEventType != ::UIEventType::None) {
        text += Veldra::FormatV(", UIEventType={0}, Element={1}, AudioProfile={2}, Duration={3}", EnumName(uiEventType),
                                std::string("null"), EnumName(uiAudioProfile), duration);
    }
    if (type == AudioEventType::TimeScaleChanged) {
        text += Veldra::FormatV(", TimeScale={0}, IsPaused={1}", timeScale->Scale(), isPaused);
    }
    if (type == AudioEventType::TrainStopping) {
        text += Veldra::FormatV(", ArePeepsTransferring={0}", arePeepsTransferring);
    }
    text += "]";
    return text;
}
