/*
 * Runs the splash as a small state machine driven by Update once per frame, after Start has chosen
 * the first stage. It draws nothing itself: it computes alphas and hands them to the callbacks for
 * the logos and the fade. One timer serves every stage and is set back to zero on each change of
 * stage or logo that needs it. After the last logo it records the first run, calls the activation
 * callback and stays in its final stage.
 */
#include "app/SplashScreen.h"

#include "engine/Engine.h"
#include "math/UnitBezier.h"

#include <algorithm>

SplashScreen::SplashScreen(std::vector<LogoAlpha> logos, FadeAlpha fade)
    : logoImages(std::move(logos)), fadeImage(std::move(fade)) {
    // Every logo callback must be callable, as it is called without a test; the fade may be empty
    // and is tested at each use.
    for (const LogoAlpha& logo : logoImages) {
        logo(0.0f);
    }
    if (fadeImage) {
        fadeImage(0.0f);
    }
}

bool SplashScreen::IsFirstRun() {
    return Engine::Get().Prefs().GetInt(IsFirstRunKey, NotOpenedBefore) != OpenedBefore;
}

void SplashScreen::SetFirstRunFlag() {
    if (!IsFirstRun()) {
        return;
    }
    Engine::Get().Prefs().SetInt(IsFirstRunKey, OpenedBefore);
    Engine::Get().Prefs().Save();
}

float SplashScreen::FadeAnimationFunction(float x) {
    // The curve rises fast and flattens towards 1. Its tolerance is derived from a fixed 0.35, not
    // from the duration fields.
    static const UnitBezier curve(0.0f, 0.0f, 0.6f, 1.0f);
    return curve.Solve(x, UnitBezier::SolveEpsilon(0.35f));
}

void SplashScreen::Start(bool hasVideo, std::function<void()> activateScene) {
    activate = std::move(activateScene);
    splashStage = SplashStage::PlayingVideo;
    if (!hasVideo) {
        if (fadeImage) {
            fadeImage(1.0f);
        }
        hasFinishedSplashVideo = true;
        splashStage = SplashStage::ShowingDeveloperLogo;
        stageTimer = 0.0f;
    }
}

void SplashScreen::OnSplashVideoComplete() {
    if (fadeImage) {
        fadeImage(1.0f);
    }
    // Only the flag is set here; the stage moves on at the next Update.
    hasFinishedSplashVideo = true;
}

void SplashScreen::ShowLogo(int index, float alpha) {
    if (index >= 0 && index < static_cast<int>(logoImages.size())) {
        logoImages[static_cast<std::size_t>(index)](alpha);
    }
}

void SplashScreen::Update(float deltaTime, bool anyKeyHeld) {
    const bool skip = anyKeyHeld && !IsFirstRun();
    switch (splashStage) {
    case SplashStage::PlayingVideo:
        if (hasFinishedSplashVideo) {
            splashStage = SplashStage::ShowingDeveloperLogo;
            stageTimer = 0.0f;
        } else if (skip) {
            splashStage = SplashStage::SkippingVideo;
            stageTimer = 0.0f;
        }
        break;
    // Once begun, the skip runs to its end even if the key is let go.
    case SplashStage::SkippingVideo:
        if (hasFinishedSplashVideo) {
            splashStage = SplashStage::ShowingDeveloperLogo;
            stageTimer = 0.0f;
        } else if (stageTimer > videoFadeOutDurationSeconds) {
            OnSplashVideoComplete();
        } else {
            if (fadeImage) {
                fadeImage(FadeAnimationFunction(stageTimer / videoFadeOutDurationSeconds));
            }
            stageTimer += deltaTime;
        }
        break;
    case SplashStage::ShowingDeveloperLogo:
        UpdateLogo(deltaTime, skip);
        break;
    case SplashStage::HoldingOnBlackScreen:
        break;
    }
}

void SplashScreen::UpdateLogo(float deltaTime, bool skip) {
    const float in = logoFadeInDurationSeconds;
    const float hold = logoHoldDurationSeconds;
    const float out = logoFadeOutDurationSeconds;
    float& t = stageTimer;
    if (skip) {
        // A skip during the fade-in jumps to the point of the fade-out with the same brightness,
        // so the logo does not flash. With all times at 0.35, t = 0.14 (alpha 0.4) becomes 0.7 +
        // 0.6 * 0.35 = 0.91, where alpha is again 0.4. Later on, max leaves a running fade-out
        // alone while the key stays held.
        t = t < in ? in + hold + (1.0f - t / in) * out : std::max(t, in + hold);
    }
    // Past the end this goes below zero, which marks the logo as finished. The test of t below
    // keeps the zero at the start of the fade-in from counting as the end.
    float a = t < in ? t / in : t <= in + hold ? 1.0f : 1.0f - (t - in - hold) / out;
    // With no logo at all there is nothing to fade: the main scene goes on at once.
    if (logoImages.empty() || (a <= 0.0f && t > in + hold)) {
        if (logoIndex + 1 < static_cast<int>(logoImages.size())) {
            ShowLogo(logoIndex, 0.0f);
            ++logoIndex;
            t = 0.0f;
        } else {
            splashStage = SplashStage::HoldingOnBlackScreen;
            SetFirstRunFlag();
            if (activate) {
                // Moved out before the call, so the member is already empty while the callback
                // runs and cannot be run twice.
                auto run = std::move(activate);
                activate = nullptr;
                run();
            }
        }
        a = 0.0f;
    }
    t += deltaTime;
    ShowLogo(logoIndex, FadeAnimationFunction(a));
}
