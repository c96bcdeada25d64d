#pragma once
// The stage the image tests draw on: the game's offscreen stage (framework/FOffscreenStage) of the picture's size,
// with the game's two resolution levels on the city's day background, and the fonts.
//
// What a test makes on the stage (an audio hub, a game, screens) is declared after it, so that it goes first.

#include "framework/FOffscreenStage.h"

#include <string>

class OffscreenStage {
public:
    OffscreenStage(int width, int height);
    OffscreenStage(const OffscreenStage&) = delete;
    OffscreenStage& operator=(const OffscreenStage&) = delete;

    // False where this machine gives no OpenGL ES 3 context; Error() then says so ("no OpenGL ES 3 context: ...")
    // and nothing else is set up.
    bool Ok() const { return stage.Ok(); }
    const std::string& Error() const { return stage.Error(); }

    Corvane& GetCorvane() { return stage.GetCorvane(); }
    Scene& GetScene() { return stage.GetScene(); }
    GlDevice& Device() { return stage.Device(); }

    // Draws the next frame and reads it back into `picture`; false with the reason in `why`, `picture` then empty.
    bool Capture(PngImage& picture, std::string& why);

private:
    FOffscreenStage stage;
};

// In a test body: a picture left empty by a failed draw skips the test where the machine has no OpenGL ES 3
// context, and fails it with the reason otherwise.
#define SKIP_OR_FAIL_WITHOUT_PICTURE(picture, error)                                                                   \
    do {                                                                                                               \
        if ((picture).width == 0) {                                                                                    \
            if ((error).rfind("no OpenGL", 0) == 0) {                                                                  \
                GTEST_SKIP() << (error);                                                                               \
            }                                                                                                          \
            FAIL() << (error);                                                                                         \
        }                                                                                                              \
    } while (false)
