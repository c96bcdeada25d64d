#pragma once
// One end of a link: the station it stands at (none for the end that follows the finger), its point, the
// direction and platform by which the link leaves the station, the joint to the neighbouring link that this
// stop holds as its own, and the joints that other stops hold into it (branches, mothballed joints). Every
// change is reported to the owning link, which marks its tracks and footprint for regeneration. Main thread only.

#include "content/LinkState.h"
#include "content/LinkStopConfiguration.h"
#include "engine/Vector2.h"
#include "simulation/network/Track.h"

#include <cstddef>
#include <vector>

class Link;
class LinkConnection;
class Station;

class LinkStop {
public:
    LinkStop(Link* owner, int stopIndex) : link(owner), index(stopIndex) {}
    ~LinkStop();
    LinkStop(const LinkStop&) = delete;
    LinkStop& operator=(const LinkStop&) = delete;
    // Stops come from a pool of their own (base/ExitSafePool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    Link* GetLink() const { return link; }
    int Index() const { return index; }
    void SetIndex(int value);
    // The link's stop with the other index; null once released.
    LinkStop* OtherStop() const;

    Station* GetStation() const { return station; }
    // Gives the stop a station and asks the link builder to configure the link; a station that cannot be
    // configured is refused and both stops go back to what they were (this one without a station). Null only
    // detaches the stop from its station (a station being released), without configuring anything.
    void SetStation(Station* value);
    // Tries the station out: configures as SetStation would, then always puts both stops back. Returns
    // whether the configuration succeeded.
    bool PseudoStationSet(Station* value);
    // Restores a saved stop: station and configuration taken as they are, the link is not told.
    void Configure(Station* value, const LinkStopConfiguration& savedConfiguration);

    Vector2 Position() const { return position; }
    // Stores the point, tells the link and reconfigures it (its result is not used).
    void SetPosition(Vector2 value);
    bool IsPositionInitialized() const { return positionInitialized; }

    const LinkStopConfiguration& Configuration() const { return configuration; }
    void SetConfiguration(const LinkStopConfiguration& value);
    CardinalDirection Direction() const { return configuration.Direction(); }
    // A new direction resets the platform to 0, not initialised.
    void SetDirection(CardinalDirection value);
    int Platform() const { return configuration.Platform(); }
    // Always marks the platform initialised; only a new value tells the link.
    void SetPlatform(int value);
    bool IsPlatformInitialized() const { return platformInitialized; }
    // The stop's point shifted across its direction by platform x line width (+1 lies to the right of the
    // direction of travel out of the station).
    Vector2 PlatformPosition() const;

    LinkConnection* Connection() const { return connection; }
    void SetConnection(LinkConnection* value);
    // The other stop of the own connection, or null.
    LinkStop* ConnectedStop() const;
    bool HasPendingConnection() const;
    // The own connection's weld radius, 0 without one.
    float WeldRadius() const;
    void AddInboundConnection(LinkConnection* value) {
        inboundConnections.push_back(value);
        Track::NoteLayoutChange();
    }
    LinkConnection* GetInboundConnection(int i) const { return inboundConnections.at(static_cast<std::size_t>(i)); }
    int InboundConnectionCount() const { return static_cast<int>(inboundConnections.size()); }
    // Drops the connection from the own slot or the inbound list (a connection not held is ignored), then tells
    // the link.
    void RemoveConnection(LinkConnection* value);
    void MothballConnection();
    void RestoreMothballedConnection();
    void HandleLinkStateChanged(LinkState newState);

    // Unregisters from the station, releases every connection it takes part in and leaves the link.
    void Release();

    int ConfigurationFrame() const { return configurationFrame; }
    void SetConfigurationFrame(int value) { configurationFrame = value; }

private:
    // Steps 3 and 4 of a station change: the trial configuration. Fills what a rollback needs.
    struct Trial {
        Vector2 oldPosition;
        CardinalDirection oldDirection = CardinalDirection::NONE;
        LinkStopConfiguration otherConfiguration;
    };
    bool TryStation(Station* value, Trial& trial);
    // Tells the link that its footprint's inputs (station, point, direction, platform) may have moved.
    void NoteValuesChanged();
    void Rollback(const Trial& trial);
    static int CurrentFrame();

    Link* link; // owns the stop; null once released
    int index;  // 0 start, 1 end
    Station* station = nullptr;
    Vector2 position;
    bool positionInitialized = false;
    LinkStopConfiguration configuration;
    bool platformInitialized = false;
    LinkConnection* connection = nullptr; // shared with the other stop; freed by LinkConnection::Release
    std::vector<LinkConnection*> inboundConnections;
    int configurationFrame = -1;
};
