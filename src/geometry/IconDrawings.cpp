/*
 * Builds the game's icons as filled or stroked geometry from coordinates written in the code. A
 * drawing starts as corners and arcs in an Outline or as a plain point list; Fit brings it into
 * its target box, FillPoints turns it into a mesh, and a Part merges the meshes of one colour
 * before Done builds the result once. Functions that return a GeoList keep layers of different
 * colour apart, with the body first and the details after it. The functions at the end of the
 * namespace choose a drawing by enum value, angle or size. No result is kept here: each call makes
 * new geometry, so a caller that wants to share one has to store it.
 */
#include "geometry/IconDrawings.h"

#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "geometry/IconOutlines.h"

#include <cmath>
#include <optional>

namespace IconDrawings {

namespace {

using namespace IconOutlines;
using F = FFillType;

constexpr float Pi = 3.14159265f;

// Clockwise settles the direction before the fill, because the fringe belongs on the outer side of
// a clockwise outline; a point list given to a Part may thus run either way round. The returned
// geometry still needs Build, which Part::Done or the loop in Camera calls.
std::shared_ptr<FGeo> FillPoints(const Points& points, FFillType type) {
    FPath path(true);
    path.AddPoints(Clockwise(points));
    return path.Fill(type, std::nullopt, true);
}

// One part: each outline filled into its own geometry and merged into the first, in order.
class Part {
public:
    // Returns the part itself so that calls can be chained, as One does.
    Part& Add(const Points& points, FFillType type) { return Merge(FillPoints(points, type)); }
    Part& Merge(std::shared_ptr<FGeo> geo) {
        // A fill or stroke that gave no geometry is passed over, so one empty piece does not spoil
        // the drawing.
        if (!geo) {
            return *this;
        }
        if (!part) {
            // The first geometry becomes the part itself and is then changed in place by later
            // merges. Give a Part only freshly made geometry: a shared one in first position would
            // grow for its other users too.
            part = std::move(geo);
        } else {
            part->AddGeo(*geo);
        }
        return *this;
    }
    // Call this once, after the last Add or Merge. The part keeps its pointer, so a later merge
    // would change the geometry already handed out. A part that received nothing returns null.
    std::shared_ptr<FGeo> Done() {
        if (part) {
            part->Build();
        }
        return part;
    }

private:
    std::shared_ptr<FGeo> part;
};

// The temporary Part dies at the end of the statement, but the returned shared pointer keeps the
// geometry alive.
std::shared_ptr<FGeo> One(const Points& points, FFillType type) {
    return Part().Add(points, type).Done();
}

// A circle of the current circle resolution (scaled), as the path kit makes it.
std::shared_ptr<FGeo> PathCircle(Vector2 centre, float radius, float resolutionScale, FFillType type) {
    // Circle takes a fixed number of steps, whereas the point count here follows the game's circle
    // resolution. The result is not built yet, and the path's own direction is used without a pass
    // through Clockwise.
    FPath path(true);
    path.AddCircle(centre, radius, resolutionScale);
    return path.Fill(type, std::nullopt, true);
}

// Works on its own copy and scales about the origin, so a drawing that is off centre moves outward
// as it grows.
Points Scaled(Points points, float s) {
    for (Vector2& p : points) {
        p = p * s;
    }
    return points;
}

// A wheel arc under a body edge at height y, walked right to left (clockwise).
Outline& Wheel(Outline& o, float cx, float y, float r) {
    // The angle falls from 0 to -Pi, so the arc hangs below the edge. With cx 0.36, y -0.25 and r
    // 0.156 it leaves the floor at x 0.516, reaches its lowest point at y -0.406 and returns at x
    // 0.204. Wheels must be added from the largest cx to the smallest, or the outline crosses
    // itself.
    return o.Arc({cx, y}, r, 0.0f, -Pi, 8);
}

// --- Upgrades ---------------------------------------------------------------------------------------------------

Points LineBody() {
    // The slanted capsule reaches about 0.69 from the centre before Fit brings it into the final
    // box, whose numbers run min x, max x, min y, max y. StartAt names the place where the outline
    // begins.
    return StartAt(Fit(Capsule({-0.42f, -0.42f}, {0.42f, 0.44f}, 0.27f, 18), -0.607f, 0.613f, -0.597f, 0.621f),
                   {0.17887376f, 0.6205363f});
}

// Walked clockwise from the upper left: low bonnet, chimney, tall cab, then the floor with three
// wheels back to the left. The lower bound of the box, -0.406, is the floor at -0.25 less the
// wheel radius 0.156. When a corner or wheel that sets an extreme changes, change the box too, or
// Fit squeezes the whole body into the old one.
Points LocomotiveBody() {
    Outline o;
    o.Corner(-0.567f, 0.30f, 0.05f).Corner(-0.42f, 0.30f).Corner(-0.42f, 0.48f, 0.02f).Corner(-0.26f, 0.48f, 0.02f);
    o.Corner(-0.26f, 0.30f).Corner(0.0f, 0.30f).Corner(0.0f, 0.58f, 0.04f).Corner(0.588f, 0.58f, 0.04f);
    o.Corner(0.588f, -0.25f, 0.04f);
    Wheel(o, 0.36f, -0.25f, 0.156f);
    Wheel(o, 0.0f, -0.25f, 0.156f);
    Wheel(o, -0.36f, -0.25f, 0.156f);
    o.Corner(-0.567f, -0.25f, 0.04f);
    return StartAt(Fit(o.Build(3), -0.567f, 0.588f, -0.406f, 0.580f), {-0.042651203f, 0.575011f});
}

// The nose points right. Its slope comes from the large rounding of 0.20 at the corner (0.40,
// 0.12), while the other corners are rounded by 0.06 at the most.
Points ShinkansenBody() {
    Outline o;
    o.Corner(-0.59f, 0.346f, 0.06f).Corner(0.05f, 0.346f, 0.05f).Corner(0.40f, 0.12f, 0.20f);
    o.Corner(0.556f, -0.16f, 0.04f).Corner(0.556f, -0.25f, 0.02f);
    Wheel(o, 0.30f, -0.25f, 0.156f);
    Wheel(o, -0.30f, -0.25f, 0.156f);
    o.Corner(-0.59f, -0.25f, 0.05f);
    return StartAt(Fit(o.Build(5), -0.590f, 0.556f, -0.406f, 0.346f), {0.51273257f, -0.151314f});
}

Points TramBody() {
    Outline o;
    o.Corner(-0.582f, 0.40f, 0.08f).Corner(-0.05f, 0.40f).Corner(-0.05f, 0.58f).Corner(-0.25f, 0.58f, 0.01f);
    o.Corner(-0.25f, 0.697f, 0.01f).Corner(0.25f, 0.697f, 0.01f).Corner(0.25f, 0.58f, 0.01f).Corner(0.05f, 0.58f);
    o.Corner(0.05f, 0.40f).Corner(0.61f, 0.40f, 0.08f).Corner(0.61f, -0.24f, 0.05f);
    Wheel(o, 0.30f, -0.24f, 0.156f);
    Wheel(o, -0.30f, -0.24f, 0.156f);
    o.Corner(-0.582f, -0.24f, 0.05f);
    return StartAt(Fit(o.Build(5), -0.582f, 0.610f, -0.396f, 0.697f), {-0.0799922f, 0.533583f});
}

// The same way round as the tram, but with a flat roof. The wheels sit at 0.33 and -0.33 on the
// floor at -0.24, which puts the lowest point at -0.396.
Points CarriageBody() {
    Outline o;
    o.Corner(-0.567f, 0.447f, 0.08f).Corner(0.593f, 0.447f, 0.08f).Corner(0.593f, -0.24f, 0.05f);
    Wheel(o, 0.33f, -0.24f, 0.156f);
    Wheel(o, -0.33f, -0.24f, 0.156f);
    o.Corner(-0.567f, -0.24f, 0.05f);
    return StartAt(Fit(o.Build(6), -0.567f, 0.593f, -0.396f, 0.447f), {0.021609f, 0.44677f});
}

// The top comes before the bottom in the arguments, the reverse of Fit, which takes the lower
// bound first.
Points Window(float x0, float x1, float top, float bottom) {
    return {Vector2(x0, top), Vector2(x1, top), Vector2(x1, bottom), Vector2(x0, bottom)};
}

GeoList Crossing() {
    Part part;
    Outline arch;
    // The left foot stands directly under the start of the arc: -0.003 - 0.194 = -0.197. The arc
    // runs over the top from Pi to 0, and its crown at 0.02 + 0.194 = 0.214 is the upper bound of
    // the box.
    arch.Corner(-0.197f, -0.339f).Arc({-0.003f, 0.02f}, 0.194f, Pi, 0.0f, 13).Corner(0.191f, -0.339f);
    part.Add(StartAt(Fit(arch.Build(), -0.197f, 0.191f, -0.339f, 0.214f), {-0.19715048f, -0.33939168f}),
             F::TriangleFanMidpoint);
    // Stones over the arch and beside its top: slanted blocks with rounded corners.
    auto stone = [](float x0, float x1, float y0, float y1, float lean) {
        // The lean moves the upper left corner right and the lower right corner left by the same
        // amount, so both sides slant alike. A negative lean pushes them out of the box: for x
        // -0.398 .. -0.062 and lean -0.08 the corners reach from -0.478 to 0.018, and Fit then
        // presses the block back between x0 and x1.
        Outline o;
        o.Corner(x0 + lean, y1, 0.03f).Corner(x1, y1, 0.03f).Corner(x1 - lean, y0, 0.03f).Corner(x0, y0, 0.03f);
        return Fit(o.Build(2), x0, x1, y0, y1);
    };
    part.Add(stone(0.047f, 0.389f, 0.31f, 0.589f, 0.08f), F::TriangleFanMidpoint);
    part.Add(stone(-0.398f, -0.062f, 0.31f, 0.589f, -0.08f), F::TriangleFanMidpoint);
    part.Add(stone(0.328f, 0.565f, 0.042f, 0.369f, 0.06f), F::TriangleFanMidpoint);
    part.Add(stone(-0.573f, -0.333f, 0.042f, 0.369f, -0.06f), F::TriangleFanMidpoint);
    part.Add({{-0.57313794f, -0.067086406f},
              {-0.42f, -0.067086406f},
              {-0.3907645f, -0.11f},
              {-0.3907645f, -0.3394009f},
              {-0.57313794f, -0.3394009f}},
             F::TriangleFanMidpoint);
    part.Add({{0.41f, -0.067086406f},
              {0.5648064f, -0.067086406f},
              {0.5648064f, -0.34189224f},
              {0.38494456f, -0.34189224f},
              {0.38494456f, -0.11f}},
             F::TriangleFanMidpoint);
    // Arch, stones and feet share one colour, so they form a list of a single geometry.
    return {part.Done()};
}

GeoList Interchange() {
    // The eaves at about 0.6 stand out over walls at about 0.5, and the base is wider than the
    // walls again. The outline therefore turns inward and needs the concave fill.
    Points building = {{0.00265512f, 0.587216f}, {0.612f, 0.22f},  {0.50f, 0.22f},     {0.50f, -0.30f},
                       {0.60f, -0.30f},          {0.60f, -0.377f}, {-0.597f, -0.377f}, {-0.597f, -0.30f},
                       {-0.49f, -0.30f},         {-0.49f, 0.22f},  {-0.597f, 0.22f}};
    Part details;
    details.Add(
        StartAt(Fit(Circle({0.0f, 0.32f}, 0.113f, 16), -0.111f, 0.114f, 0.207f, 0.433f), {-0.10350184f, 0.27864408f}),
        F::TriangleFanMidpoint);
    // Three windows of equal width, about 0.19. They do not overlap, so their order does not
    // affect the picture.
    for (auto [x0, x1] : {std::pair{-0.36516824f, -0.17526f}, std::pair{0.19256335f, 0.38247162f},
                          std::pair{-0.086802006f, 0.10310624f}}) {
        details.Add(Window(x0, x1, 0.139932f, -0.18491265f), F::TriangleFanMidpoint);
    }
    return {One(building, F::Concave), details.Done()};
}

float Cable(float x) {
    return 0.03f + 0.453f * std::pow(std::fabs(x) / 0.40f, 1.2f);
}

GeoList Bridge() {
    Outline o;
    o.Corner(-0.648f, -0.017f).Corner(-0.50f, 0.483f).Corner(-0.40f, 0.483f);
    // Runs from 1 to 11 because the ends at -0.40 and 0.40 are the tower corners added before and
    // after the loop; including 0 or 12 would repeat those points. At i = 6, x is 0.
    for (int i = 1; i < 12; ++i) {
        const float x = -0.40f + 0.80f * static_cast<float>(i) / 12.0f;
        o.Corner(x, Cable(x));
    }
    o.Corner(0.40f, 0.483f).Corner(0.50f, 0.483f).Corner(0.664f, -0.017f).Corner(0.664f, -0.10f);
    o.Corner(0.50f, -0.10f).Corner(0.50f, -0.405f).Corner(0.40f, -0.405f).Corner(0.40f, -0.10f);
    o.Corner(-0.40f, -0.10f).Corner(-0.40f, -0.405f).Corner(-0.50f, -0.405f).Corner(-0.50f, -0.10f);
    o.Corner(-0.648f, -0.10f);
    Part gaps;
    for (auto [x0, x1] : {std::pair{-0.389f, -0.238f}, std::pair{-0.180f, -0.018f}, std::pair{0.037f, 0.200f},
                          std::pair{0.257f, 0.399f}}) {
        Points gap = {{x0, -0.017428482f}};
        for (int i = 0; i <= 4; ++i) {
            const float x = x0 + (x1 - x0) * static_cast<float>(i) / 4.0f;
            // The gap follows the cable at a distance of 0.07, which is left standing as the
            // cable's own thickness. Five samples, both ends included, give the curve.
            gap.emplace_back(x, Cable(x) - 0.07f);
        }
        gap.emplace_back(x1, -0.017428482f);
        gaps.Add(gap, F::TriangleFanMidpoint);
    }
    return {One(StartAt(o.Build(), {0.221146f, 0.273844f}), F::Concave), gaps.Done()};
}

// --- Catalogue drawings ---------------------------------------------------------------------------------------

Points CRing(Vector2 centre, float outer, float inner, float gapAt, float gap, int steps) {
    // A ring with an opening is drawn as one outline, so no hole is needed: the outer arc goes
    // clockwise round to the other side of the opening, the inner arc comes back against it. `gap`
    // is half the opening in radians, so 0.16 leaves 0.32 open at the outer edge. The inner arc
    // stops 1.6 times as far from the middle of the opening, which slants the two ends.
    Outline o;
    o.Arc(centre, outer, gapAt - gap, gapAt - 2.0f * Pi + gap, steps);
    o.Arc(centre, inner, gapAt - 2.0f * Pi + gap * 1.6f, gapAt - gap * 1.6f, steps / 2);
    return o.Build();
}

std::shared_ptr<FGeo> FAQ() {
    Part part;
    // The dot ends at y -0.2085 and the stem above it at -0.149, so the two stay apart.
    part.Add(Rectangle(-0.0839f, -0.3607f, 0.0712f, -0.2085f), F::TriangleFanMidpoint);
    const Vector2 c(0.0f, 0.12f);
    const float a0 = 200.0f * Pi / 180.0f;
    const float a1 = -40.0f * Pi / 180.0f;
    Outline hook;
    // The hook sweeps 240 degrees clockwise over the top, from 200 down to -40, goes down and
    // round the stem, and returns along the smaller radius from -40 to 200. The arcs share a
    // centre, which makes the stroke 0.243 - 0.125 = 0.118 wide.
    hook.Arc(c, 0.243f, a0, a1, 64);
    hook.Corner(0.07f, -0.09f).Corner(0.07f, -0.149f).Corner(-0.07f, -0.149f).Corner(-0.07f, -0.06f);
    hook.Arc(c, 0.125f, a1, a0, 56);
    part.Add(Fit(hook.Build(), -0.243f, 0.243f, -0.149f, 0.362f), F::Concave);
    return part.Done();
}

std::shared_ptr<FGeo> Baguette() {
    Outline o;
    o.Arc({0.28f, 0.0f}, 0.17f, Pi * 0.5f, -Pi * 0.5f, 8);
    o.Arc({-0.28f, 0.0f}, 0.17f, -Pi * 0.5f, -Pi * 1.5f, 8);
    // The two end arcs leave the outline at the upper left, so the cuts are added left to right
    // along the top edge. Each goes in from the top at 0.17 down to 0.06; the first lies between x
    // -0.24 and -0.14.
    for (float x : {-0.20f, 0.0f, 0.20f}) {
        o.Corner(x - 0.04f, 0.17f).Corner(x + 0.02f, 0.06f).Corner(x + 0.06f, 0.17f);
    }
    // Turned first and fitted afterwards, because the box holds the extents of the slanted loaf.
    return One(Fit(Rotated(o.Build(), Pi * 0.25f), -0.377f, 0.381f, -0.375f, 0.362f), F::Concave);
}

std::shared_ptr<FGeo> HotDog() {
    std::vector<Points> parts = {Capsule({-0.30f, 0.17f}, {0.30f, 0.17f}, 0.08f, 7),
                                 Capsule({-0.30f, -0.18f}, {0.30f, -0.18f}, 0.09f, 9),
                                 Capsule({-0.44f, 0.0f}, {0.44f, 0.0f}, 0.06f, 24)};
    for (Points& p : parts) {
        p = Rotated(p, Pi * 0.25f);
    }
    // One common box for the three capsules keeps their distances to one another. Fitting them one
    // by one would stretch each over the same area.
    FitGroup(parts, -0.361f, 0.407f, -0.363f, 0.359f);
    Part part;
    for (const Points& p : parts) {
        part.Add(p, F::Concave);
    }
    return part.Done();
}

// A row is a pair of top and bottom heights. It becomes a long bar on the right and a short block
// on the left with the same heights; the x values are the same for all three rows.
std::shared_ptr<FGeo> Rows(const float (&rows)[3][2]) {
    Part part;
    for (const auto& row : rows) {
        part.Add({{0.5013771f, row[0]}, {0.5013771f, row[1]}, {-0.2510888f, row[1]}, {-0.2510888f, row[0]}},
                 F::TriangleFan);
        part.Add({{-0.32912678f, row[0]}, {-0.32912678f, row[1]}, {-0.501378f, row[1]}, {-0.501378f, row[0]}},
                 F::TriangleFan);
    }
    return part.Done();
}

std::shared_ptr<FGeo> Friends() {
    // Two heads over two half-round shoulders. There is no Fit here, so the numbers are the final
    // coordinates and a change to one figure leaves the other where it is.
    Part part;
    Outline left;
    left.Arc({-0.288f, -0.45f}, 0.325f, Pi, 0.0f, 36).Corner(0.037f, -0.52f).Corner(-0.613f, -0.52f);
    part.Add(left.Build(), F::TriangleFan);
    part.Add(Circle({0.261f, 0.272f}, 0.2377f, 64), F::TriangleFan);
    part.Add(Circle({-0.288f, 0.199f}, 0.2194f, 64), F::TriangleFan);
    Outline right;
    right.Arc({0.261f, -0.52f}, 0.36f, Pi, 0.0f, 48).Corner(0.621f, -0.52f).Corner(-0.099f, -0.52f);
    part.Add(right.Build(), F::TriangleFan);
    return part.Done();
}

std::shared_ptr<FGeo> Statistics() {
    Part part;
    part.Add({{-0.355f, 0.347f},
              {-0.285f, 0.347f},
              {-0.285f, -0.295f},
              {0.356f, -0.295f},
              {0.356f, -0.365f},
              {-0.355f, -0.365f}},
             F::Concave);
    // The graph line is fitted by itself, so its box can be moved without touching the axes drawn
    // above.
    Points line = Band({{-0.17f, -0.18f}, {0.0f, 0.08f}, {0.10f, -0.04f}, {0.29f, 0.26f}}, 0.035f);
    part.Add(Fit(line, -0.202f, 0.318f, -0.217f, 0.294f), F::Concave);
    return part.Done();
}

std::shared_ptr<FGeo> Movie() {
    Outline o;
    // Body and lens form one outline. The lens leaves the body's right side at x 0.12 between y
    // 0.06 and -0.07 and widens to 0.352, and the inward corners there call for the concave fill.
    o.Corner(-0.35f, 0.226f, 0.04f).Corner(0.12f, 0.226f, 0.04f).Corner(0.12f, 0.06f).Corner(0.352f, 0.20f);
    o.Corner(0.352f, -0.21f).Corner(0.12f, -0.07f).Corner(0.12f, -0.239f, 0.04f).Corner(-0.35f, -0.239f, 0.04f);
    return One(Fit(o.Build(1), -0.350f, 0.352f, -0.239f, 0.226f), F::Concave);
}

std::shared_ptr<FGeo> Achievement() {
    Part part;
    part.Add(Fit({{0.10f, 0.347f},
                  {0.241f, 0.347f},
                  {0.12f, 0.20f},
                  {0.09f, 0.13f},
                  {0.02f, 0.16f},
                  {-0.06f, 0.13f},
                  {-0.03f, 0.20f},
                  {0.02f, 0.26f},
                  {0.06f, 0.30f}},
                 -0.060f, 0.241f, 0.130f, 0.347f),
             F::Concave);
    part.Add(Circle({0.0f, -0.135f}, 0.2318f, 32), F::Concave);
    part.Add({{-0.251f, 0.347f}, {-0.13f, 0.347f}, {-0.055f, 0.126f}, {-0.176f, 0.126f}}, F::Concave);
    return part.Done();
}

std::shared_ptr<FGeo> Share() {
    const Vector2 top(0.239f, 0.259f), middle(-0.256f, 0.0f), bottom(0.239f, -0.269f);
    Part part;
    part.Add(Band({top, middle}, 0.035f), F::Concave);
    part.Add(Band({middle, bottom}, 0.035f), F::Concave);
    // The discs of radius 0.11 lie over the ends of both bands and hide their joints.
    for (Vector2 c : {top, middle, bottom}) {
        part.Add(Circle(c, 0.11f, 16), F::Concave);
    }
    return part.Done();
}

// coneX is the right edge of the cone and the only thing that varies: 0.218 for the plain speaker,
// 0.17 for the muted one and 0.138 for the latter's hollow.
Points Speaker(float coneX) {
    Outline o;
    o.Corner(-0.287f, 0.12f, 0.02f).Corner(-0.15f, 0.12f).Corner(coneX, 0.314f, 0.03f);
    o.Corner(coneX, -0.328f, 0.03f).Corner(-0.15f, -0.12f).Corner(-0.287f, -0.12f, 0.02f);
    return o.Build(3);
}

std::shared_ptr<FGeo> DayMode() {
    Part part;
    part.Add(Circle({0.0f, 0.0f}, 0.17f, 30), F::Concave);
    // Each angle gives a unit direction, and the ray runs along it from 0.26 to 0.376. With its
    // round ends of 0.035 it starts at 0.225, which leaves 0.055 free round the disc of radius
    // 0.17.
    const float angles[8] = {90.0f, 270.0f, 0.0f, 180.0f, 45.0f, 225.0f, 315.0f, 135.0f};
    for (float degrees : angles) {
        const float a = degrees * Pi / 180.0f;
        const Vector2 d(std::cos(a), std::sin(a));
        part.Add(Capsule(d * 0.26f, d * 0.376f, 0.035f, 9), F::Concave);
    }
    return part.Done();
}

std::shared_ptr<FGeo> NightMode() {
    const float horn = 103.0f * Pi / 180.0f;
    Outline o;
    // The outer edge of the crescent runs clockwise from 103 degrees through the right side to
    // -103.
    o.Arc({0.0f, 0.0f}, 0.345f, horn, -horn, 16);
    const Vector2 inner(-0.2f, 0.0f);
    const Vector2 tip(0.345f * std::cos(horn), 0.345f * std::sin(horn));
    // The inner circle is derived from the tip, so both edges meet at the horns whatever angle is
    // chosen. The tip is at about (-0.078, 0.336), which gives a radius of about 0.358 round
    // (-0.2, 0).
    const float r = Vector2::Distance(inner, tip);
    const float a = std::atan2(tip.y - inner.y, tip.x - inner.x);
    // Goes back upward from the lower horn to the upper one. The 0.05 radians taken off at either
    // end keep the arc from repeating the tips, which the outer arc already holds.
    o.Arc(inner, r, -a + 0.05f, a - 0.05f, 14);
    return One(Fit(o.Build(), -0.079f, 0.340f, -0.343f, 0.349f), F::Concave);
}

// Returns an unfinished outline. The caller carries on clockwise along the top edge at y 0.38, so
// its next corner must lie to the right of tabEnd + 0.08.
Outline FolderTop(float tabEnd) {
    Outline o;
    o.Corner(-0.588f, 0.473f, 0.04f).Corner(tabEnd, 0.473f, 0.04f).Corner(tabEnd + 0.08f, 0.38f);
    return o;
}

std::shared_ptr<FGeo> Folder() {
    Outline o = FolderTop(-0.2f);
    o.Corner(0.585f, 0.38f, 0.04f).Corner(0.585f, -0.429f, 0.04f).Corner(-0.588f, -0.429f, 0.04f);
    return One(o.Build(6), F::TriangleFanMidpoint);
}

std::shared_ptr<FGeo> Upload() {
    Outline o = FolderTop(-0.2f);
    o.Corner(0.585f, 0.38f, 0.04f).Corner(0.585f, -0.429f, 0.04f);
    // The arrow is cut in from the bottom edge as part of the outline, because one outline cannot
    // hold a separate hole. The slot is 0.18 wide and its head ends in a tip at y 0.22.
    o.Corner(0.09f, -0.429f).Corner(0.09f, -0.05f).Corner(0.22f, -0.05f).Corner(0.0f, 0.22f).Corner(-0.22f, -0.05f);
    o.Corner(-0.09f, -0.05f).Corner(-0.09f, -0.429f).Corner(-0.588f, -0.429f, 0.04f);
    return One(o.Build(6), F::Concave);
}

std::shared_ptr<FGeo> Download() {
    // Here the cut starts at the top edge, at x -0.09. The shorter tab ends its slope at -0.30 +
    // 0.08 = -0.22 and so leaves a piece of edge before the slot.
    Outline o = FolderTop(-0.30f);
    o.Corner(-0.09f, 0.38f).Corner(-0.09f, 0.05f).Corner(-0.22f, 0.05f).Corner(0.0f, -0.22f).Corner(0.22f, 0.05f);
    o.Corner(0.09f, 0.05f).Corner(0.09f, 0.38f);
    o.Corner(0.585f, 0.38f, 0.04f).Corner(0.585f, -0.429f, 0.04f).Corner(-0.588f, -0.429f, 0.04f);
    return One(o.Build(6), F::Concave);
}

std::shared_ptr<FGeo> Steam() {
    // A neutral stand-in of the store's mark: an arm reaching into a large open ring, a small ring and its knob.
    std::vector<Points> parts = {Capsule({-0.93f, -0.38f}, {-0.30f, -0.12f}, 0.07f, 13),
                                 CRing({0.06f, -0.017f}, 0.648f, 0.52f, -2.6f, 0.16f, 48),
                                 CRing({0.328f, 0.251f}, 0.30f, 0.24f, -2.4f, 0.3f, 22)};
    // The arm and the two rings are fitted together. The knob added at the end is not in the
    // group, so its centre, the same as the small ring's, has to be adjusted by hand if this box
    // changes.
    FitGroup(parts, -0.999f, 0.708f, -0.665f, 0.631f);
    Part part;
    for (const Points& p : parts) {
        part.Add(p, F::Concave);
    }
    part.Add(Circle({0.328f, 0.251f}, 0.19f, 32), F::TriangleFan);
    return part.Done();
}

std::shared_ptr<FGeo> Delete() {
    Part part;
    // The bin narrows towards its foot. Its top at 0.288 stays below the lid's lower edge at
    // 0.341, and the space between them separates the two.
    part.Add({{-0.384917f, 0.287652f}, {0.414779f, 0.287652f}, {0.348336f, -0.504924f}, {-0.3161f, -0.504924f}},
             F::TriangleFan);
    part.Add({{-0.451f, 0.341f},
              {-0.451f, 0.46f},
              {-0.12f, 0.47f},
              {-0.12f, 0.534f},
              {0.12f, 0.534f},
              {0.12f, 0.475f},
              {0.465f, 0.48f},
              {0.465f, 0.35f}},
             F::Concave);
    return part.Done();
}

std::shared_ptr<FGeo> Edit() {
    Outline point, body, eraser;
    point.Corner(-0.80f, 0.0f, 0.03f).Corner(-0.50f, 0.14f, 0.01f).Corner(-0.50f, -0.14f, 0.01f);
    body.Corner(-0.46f, 0.14f).Corner(0.35f, 0.14f).Corner(0.35f, -0.14f).Corner(-0.46f, -0.14f);
    eraser.Corner(0.39f, 0.14f).Corner(0.62f, 0.14f, 0.07f).Corner(0.62f, -0.14f, 0.07f).Corner(0.39f, -0.14f);
    // The pencil is laid out level with its point to the left, then turned by 45 degrees, which
    // brings the point to the lower left. Gaps of 0.04 divide point, body and eraser before the
    // common fit.
    std::vector<Points> parts = {Rotated(point.Build(4), Pi * 0.25f), Rotated(body.Build(), Pi * 0.25f),
                                 Rotated(eraser.Build(12), Pi * 0.25f)};
    FitGroup(parts, -0.565f, 0.603f, -0.512f, 0.634f);
    Part part;
    for (const Points& p : parts) {
        part.Add(p, F::Concave);
    }
    return part.Done();
}

std::shared_ptr<FGeo> Podium() {
    Part part;
    // The blocks share the base at -0.2 and differ in height: 0.3 on the left, 0.45 in the middle,
    // 0.15 on the right.
    part.Add({{-0.14f, -0.2f}, {-0.28f, -0.2f}, {-0.28f, 0.1f}, {-0.14f, 0.1f}}, F::TriangleFanMidpoint);
    part.Add({{0.07f, -0.2f}, {-0.07f, -0.2f}, {-0.07f, 0.25f}, {0.07f, 0.25f}}, F::TriangleFanMidpoint);
    part.Add({{0.28f, -0.2f}, {0.14f, -0.2f}, {0.14f, -0.05f}, {0.28f, -0.05f}}, F::TriangleFanMidpoint);
    return part.Done();
}

std::shared_ptr<FGeo> Facebook() {
    Outline o;
    o.Corner(-0.08f, -0.387f).Corner(-0.08f, 0.05f).Corner(-0.182f, 0.05f).Corner(-0.182f, 0.17f).Corner(-0.08f, 0.17f);
    // The bend has the same thickness as the stem: radii 0.15 and 0.03 round one centre give 0.12,
    // and the stem runs from -0.08 to 0.04. The arc starts at x 0.07 - 0.15 = -0.08, exactly over
    // the stem's left side.
    o.Arc({0.07f, 0.24f}, 0.15f, Pi, Pi * 0.5f, 8);
    o.Corner(0.178f, 0.389f).Corner(0.178f, 0.27f);
    o.Arc({0.07f, 0.24f}, 0.03f, Pi * 0.5f, Pi, 4);
    o.Corner(0.04f, 0.17f).Corner(0.16f, 0.17f).Corner(0.16f, 0.05f).Corner(0.04f, 0.05f).Corner(0.04f, -0.387f);
    return One(Fit(o.Build(), -0.182f, 0.178f, -0.387f, 0.389f), F::Concave);
}

std::shared_ptr<FGeo> TWC() {
    // The studio's badge: a rounded square with a notch at its foot, drawn ten times larger.
    Outline o;
    o.Corner(-0.362f, 0.443f, 0.12f).Corner(0.369f, 0.443f, 0.12f).Corner(0.369f, -0.439f, 0.12f);
    o.Corner(0.06f, -0.439f).Corner(0.0f, -0.36f).Corner(-0.06f, -0.439f).Corner(-0.362f, -0.439f, 0.12f);
    // The factor 10 is applied after the fit, so corners, roundings and box are edited in the
    // small scale. The result measures 7.31 by 8.82, far more than the other catalogue drawings,
    // and its user has to scale accordingly.
    return One(Scaled(Fit(o.Build(73), -0.362f, 0.369f, -0.439f, 0.443f), 10.0f), F::Concave);
}

std::shared_ptr<FGeo> Email() {
    Part part;
    // The body's notch goes down to -0.061 while the flap added next ends at -0.018, so a thin
    // line stays open between them as the fold. The notch makes the body concave; the flap is
    // convex and can be filled as a fan.
    part.Add({{0.000005f, -0.061301f},
              {0.350128f, 0.193865f},
              {0.350128f, -0.233389f},
              {-0.35012f, -0.233389f},
              {-0.35012f, 0.193865f}},
             F::Concave);
    part.Add({{-0.330814f, 0.233399f},
              {0.330817f, 0.233399f},
              {0.330817f, 0.221531f},
              {0.0f, -0.018316f},
              {-0.330816f, 0.221531f}},
             F::TriangleFanMidpoint);
    return part.Done();
}

std::shared_ptr<FGeo> Twitter() {
    // A neutral bird: a round body, a raised wing and a tail to the lower left.
    Outline o;
    o.Arc({0.08f, 0.0f}, 0.28f, 2.6f, -1.9f, 60);
    o.Corner(-0.372f, -0.301f).Corner(-0.22f, -0.05f).Corner(-0.33f, 0.12f);
    return One(Fit(o.Build(), -0.372f, 0.367f, -0.301f, 0.299f), F::Concave);
}

std::shared_ptr<FGeo> Forum() {
    Outline o;
    o.Corner(-0.317f, 0.31f, 0.08f).Corner(0.316f, 0.31f, 0.08f).Corner(0.316f, -0.2f, 0.08f).Corner(-0.1f, -0.2f);
    o.Corner(-0.317f, -0.317f).Corner(-0.22f, -0.2f).Corner(-0.317f, -0.2f, 0.04f);
    return One(Fit(o.Build(6), -0.317f, 0.316f, -0.317f, 0.310f), F::Concave);
}

// --- Two-colour drawings --------------------------------------------------------------------------------------

GeoList Camera() {
    Outline body;
    body.Corner(-0.348f, 0.2f, 0.05f).Corner(-0.12f, 0.2f).Corner(-0.08f, 0.308f).Corner(0.12f, 0.308f);
    body.Corner(0.16f, 0.2f).Corner(0.352f, 0.2f, 0.05f).Corner(0.352f, -0.233f, 0.05f).Corner(-0.348f, -0.233f, 0.05f);
    // Three geometries under construction at once: all the shared build buffers.
    std::shared_ptr<FGeo> parts[3] = {FillPoints(Fit(body.Build(1), -0.348f, 0.352f, -0.233f, 0.308f), F::Concave),
                                      PathCircle({0.0f, 0.0f}, 0.18f, 0.5f, F::TriangleFanMidpoint),
                                      PathCircle({0.0f, 0.0f}, 0.0625f, 0.5f, F::TriangleFanMidpoint)};
    // Building starts only after all three have been filled. No Part is used, because body, lens
    // and lens centre must stay separate geometries to be coloured apart.
    for (auto& p : parts) {
        p->Build();
    }
    return {parts[0], parts[1], parts[2]};
}

// Off and on differ only in the knob's x. Its radius of 0.2245 leaves a rim of about 0.05 inside
// the track's round end of 0.272.
GeoList Toggle(float knobX) {
    return {One(Fit(Capsule({-0.22f, 0.02f}, {0.22f, 0.02f}, 0.272f, 16), -0.494f, 0.499f, -0.252f, 0.292f),
                F::TriangleFan),
            One(Circle({knobX, 0.021f}, 0.2245f, 30), F::TriangleFan)};
}

GeoList Tea() {
    Part cup;
    Outline body;
    body.Corner(-0.265f, 0.113f).Corner(0.20f, 0.113f).Corner(0.352f, 0.08f, 0.05f).Corner(0.352f, -0.06f, 0.04f);
    body.Corner(0.18f, -0.15f).Corner(0.12f, -0.264f, 0.06f).Corner(-0.15f, -0.264f, 0.06f);
    cup.Add(Fit(body.Build(5), -0.265f, 0.352f, -0.264f, 0.113f), F::Concave);
    cup.Add(Fit(Capsule({-0.25f, -0.285f}, {0.23f, -0.285f}, 0.0735f, 16), -0.333f, 0.313f, -0.359f, -0.212f),
            F::Concave);
    for (float x : {-0.13f, 0.0f, 0.13f}) {
        cup.Add(Capsule({x, 0.18f}, {x + 0.03f, 0.40f}, 0.022f, 7), F::TriangleFanMidpoint);
    }
    // A unit circle of seven steps is squeezed into an ellipse of 0.051 by 0.075. It is the
    // opening of the handle, given as a second geometry to be drawn over the cup instead of a hole
    // in it.
    Points opening = Fit(Circle({0.0f, 0.0f}, 1.0f, 7), 0.234f, 0.285f, -0.078f, -0.003f);
    return {cup.Done(), One(opening, F::TriangleFanMidpoint)};
}

GeoList Disk() {
    Part details;
    details.Add(Fit(Outline()
                        .Corner(-0.034f, -0.136f, 0.01f)
                        .Corner(0.022f, -0.136f, 0.01f)
                        .Corner(0.022f, -0.283f, 0.01f)
                        .Corner(-0.034f, -0.283f, 0.01f)
                        .Build(1),
                    -0.034f, 0.022f, -0.283f, -0.136f),
                F::TriangleFanMidpoint);
    details.Add(Rectangle(-0.276f, 0.282f, 0.264f, 0.161f), F::TriangleFanMidpoint);
    details.Add(Circle({0.0f, 0.0f}, 0.09f, 18), F::TriangleFanMidpoint);
    // The square case comes first and the details second, so that drawing in list order puts the
    // details on top.
    return {One(Rectangle(-0.326f, 0.319f, 0.311f, -0.318f), F::TriangleFanMidpoint), details.Done()};
}

GeoList Globe() {
    const float radius = 0.668f;
    const float inner = radius - 0.06f;
    const float gap = 0.025f;
    // Heights of the lines between the four rows. With inner = 0.608 they are -0.608, -0.304, 0,
    // 0.304 and 0.608; the gap taken off on both sides makes the lowest row run from -0.583 to
    // -0.329.
    const float rows[5] = {-inner, -inner * 0.5f, 0.0f, inner * 0.5f, inner};
    Part cells;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Meridians x = k / 2 x the half-width of the disc at y, k = -2 .. 2.
            const float kLeft = static_cast<float>(column - 2) * 0.5f;
            const float kRight = static_cast<float>(column - 1) * 0.5f;
            const float y0 = rows[row] + gap;
            const float y1 = rows[row + 1] - gap;
            Points left, right;
            for (int i = 0; i <= 8; ++i) {
                const float y = y0 + (y1 - y0) * static_cast<float>(i) / 8.0f;
                // Half the width of the disc at this height, which bends the cells' sides like
                // meridians: 0.608 at the equator and about 0.173 at y = 0.583. The max guards the
                // square root against a negative value should the rows ever reach past the rim.
                const float half = std::sqrt(std::max(0.0f, inner * inner - y * y));
                // The outermost columns get no gap on their outer side and so follow the inner
                // circle directly.
                const float xl = kLeft * half + (column == 0 ? 0.0f : gap);
                const float xr = kRight * half - (column == 3 ? 0.0f : gap);
                // Heights where the cell is too narrow are left out so that its sides cannot
                // cross. With the present numbers the narrowest place is about 0.036 wide and all
                // nine heights are kept; a wider gap would begin to drop some.
                if (xr - xl > 0.01f) {
                    left.emplace_back(xl, y);
                    right.emplace_back(xr, y);
                }
            }
            Points cell(left.begin(), left.end());
            // The left side was gathered upward; adding the right side in reverse brings the
            // outline down again and closes it clockwise.
            cell.insert(cell.end(), right.rbegin(), right.rend());
            // Fewer than three points enclose no area.
            if (cell.size() >= 3) {
                cells.Add(cell, F::Concave);
            }
        }
    }
    return {One(Circle({0.0f, 0.0f}, radius, 80), F::TriangleFan), cells.Done()};
}

GeoList AudioOff() {
    Part speaker;
    speaker.Add(Speaker(0.17f), F::Concave);
    const Vector2 a(-0.26f, 0.30f), b(0.29f, -0.19f);
    speaker.Add(Band({a, b}, 0.035f), F::Concave);
    Points hollow = Speaker(0.138f);
    // Shrinks the smaller speaker into the larger one: its cone edge moves from x 0.138 to about
    // 0.070 and the upper corner from y 0.314 to about 0.188.
    for (Vector2& p : hollow) {
        p = Vector2(p.x * 0.8f - 0.04f, p.y * 0.6f);
    }
    // The slash runs from the upper left down to the right; the hollow is cut in two along it.
    const Vector2 d = (b - a) / Vector2::Distance(a, b);
    // The slash direction turned left by 90 degrees, about (0.67, 0.75): it points to the upper
    // right side.
    const Vector2 n(-d.y, d.x);
    // The side kept is the one to the left of the line from the first point to the second. Running
    // from b to a keeps the part below the slash, and the next call, from a to b, keeps the part
    // above. Both lines are 0.05 off the slash, which leaves a strip 0.1 wide for it.
    Points below = ClipLeftOf(hollow, b - n * 0.05f, a - n * 0.05f);
    Points above = ClipLeftOf(hollow, a + n * 0.05f, b + n * 0.05f);
    Part hole;
    // The box sets the final place of each half, so a change to the hollow or to the slash needs
    // new bounds here as well.
    hole.Add(Fit(below, -0.210f, 0.138f, -0.198f, 0.084f), F::Concave);
    hole.Add(Fit(above, -0.010f, 0.138f, -0.047f, 0.182f), F::TriangleFanMidpoint);
    return {speaker.Done(), hole.Done()};
}

// A stroked path of the emblem, coordinates times size.
std::shared_ptr<FGeo> Stroked(const Points& points, bool looping, float size) {
    // The points are scaled before the stroke and the brush separately, so the line keeps its
    // proportion of 0.01 at any size. `looping` says whether the last point is joined to the
    // first.
    FPath path(looping);
    path.AddPoints(Scaled(points, size));
    FSolidBrush brush(0.01f * size, -1.0f, -1.0f);
    return path.Stroke(brush, FStrokePosition::CENTER, true, 0.0f, std::nullopt, true);
}

Points ArcPoints(Vector2 centre, float rx, float ry, float a0, float a1, int count) {
    Points out;
    for (int i = 0; i < count; ++i) {
        // Both ends are included, so 41 points over half a turn lie 4.5 degrees apart. The count
        // must be at least 2, since 1 would divide zero by zero. An end angle below the start
        // walks clockwise.
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(count - 1);
        out.emplace_back(centre.x + rx * std::cos(a), centre.y + ry * std::sin(a));
    }
    return out;
}

} // namespace

// The list length depends on the type: body and details for those with windows or openings, one
// geometry for Locomotive, Shinkansen and Crossing, and none for a type without a drawing here.
// Check the size before taking the second element.
GeoList AssetIcon(AssetType type) {
    switch (type) {
    case AssetType::Line: {
        Part windows;
        windows.Add({{0.06215152f, 0.3473092f},
                     {0.33823064f, 0.07121168f},
                     {0.20071824f, -0.06630072f},
                     {-0.07535905f, 0.2097968f}},
                    F::TriangleFanMidpoint);
        windows.Add({{-0.19274552f, 0.09241216f},
                     {0.083352f, -0.18366696f},
                     {-0.059156f, -0.32617497f},
                     {-0.33523512f, -0.050077442f}},
                    F::TriangleFanMidpoint);
        return {One(LineBody(), F::Concave), windows.Done()};
    }
    case AssetType::Locomotive:
        return {One(LocomotiveBody(), F::Concave)};
    case AssetType::Shinkansen:
        return {One(ShinkansenBody(), F::Concave)};
    case AssetType::Tram: {
        const float top = 0.24217711f, bottom = -0.0076452005f;
        Part windows;
        // The front window is written out because its left edge slants, from x -0.362 at the top
        // to -0.434 at the bottom; the two behind it are plain rectangles.
        windows.Add({{-0.3619446f, top}, {-0.19815697f, top}, {-0.19815697f, bottom}, {-0.43437067f, bottom}},
                    F::TriangleFanMidpoint);
        windows.Add(Window(-0.1277052f, 0.25336432f, top, bottom), F::TriangleFanMidpoint);
        windows.Add(Window(0.31384143f, 0.48469466f, top, bottom), F::TriangleFanMidpoint);
        return {One(TramBody(), F::Concave), windows.Done()};
    }
    case AssetType::Carriage: {
        const float top = 0.24217528f, bottom = -0.0076470403f;
        Part windows;
        windows.Add(Window(-0.40045393f, -0.028218241f, top, bottom), F::TriangleFanMidpoint);
        windows.Add(Window(0.05460016f, 0.42683586f, top, bottom), F::TriangleFanMidpoint);
        return {One(CarriageBody(), F::Concave), windows.Done()};
    }
    case AssetType::Crossing:
        return Crossing();
    case AssetType::Interchange:
        return Interchange();
    case AssetType::Bridge:
        return Bridge();
    default:
        return {};
    }
}

std::shared_ptr<FGeo> Padlock(bool locked, float size) {
    // Closed, the lock is two overlapping pieces, body and shackle. Open, body and shackle are
    // walked as one outline.
    if (locked) {
        Part part;
        part.Add(
            Scaled({{0.315365f, 0.044722f}, {0.315365f, -0.381646f}, {-0.307661f, -0.381646f}, {-0.307661f, 0.044722f}},
                   size),
            F::TriangleFanMidpoint);
        const Vector2 c(0.003904f, 0.149267f);
        Outline shackle;
        // Starts at the top, goes down the right leg, back over the inside of the bow and up the
        // left leg. The legs end at y 0.0048, below the body's top edge at 0.0447, so no seam
        // shows between the pieces.
        shackle.Arc(c, 0.248896f, Pi * 0.5f, 0.0f, 9);
        shackle.Corner(0.257554f, 0.00481f).Corner(0.159535f, 0.00481f);
        shackle.Arc(c, 0.15563f, 0.0f, Pi, 14);
        shackle.Corner(-0.149575f, 0.004811f).Corner(-0.247607f, 0.004811f);
        // Stops 0.12 radians short of the top, where the outline began, so that the closing point
        // does not fall on the first one.
        shackle.Arc(c, 0.248896f, Pi, Pi * 0.5f + 0.12f, 8);
        part.Add(Scaled(shackle.Build(), size), F::Concave);
        return part.Done();
    }
    // The bow now stands to the right of the body, and only its left leg, x 0.160 .. 0.258, still
    // enters the body's top edge.
    const Vector2 c(0.4116f, 0.21600f);
    Outline o;
    o.Arc(c, 0.25301f, Pi * 0.5f, 0.0f, 9);
    o.Corner(0.664646f, 0.101625f).Corner(0.56664f, 0.101625f);
    o.Arc(c, 0.15504f, 0.0f, Pi, 12);
    o.Corner(0.257554f, 0.044722f).Corner(0.315365f, 0.044722f).Corner(0.315365f, -0.38165f);
    o.Corner(-0.307659f, -0.38165f).Corner(-0.307659f, 0.044722f).Corner(0.159535f, 0.044722f);
    o.Arc(c, 0.25206f, Pi, Pi * 0.5f + 0.1f, 8);
    // The start point is given in unscaled coordinates, so StartAt has to come before Scaled.
    return One(Scaled(StartAt(o.Build(), {0.411021f, 0.46861f}), size), F::Concave);
}

std::shared_ptr<FGeo> VCR(VCRButtonType type) {
    Part part;
    // Adds one piece to the button. The symbols all span y -0.5 .. 0.5, so they match in height
    // whichever is shown.
    auto add = [&part](std::initializer_list<Vector2> points) { part.Add(Points(points), F::TriangleFanMidpoint); };
    switch (type) {
    case VCRButtonType::PAUSE:
        add({{-0.07f, -0.5f}, {-0.385f, -0.5f}, {-0.385f, 0.5f}, {-0.07f, 0.5f}});
        add({{0.385f, -0.5f}, {0.07f, -0.5f}, {0.07f, 0.5f}, {0.385f, 0.5f}});
        break;
    case VCRButtonType::PLAY:
        add({{-0.39f, 0.5f}, {0.61f, 0.0f}, {-0.39f, -0.5f}});
        break;
    case VCRButtonType::FAST_FORWARD:
        add({{-0.65f, 0.5f}, {0.16f, 0.0f}, {-0.65f, -0.5f}});
        add({{0.21f, 0.5f}, {1.02f, 0.0f}, {0.21f, -0.5f}});
        break;
    case VCRButtonType::SKIP_NEXT:
        add({{-0.86f, 0.5f}, {-0.05f, 0.0f}, {-0.86f, -0.5f}});
        add({{0.0f, 0.5f}, {0.81f, 0.0f}, {0.0f, -0.5f}});
        add({{0.81f, -0.5f}, {0.81f, 0.5f}, {0.86f, 0.5f}, {0.86f, -0.5f}});
        break;
    case VCRButtonType::SKIP_PREVIOUS:
        // The mirror image of SKIP_NEXT about x = 0. The triangles' points are listed in the
        // opposite order, because mirroring alone would turn them anticlockwise.
        add({{-0.86f, -0.5f}, {-0.86f, 0.5f}, {-0.81f, 0.5f}, {-0.81f, -0.5f}});
        add({{0.0f, -0.5f}, {-0.81f, 0.0f}, {0.0f, 0.5f}});
        add({{0.86f, -0.5f}, {0.05f, 0.0f}, {0.86f, 0.5f}});
        break;
    // An unknown button leaves before Done and gives null.
    default:
        return nullptr;
    }
    return part.Done();
}

std::shared_ptr<FGeo> CrossGeo(float angle) {
    // These points go into the path without a pass through Clockwise, so they must be listed
    // clockwise. Turning them later does not change that.
    Points plus = {{-0.1f, 0.1f}, {-0.1f, 0.5f}, {0.1f, 0.5f},   {0.1f, 0.1f},   {0.5f, 0.1f},   {0.5f, -0.1f},
                   {0.1f, -0.1f}, {0.1f, -0.5f}, {-0.1f, -0.5f}, {-0.1f, -0.1f}, {-0.5f, -0.1f}, {-0.5f, 0.1f}};
    // An angle of exactly 0 skips the rotation and leaves the plus on its written coordinates.
    if (angle != 0.0f) {
        plus = Rotated(plus, angle);
    }
    FPath path(true);
    path.AddPoints(plus);
    // The outline has inward corners, yet a fan works: from the centre of the plus each edge can
    // be reached without leaving the shape.
    auto geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    geo->Build();
    return geo;
}

std::shared_ptr<FGeo> Tick(float size) {
    FPath path(false);
    // An open path of two strokes, from the upper right down to the foot and up to the short end
    // at the left. The brush is scaled with the points, so the line is 0.2 wide at size 1.
    path.AddPoints(Scaled({{0.42f, 0.41f}, {-0.09f, -0.32f}, {-0.44f, -0.04f}}, size));
    FSolidBrush brush(0.2f * size, -1.0f, -1.0f);
    auto geo = path.Stroke(brush, FStrokePosition::CENTER, true, 0.0f, std::nullopt, true);
    if (geo) {
        geo->Build();
    }
    return geo;
}

std::shared_ptr<FGeo> Sigil(float size) {
    Part part;
    // The bowl, its rims turned outward.
    Points bowl = {{-0.768f, 0.309f}, {-0.72f, 0.27f}};
    // The lower half of an ellipse, from its left end (-0.677, 0.20) through the lowest point at y
    // -0.111 to the right end. The points before and after it lead outward to the two rims at y
    // 0.309.
    const Points bottom = ArcPoints({-0.367f, 0.20f}, 0.31f, 0.311f, Pi, 2.0f * Pi, 41);
    bowl.insert(bowl.end(), bottom.begin(), bottom.end());
    bowl.emplace_back(-0.01f, 0.27f);
    bowl.emplace_back(0.034f, 0.309f);
    part.Merge(Stroked(bowl, false, size));
    // Left, right and top of each slot; the foot is at 0.12 for all four. The outer two are wider
    // but lower than the inner two.
    const float slots[4][3] = {
        {-0.586f, -0.500f, 0.469f}, {-0.461f, -0.387f, 0.5f}, {-0.349f, -0.275f, 0.5f}, {-0.236f, -0.150f, 0.469f}};
    for (const auto& s : slots) {
        // A unit capsule is squeezed into the slot's box, so its round ends become flat ellipses.
        // The path is closed, unlike the other strokes of the emblem.
        Points slot = Fit(Capsule({0.0f, 0.0f}, {0.0f, 1.0f}, 0.2f, 5), s[0], s[1], 0.12f, s[2]);
        part.Merge(Stroked(slot, true, size));
    }
    part.Merge(Stroked(ArcPoints({-0.366f, -0.36f}, 0.262f, 0.347f, Pi, 0.0f, 40), false, size));
    // Three quarters of a turn clockwise, from the top round to the left side, made on a unit
    // circle and then pressed into the box.
    part.Merge(
        Stroked(Fit(ArcPoints({0.0f, 0.0f}, 1.0f, 1.0f, Pi * 0.5f, -Pi * 1.0f, 18), -0.368f, -0.210f, -0.304f, -0.014f),
                false, size));
    Points curve;
    for (int i = 0; i < 42; ++i) {
        const float t = static_cast<float>(i) / 41.0f;
        // x advances evenly while the cosine eases y from -0.5 to -0.149, so the curve is level at
        // both ends. Halfway, at t = 0.5, it is at about (-0.392, -0.325).
        curve.emplace_back(-0.539f + 0.294f * t, -0.5f + 0.351f * (0.5f - 0.5f * std::cos(Pi * t)));
    }
    part.Merge(Stroked(curve, false, size));
    part.Merge(Stroked({{-0.260522f, -0.337818f}, {-0.09665f, -0.425761f}}, false, size));
    // The one filled piece of the emblem; it goes through FillPoints and is therefore scaled here
    // instead of in Stroked.
    part.Add(Scaled(Circle({-0.372f, -0.272f}, 0.085f, 35), size), F::TriangleFanMidpoint);
    return part.Done();
}

// Every case makes its drawing anew and as a single geometry. Drawings that need more than one are
// in CatalogueGroup.
std::shared_ptr<FGeo> Catalogue(IconFactory::Cached which) {
    using C = IconFactory::Cached;
    switch (which) {
    case C::Arrow:
        return One({{0.5f, 0.0f},
                    {0.09694916f, -0.40305084f},
                    {-0.0444722f, -0.26162946f},
                    {0.11715728f, -0.1f},
                    {-0.5f, -0.1f},
                    {-0.5f, 0.1f},
                    {0.11715728f, 0.1f},
                    {-0.0444722f, 0.26162946f},
                    {0.09694916f, 0.40305084f}},
                   F::Concave);
    case C::ArrowheadRight:
        return One({{-0.5f, 0.58823526f}, {0.5f, 0.0f}, {-0.5f, -0.58823526f}}, F::TriangleFanMidpoint);
    case C::ArrowheadLeft:
        return One({{-0.5f, 0.0f}, {0.5f, 0.58823526f}, {0.5f, -0.58823526f}}, F::TriangleFanMidpoint);
    case C::Plus:
        return CrossGeo(0.0f);
    // Plus and Cross are the same outline; the angle is an eighth of a turn.
    case C::Cross:
        return CrossGeo(0.7853982f);
    case C::FAQ:
        return FAQ();
    case C::Baguette:
        return Baguette();
    case C::HotDog:
        return HotDog();
    case C::Surrounding: {
        // Top and bottom of each row, symmetric about y = 0.
        const float rows[3][2] = {
            {0.40343052f, 0.23117928f}, {0.08612562f, -0.08612562f}, {-0.23117928f, -0.40343052f}};
        return Rows(rows);
    }
    case C::Histogram: {
        Part part;
        // Left, right and top of each bar. They are about 0.293 wide and stand on a common base at
        // -0.472, which is passed as the bottom below.
        const float bars[3][3] = {{-0.51110494f, -0.21776792f, 0.3321471f},
                                  {-0.10912458f, 0.18421245f, 0.6146199f},
                                  {0.28199145f, 0.57532847f, 0.11486051f}};
        for (const auto& b : bars) {
            part.Add(Window(b[0], b[1], b[2], -0.47181365f), F::TriangleFan);
        }
        return part.Done();
    }
    case C::Friends:
        return Friends();
    case C::Statistics:
        return Statistics();
    case C::Movie:
        return Movie();
    case C::Achievement:
        return Achievement();
    case C::Share:
        return Share();
    case C::AudioOn:
        return One(Fit(Speaker(0.218f), -0.287f, 0.218f, -0.328f, 0.314f), F::Concave);
    case C::DayMode:
        return DayMode();
    case C::NightMode:
        return NightMode();
    case C::Upload:
        return Upload();
    case C::Folder:
        return Folder();
    case C::Download:
        return Download();
    case C::Steam:
        return Steam();
    case C::Delete:
        return Delete();
    case C::Edit:
        return Edit();
    case C::Podium:
        return Podium();
    case C::Facebook:
        return Facebook();
    case C::TWC:
        return TWC();
    case C::Email:
        return Email();
    case C::Twitter:
        return Twitter();
    case C::Forum:
        return Forum();
    // Count is the number of entries, not a drawing, and gives null. There is no default label, so
    // a compiler can warn when a new value has no case.
    case C::Count:
        break;
    }
    return nullptr;
}

GeoList CatalogueGroup(IconFactory::CachedGroup which) {
    using G = IconFactory::CachedGroup;
    switch (which) {
    case G::Camera:
        return Camera();
    // The knob positions lie close to the centres of the track's round ends at -0.22 and 0.22.
    case G::ToggleOff:
        return Toggle(-0.222f);
    case G::ToggleOn:
        return Toggle(0.227f);
    case G::Tea:
        return Tea();
    case G::Disk:
        return Disk();
    case G::Globe:
        return Globe();
    case G::AudioOff:
        return AudioOff();
    case G::Count:
        break;
    }
    // Count or an unknown value gives an empty list, where Catalogue would give null.
    return {};
}

} // namespace IconDrawings
