#pragma once
// A stage to draw pictures on without a window: an offscreen OpenGL ES 3 context of the picture's size, the
// engine's GL device and a screen of that size, a Corvane over the given resolution levels and background, a scene
// and, when asked, the fonts. The galleries and the image tests draw on it. It goes down as the game's own frame
// does: the fonts, the overlay's and the city's children, the scene, the Corvane, then the mesh pools, and the
// engine gets back no device and an empty screen.
//
// What is made on the stage is made after it, so that it goes first.

#include "engine/Color.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FOffscreenStage {
public:
    struct Level {
        float maxLength;
        float displayScale;
        float resourceScale;
        std::string suffix;
    };
    struct Options {
        // Empty: one level a point a pixel, as long as the picture's longer side ("sd").
        std::vector<Level> levels;
        Color background = Color::White();
        bool loadFonts = false;
    };

    FOffscreenStage(int width, int height, const Options& options);
    ~FOffscreenStage();
    FOffscreenStage(const FOffscreenStage&) = delete;
    FOffscreenStage& operator=(const FOffscreenStage&) = delete;

    // False where this machine gives no OpenGL ES 3 context; Error() then says so ("no OpenGL ES 3 context: ...")
    // and nothing else is set up.
    bool Ok() const { return corvane.has_value(); }
    const std::string& Error() const { return error; }

    Corvane& GetCorvane() { return *corvane; }
    Scene& GetScene() { return *scene; }
    GlDevice& Device() { return *device; }
    // Only when the options load them.
    FontDatabase& Fonts() { return *fonts; }

    // Draws the next frame and reads it back into `picture`; false with the reason in `why`.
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
