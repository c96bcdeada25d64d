#pragma once
// The stage the image tests draw on: an offscreen OpenGL ES 3 context of the picture's size, the engine's GL device
// and a screen of that size, a Corvane with the game's two resolution levels on the city's day background, a scene
// and the fonts. It goes down as the game's own frame does: the fonts, the overlay's children, the scene, the
// Corvane, then the mesh pools, and the engine gets back no device and an empty screen.
//
// What a test makes on the stage (an audio hub, a game, screens) is declared after it, so that it goes first.

#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"

#include <memory>
#include <optional>
#include <string>

class OffscreenStage {
public:
    OffscreenStage(int width, int height);
    ~OffscreenStage();
    OffscreenStage(const OffscreenStage&) = delete;
    OffscreenStage& operator=(const OffscreenStage&) = delete;

    // False where this machine gives no OpenGL ES 3 context; Error() then says so ("no OpenGL ES 3 context: ...")
    // and nothing else is set up.
    bool Ok() const { return corvane.has_value(); }
    const std::string& Error() const { return error; }

    Corvane& GetCorvane() { return *corvane; }
    Scene& GetScene() { return *scene; }
    GlDevice& Device() { return *device; }

    // Draws the next frame and reads it back into `picture`; false with the reason in `why`, `picture` then empty.
    bool Capture(PngImage& picture, std::string& why);

private:
    int width;
    int height;
    std::string error;
    OffscreenGlContext gl;
    std::shared_ptr<GlDevice> device;
    std::optional<Corvane> corvane;
    std::optional<Scene> scene;
    std::optional<FontDatabase> fonts;
};

// In a test body: a picture left empty by a failed draw skips the test where the machine has no OpenGL ES 3
// context, and fails it with the reason otherwise.
#define SKIP_OR_FAIL_WITHOUT_PICTURE(picture, error)                                                                  \
    do {                                                                                                               \
        if ((picture).width == 0) {                                                                                    \
            if ((error).rfind("no OpenGL", 0) == 0) {                                                                  \
                GTEST_SKIP() << (error);                                                                               \
            }                                                                                                          \
            FAIL() << (error);                                                                                         \
        }                                                                                                              \
    } while (false)
