#pragma once
// The gesture tips: the finger shows the basic moves of the game in the current city (draw a line between two
// stations, drag a line's end bar to a further station, drag the middle of a link onto a station, drag an upgrade
// from the toolbar onto a line), and the bubble tips that point at a station or a toolbar button. Each class chooses
// its own target; the tip system decides when to make them and hands in its bubbles. A tip releases itself when the
// player does what it shows.

#include "ingame/TipSystem.h"

class AssetPanel;
class ILineEditor;

class BuildLinkTip : public TouchTip {
public:
    static constexpr std::string_view Type = "BuildLinkTip";
    // From the first active station with waiting passengers to the first station of a shape they want; none
    // (and the pair's bubbles hidden) when no such pair of stations exists.
    static std::unique_ptr<BuildLinkTip> Create(TipSystem& tips, City& city, TipSystem::BubblePair* pair);
    BuildLinkTip(TipSystem& tips, Station& start, Station& end);
    void HandleLineAdded(Line&) override { Release(); }
    Station& Start() const { return *start; }
    Station& End() const { return *end; }

private:
    Station* start;
    Station* end;
};

class ExtendLineTip : public TouchTip {
public:
    static constexpr std::string_view Type = "ExtendLineTip";
    // From an end bar of a line to the first active station on no line: the remembered bar and station when they
    // still fit, else the bar nearest the view's centre that does not point outward.
    static std::unique_ptr<ExtendLineTip> Create(TipSystem& tips, City& city, Station* startHint,
                                                 CardinalDirection directionHint, int platformHint, Station* endHint,
                                                 TipSystem::BubblePair* pair);
    ExtendLineTip(TipSystem& tips, Terminator& start, Station& end);
    void HandleLineExtended(Line&) override { Release(); }
    Terminator& Start() const { return *start; }
    Station& End() const { return *end; }
    static bool CanConnectStationToStation(Game& game, const Station& a, const Station& b);
    static bool ShouldConnectStationToLine(const Station& station, const Line& line);

private:
    Terminator* start;
    Station* end;
};

class MiddleEditTip : public TouchTip {
public:
    static constexpr std::string_view Type = "MiddleEditTip";
    static std::unique_ptr<MiddleEditTip> Create(TipSystem& tips, TipSystem::BubblePair* pair);
    MiddleEditTip(TipSystem& tips, Link& link, Station& station);
    void HandleAssetApplied(bool) override { Release(); }
    void HandleLinkStateChanged(Link& link, LinkState state) override;
    Link& MiddleLink() const { return *middleLink; }
    Station& Target() const { return *station; }

    // Half-way along the link's tracks, or between its stops without tracks.
    static Vector2 GetLinkMidpoint(const Link& link);
    // The ACTIVE link whose midpoint is nearest the point (only the builder's lines when one is given).
    static Link* ClosestLinkToPoint(const City& city, Vector2 point, const ILineEditor* lineBuilder);
    // The station nearest to a link it could join, and that link.
    static bool GetLinkStationPair(City& city, Link*& link, Station*& station, bool avoidObstacles,
                                   bool requiresUnconnectedStation, const ILineEditor* lineBuilder);

private:
    Link* middleLink;
    Station* station;
};

class UnconnectedStationTip : public TouchTip {
public:
    // The bubble at the first active station on no line; none when every station has a line.
    static std::unique_ptr<UnconnectedStationTip> Create(TipSystem& tips, City& city, AnchoredMessage& bubble);
    UnconnectedStationTip(TipSystem& tips, Station& station, AnchoredMessage& bubble);
    bool Update(const TimeInterval&) override { return true; }
    void Hide() { bubble->Hide(0.5f); }
    // Null once the station has gone.
    Station* GetStation() const { return station.get(); }

private:
    Watched<Station> station;
    AnchoredMessage* bubble;
};

class AmbiguousStationTip : public TouchTip {
public:
    static constexpr std::string_view Type = "AmbiguousStationTip";
    AmbiguousStationTip(TipSystem& tips, Station& station, AnchoredMessage& bubble);
    bool Update(const TimeInterval&) override { return true; }
    void Hide() { bubble->Hide(0.5f); }

private:
    AnchoredMessage* bubble;
};

class PlaceUpgradeTip : public TouchTip {
public:
    static constexpr std::string_view Type = "PlaceUpgradeTip";
    // Seconds of the toolbar's drop timer within which no tip starts (the toolbar would drop under the finger).
    static constexpr float MinDropTime = 2.0f;

    // From the upgrade's toolbar button (a locomotive while more are in stock than lines to open, else a
    // carriage) to the hinted link when the upgrade fits its line, else to the link nearest the playable area's
    // toolbar edge on the line with most live links. None (and the pair hidden) while the upgrade toolbar is down
    // or about to drop, or when nothing fits. Only a locomotive tip shows the bubbles.
    static std::unique_ptr<PlaceUpgradeTip> Create(TipSystem& tips, Game& game, Link* targetHint,
                                                   TipSystem::BubblePair* pair);
    PlaceUpgradeTip(TipSystem& tips, Vector2 screenStart, Link& end, AssetType type);
    void HandleAssetApplied(bool isNewAsset) override;
    void HandleLinkStateChanged(Link& link, LinkState state) override;
    // Null once the link has gone.
    Link* End() const { return end.get(); }
    AssetType UpgradeType() const { return type; }
    Vector2 ScreenStart() const { return screenStart; }
    static Vector2 GetLinkMidpoint(const Link& link) { return MiddleEditTip::GetLinkMidpoint(link); }

private:
    Vector2 screenStart;
    Watched<Link> end;
    AssetType type;
};

// One bubble at an upgrade toolbar button: the crossing button, or the first line's button for the line-delete
// hint. It follows the button's screen point while the city moves.
// The bubble at the sandbox's edit-mode switch, once, a few seconds into a sandbox game: it stands beside the
// HUD's switch and follows that screen point while the city moves. The tip system keeps no tip for it; it hides
// the bubble itself when the switch is used.
class SandboxEditButtonTip {
public:
    static constexpr std::string_view Type = "SandboxEditButtonTip";
    // False (nothing shown) when the game has no HUD with the switch.
    static bool Create(TipSystem& tips, Game& game, AnchoredMessage& bubble);
};

class AssetTextTip {
public:
    // False (nothing shown) when the toolbar has no such button.
    static bool Create(TipSystem& tips, AssetType type, Game& game, AnchoredMessage& bubble);
    // The first line slot whose button holds a line; -1 when none does.
    static int FirstActiveLine(const AssetPanel& panel, const City& city);
};
