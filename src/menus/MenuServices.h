#pragma once
// What the front end asks of the application above it: the screen effects and the background clear it owns,
// handing over a game to play, and the device class. The application installs itself while it runs; with none
// installed (tests of single screens) there are no effects, and a game handed over is released and dropped
// with a warning. Main thread only.

#include <memory>

class FClearSprite;
class Game;
class PostFx;

class IMenuServices {
public:
    virtual PostFx* GetPostFx() const = 0;
    virtual FClearSprite* ClearSprite() const = 0;
    // Replaces the front end by the game (at the end of the frame).
    virtual void StartGame(std::unique_ptr<Game> game) = 0;
    // A released game the front end is done with: destroyed at the frame's boundary.
    virtual void RetireGame(std::unique_ptr<Game> game) = 0;
    virtual bool IsTablet() const = 0;
    // 1, or below it on screens wider than the widest the layout was made for.
    virtual float AspectRatioDelta() = 0;

protected:
    ~IMenuServices() = default;
};

namespace MenuServices {

// Not owned; Uninstall leaves another's installation alone.
void Install(IMenuServices* services);
void Uninstall(const IMenuServices* services);
IMenuServices* Installed();

PostFx* Effects();
bool IsTablet();
float AspectRatioDelta();
void StartGame(std::unique_ptr<Game> game);
// Releases the game and lets it go (at the frame's boundary when an application is installed).
void RetireGame(std::unique_ptr<Game> game);

} // namespace MenuServices
