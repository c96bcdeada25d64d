// The city's lazy rebuild of the route network: every running train's itinerary becomes a chain of connections
// between the stations it stops at, closed into a cycle through its active hops.

#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/TrainTimetable.h"
#include "simulation/network/DirectedLink.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Train.h"

#include "base/ScratchList.h"

namespace {
struct ItineraryTag;
using ItineraryList = ScratchList<DirectedLink, ItineraryTag>;
} // namespace
// Does nothing unless the network is marked dirty, so it can be called freely before the
// connections are read.
void City::UpdateConnectivity(const ITrainTimetable& timetable) {
    if (!isConnectivityDirty) {
        return;
    }
    // Every station is cleared before the first train is walked, because a train adds connections
    // to many stations and clearing later would drop some of them.
    for (const auto& station : stations) {
        if (station) {
            station->ClearConnections();
        }
    }
    ItineraryList::Lease lease; // kept between rebuilds so that it stops growing
    std::vector<DirectedLink>& itinerary = *lease;
    for (const auto& line : lines) {
        if (line->IsMothballed()) {
            continue;
        }
        for (int t = 0; t < line->TrainCount(); ++t) {
            Train* train = line->GetTrain(t);
            DirectedLink current = timetable.CurrentLink(*train);
            if (current.IsNull() || train->IsDefunct()) {
                continue;
            }
            // One list serves all trains, so the previous train's hops must go first.
            itinerary.clear();
            current.TraverseAll(&itinerary);
            AStarConnection* previous = nullptr;
            AStarConnection* firstActive = nullptr;
            for (std::size_t i = 0; i < itinerary.size(); ++i) {
                const DirectedLink& entry = itinerary[i];
                // Only a leading mothballed hop is left out; one further along still joins the
                // chain.
                if (i == 0 && entry.State() == LinkState::MOTHBALLED) {
                    continue;
                }
                Station* from = entry.Start()->GetStation();
                Station* to = entry.End()->GetStation();
                if (!from || !to) {
                    continue;
                }
                // previous and firstActive are held across later AddConnection calls, so the
                // returned pointers must stay valid while more connections are added.
                AStarConnection* connection = from->AddConnection(to, entry.GetLink(), train);
                if (previous) {
                    previous->SetNextConnection(connection);
                }
                previous = connection;
                if (!firstActive && entry.State() == LinkState::ACTIVE) {
                    firstActive = connection;
                }
            }
            if (previous) {
                // The last hop leads back to the first active one, not to the first hop: for X
                // (not active), A and B, the chain runs X, A, B, A. With no active hop the link is
                // null and the chain stays open.
                previous->SetNextConnection(firstActive);
            }
        }
    }
    // Runs after all trains are in, so no station's cache is built on a half-filled network.
    for (const auto& station : stations) {
        if (station) {
            station->UpdateHeuristicCache(timetable);
        }
    }
    ++connectivityRebuildCount;
    SetConnectivityUpdated(Engine::Get().Time().FrameCount());
}
