#include "OffscreenStage.h"

#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FStage.h"
#include "framework/FrameCapture.h"

#include <SDL.h>

OffscreenStage::OffscreenStage(int width_, int height_) : width(width_), height(height_), gl(width_, height_) {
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
    params.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "sd");
    params.AddResolutionLevel(2048.0f, 2.0f, 2.0f, "hd");
    params.backgroundColor = UI::Constants::CITY_BACKGROUND.DayColor().ToColor();
    corvane->Init(params);
    scene.emplace();
    fonts.emplace();
    fonts->LoadFonts();
}

OffscreenStage::~OffscreenStage() {
    if (!corvane) {
        return;
    }
    fonts.reset();
    scene->OverlayStage().RemoveAllChildren();
    scene.reset();
    corvane.reset();
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    Engine& engine = Engine::Get();
    engine.SetGraphics(nullptr);
    engine.SetScreen(std::make_shared<NullScreen>());
}

bool OffscreenStage::Capture(PngImage& picture, std::string& why) {
    if (!CaptureFrame(*corvane, *device, width, height, picture, why)) {
        picture = PngImage();
        return false;
    }
    return true;
}
