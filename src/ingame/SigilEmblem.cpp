#include "ingame/SigilEmblem.h"

#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <cmath>

namespace {

constexpr float Pi = 3.14159265f;
// The frame's centre and radius, and the width of the drawing's strokes (picture units).
constexpr Vector2 Centre{28.0f, 13.0f};
constexpr float FrameRadius = 610.0f;
constexpr float FrameWidth = 56.0f;
constexpr float StrokeWidth = 48.0f;
constexpr float RingRadius = 120.0f;
constexpr float RingDistance = 300.0f;

Vector2 At(float angle, float distance) {
    return {Centre.x + std::cos(angle) * distance, Centre.y + std::sin(angle) * distance};
}

void Stroke(std::shared_ptr<FGeo>& into, const FPath& path, float width) {
    GeoFactory::Collate(
        into, path.Stroke(FSolidBrush(width, -1.0f, -1.0f), FStrokePosition::CENTER, true, 0.0f, std::nullopt, true));
}

std::shared_ptr<FGeo> BuildDrawing() {
    std::shared_ptr<FGeo> geo;
    // The frame: a ring just inside the picture's bounds.
    FPath frame(true);
    frame.AddCircle(Centre, FrameRadius - FrameWidth / 2.0f, 1.5f);
    Stroke(geo, frame, FrameWidth);
    // Three rings on a triangle about the centre.
    const float ringAngles[3] = {Pi / 2.0f, Pi / 2.0f + 2.0f * Pi / 3.0f, Pi / 2.0f + 4.0f * Pi / 3.0f};
    for (float angle : ringAngles) {
        FPath ring(true);
        ring.AddCircle(At(angle, RingDistance), RingRadius, 0.75f);
        Stroke(geo, ring, StrokeWidth);
    }
    // Each pair of rings joined by a stroke bent towards the centre.
    for (int i = 0; i < 3; ++i) {
        const float a = ringAngles[i];
        const float b = ringAngles[(i + 1) % 3];
        const Vector2 ringA = At(a, RingDistance);
        const Vector2 ringB = At(b, RingDistance);
        const Vector2 toB = (ringB - ringA).Normalized();
        FPath bend(false);
        bend.AddPoint(ringA + toB * RingRadius);
        bend.AddPoint(At((a + b) / 2.0f + (i == 2 ? Pi : 0.0f), RingDistance * 0.35f));
        bend.AddPoint(ringB - toB * RingRadius);
        Stroke(geo, bend, StrokeWidth);
    }
    // Strokes from each ring out to the frame, their ends cut off by it.
    for (float angle : ringAngles) {
        FPath spoke(false);
        spoke.AddPoint(At(angle, RingDistance + RingRadius));
        spoke.AddPoint(At(angle + 0.18f, FrameRadius - FrameWidth));
        Stroke(geo, spoke, StrokeWidth);
    }
    // A few arcs between the rings and the frame.
    for (float angle : ringAngles) {
        FPath arc(false);
        arc.AddArc(Centre, 470.0f, angle + Pi / 3.0f - 0.35f, 0.7f, false, 1.0f);
        Stroke(geo, arc, StrokeWidth * 0.75f);
    }
    if (geo) {
        geo->Build();
    }
    return geo;
}

int PartitionOr(int (Scene::*id)() const) {
    Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

} // namespace

const std::shared_ptr<FGeo>& SigilEmblem::Drawing() {
    static const std::shared_ptr<FGeo> drawing = BuildDrawing();
    return drawing;
}

SigilEmblem::SigilEmblem() {
    const std::shared_ptr<FGeo>& drawing = Drawing();
    const Rect bounds = drawing ? drawing->rect() : Rect();
    backing = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                    PartitionOr(&Scene::MenuGeoPartitionId), 1);
    // The unit square runs from -1 to 1: half of 0.6 x the drawing's size a side.
    backing->SetScaleX(0.3f * bounds.width);
    backing->SetScaleY(0.3f * bounds.height);
    backing->SetPosition(bounds.Center());
    backing->SetColor(UI::Constants::PERSISTENT_WHITE.DayColor());
    AddChild(backing.get());
    picture = std::make_unique<FGeoSprite>(drawing, PartitionOr(&Scene::MenuDetailPartitionId), 1);
    picture->SetColor(UI::Constants::PERSISTENT_BLACK.DayColor());
    AddChild(picture.get());
    SetScale(SCALE);
}

SigilEmblem::~SigilEmblem() {
    RemoveAllChildren();
}
