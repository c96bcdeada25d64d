#pragma once
// Tween shortcuts on a container, run by the engine's tween manager. The tweens watch the container weakly: one
// destroyed meanwhile is left alone (and not removed) by its tween.

#include "engine/TweenHandle.h"
#include "engine/Vector2.h"

class FContainer;

namespace FContainerExtensions {

// Scale 0 now, then to 1 after the delay, elastic out.
TweenHandle ScaleIn(FContainer& container, float duration, float delay);
// To scale 0 after the delay, back in; the container leaves its parent when done.
TweenHandle ScaleOut(FContainer& container, float duration, float delay);
TweenHandle ScaleTo(FContainer& container, float target, float duration);
// Alpha 0 now, then to 255 after the delay (linear).
TweenHandle FadeIn(FContainer& container, float duration, float delay);
// To alpha 0 after the delay; the container leaves its parent when done.
TweenHandle FadeOut(FContainer& container, float duration, float delay);
TweenHandle TranslateOn(FContainer& container, Vector2 position, float duration);
TweenHandle TranslateOff(FContainer& container, Vector2 position, float duration, bool remove);

} // namespace FContainerExtensions
