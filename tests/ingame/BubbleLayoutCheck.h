/*
 * A test calls Look once a frame with the name of its current step. Look gathers the shown bubbles
 * from the TipSystem as capsules in window pixels, checks each against the window's edges and
 * against the capsules after it, and passes what it finds to Note. Note drops repeats, so Findings
 * holds one line per problem with the step where it first appeared. Nothing is asserted here: the
 * caller reads Findings and MostShown afterwards. Both build up over the object's life, with no
 * reset.
 */
#pragma once
// A per-frame look at the tip bubbles a player sees: every shown bubble's capsule (the segment from its anchor to
// the centre of its far cap, widened by its cap radius), in window pixels, must stand clear of every other shown
// capsule, and inside the window once grown. What it finds is kept, once per kind and bubble, for the test to report.

#include "engine/Vector2.h"
#include "ingame/AnchoredMessage.h"
#include "ingame/TipSystem.h"
#include "math/Direction.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Keeps a reference to the TipSystem, which must therefore outlive this object. The width and
// height are fixed at construction, so a window resized later needs a new checker.
class BubbleLayoutCheck {
public:
    BubbleLayoutCheck(TipSystem& tipSystem, int windowWidth, int windowHeight)
        : tips(tipSystem), width(windowWidth), height(windowHeight) {}

    // One frame's look.
    void Look(const std::string& step) {
        // The axis runs from a to b and r is the cap radius, all in window pixels. The name points
        // at a string literal from Bubbles, so it stays valid after that vector is gone.
        struct Capsule {
            const char* name;
            Vector2 a, b;
            float r;
            bool atRest;
        };
        std::vector<Capsule> shown;
        for (const auto& [name, bubble] : Bubbles()) {
            // A pair may hold null pointers, and a bubble without a container or with no radius
            // draws nothing to collide with. Skipping them also keeps them out of mostShown.
            if (!bubble || !bubble->IsVisible() || !bubble->container() || bubble->Radius() <= 0.0f) {
                continue;
            }
            const Vector2 a = bubble->LocalToScreen(Vector2());
            const Vector2 b = bubble->LocalToScreen(Direction::ToVector(bubble->TextDirection()) * bubble->Length());
            // A point on the rim goes through the same transform as the anchor, so the radius
            // comes out in pixels: a local radius of 20 at a scale of 2 gives 40.
            const Vector2 edge = bubble->LocalToScreen(Vector2(bubble->Radius(), 0.0f));
            // Growing, the length eases elastic-out and overshoots for a moment; the edges are checked at rest.
            const bool atRest = std::fabs(bubble->Length() - bubble->DesiredLength()) < 0.5f &&
                                std::fabs(bubble->Radius() - bubble->DesiredRadius()) < 0.5f;
            shown.push_back({name, a, b, Vector2::Distance(a, edge), atRest});
        }
        mostShown = std::max(mostShown, static_cast<int>(shown.size()));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const Capsule& c = shown[i];
            const float left = std::min(c.a.x, c.b.x) - c.r;
            const float right = std::max(c.a.x, c.b.x) + c.r;
            const float low = std::min(c.a.y, c.b.y) - c.r;
            const float high = std::max(c.a.y, c.b.y) + c.r;
            // One pixel of slack absorbs rounding. Only this check waits for rest; the overlap
            // check below covers growing bubbles too.
            if (c.atRest && (left < -1.0f || low < -1.0f || right > width + 1.0f || high > height + 1.0f)) {
                Note(std::string(c.name) + " stands outside the window (" + Box(left, low, right, high) + ")", step);
            }
            // Starting at i + 1 compares each pair once and never a bubble with itself.
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const Capsule& d = shown[j];
                // Distance between the axes less both radii: axes 38 px apart with radii of 20 and
                // 20 give -2, which is noted as an overlap of 2 px.
                const float gap = SegmentDistance(c.a, c.b, d.a, d.b) - c.r - d.r;
                if (gap < -1.0f) {
                    Note(std::string(c.name) + " overlaps " + d.name + " by " + std::to_string(-gap) + " px", step);
                }
            }
        }
    }

    const std::vector<std::string>& Findings() const { return findings; }
    // The most bubbles shown in one frame.
    int MostShown() const { return mostShown; }

private:
    // Asked anew at each look, so no bubble pointer is held from one frame to the next. The names
    // end up in the findings and in Note's key, so they must not contain " by " or " (".
    std::vector<std::pair<const char*, AnchoredMessage*>> Bubbles() {
        const TipSystem::BubblePair build = tips.BuildPair();
        const TipSystem::BubblePair extend = tips.ExtendPair();
        const TipSystem::BubblePair middle = tips.MiddleEditPair();
        const TipSystem::BubblePair place = tips.PlaceAssetPair();
        return {{"the first build bubble", build.First},      {"the second build bubble", build.Second},
                {"the first extend bubble", extend.First},    {"the second extend bubble", extend.Second},
                {"the first middle-edit bubble", middle.First}, {"the second middle-edit bubble", middle.Second},
                {"the first upgrade bubble", place.First},    {"the second upgrade bubble", place.Second},
                {"the unconnected-station bubble", &tips.UnconnectedBubble()},
                {"the ambiguous-station bubble", &tips.AmbiguousBubble()},
                {"the crossing bubble", tips.CrossingBubble()},
                {"the line-delete bubble", tips.LineDeleteBubble()}};
    }

    void Note(const std::string& what, const std::string& step) {
        // The key is the text before the measurements, since those change from frame to frame: "A
        // overlaps B by 3.2 px" and "A overlaps B by 4.1 px" both give "A overlaps B", and only
        // the first is kept.
        const std::string kind = what.substr(0, what.find(" by ") == std::string::npos ? what.find(" (") : what.find(" by "));
        if (seen.insert(kind).second) {
            findings.push_back(what + ", " + step);
        }
    }

    static std::string Box(float l, float b, float r, float t) {
        return std::to_string(static_cast<int>(l)) + "," + std::to_string(static_cast<int>(b)) + " to " +
               std::to_string(static_cast<int>(r)) + "," + std::to_string(static_cast<int>(t));
    }

    static float PointSegment(Vector2 p, Vector2 a, Vector2 b) {
        const Vector2 ab = b - a;
        const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
        float t = 0.0f;
        // With t left at 0, a segment of no length is measured as the point a, avoiding a division
        // by zero.
        if (lengthSquared > 0.0f) {
            // Clamping keeps the nearest point on the segment. From (0,0) to (10,0), the point
            // (14,3) gives 1.4, clamped to 1, and so a distance of 5 to the end.
            t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared, 0.0f, 1.0f);
        }
        return Vector2::Distance(p, a + ab * t);
    }

    // The distance between two segments: 0 when they cross, else the least of the four end-to-segment distances.
    static float SegmentDistance(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
        const auto cross = [](Vector2 o, Vector2 p, Vector2 q) {
            return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
        };
        const float d1 = cross(c, d, a);
        const float d2 = cross(c, d, b);
        const float d3 = cross(a, b, c);
        const float d4 = cross(a, b, d);
        // They cross when each segment's ends lie strictly on opposite sides of the other. For
        // (0,0)-(10,0) and (5,-5)-(5,5) the signs differ both times, so the result is 0, where the
        // end distances alone would give 5. Segments that merely touch fall through and still get
        // 0 from an end distance.
        if (((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) && ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f))) {
            return 0.0f;
        }
        return std::min({PointSegment(a, c, d), PointSegment(b, c, d), PointSegment(c, a, b), PointSegment(d, a, b)});
    }

    TipSystem& tips;
    int width;
    int height;
    int mostShown = 0;
    std::set<std::string> seen;
    std::vector<std::string> findings;
};
