/*
 * Carries out one switch of screen size or mode by frame numbers fixed when the object is built.
 * Update has to be called on later frames until HasChanged is true; it forces full screen if
 * needed, sets the resolution and reads back what the screen really took. Each of these steps has
 * its own frame field, where -1 means done or not needed. DidResolutionChange then compares the
 * outcome with the size noted at construction.
 */
#include "app/ResolutionChange.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"

namespace {
const char* Mode(bool fullscreen) {
    return fullscreen ? "fullscreen" : "windowed";
}
} // namespace

ResolutionChange::ResolutionChange(int requestedWidth, int requestedHeight, bool requestedFullscreen, int)
    : width(requestedWidth), height(requestedHeight), fullscreen(requestedFullscreen) {
    IEngineScreen& screen = Engine::Get().Screen();
    const int f = Engine::Get().Time().FrameCount();
    displayIndex = -1;
    // Entering full screen takes one frame more, so that the mode is forced before the size is
    // set. From frame 100 the steps fall on 101, 102 and 103; without the forced mode the size is
    // set on 101 and read back on 102.
    if (fullscreen && !screen.IsFullscreen()) {
        fullscreenFrame = f + 1;
        switchFrame = f + 2;
    } else {
        fullscreenFrame = -1;
        switchFrame = f + 1;
    }
    validateFrame = switchFrame + 1;
    // Nothing to do: clearing validateFrame makes HasChanged true at once and Update return early,
    // so the switchFrame already set above never fires.
    if (screen.IsFullscreen() == fullscreen && screen.Width() == width && screen.Height() == height) {
        validateFrame = -1;
        Veldra::Debug::Log("ResolutionChange: Ignoring resolution change to ({0}x{1} {2}).", width, height,
                           Mode(fullscreen));
    } else {
        Veldra::Debug::Log(
            "ResolutionChange: Switching to resolution ({0}x{1} {2} on display {3}) from ({4}x{5}, {6}).", width,
            height, Mode(fullscreen), displayIndex, screen.Width(), screen.Height(), screen.IsFullscreen());
    }
    // Without the framework the old size stays at -1 x -1, and DidResolutionChange then reports a
    // change for any real size.
    if (Corvane::instance) {
        // The size the game is laid out for: the framework's screen, which a window resized by the desktop
        // leaves behind until this change lays the game out again.
        oldWidth = Corvane::screen ? static_cast<int>(Corvane::screen->pixelWidth) : screen.Width();
        oldHeight = Corvane::screen ? static_cast<int>(Corvane::screen->pixelHeight) : screen.Height();
        oldFullscreen = screen.IsFullscreen();
    }
}

void ResolutionChange::Update() {
    if (validateFrame < 0) {
        return;
    }
    IEngineScreen& screen = Engine::Get().Screen();
    const int fc = Engine::Get().Time().FrameCount();
    // The steps are tested one after another with >=, not ==, so a skipped frame delays a step but
    // does not lose it, and a late call can run several steps in their right order.
    if (fullscreenFrame != -1 && fc >= fullscreenFrame) {
        Veldra::Debug::Log("ResolutionChange: Forcing to fullscreen on frame {0}.", fc);
        screen.SetFullscreen(fullscreen);
        fullscreenFrame = -1;
    }
    if (switchFrame != -1 && fc >= switchFrame) {
        Veldra::Debug::Log("ResolutionChange: Setting resolution to {0}x{1} {2} on frame {3} ...", width, height,
                           Mode(fullscreen), fc);
        screen.SetResolution(width, height, fullscreen);
        Veldra::Debug::Log("ResolutionChange: ... new resolution is {0}x{1} {2}.", screen.Width(), screen.Height(),
                           Mode(screen.IsFullscreen()));
        switchFrame = -1;
    }
    // From here Width, Height and IsFullscreen give what the screen reports; until now they gave
    // what was requested. Clearing validateFrame ends the change.
    if (validateFrame != -1 && fc >= validateFrame) {
        width = screen.Width();
        height = screen.Height();
        fullscreen = screen.IsFullscreen();
        validateFrame = -1;
        Veldra::Debug::Log("ResolutionChange: Validating new resolution as {0}x{1} {2} on frame {3}.", width, height,
                           Mode(fullscreen), fc);
    }
}

// Meaningful once HasChanged is true; before that it compares the old size with the request.
bool ResolutionChange::DidResolutionChange() const {
    Veldra::Debug::Log("ResolutionChange: Did resolution change? {0}x{1} to {2}x{3}.", oldWidth, oldHeight, width,
                       height);
    return width != oldWidth || height != oldHeight || fullscreen != oldFullscreen;
}

int ResolutionChange::GetNativeResolutionIndex(const std::vector<EngineResolution>& resolutions) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(resolutions.size()); ++i) {
        // The test for best < 0 comes first so that the list is never indexed with -1.
        if (best < 0 || resolutions[i].width > resolutions[best].width ||
            (resolutions[i].width == resolutions[best].width && resolutions[i].height > resolutions[best].height)) {
            best = i;
        }
    }
    return best;
}
