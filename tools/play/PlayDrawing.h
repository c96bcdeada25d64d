#pragma once
// What the game's renderer draws, offscreen: an OpenGL ES 3 context (SDL's offscreen driver unless SDL_VIDEODRIVER
// says otherwise), the real GL device, the framework and the scene, made before the game so that its city's
// objects find their partitions. Draw() shows the game's city as the game controller does and reads the frame
// back. Drawing never changes the game: the engine's screen, which places the stations, stays what it was
// except while a frame is drawn.
//
// Make it before the scripted game and destroy it after; it puts the engine's device and screen back when it
// goes. Main thread only.

#include "engine/PngImage.h"

#include <memory>
#include <string>

class Game;
class ScriptedGame;

class PlayDrawing {
public:
    PlayDrawing(int width, int height);
    ~PlayDrawing();
    PlayDrawing(const PlayDrawing&) = delete;
    PlayDrawing& operator=(const PlayDrawing&) = delete;

    // False, with Error() saying why, when there is no GL context.
    bool Ok() const { return ok; }
    const std::string& Error() const { return error; }

    // One frame of `game`'s city, width x height pixels; false when the frame cannot be read back.
    bool Draw(Game& game, PngImage& image);
    // One frame of the run's game, drawn with the run's engine context current (the engine its game plays on).
    bool Draw(ScriptedGame& run, PngImage& image);
    // Draw calls of the last frame drawn.
    int DrawCalls() const;
    // The last frame drawn again as it stands, its draws merged across objects or not (the device's own
    // setting is put back); false when nothing was drawn yet or it cannot be read back.
    bool Redraw(bool mergeAcrossObjects, PngImage& image);
    // Whether the frames drawn from now on merge draws across objects (on by default).
    void SetMergesAcrossObjects(bool value);

private:
    struct Parts;

    int width;
    int height;
    bool ok = false;
    std::string error;
    std::unique_ptr<Parts> parts;
};
