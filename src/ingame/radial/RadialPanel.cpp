/*
 * Opens and closes a ring of options with a swept band behind them. Show staggers the options and
 * tweens backgroundLength, and each accepted step goes through SetBackgroundLength to
 * BuildBackground, which replaces the ring sprite. Hide folds the options and shrinks the ring,
 * whose completion callback closes the panel. The sweep is keyed by the panel and the shrink by
 * the ring sprite, so each can be stopped alone. isOpen stays true while isHiding is set, so Show
 * is ignored until the close has ended.
 */
#include "ingame/radial/RadialPanel.h"

#include "base/Debug.h"
#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FGeoSprite.h"
#include "framework/Scene.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "ingame/radial/RadialOption.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "ui/Button.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr float Pi = 3.14159265f;

int MenuGeoPartition() {
    Scene* scene = Scene::Current();
    return scene ? scene->MenuGeoPartitionId() : 0;
}

} // namespace

// The colour is copied, so the pointer need not outlive the call.
RadialPanel::RadialPanel(float ringRadius, float ringContentRadius, const CircadianColor* color)
    : backgroundColor(color ? *color : UI::Constants::WHITE), radius(ringRadius), contentRadius(ringContentRadius) {}

RadialPanel::~RadialPanel() {
    TweenManager::Instance().StopTweensOf(this);
    if (background) {
        TweenManager::Instance().StopTweensOf(background.get());
        RemoveChild(background.get());
    }
    for (auto& option : options) {
        RemoveChild(option.get());
    }
}

void RadialPanel::AddOption(std::unique_ptr<UI::Button> contents, float scale) {
    contents->SetTouchPriorityOverride(UI::Constants::HIGH_TOUCH_PRIORITY);
    options.push_back(std::make_unique<RadialOption>(std::move(contents), scale));
    AddChild(options.back().get());
    // One more option changes the angle between all of them, so every place is worked out again.
    // The new option starts hidden and, on a panel already open, stays so until the next Show.
    UpdatePositions();
}

RadialOption& RadialPanel::Option(int index) const {
    if (index < 0 || index >= Count()) {
        Veldra::Debug::Assert(false, "RadialPanel: option index out of range");
        return *options.at(0);
    }
    return *options[static_cast<std::size_t>(index)];
}

UI::Button& RadialPanel::operator[](int index) const {
    return Option(index).Button();
}

void RadialPanel::SetRadius(float value) {
    radius = value;
    UpdatePositions();
}

void RadialPanel::UpdatePositions() {
    const int n = Count();
    for (int k = 0; k < n; ++k) {
        // The first angle is a quarter turn, and the negated cosine below makes the order
        // clockwise. With four options and radius 100, k = 0 gives (0, 100) at the top and k = 1
        // gives an angle of Pi and (100, 0) at the right.
        const float a = 2.0f * Pi * static_cast<float>(k) / static_cast<float>(n) + Pi / 2.0f;
        options[static_cast<std::size_t>(k)]->SetPosition(Vector2(-std::cos(a) * radius, std::sin(a) * radius));
    }
}

void RadialPanel::ScheduleMenuEvent(bool in) const {
    AudioSystem& hub = AudioSystem::Active();
    hub.ScheduleEvent(AudioEvent::CreateEvent(
        hub.DspTime(), in ? AudioEventType::RadialMenuIn : AudioEventType::RadialMenuOut, 0.5f, 1.0f, -1.0f));
}

void RadialPanel::Show(float delay) {
    if (isOpen) {
        return;
    }
    isOpen = true;
    TweenManager& tweens = TweenManager::Instance();
    tweens.StopTweensOf(this);
    ScheduleMenuEvent(true);
    const int n = Count();
    for (int k = 0; k < n; ++k) {
        // The starts are spread over the ring's sweep: four options begin 0, 0.075, 0.15 and 0.225
        // seconds after the delay.
        options[static_cast<std::size_t>(k)]->Show(delay +
                                                   TWEEN_IN_DURATION * static_cast<float>(k) / static_cast<float>(n));
    }
    // The length keeps its last value after a close, so it must return to 0 for the sweep to start
    // afresh.
    SetBackgroundLength(0.0f);
    tweens.To(TWEEN_IN_DURATION,
              TweenConfig()
                  .SetTarget(Watch(), this)
                  .FloatProp([this] { return backgroundLength; }, [this](float v) { SetBackgroundLength(v); }, TwoPi)
                  .SetDelay(delay));
}

void RadialPanel::Hide() {
    if (!isOpen || isHiding) {
        return;
    }
    TweenManager& tweens = TweenManager::Instance();
    // Ends a sweep still running. Its next step would rebuild the background and destroy the ring
    // that the shrink below works on.
    tweens.StopTweensOf(this);
    ScheduleMenuEvent(false);
    isHiding = true;
    for (auto& option : options) {
        option->Hide(0.0f);
    }
    // Closed before the sweep built a ring: there is nothing to shrink and no callback to wait
    // for, so the panel closes at once.
    if (!background) {
        isHiding = false;
        isOpen = false;
        return;
    }
    FGeoSprite* ring = background.get();
    tweens.To(RadialOption::OPTION_TWEEN_OUT_DURATION,
              TweenConfig()
                  .SetTarget(ring->Watch(), ring)
                  .FloatProp([ring] { return ring->scale(); }, [ring](float s) { ring->SetScale(s); }, 0.0f)
                  .SetEaseType(EaseType::BackIn)
                  .OnComplete([this] {
                      // Runs only while the ring lives, and the panel owns the ring.
                      background->SetAlpha(0);
                      // Unlinked before it is freed, since the child list does not own the ring.
                      RemoveChild(background.get());
                      background.reset();
                      isHiding = false;
                      isOpen = false;
                  }));
}

// Does the completion callback's work right away. The options' own fold tweens are left to run
// out.
void RadialPanel::FinishHiding() {
    if (!isHiding) {
        return;
    }
    if (background) {
        TweenManager::Instance().StopTweensOf(background.get());
        RemoveChild(background.get());
        background.reset();
    }
    isHiding = false;
    isOpen = false;
}

void RadialPanel::SetBackgroundLength(float value) {
    const float clamped = std::clamp(value, 0.0f, TwoPi);
    // The comparison is with the last accepted length, so tiny steps add up until they are worth a
    // rebuild.
    if (std::fabs(clamped - backgroundLength) < 0.0001f) {
        return;
    }
    backgroundLength = clamped;
    SetAlpha(backgroundLength == 0.0f ? 0 : 255);
    BuildBackground();
}

void RadialPanel::BuildBackground() {
    std::shared_ptr<FGeo> geo =
        CreateCircleGeometry(radius + contentRadius, radius - contentRadius, backgroundLength, StartAngle);
    if (background) {
        TweenManager::Instance().StopTweensOf(background.get());
        RemoveChild(background.get());
    }
    background = std::make_unique<FGeoSprite>(geo, MenuGeoPartition(), 0);
    background->SetColor(backgroundColor.Resolve());
    // First among the children, so the ring lies behind the options.
    AddChildAtStart(background.get());
}

std::shared_ptr<FGeo> RadialPanel::CreateCircleGeometry(float outerRadius, float innerRadius, float length,
                                                        float startDegree) {
    const std::vector<Vector2> outer = FPath::GenerateArc(Vector2(), outerRadius, startDegree, -length, false, 2.0f);
    const std::vector<Vector2> inner = FPath::GenerateArc(Vector2(), innerRadius, startDegree, -length, false, 2.0f);
    FPath strip(true);
    strip.AddPoints(inner);
    strip.AddPoints(outer);
    std::shared_ptr<FGeo> geo = strip.Fill(FFillType::HalfColumn, std::nullopt, false);
    if (!geo) {
        return geo;
    }
    // Running the inner arc backwards lets an outline go out along the outer edge and return along
    // the inner one.
    const std::vector<Vector2> reversedInner(inner.rbegin(), inner.rend());
    // A full ring has two separate closed rims. A partial one has a single closed outline, whose
    // two ends need the soft edge as well.
    if (length >= TwoPi) {
        geo->AddAlphaFringe(outer.data(), static_cast<int>(outer.size()), true, false);
        geo->AddAlphaFringe(reversedInner.data(), static_cast<int>(reversedInner.size()), true, false);
    } else {
        std::vector<Vector2> outline = outer;
        outline.insert(outline.end(), reversedInner.begin(), reversedInner.end());
        geo->AddAlphaFringe(outline.data(), static_cast<int>(outline.size()), true, false);
    }
    geo->Build();
    return geo;
}
