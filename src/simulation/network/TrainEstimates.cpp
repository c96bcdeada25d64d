// The timing estimates a train hands to passenger route finding: when it reaches each station of its chain of
// connections, how long it stands there and rides on, and how long one cycle of its line takes. Recomputed on
// demand, at most once per rendered frame. Main thread only.

#include "simulation/network/Train.h"

#include "base/Constants.h"
#include "content/LocomotiveDefinition.h"
#include "engine/Engine.h"
#include "simulation/Station.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/routes/AStarConnection.h"

#include <algorithm>
#include <cmath>

namespace {
// A train's chain holds one connection per stop of its itinerary (out and back on an open line); a chain
// longer than this has lost its way and is not followed further.
constexpr int MaxChainLength = 1024;
// How many connections ahead of the walk to fetch: enough to cover a fetch from memory behind the work of a
// few hops.
constexpr std::size_t FetchAhead = 8;

std::uintptr_t AddressOf(const AStarConnection* connection) {
    return reinterpret_cast<std::uintptr_t>(connection);
}

void FetchConnection(std::uintptr_t connection) {
    // A connection spans two cache lines at most.
    const char* address = reinterpret_cast<const char*>(connection);
    __builtin_prefetch(address);
    __builtin_prefetch(address + sizeof(AStarConnection) - 1);
}
} // namespace

float Train::TimeToCoverDistance(float distanceToCover) const {
    float v = locomotive ? locomotive->Speed() : 0.0f;
    float top = Definition().Speed();
    float a = Definition().Acceleration();
    float d = std::max(0.0f, distanceToCover);
    if (top <= 0.0f || a <= 0.0f) {
        // A kind that cannot speed up keeps its current speed; at rest it never arrives.
        if (d == 0.0f) {
            return 0.0f;
        }
        return v > 0.0f ? d / v : INFINITY;
    }
    if (v >= top) {
        return d / top;
    }
    float t = (top - v) / a;
    float accelerating = v * t + a * t * t / 2.0f;
    if (accelerating > d) {
        return (std::sqrt(v * v + 2.0f * a * d) - v) / a;
    }
    return t + (d - accelerating) / top;
}

namespace {
// EstimatedTimeAtStation of a stop up to two ahead, for a train carrying `riders`.
float DwellFor(const Station* station, int riders) {
    float cost = Constants::PATH_STATION_LOADING_COST;
    int n = (station ? station->PeepCount() : 0) + riders;
    if (n == 0) {
        return 0.0f;
    }
    if (n == 1) {
        return 0.25f * cost;
    }
    if (n <= 3) {
        return 0.5f * cost;
    }
    return cost;
}
} // namespace

float Train::EstimatedTimeAtStation(Station* station, int stationCount) const {
    if (stationCount > 2) {
        return Constants::PATH_STATION_LOADING_COST;
    }
    return DwellFor(station, PeepCount());
}

void Train::UpdateConnectionEstimates() {
    int frame = Engine::Get().Time().FrameCount();
    if (frame == estimates.frame) {
        return;
    }
    estimates.frame = frame;
    // The first walk of a frame (or of the frame gone back to) tells the route search that estimates changed.
    thread_local int lastWalkFrame = -1; // as the network version, the thread's
    if (frame != lastWalkFrame) {
        lastWalkFrame = frame;
        AStarConnection::NoteNetworkChange();
    }
    estimates.cycleTime = -1.0f;
    estimates.cycleStationCount = -1;
    LinkStop* startStop = link.IsNull() ? nullptr : link.Start();
    if (!startStop || !startStop->GetStation()) {
        return;
    }
    AStarConnection* connection = startStop->GetStation()->GetConnection(link.GetLink(), this);
    float arrival = 0.0f;
    if (!(distance == 0.0f && embarkationStatus == EmbarkationStatus::EMBARKING)) {
        arrival = TimeToCoverDistance(link.Length() - distance);
        if (connection) {
            connection = connection->NextConnection();
        } else {
            DirectedLink next = link.NextLink();
            Station* end = link.End() ? link.End()->GetStation() : nullptr;
            connection = end && !next.IsNull() ? end->GetConnection(next.GetLink(), this) : nullptr;
        }
    }
    float speed = Definition().Speed();
    bool moves = speed > 0.0f;
    // Read once: the walk's own writes cannot change it, and the stops past the third take it as it is.
    float loading = Constants::PATH_STATION_LOADING_COST;
    // The same for the riders, whom the first stops' dwells count.
    const int riders = PeepCount();
    int stations = 0;
    const AStarConnection* cycleStart = nullptr;
    int cycleStations = 0;
    float cycleTime = 0.0f;
    // The chain ends where it returns to its cycle start (or to its first connection when no link of it is
    // ACTIVE).
    const AStarConnection* first = connection;
    // Where this walk starts in the last one; past the end when it is not there.
    std::size_t ahead = static_cast<std::size_t>(
        std::find(estimateWalkHint.begin(), estimateWalkHint.end(), AddressOf(connection)) - estimateWalkHint.begin());
    // The hint's storage in locals, which the estimates written cannot alias: only a push moves it.
    std::uintptr_t* hint = estimateWalkHint.data();
    std::size_t hintSize = estimateWalkHint.size();
    for (std::size_t k = ahead; k < std::min(hintSize, ahead + FetchAhead); ++k) {
        FetchConnection(hint[k]);
    }
    // The stop at place `at` of this walk fetches the hint's entry at + ahead + FetchAhead, while there is one:
    // for `at` below `fetchEnd`. A push (at >= hintSize) lengthens the hint to at + 1, which leaves every later
    // place's entry past its end, so the bound taken here holds for the whole walk. `ahead` is at most hintSize.
    const std::size_t fetchEnd = hintSize > ahead + FetchAhead ? hintSize - (ahead + FetchAhead) : 0;
    const std::size_t fetchFrom = ahead + FetchAhead;
    auto note = [&](int stop, AStarConnection* c) {
        // The entry written is behind every entry still to be read ahead.
        const auto at = static_cast<std::size_t>(stop);
        if (at < fetchEnd) {
            FetchConnection(hint[fetchFrom + at]);
        }
        if (at < hintSize) {
            hint[at] = AddressOf(c);
        } else {
            estimateWalkHint.push_back(AddressOf(c));
            hint = estimateWalkHint.data();
            hintSize = estimateWalkHint.size();
        }
    };
    // Until the cycle start is found and past the first three stops, whose dwell counts passengers.
    AStarConnection* c = connection;
    bool ended = false;
    while (c && stations < MaxChainLength && !(cycleStart && stations > 2)) {
        if (c == cycleStart || (c == first && stations > 0)) {
            ended = true;
            break;
        }
        note(stations, c);
        ::Link* on = c->Link();
        if (!cycleStart && on && on->State() == LinkState::ACTIVE) {
            cycleStart = c;
        }
        float dwell = stations > 2 ? loading : DwellFor(c->Start(), riders);
        float ride = on && moves ? on->Length() / speed : 0.0f;
        c->WriteEstimate(stations, arrival, dwell, ride);
        ++stations;
        arrival += dwell + ride;
        if (cycleStart) {
            ++cycleStations;
            cycleTime += ride;
        }
        c = c->NextConnection();
    }
    // The rest of the chain: every stop dwells the loading cost and counts in the cycle, so that the stops and
    // the cycle's stops go up together and are counted once, after the loop.
    if (!ended) {
        int at = stations;
        for (; c && at < MaxChainLength; ++at) {
            if (c == cycleStart || c == first) {
                break;
            }
            note(at, c);
            ::Link* on = c->Link();
            float ride = on && moves ? on->Length() / speed : 0.0f;
            c->WriteEstimate(at, arrival, loading, ride);
            arrival += loading + ride;
            cycleTime += ride;
            c = c->NextConnection();
        }
        cycleStations += at - stations;
        stations = at;
    }
    estimateWalkHint.resize(static_cast<std::size_t>(stations));
    if (cycleTime > 0.0f) {
        estimates.cycleTime = cycleTime + Constants::PATH_STATION_LOADING_COST * static_cast<float>(cycleStations);
        estimates.cycleStationCount = cycleStations;
    }
}
