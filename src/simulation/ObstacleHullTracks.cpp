// The obstacle hull's one question about the network: where a run of track crosses water. It lives with the
// city rather than with the hull, so that geometry/ needs nothing of the lines and stations above it.

#include "content/ObstacleHull.h"

#include "base/ScratchList.h"
#include "simulation/Station.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Track.h"

#include <algorithm>
#include <vector>

namespace {

// The crossing parameters of one piece at a time, kept between calls.
struct ParameterTag;
using ParameterList = ScratchList<float, ParameterTag>;

bool IsStationInWater(const LinkStop* stop) {
    const Station* station = stop ? stop->GetStation() : nullptr;
    return station && station->IsInsideObstacle();
}

} // namespace

bool ObstacleHull::GetCrossings(Track* firstTrack, Track* lastTrack, bool requireTunnelsInsideObstacles,
                                std::vector<TrackPosition>& crossings) {
    crossings.clear();
    if (lines.empty() || !node || !firstTrack) {
        return false;
    }
    // One scratch list for the parameters of every piece; it grows once and is reused.
    ParameterList::Lease lease;
    std::vector<float>& parameters = *lease;
    bool found = false; // "a list exists": some position was added
    for (Track* track = firstTrack; track; track = track->NextTrack()) {
        if (GetCrossings(track->Line(), parameters)) {
            for (float t : parameters) {
                crossings.emplace_back(track, t * track->Length());
            }
            found = true;
        }
        if (track == lastTrack) {
            break;
        }
    }
    bool startInWater = IsStationInWater(firstTrack->StartStop());
    bool endInWater = lastTrack && IsStationInWater(lastTrack->EndStop());
    if (startInWater && (requireTunnelsInsideObstacles || !endInWater) && (found || requireTunnelsInsideObstacles)) {
        float length = firstTrack->Length();
        crossings.insert(crossings.begin(), TrackPosition(firstTrack, std::min(20.0f, length / 3.0f)));
        found = true;
    }
    if (lastTrack && endInWater && (requireTunnelsInsideObstacles || !startInWater) &&
        (found || requireTunnelsInsideObstacles)) {
        float length = lastTrack->Length();
        crossings.emplace_back(lastTrack, std::max(length - 20.0f, 2.0f * length / 3.0f));
        found = true;
    }
    return found;
}
