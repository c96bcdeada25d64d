/*
 * Draws an arrow as one mesh made of three bands: a bent stroke, a head riding on its end and a
 * loop around its start. Three percentages say how much of each band is drawn. Show sets them to
 * zero and starts tweens that raise them; each accepted step goes through SetPercentage, which
 * rebuilds the mesh and swaps in a new sprite. CreateArrowGeometry lays out the three curves and
 * CreateGeoForSpline turns each into a band. Tweens hold a pointer to the arrow, so they are
 * stopped before it is destroyed.
 */
#include "ingame/AnchoredArrow.h"

#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/Scene.h"
#include "math/PlaneGeometry.h"
#include "math/Spline.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Falls back to partition 0 so that a sprite can be made when no scene is current.
int MenuGeoPartition() {
    Scene* scene = Scene::Current();
    return scene ? scene->MenuGeoPartitionId() : 0;
}

Vector2 Perp(Vector2 v) {
    return Geometry::Bisector(v);
}

} // namespace

AnchoredArrow::AnchoredArrow(const Theme* arrowTheme, int drawLayer) : theme(arrowTheme), layer(drawLayer) {
    SetPosition(0.0f, 0.0f);
    // With no sprite yet this only stores the theme; the mesh is first built when a percentage
    // changes or Show finds none.
    HandleThemeChanged(theme);
}

AnchoredArrow::~AnchoredArrow() {
    StopTweens();
    // The sprite is owned by a member, which is destroyed before the container base, so it is
    // detached while it still exists.
    RemoveAllChildren();
}

void AnchoredArrow::StopTweens() {
    TweenManager::Instance().StopTweensOf(this);
}

// Compares with the last accepted value, not the last one offered, so small steps add up: from 0,
// offers of 0.02 and 0.04 are ignored and 0.06 is taken. The stored value can therefore trail the
// requested one by just under 0.05.
bool AnchoredArrow::SetPercentage(float& field, float value) {
    if (std::fabs(value - field) < PERCENTAGE_CHANGE_TOLERANCE) {
        return false;
    }
    field = value;
    BuildArrowGeometry();
    return true;
}

void AnchoredArrow::SetLineLengthPercentage(float value) {
    SetPercentage(lineLengthPercentage, value);
}

void AnchoredArrow::SetCircleLengthPercentage(float value) {
    SetPercentage(circleLengthPercentage, value);
}

void AnchoredArrow::SetArrowheadLengthPercentage(float value) {
    SetPercentage(arrowheadLengthPercentage, value);
}

// The tween writes through the public setter, so its steps pass the same tolerance and rebuild the
// mesh only when accepted.
TweenConfig AnchoredArrow::CircleLengthGoTweenConfig(float value) {
    StopTweens();
    return TweenConfig()
        .SetTarget(Watch(), this)
        .FloatProp([this] { return circleLengthPercentage; }, [this](float x) { SetCircleLengthPercentage(x); }, value)
        .SetEaseType(EaseType::SineInOut);
}

TweenConfig AnchoredArrow::LineLengthGoTweenConfig(float value) {
    StopTweens();
    return TweenConfig()
        .SetTarget(Watch(), this)
        .FloatProp([this] { return lineLengthPercentage; }, [this](float x) { SetLineLengthPercentage(x); }, value)
        .SetEaseType(EaseType::SineInOut);
}

TweenConfig AnchoredArrow::ArrowheadLengthGoTweenConfig(float value) {
    StopTweens();
    return TweenConfig()
        .SetTarget(Watch(), this)
        .FloatProp([this] { return arrowheadLengthPercentage; }, [this](float x) { SetArrowheadLengthPercentage(x); },
                   value)
        .SetEaseType(EaseType::SineInOut);
}

void AnchoredArrow::BuildArrowGeometry() {
    std::shared_ptr<FGeo> geo =
        CreateArrowGeometry(DEFAULT_RESOLUTION, start, end, DEFAULT_WIDTH, DEFAULT_CIRCLE_RADIUS, DEFAULT_BEND_RATIO,
                            lineLengthPercentage, circleLengthPercentage, arrowheadLengthPercentage);
    // The old sprite leaves the container before the assignment below destroys it; otherwise the
    // container would keep a dangling pointer.
    if (arrowGeo) {
        RemoveChild(arrowGeo.get());
    }
    arrowGeo = std::make_unique<FGeoSprite>(geo, MenuGeoPartition(), layer);
    arrowGeo->SetColor(UI::Constants::GREEN_ARROW.GetColor(theme));
    AddChild(arrowGeo.get());
}

// Samples the spline at steps of 1 / resolution and puts a point on either side of each sample.
// With resolution 10 and a stop of 0.35, samples fall at 0, 0.1, 0.2 and 0.3; the next, 0.4, is
// pulled back to 0.35 at half thickness and ends the band.
std::shared_ptr<FGeo> AnchoredArrow::CreateGeoForSpline(const Spline& spline, float width, int resolution,
                                                        float stopDistance) {
    std::vector<Vector2> left;
    std::vector<Vector2> right;
    if (stopDistance > 0.0f && resolution > 0) {
        const float a = 1.0f / static_cast<float>(resolution);
        left.reserve(static_cast<std::size_t>(resolution));
        right.reserve(static_cast<std::size_t>(resolution));
        for (int i = 0; i < resolution; ++i) {
            float t = a * static_cast<float>(i);
            float h = width;
            if (t < stopDistance) {
                // With a stop of 1 no sample reaches the stop, so the last one is tapered here. At
                // resolution 20 that is t = 0.95, where the band ends.
                if (i == resolution - 1) {
                    h = width * 0.5f;
                }
            } else if (t == 0.0f || t - stopDistance < a) {
                t = stopDistance;
                h = width * 0.5f;
            } else {
                break;
            }
            const Vector2 q = spline.GetPointAt(t);
            // The sideways direction comes from the chord to a point one step further on, so the
            // final sample has a direction too.
            const Vector2 n = Perp((spline.GetPointAt(t + a) - q).Normalized());
            left.push_back(q + n * h);
            right.push_back(q - n * h);
            // Exact comparison works because t was assigned from stopDistance just above.
            if (t == stopDistance) {
                break;
            }
        }
    }
    if (left.size() < 2) {
        // Nothing of this part is drawn yet (a stroke that has not started growing): no band to fill.
        return std::make_shared<FGeo>(FFacetType::Triangle, true, AllVertexChannels);
    }
    FPath band(false);
    band.AddPoints(left);
    band.AddPoints(right);
    std::shared_ptr<FGeo> geo = band.Fill(FFillType::HalfColumn, std::nullopt, false);
    {
        // Runs back along one side and forward along the other to trace the band's edge as one
        // loop. For three samples the order is L2, L1, L0, R0, R1, R2.
        std::vector<Vector2> outline(left.rbegin(), left.rend());
        outline.insert(outline.end(), right.begin(), right.end());
        geo->AddAlphaFringe(outline.data(), static_cast<int>(outline.size()), true, false);
    }
    return geo;
}

std::shared_ptr<FGeo> AnchoredArrow::CreateArrowGeometry(int resolution, Vector2 from, Vector2 to, float width,
                                                         float circleRadius, float bendRatio, float lineStopDistance,
                                                         float circleStopDistance, float arrowheadStopDistance) {
    // The stroke: one Bezier bend to the right of the direction of travel.
    const Vector2 d = to - from;
    const float length = d.Magnitude();
    Spline curve(Spline::Type::Casteljau, false);
    curve.AddControlPoint(from);
    // The middle control point sits halfway along and is pushed sideways by length x bendRatio.
    // For points 100 apart and a ratio of 0.5 that is 50 units, and a curve with three control
    // points bows out half as far, 25.
    curve.AddControlPoint(from + d / 2.0f + Perp(d.Normalized()) * (length * bendRatio));
    curve.AddControlPoint(to);
    // Moves the stroke's start 5% along the curve, away from the point the loop surrounds. The
    // point is evaluated on the untrimmed curve before it replaces the first control point.
    curve.SetControlPoint(0, curve.GetPointAt(LINE_START_PERCENTAGE));
    std::shared_ptr<FGeo> geo = CreateGeoForSpline(curve, width, resolution, lineStopDistance);

    // The head: two wings drawn as one curve through the tip of the stroke.
    const Vector2 p = curve.GetPointAt(lineStopDistance);
    const Vector2 u = (p - curve.GetPointAt(std::max(lineStopDistance - 0.01f, 0.0f))).Normalized();
    const Vector2 v = Perp(u);
    const float s = 2.0f * width;
    const Vector2 b = p + u;
    const Vector2 hTip = b + u * s;
    // The wings are deliberately uneven. With width 2.5, s is 5: one wing lies 5 back and 10
    // across from b, the other 6 back and 12 across on the opposite side.
    const Vector2 lWing = b - u * s - v * (2.0f * s);
    const Vector2 tWing = b - u * (1.2f * s) + v * (2.4f * s);
    Spline head(Spline::Type::CatmullRom, false);
    head.AddControlPoint(lWing + Perp((lWing - hTip).Normalized()) * s);
    head.AddControlPoint(hTip + u * (2.0f * s));
    head.AddControlPoint(tWing + Perp(-(tWing - hTip).Normalized()) * s);
    head.RecalculateTotalLength();
    // The head uses 10 samples whatever `resolution` is, so when fully grown its band ends at t =
    // 0.9 of the curve.
    std::shared_ptr<FGeo> headGeo = CreateGeoForSpline(head, width, 10, arrowheadStopDistance);
    geo->AddGeo(*headGeo);

    // The loop around the start.
    Spline loop(Spline::Type::CatmullRom, false);
    for (Vector2 k : CIRCLE_SPLINE) {
        // The shape is scaled by the radius and moved to the start: with radius 2 the first point
        // lies at (9, 12.76) from it.
        loop.AddControlPoint(from + k * circleRadius);
    }
    loop.RecalculateTotalLength();
    std::shared_ptr<FGeo> loopGeo = CreateGeoForSpline(loop, width / 2.0f, resolution, circleStopDistance);
    geo->AddGeo(*loopGeo);
    // Built once, after the three bands have been merged into one mesh.
    geo->Build();
    return geo;
}

void AnchoredArrow::Show(Vector2 from, Vector2 to) {
    if (!enabled) {
        return;
    }
    // The end points are stored first because the setters below may rebuild the mesh from them.
    start = from;
    end = to;
    SetAlpha(255);
    SetCircleLengthPercentage(0.0f);
    SetLineLengthPercentage(0.0f);
    SetArrowheadLengthPercentage(0.0f);
    // The setters build nothing when the values were already near zero, so a missing sprite is
    // made here.
    if (!arrowGeo) {
        BuildArrowGeometry();
    }
    TweenManager& tweens = TweenManager::Instance();
    StopTweens();
    // Each config stops the arrow's tweens first, so all three are described before any starts.
    TweenConfig loop = CircleLengthGoTweenConfig(1.0f);
    TweenConfig stroke = LineLengthGoTweenConfig(LINE_END_PERCENTAGE);
    TweenConfig head = ArrowheadLengthGoTweenConfig(1.0f);
    // The delays chain the growth: the loop runs from 0 to 0.325 s, the stroke to 0.65 s and the
    // head to 0.975 s.
    tweens.To(GrowDuration, std::move(loop));
    tweens.To(GrowDuration, std::move(stroke.SetDelay(GrowDuration)));
    tweens.To(GrowDuration, std::move(head.SetDelay(2.0f * GrowDuration)));
    AudioSystem& hub = AudioSystem::Active();
    hub.ScheduleEvent(
        AudioEvent::CreateEvent(hub.DspTime(), AudioEventType::AnchoredArrow, 0.5f, 1.0f, ShowSoundDuration));
}

void AnchoredArrow::Hide(float duration, bool disable) {
    if (disable) {
        enabled = false;
    }
    // Growth stops where it is, so a half-drawn arrow fades in that shape, starting from its
    // current alpha.
    StopTweens();
    if (duration <= 0.0f) {
        SetAlpha(0);
        return;
    }
    // Alpha is a whole number, so the setter adds 0.5 before cutting the fraction: 127.6 becomes
    // 128.
    TweenManager::Instance().To(duration,
                                TweenConfig()
                                    .SetTarget(Watch(), this)
                                    .FloatProp([this] { return static_cast<float>(alpha()); },
                                               [this](float x) { SetAlpha(static_cast<int>(x + 0.5f)); }, 0.0f));
}

// Takes the arrow out of its container but keeps its sprite and end points.
void AnchoredArrow::Release() {
    StopTweens();
    RemoveFromContainer();
}

// Recolours the present sprite without rebuilding it. The theme is kept as a plain pointer and
// read at each rebuild, so a non-null one must stay alive until it is replaced.
void AnchoredArrow::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    if (arrowGeo) {
        arrowGeo->SetColor(UI::Constants::GREEN_ARROW.GetColor(theme));
    }
}
