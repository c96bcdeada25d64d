#pragma once
// The stub at each end of an open line (one beside the loop stop of a loop) that ends in a bar drawn across it.
// It is a link of the line with one stop at the line's end station (the anchored stop, holding a connection
// marked not continuous that the line's stop lists only as inbound) and one free stop. The stem is drawn as any
// link is (never as a tunnel); the bar across the free stop is a drawing of its own in the city's terminator
// layer, and both are kept as segments for touches. Made only by Line::GenerateTerminators. Main thread only.

#include "simulation/common/ITouchable.h"
#include "simulation/network/Link.h"

#include <array>

class Terminator : public Link, public ITouchable {
public:
    static constexpr float StemLength = 54.0f;
    static constexpr float BarLength = 39.15f;
    static constexpr float ScaleInTime = 0.65f;

    Terminator(Line* line, int id, float lengthScale);
    ~Terminator() override;

    // The preview line partition in a preview city, else the terminator partition.
    static int GetPartitionId(const Line& line);

    bool IsTerminator() const override { return true; }
    std::string ToString() const override;

    // True on an open line; on a loop only in a game that allows removing tracks.
    bool TerminatorVisible() const;
    // Shows or hides the stem and the bar by TerminatorVisible; shown on an animated line, both scale in.
    void Refresh();
    void SetIsVisible(bool value) override;
    // The bar's drawing; null once released.
    LinkSprite* Handle() const { return handle.get(); }
    bool IsBarVisible() const { return barVisible; }
    // The first stop (start, then end) with a station and a connected stop; null when none.
    LinkStop* AnchoredStop();
    const LinkStop* AnchoredStop() const;
    // The middle of the bar; before it is built, the anchored stop's point (zero without one).
    Vector2 HandleCentre() const;
    // [0] the stem from the anchored stop to the free stop, [1] the bar; null segments until first built.
    const LineSegment& CollisionLine(int i) const { return collisionLines.at(static_cast<std::size_t>(i)); }
    // Distance to the stem or bar less half the line width, never below 0 (a bar never built reports 0).
    float DistanceToPoint(Vector2 point) const;
    float LengthScale() const { return lengthScale; }
    // The stem length for the anchored stop's platform.
    float StemLengthFor(int platform) const;

    // A touch in city coordinates: a visible bar hands it to the installed line editor, which starts extending
    // the line (or opening the loop). True when it was handed on.
    bool HandleTouchBegan(Vector2 point);
    // The bar is taken by a touch only once it moves, except in the sandbox's edit mode (a tap opens the line's
    // menu there).
    bool OnlyTouchOnMove() const override;
    // ITouchable: the game's touch routing (screen positions, taken to the city's coordinates).
    void HandleTouchBegan(ITouchGame& game, Vector2 position) override;
    void HandleTouchMoved(ITouchGame&, Vector2) override {}
    void HandleTouchEnded(ITouchGame&, Vector2) override {}
    void HandleTouchOver(ITouchGame&, Vector2) override {}
    void HandleTouchOut(ITouchGame&, Vector2) override {}
    void HandleSingleTap(ITouchGame&) override {}
    void HandleDoubleTap(ITouchGame&) override {}

    bool Configure() override;
    void UpdateColor(float duration) override;
    // The link's, and the bar goes with the drawing.
    void OnMessageShow() override;
    void OnMessageHide() override;
    void Remove(bool tween) override;
    void Release(bool tween) override;
    void HandleStopConnectionChanged(LinkStop& stop) override;
    void GenerateTracks() override;
    void GenerateGeo(bool tunnel) override;

private:
    std::unique_ptr<LinkSprite> handle;
    std::array<LineSegment, 2> collisionLines;
    bool suppressConfiguration = false;
    float lengthScale;
    bool barVisible = true;
};
