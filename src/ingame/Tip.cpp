/*
 * Runs two kinds of timed tip, both driven by repeated Update calls until one answers false. A
 * touch tip turns its points into a timetable of segments in DoDrag, and each Update advances one
 * clock, schedules sounds, poses the finger from that clock and fires the start and end actions. A
 * text tip counts down an optional delay, then its display time, and creates its message box when
 * the text is due. The seen flag is kept in the profile, while all other progress lives in the tip
 * itself.
 */
#include "ingame/Tip.h"

#include "content/Theme.h"
#include "engine/Easing.h"
#include "framework/FContainerExtensions.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "ingame/TextMessage.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "simulation/common/TimeInterval.h"

#include <algorithm>
#include <cmath>

namespace {

// The value at `t` of a step from `from` to `to` that starts at `start` and lasts `duration`.
float Step(float t, float start, float duration, float from, float to, EaseType ease) {
    // The two early returns also cover a zero duration, so the division below is reached only when
    // the duration is positive.
    if (t <= start) {
        return from;
    }
    if (t >= start + duration) {
        return to;
    }
    return from + (to - from) * Easing::Evaluate(ease, (t - start) / duration);
}

} // namespace

Tip::~Tip() = default;

void Tip::Release() {
    FContainerExtensions::FadeOut(*this, ReleaseFadeDuration, 0.0f);
}

// A finger from the factory is held by ownFinger; a shared one is only borrowed. Either stays
// hidden until DoDrag.
TouchTip::TouchTip(FInstancedGeoSprite* sharedFinger) : finger(sharedFinger) {
    if (finger == nullptr) {
        ownFinger = GeoFactory::Instance().GetMouse();
        finger = ownFinger.get();
    }
    finger->SetIsVisible(false);
}

TouchTip::~TouchTip() {
    // A shared finger may by now sit in another container, so it is removed only if it is still
    // this tip's child.
    if (finger != nullptr && finger->container() == this) {
        RemoveChild(finger);
    }
}

void TouchTip::DoDrag(Vector2 start, Vector2 end, std::vector<Vector2> pathPoints, std::function<void()> startAction,
                      std::function<void()> endAction) {
    points.clear();
    points.push_back(start);
    points.insert(points.end(), pathPoints.begin(), pathPoints.end());
    points.push_back(end);
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += (points[i] - points[i - 1]).Magnitude();
    }
    segmentStart.clear();
    segmentLength.clear();
    float at = MoveStart;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Time is shared out by distance so the speed is even across segments. Lengths 30 and 10
        // get 1.5 s and 0.5 s, starting at 1.5 and 3.0. If all points coincide, the segments share
        // the time equally, which avoids dividing by zero.
        const float share = total > 0.0f ? (points[i] - points[i - 1]).Magnitude() / total : 1.0f / (points.size() - 1);
        segmentStart.push_back(at);
        segmentLength.push_back(share * MOVE_DURATION);
        at += share * MOVE_DURATION;
    }
    // The lift and Duration() count from here. A straight drag has 1.5, so it lifts at 4.0 and
    // ends at 5.0; the 30 and 10 example has 3.0, lifting at 5.5 and ending at 6.5.
    finalMoveStart = segmentStart.back();
    onStart = std::move(startAction);
    onEnd = std::move(endAction);
    elapsed = 0.0f;
    hasAnimation = true;
    isAnimating = true;
    isCancelled = false;
    startActionDone = endActionDone = false;
    cancelStarted = -1.0f;
    fadeAlpha = 0;
    cancelAlpha = 255;
    touchPressTime = PressSoundTime;
    touchReleaseTime = ReleaseSoundTime;
    if (finger->container() != this) {
        AddChild(finger);
    }
    finger->SetIsVisible(true);
    SetPosition(start);
    Pose();
}

void TouchTip::DoDragFromScreenPoint(Vector2 screenStart, std::function<Vector2(Vector2)> screenToLocal, Vector2 end,
                                     std::function<void()> startAction, std::function<void()> endAction) {
    toLocal = std::move(screenToLocal);
    unScaledPos = screenStart;
    const Vector2 start = toLocal ? toLocal(screenStart) : screenStart;
    DoDrag(start, end, {}, std::move(startAction), std::move(endAction));
    updatePosition = true;
}

// Searches backwards for the latest segment already begun. A single segment eases at both ends;
// with several, the first eases in, the last eases out and those between run linearly. A segment
// of zero length counts as finished, which avoids a division by zero.
Vector2 TouchTip::PositionAt(float t) const {
    for (std::size_t i = segmentStart.size(); i-- > 0;) {
        if (t >= segmentStart[i]) {
            const bool last = i + 1 == segmentStart.size();
            const EaseType ease = last ? (segmentStart.size() == 1 ? EaseType::SineInOut : EaseType::SineOut)
                                       : (i == 0 ? EaseType::SineIn : EaseType::Linear);
            const float u = segmentLength[i] > 0.0f
                                ? Easing::Evaluate(ease, std::min(1.0f, (t - segmentStart[i]) / segmentLength[i]))
                                : 1.0f;
            return points[i] + (points[i + 1] - points[i]) * u;
        }
    }
    return points.front();
}

// Everything is computed afresh from elapsed, so a long frame lands on the same pose as many short
// ones.
void TouchTip::Pose() {
    const float t = elapsed;
    const float lift = finalMoveStart + ReleaseDelay;
    fadeAlpha = static_cast<int>(std::lround(t < lift ? Step(t, 0.0f, FADE_DURATION, 0.0f, 255.0f, EaseType::Linear)
                                                      : Step(t, lift, FADE_DURATION, 255.0f, 0.0f, EaseType::Linear)));
    // A negative cancelStarted means the tip has not been released, and cancelAlpha then stays at
    // 255.
    if (cancelStarted >= 0.0f) {
        cancelAlpha =
            static_cast<int>(std::lround(Step(t, cancelStarted, FADE_DURATION, 255.0f, 0.0f, EaseType::Linear)));
    }
    const float raised = ORIGINAL_SCALE * SCALE_FACTOR;
    float scale = Step(t, 0.0f, SCALE_AND_ROTATE_DURATION, raised, ORIGINAL_SCALE, EaseType::SineInOut);
    float rotation = Step(t, 0.0f, SCALE_AND_ROTATE_DURATION, 0.0f, ROTATION_ANGLE, EaseType::SineInOut);
    if (t > lift) {
        // The finger grows from 65 to 260 over a second, but its alpha reaches zero after half of
        // that, at a scale of about 162.
        scale = Step(t, lift, SCALE_AND_ROTATE_DURATION, ORIGINAL_SCALE, ORIGINAL_SCALE + raised, EaseType::SineInOut);
        rotation = Step(t, lift, SCALE_AND_ROTATE_DURATION, ROTATION_ANGLE, -ROTATION_ANGLE, EaseType::SineInOut);
    }
    finger->SetScale(scale);
    finger->SetRotation(rotation);
    // The lower alpha wins, so a release during the fade in causes no jump. Released at 0.25 s,
    // the finger still brightens to about 191 at 0.375 s and then fades.
    finger->SetAlpha(std::min(fadeAlpha, cancelAlpha));
    if (t >= MoveStart) {
        updatePosition = false;
        SetPosition(PositionAt(t));
    } else if (updatePosition && toLocal) {
        SetPosition(toLocal(unScaledPos));
    }
}

void TouchTip::Release() {
    // A repeated release must not move cancelStarted, or the fade would begin again from full
    // alpha.
    if (isCancelled) {
        return;
    }
    isCancelled = true;
    cancelStarted = elapsed;
}

bool TouchTip::Update(const TimeInterval& time) {
    return Update(time.UnsyncedDelta());
}

bool TouchTip::Update(float rawDelta) {
    // The call that crosses the end still answers true; the next one answers false.
    if (!hasAnimation || elapsed >= Duration()) {
        return false;
    }
    elapsed += rawDelta;
    if (!isCancelled) {
        AudioSystem& hub = AudioSystem::Active();
        // Counts a sound's timer down and schedules it once the time left is within the pulse
        // latency, passing the exact audio time instead of playing it on the frame. With a latency
        // of 0.1 s, a sound with 0.08 s left is scheduled 0.08 s ahead. Setting the timer to -1
        // keeps it from being scheduled twice.
        auto sound = [&hub, rawDelta](float& timeLeft, AudioEventType type, int count) {
            if (timeLeft <= 0.0f) {
                return;
            }
            timeLeft -= rawDelta;
            if (timeLeft > hub.PulseLatency()) {
                return;
            }
            const double at = hub.DspTime() + std::max(0.0f, timeLeft);
            for (int i = 0; i < count; ++i) {
                hub.ScheduleEvent(AudioEvent::CreateEvent(at, type, 0.5f, 1.0f, i == 0 ? -1.0f : 4.0f));
            }
            timeLeft = -1.0f;
        };
        sound(touchPressTime, AudioEventType::TipTouchDown, 2);
        sound(touchReleaseTime, AudioEventType::TipTouchUp, 1);
    }
    Pose();
    const bool stillHere = container() != nullptr;
    if (!startActionDone && elapsed >= SCALE_AND_ROTATE_DURATION) {
        // The flag is set even when the action is skipped, so each action gets one chance per
        // gesture. The press completes at 1.0 s, half a second before the finger moves.
        startActionDone = true;
        if (stillHere && !isCancelled && onStart) {
            onStart();
        }
    }
    if (!endActionDone && elapsed >= finalMoveStart + segmentLength.back()) {
        endActionDone = true;
        if (stillHere && !isCancelled && onEnd) {
            onEnd();
        }
    }
    if (elapsed >= finalMoveStart + ReleaseDelay + FADE_DURATION) {
        isAnimating = false;
    }
    return true;
}

void TouchTip::HandleThemeChanged(const Theme& theme) {
    finger->SetColor(theme.SelectionColor());
}

// ---- Text tips ----

TextTip::TextTip(Kind tipKind, LocalizedString text, const Theme* tipTheme)
    : kind(tipKind), message(std::move(text)), theme(tipTheme), delay(tipKind.delay) {}

TextTip::~TextTip() {
    if (box) {
        RemoveChild(box.get());
    }
}

bool TextTip::ShouldShow() const {
    return !kind.requiredWhenShown || Profile::Instance().IsTipRequired(kind.type);
}

bool TextTip::Show() {
    // The first call with a delay only arms it; Update then counts it down and shows the text.
    if (delay > 0.0f && !doDelay) {
        doDelay = true;
        return false;
    }
    ShowText();
    return true;
}

void TextTip::ShowText() {
    shownText = true;
    // The tip is marked as seen before the font check, so this happens in headless games too.
    if (kind.requiredWhenShown) {
        Profile::Instance().SetTipRequired(kind.type, false);
    }
    // Headless games have no fonts: the tip then keeps its time unseen.
    if (FontDatabase::Helvetica28 != nullptr) {
        box = std::make_unique<TextMessage>(message, theme, 0);
        AddChild(box.get());
    }
}

bool TextTip::Update(const TimeInterval& time) {
    // While the game is paused, a tip that is not pause independent gets a zero delta, which
    // freezes both its delay and its display time.
    const float d = !time.IsPaused() || kind.pauseIndependent ? time.UnsyncedDelta() : 0.0f;
    if (doDelay) {
        delay -= d;
        if (delay <= 0.0f) {
            doDelay = false;
            // If the tip is no longer wanted, doDelay is already cleared, so the display time
            // still runs down and the empty tip ends normally.
            if (ShouldShow()) {
                ShowText();
            }
        }
    } else {
        // The display time starts only after the delay, so a 2 s delay gives a life of roughly 8
        // s.
        timer -= d;
    }
    return timer >= 0.0f;
}
