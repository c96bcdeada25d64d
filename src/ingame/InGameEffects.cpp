/*
 * Keeps one unowned pointer to the screen effects and forwards each blur and vignette request to
 * it. While the pointer is null a request is dropped, not kept, so effects installed later don't
 * receive earlier settings.
 */
#include "ingame/InGameEffects.h"

namespace InGameEffects {

namespace {
PostFx* installed = nullptr;
} // namespace

void Install(PostFx* effects) {
    installed = effects;
}

PostFx* Installed() {
    return installed;
}

void ConfigureBlur(float strength, PostFx::MaskState maskState, float levelsStrength, float duration, float delay) {
    if (installed) {
        installed->ConfigureBlur(strength, maskState, levelsStrength, duration, delay);
    }
}

void ConfigureVignette(float strength, float duration, float delay) {
    if (installed) {
        installed->ConfigureVignette(strength, duration, delay);
    }
}

void SetBlurMaskStrength(float value) {
    if (installed) {
        installed->SetBlurMaskStrength(value);
    }
}

} // namespace InGameEffects
