/*
 * Builds a windowless drawing setup in dependency order and takes it down again. The device and
 * screen have to be in the engine before the Corvane is initialised, and the scene and fonts come
 * after it. If the context fails, `corvane` stays empty, which both Ok() and the destructor test.
 */
#include "framework/FOffscreenStage.h"

#include "engine/Engine.h"
#include "framework/CorvaneParams.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FStage.h"
#include "framework/FrameCapture.h"

#include <SDL.h>
#include <algorithm>

FOffscreenStage::FOffscreenStage(int width_, int height_, const Options& options)
    : width(width_), height(height_), gl(width_, height_) {
    if (!gl.Ok()) {
        error = std::string("no OpenGL ES 3 context: ") + SDL_GetError();
        return;
    }
    Engine& engine = Engine::Get();
    device = std::make_shared<GlDevice>();
    engine.SetGraphics(device);
    engine.SetScreen(std::make_shared<NullScreen>(width, height));
    corvane.emplace();
    CorvaneParams params(true, true, false, false, true);
    // A 320 by 200 picture gets one level with a maxLength of 320.
    if (options.levels.empty()) {
        params.AddResolutionLevel(static_cast<float>(std::max(width, height)), 1.0f, 1.0f, "sd");
    }
    for (const Level& level : options.levels) {
        params.AddResolutionLevel(level.maxLength, level.displayScale, level.resourceScale, level.suffix);
    }
    params.backgroundColor = options.background;
    corvane->Init(params);
    scene.emplace();
    if (options.loadFonts) {
        fonts.emplace();
        fonts->LoadFonts();
    }
}

FOffscreenStage::~FOffscreenStage() {
    if (!corvane) {
        return;
    }
    fonts.reset();
    scene->OverlayStage().RemoveAllChildren();
    scene->CityStage().RemoveAllChildren();
    scene.reset();
    corvane.reset();
    // The pools are static and outlive the Corvane, so they are emptied here, while the `gl`
    // member still exists.
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    Engine& engine = Engine::Get();
    engine.SetGraphics(nullptr);
    engine.SetScreen(std::make_shared<NullScreen>());
}

bool FOffscreenStage::Capture(PngImage& picture, std::string& why) {
    return CaptureFrame(*corvane, *device, width, height, picture, why);
}
