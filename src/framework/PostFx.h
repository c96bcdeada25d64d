#pragma once
// Screen post effects, at their least: resolution changes are recorded for the full-screen sprites, and Blackout
// puts a black screen-covering sprite in the overlay stage's "effect" partition while true (when a framework with
// that stage runs); it must go before the scene. The blur, vignette and tint effects come with the post-effect work.

#include <memory>

class FGeoSprite;
class FStage;

class PostFx {
public:
    PostFx();
    ~PostFx();
    PostFx(const PostFx&) = delete;
    PostFx& operator=(const PostFx&) = delete;

    void HandleResolutionChanged(int width, int height);
    bool Blackout() const { return blackout; }
    void SetBlackout(bool value);
    int LastWidth() const { return lastWidth; }
    int LastHeight() const { return lastHeight; }
    // The black sprite, once a blackout was asked while the overlay stage existed.
    const FGeoSprite* BlackoutSprite() const { return blackoutSprite.get(); }

private:
    void FitBlackout();

    bool blackout = false;
    int lastWidth = 0;
    int lastHeight = 0;
    FStage* overlay = nullptr;
    std::unique_ptr<FGeoSprite> blackoutSprite;
};
