#pragma once
// Chooses the directions and platforms of a link's two stops whenever a stop gets a station or moves: it
// generates the candidate configurations that fit the geometry, scores each by applying it to the link, keeps
// the best, raises or clears the no-platform and no-crossing errors and reserves or releases the link's
// crossing. It also places a line's end bars. One instance, created on first use, that keeps no state: a search's
// scratch list is its thread's, so that games on two threads search at once; searches on one thread must not
// re-enter one another.

#include "content/LinkStopConfiguration.h"
#include "math/CardinalDirection.h"

#include <vector>

class Link;
class LinkStop;
class Station;
class Terminator;

// One scored candidate.
struct LinkConfiguration {
    static constexpr float ProximityToMatchIncomingDirection = 65.0f;

    LinkStopConfiguration configurations[2];
    bool HasStartPlatformAvailable = false;
    bool HasEndPlatformAvailable = false;
    bool HasTunnel = false;
    int NumCrossings = 0;
    float SquaredDistance = 0.0f;

    const LinkStopConfiguration& Start() const { return configurations[0]; }
    const LinkStopConfiguration& End() const { return configurations[1]; }
    const LinkStopConfiguration& GetStop(int index) const { return configurations[index]; }
    bool HasPlatformsAvailable() const { return HasStartPlatformAvailable && HasEndPlatformAvailable; }
    int CentrePlatformCount() const { return (Start().Platform() == 0 ? 1 : 0) + (End().Platform() == 0 ? 1 : 0); }
};

// The context of one sort.
struct LinkConfigurationSearchState {
    Link* link = nullptr;
    int anchorStopIndex = 0;
    LinkStopConfiguration anchorConfiguration;
    LinkStopConfiguration incomingConfiguration{CardinalDirection::NONE, 0};
};

class LinkBuilder {
public:
    // Below this length no no-platform error is shown (city units).
    static constexpr float MinErrorLinkLength = 75.0f;

    static LinkBuilder& Instance();

    // False when no candidate has free platforms at both ends or a needed crossing cannot be reserved.
    bool ConfigureLink(Link& link);
    bool ConfigureTerminator(Terminator& bar);

    // Below zero: x ranks before y.
    static int Compare(const LinkConfiguration& x, const LinkConfiguration& y, const LinkConfigurationSearchState& s);

    // ---- What already stands at a station ----
    static bool IsPlatformAvailable(const Station& station, const LinkStop& stop, CardinalDirection direction,
                                    int platform);
    static bool HasAnotherLinkInSameDirection(const Station& station, const Link& link, CardinalDirection direction);
    // `except`: an end bar that does not count (the one being placed).
    static bool IsTerminatorPresent(const Station& station, CardinalDirection direction, const Link* except = nullptr);
    static bool IsLinePresent(const Station& station, CardinalDirection direction, int platform);

private:
    LinkBuilder() = default;
    bool ConfigureStraightLink(Link& link, CardinalDirection direction);
    bool ConfigureAngledLink(Link& link);
    bool ConfigureCandidates(Link& link, std::vector<LinkConfiguration>& candidates);
    static void Apply(Link& link, const LinkConfiguration& configuration);
    static void CalculateAngledLinkDirection(const Link& link, bool ignorePlatforms, bool reverseAngle,
                                             CardinalDirection& start, CardinalDirection& end);
    static bool DoesLinkCross(Link& link);
};
