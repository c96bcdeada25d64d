/*
 * Plays a warning pulse as a function of elapsed time, with a station jump and a filled disc on
 * screen or two rings off screen. The caller asks ReservePulse for permission, then calls Pulse,
 * which resets the discs and picks the flow; Advance moves the clock and Apply writes radii,
 * alphas and the station scale. When the timeline ends, EndPulse takes the discs off the layer and
 * refills the credit. The activity flag is checked again when a pulse starts.
 */
#include "cityview/StationWarning.h"

#include "content/Theme.h"
#include "engine/Easing.h"
#include "framework/FContainer.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <algorithm>

namespace {

// The on-screen flow: where each scale tween starts and what it reaches (each from where the last one left).
struct ScaleStep {
    float start;
    float duration;
    float target;
    EaseType ease;
};
constexpr ScaleStep JumpSteps[] = {
    {0.0f, 0.5f, 1.25f, EaseType::QuadOut},  {0.5f, 0.1f, 1.0f, EaseType::Linear},
    {0.6f, 0.07f, 1.1f, EaseType::Linear},   {0.67f, 0.07f, 1.0f, EaseType::Linear},
    {0.74f, 0.03f, 1.05f, EaseType::Linear}, {0.77f, 0.03f, 1.0f, EaseType::Linear},
};
constexpr float DiscStart = 0.6f;       // the on-screen disc and the first off-screen ring
constexpr float SecondRingStart = 0.9f; // the second off-screen ring
constexpr float DiscDuration = 1.4f;

float Progress(float t, float start, float duration) {
    return std::clamp((t - start) / duration, 0.0f, 1.0f);
}

Color32 DiscColor(const Theme* theme) {
    return theme && theme->IsDark() ? Color32(255, 255, 255, 255) : Color32(0, 0, 0, 255);
}

} // namespace

StationWarning::StationWarning(FContainer& warningLayer, Vector2 position, const Theme* theme) : layer(&warningLayer) {
    GeoFactory& factory = GeoFactory::Instance();
    const Scene* scene = Scene::Current();
    const int partition = scene ? scene->StationWarningPartitionId() : -1;
    // The geometry has unit size, so a disc's scale is its radius. Disc 0 serves the on-screen
    // flow, discs 1 and 2 the off-screen one.
    discs[0] = std::make_unique<FInstancedGeoSprite>(factory.UnitCircle(), partition, 0);
    discs[1] = std::make_unique<FInstancedGeoSprite>(factory.UnitRing(), partition, 0);
    discs[2] = std::make_unique<FInstancedGeoSprite>(factory.UnitRing(), partition, 0);
    for (auto& disc : discs) {
        disc->SetScale(0.0f);
    }
    SetPosition(position);
    HandleThemeChanged(theme);
}

StationWarning::~StationWarning() {
    RemoveDiscs();
}

void StationWarning::SetPosition(Vector2 value) {
    for (auto& disc : discs) {
        disc->SetPosition(value);
    }
}

void StationWarning::HandleThemeChanged(const Theme* theme) {
    const Color32 color = DiscColor(theme);
    for (auto& disc : discs) {
        Color32 c = color;
        // Only the colour changes with the theme; keeping each disc's alpha lets a fade under way
        // continue without a jump.
        c.a = disc->color().a;
        disc->SetColor(c);
    }
}

int StationWarning::DiscAlpha(int disc) const {
    return discs[static_cast<std::size_t>(disc)]->color().a;
}

bool StationWarning::IsDiscShown(int disc) const {
    const FInstancedGeoSprite& d = *discs[static_cast<std::size_t>(disc)];
    return d.container() != nullptr && d.isVisible();
}

void StationWarning::SetIsActive(bool value) {
    if (value == isActive) {
        return;
    }
    isActive = value;
    // The off-screen flow leaves the station scale at 1, so there the first ring's radius shows
    // whether the pulse has started; on screen the jump begins 0.6 s before the disc does, so the
    // scale counts too.
    if (!value) {
        // A pulse that has not visibly started stops; one under way plays to its end.
        const bool started = flow == Flow::OnScreen ? (radii[0] != 0.0f || stationScale != 1.0f)
                                                    : (radii[1] != 0.0f || stationScale != 1.0f);
        if (flow != Flow::None && !started) {
            flow = Flow::None;
        }
    }
    pulseCount = value ? 1 : 0;
}

bool StationWarning::ReservePulse() {
    // From a credit of 2 the first call leaves 1 and returns false, the second leaves 0 and
    // returns true; from 1 the first call already succeeds. At 0 it fails without going negative.
    if (pulseCount < 1) {
        return false;
    }
    --pulseCount;
    return pulseCount == 0;
}

void StationWarning::Pulse() {
    // Credit still left means that no reservation has just succeeded, so nothing starts.
    if (pulseCount >= 1) {
        return;
    }
    pulseCount = 0;
    pulseTarget = distanceScale;
    DoPulse(0.0f);
}

void StationWarning::DoPulse(float delay) {
    flow = Flow::None;
    if (!isActive) {
        for (auto& disc : discs) {
            disc->SetIsVisible(false);
        }
        return;
    }
    // The last pulse may have left the discs faded out, so alpha, radius and visibility are all
    // reset. Discs still in the layer from an interrupted pulse are not added twice.
    for (std::size_t i = 0; i < discs.size(); ++i) {
        radii[i] = 0.0f;
        discs[i]->SetIsVisible(true);
        discs[i]->SetScale(0.0f);
        Color32 c = discs[i]->color();
        c.a = PulseStartAlpha;
        discs[i]->SetColor(c);
        if (discs[i]->container() != layer) {
            layer->AddChild(discs[i].get());
        }
    }
    stationScale = 1.0f;
    // The flow is chosen once per pulse: a station that moves on or off screen midway changes only
    // its next pulse.
    flow = isOffScreen ? Flow::OffScreen : Flow::OnScreen;
    flowTime = 0.0f;
    flowDelay = delay;
}

float StationWarning::JumpScaleAt(float t) {
    float scale = 1.0f;
    for (const ScaleStep& step : JumpSteps) {
        // Steps are walked in time order, each starting from the target of the one before. At t =
        // 0.62 the first two are complete and leave 1.0, the third is 0.02 / 0.07 = 0.29 through,
        // and the result is about 1.03. A t still inside the delay is negative and gives 1.
        if (t <= step.start) {
            break;
        }
        const float p = Progress(t, step.start, step.duration);
        scale = scale + (step.target - scale) * Easing::Evaluate(step.ease, p);
        if (p < 1.0f) {
            break;
        }
        scale = step.target;
    }
    return scale;
}

float StationWarning::DiscRadiusAt(float t, float start, float target) {
    return target * Easing::Evaluate(EaseType::QuadOut, Progress(t, start, DiscDuration));
}

int StationWarning::DiscAlphaAt(float t, float start) {
    // Halfway through the disc's 1.4 s, QuadOut gives 0.75, so the alpha is 25 x 0.25 = 6.25, cut
    // to 6, while an on-screen radius is 162. Before the start the alpha is 25, but the radius of
    // 0 keeps the disc unseen.
    const float p = Easing::Evaluate(EaseType::QuadOut, Progress(t, start, DiscDuration));
    return static_cast<int>(static_cast<float>(PulseStartAlpha) * (1.0f - p));
}

void StationWarning::Advance(float dt) {
    if (flow == Flow::None) {
        return;
    }
    flowTime += std::max(0.0f, dt);
    Apply();
    // Without a delay the on-screen flow ends at 0.6 + 1.4 = 2.0 s and the off-screen one at 0.9 +
    // 1.4 = 2.3 s, when its second ring is done. Apply must come before this test, since EndPulse
    // clears the flow and Apply would take a cleared flow for the off-screen one.
    const float end = flowDelay + (flow == Flow::OnScreen ? DiscStart : SecondRingStart) + DiscDuration;
    if (flowTime >= end) {
        EndPulse();
    }
}

void StationWarning::Apply() {
    const float t = flowTime - flowDelay;
    auto setDisc = [this](std::size_t i, float radius, int alpha) {
        // The radius is also kept here because SetIsActive reads it to tell whether the pulse has
        // visibly started.
        radii[i] = radius;
        discs[i]->SetScale(radius);
        Color32 c = discs[i]->color();
        c.a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
        discs[i]->SetColor(c);
    };
    if (flow == Flow::OnScreen) {
        stationScale = JumpScaleAt(t);
        setDisc(0, DiscRadiusAt(t, DiscStart, PulseRadius), DiscAlphaAt(t, DiscStart));
    } else {
        setDisc(1, DiscRadiusAt(t, DiscStart, pulseTarget), DiscAlphaAt(t, DiscStart));
        setDisc(2, DiscRadiusAt(t, SecondRingStart, pulseTarget), DiscAlphaAt(t, SecondRingStart));
    }
}

void StationWarning::EndPulse() {
    flow = Flow::None;
    pulseCount = 2;
    stationScale = 1.0f;
    RemoveDiscs();
}

void StationWarning::RemoveDiscs() {
    for (auto& disc : discs) {
        if (disc && disc->container()) {
            disc->RemoveFromContainer();
        }
    }
}

void StationWarning::Release() {
    flow = Flow::None;
    RemoveDiscs();
}
