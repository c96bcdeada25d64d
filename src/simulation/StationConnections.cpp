// The outbound hops of the trains calling at a station: the edges of the passengers' route network that start
// here.

#include "simulation/Station.h"

void Station::ClearConnections() {
    outboundConnections.clear();
}

AStarConnection* Station::AddConnection(Station* end, ::Link* link, Train* train) {
    outboundConnections.push_back(std::make_unique<AStarConnection>(this, end, link, train));
    return outboundConnections.back().get();
}

AStarConnection* Station::GetConnection(const ::Link* onLink, const Train* onTrain) const {
    AStarConnection* best = nullptr;
    for (const auto& connection : outboundConnections) {
        if (connection->Link() == onLink && connection->Train() == onTrain &&
            (!best || connection->Id() < best->Id())) {
            best = connection.get();
        }
    }
    return best;
}
