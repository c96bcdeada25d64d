#pragma once
// The splash scene: an optional clip (none on this device: it goes straight to its logos), then each logo fading
// in, holding and fading out over a black screen, while the main scene loads behind it; the main scene takes over
// once the last logo has faded out. From the second run on, a key or a touch skips the clip and hurries a logo
// into its fade-out; the first run plays everything.

#include "engine/EnumTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FNode;

class SplashScreen {
public:
    enum class SplashStage : std::int32_t {
        PlayingVideo = 0,
        SkippingVideo = 1,
        ShowingDeveloperLogo = 2,
        HoldingOnBlackScreen = 3,
    };

    static constexpr const char* IsFirstRunKey = "IsFirstRun";
    static constexpr int OpenedBefore = 1;
    static constexpr int NotOpenedBefore = 0;

    // A logo: shown by its alpha (0 to 1 of full white). The splash does not own it.
    using LogoAlpha = std::function<void(float alpha)>;
    // How dark the fade over the clip is (0 clear, 1 black).
    using FadeAlpha = std::function<void(float alpha)>;

    float videoFadeOutDurationSeconds = 0.35f;
    float logoFadeInDurationSeconds = 0.35f;
    float logoHoldDurationSeconds = 0.35f;
    float logoFadeOutDurationSeconds = 0.35f;

    SplashScreen(std::vector<LogoAlpha> logos, FadeAlpha fade);

    // `hasVideo`: a clip plays (its end reported through OnSplashVideoComplete). `activateScene` runs once, when
    // the last logo has faded out.
    void Start(bool hasVideo, std::function<void()> activateScene);
    // One frame; `anyKeyHeld`: any key or touch is held.
    void Update(float deltaTime, bool anyKeyHeld);
    void OnSplashVideoComplete();

    SplashStage Stage() const { return splashStage; }
    int LogoIndex() const { return logoIndex; }
    float StageTimer() const { return stageTimer; }
    bool HasFinishedSplashVideo() const { return hasFinishedSplashVideo; }

    // Whether the preference of the first run does not read 1 (a missing key reads 0).
    static bool IsFirstRun();
    // On the first run, sets the preference and saves the preferences; otherwise nothing.
    static void SetFirstRunFlag();
    // The shared ease of the fades at `x` (0 .. 1).
    static float FadeAnimationFunction(float x);

private:
    void ShowLogo(int index, float alpha);
    void UpdateLogo(float deltaTime, bool skip);

    std::vector<LogoAlpha> logoImages;
    FadeAlpha fadeImage;
    std::function<void()> activate;
    float stageTimer = 0.0f;
    SplashStage splashStage = SplashStage::PlayingVideo;
    int logoIndex = 0;
    bool hasFinishedSplashVideo = false;
};

template <> struct EnumInfo<SplashScreen::SplashStage> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<SplashScreen::SplashStage> entries[] = {
        {SplashScreen::SplashStage::PlayingVideo, "PlayingVideo"},
        {SplashScreen::SplashStage::SkippingVideo, "SkippingVideo"},
        {SplashScreen::SplashStage::ShowingDeveloperLogo, "ShowingDeveloperLogo"},
        {SplashScreen::SplashStage::HoldingOnBlackScreen, "HoldingOnBlackScreen"},
    };
};
