#pragma once
// The game's seam to the application object above it: the screen's aspect as the application adapted it, and
// the way from a game back to the menu. The started application installs itself (AppServices::Install) and
// uninstalls itself when it goes; with none installed (tests, tools) the view reads the screen's own aspect and
// a game left for the menu only ends. Main thread only.

#include "content/GameMode.h"

class Game;

class IAppServices {
public:
    // The width over the height the application settled on, and the scale that goes with it.
    virtual float AspectRatio() const = 0;
    virtual float AspectScale() const = 0;
    // Switches to the menu, leaving `leftGame` behind (released once its controller is).
    virtual void StartMenu(Game* leftGame) = 0;
    // The device's FastMemoryAccess graphics property: render-to-texture work (the grid's obstacle mask) is
    // cheap enough to do.
    virtual bool HasFastMemoryAccess() const { return false; }
    // The scale of corner widgets on a screen narrower than the platform's widest aspect (at most 1); 1 where the
    // platform has no widest aspect.
    virtual float AspectRatioDelta() { return 1.0f; }

protected:
    ~IAppServices() = default;
};

namespace AppServices {

// The aspect the city's layout is designed for (4:3).
constexpr float DefaultAspectRatio = 1.3333334f;

// Every mode is supported in this edition.
constexpr bool IsModeSupported(GameMode) {
    return true;
}

// Not owned. Uninstall leaves another application's installation alone.
void Install(IAppServices* services);
void Uninstall(const IAppServices* services);
IAppServices* Installed();

} // namespace AppServices
