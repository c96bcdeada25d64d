/*
 * Works as a small per-frame state machine. Start comes first, because it loads the profile that
 * Update later changes and saves, and it picks the wait. Update then counts the wait down, creates
 * one ResolutionChange and polls it until it reports a change.
 */
#include "app/Bootstrap.h"

#include "app/ResolutionChange.h"
#include "base/Debug.h"
#include "engine/Engine.h"
#include "platform/NativeExtensions.h"
#include "save/Profile.h"

Bootstrap::Bootstrap() = default;
Bootstrap::~Bootstrap() = default;

void Bootstrap::Start() {
    Veldra::Debug::Log("Bootstrap: Loading profile.");
    Profile& profile = Profile::Instance();
    profile.LoadLocal();
    // One getter says fullscreen and the other windowed, so equal values mean the screen and the
    // profile disagree.
    if (Engine::Get().Screen().IsFullscreen() == profile.IsScreenWindowed()) {
        delay = SettleFrames;
    }
}

std::unique_ptr<ResolutionChange> Bootstrap::SelectResolution() {
    Veldra::Debug::Log("Bootstrap: Selecting resolution.");
    const IEngineScreen& screen = Engine::Get().Screen();
    return std::make_unique<ResolutionChange>(screen.Width(), screen.Height(), screen.IsFullscreen(), -1);
}

bool Bootstrap::Update() {
    if (done) {
        return true;
    }
    // With a delay of 1, the first call only counts down and the second starts the change.
    if (delay >= 1) {
        --delay;
        return false;
    }
    if (!resolutionChange) {
        resolutionChange = SelectResolution();
    }
    resolutionChange->Update();
    if (!resolutionChange->HasChanged()) {
        return false;
    }
    Profile& profile = Profile::Instance();
    profile.ScreenWidth = resolutionChange->Width();
    profile.ScreenHeight = resolutionChange->Height();
    // The profile stores the opposite sense, windowed rather than fullscreen.
    profile.SetIsScreenWindowed(!resolutionChange->IsFullscreen());
    profile.DisplayIndex = NativeExtensions::getActiveDisplayIndex();
    profile.SaveLocal();
    Veldra::Debug::Log("Bootstrap: Loading '{0}' scene on frame {1}.", "k4xSplash", Engine::Get().Time().FrameCount());
    done = true;
    return true;
}
