#pragma once
// The application's screen effects as the in-game screens reach them: the blur behind screens and the vignette.
// The application installs its effects while it runs (tests their own); with none installed the screens change
// no effect. Main thread only.

#include "framework/PostFx.h"

namespace InGameEffects {

// Not owned. Null: none.
void Install(PostFx* effects);
PostFx* Installed();

void ConfigureBlur(float strength, PostFx::MaskState maskState, float levelsStrength, float duration, float delay);
void ConfigureVignette(float strength, float duration, float delay);
void SetBlurMaskStrength(float value);

} // namespace InGameEffects
