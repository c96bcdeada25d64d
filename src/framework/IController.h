#pragma once
// The active controller of the application: the front end or a game. Main holds exactly one after start-up and
// calls these in the situations their names say.

class IController {
public:
    virtual ~IController() = default;
    virtual void Release() = 0;
    virtual void Update(float deltaTime) = 0;
    virtual void LateUpdate(float deltaTime) = 0;
    virtual void FixedUpdate(float deltaTime) = 0;
    virtual void HandleThemeChanged() = 0;
    virtual void HandleProfileChanged() = 0;
    virtual void HandleGameArchivesChanged() = 0;
    virtual void HandleOrientationChanged() = 0;
    virtual void HandleResolutionChanged(int width, int height) = 0;
    virtual void HandleApplicationResumed() = 0;
    virtual void HandleApplicationPaused() = 0;
    virtual void HandleApplicationLostFocus() = 0;
    // Whether this is a game's controller (Main.IsInGame).
    virtual bool IsGameController() const { return false; }
};
