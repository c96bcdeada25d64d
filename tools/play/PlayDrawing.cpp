/*
 * Renders pictures of a running game in an offscreen OpenGL context and reads the pixels back into
 * an image. Construction puts its own graphics device into the shared engine, where it stays until
 * destruction; the engine's screen is replaced only during construction and during each Draw.
 * Drawing enters the run, hooks its city to the scene, updates the framework, then renders and
 * reads back. Redraw repeats only the last two steps, so it needs an earlier Draw.
 */
#include "play/PlayDrawing.h"
#include "play/ScriptedGame.h"

#include "base/Constants.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "engine/Engine.h"
#include "engine/EngineScreen.h"
#include "engine/GlDevice.h"
#include "engine/LeakCheckPause.h"
#include "engine/OffscreenGlContext.h"
#include "framework/Corvane.h"
#include "framework/CorvaneParams.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"

#include <SDL.h>
#include <algorithm>

struct PlayDrawing::Parts {
    std::unique_ptr<OffscreenGlContext> gl;
    std::shared_ptr<IGraphicsDevice> savedDevice;
    std::shared_ptr<GlDevice> device;
    std::unique_ptr<Corvane> corvane;
    std::unique_ptr<Scene> scene;
    int savedCircleResolution = 0;
    bool drawn = false; // a frame was rendered
};

PlayDrawing::PlayDrawing(int w, int h) : width(w), height(h), parts(std::make_unique<Parts>()) {
    // The GL driver keeps allocations of its own until exit; the game's own frames are still checked.
    [[maybe_unused]] LeakCheckPause pause;
    parts->gl = std::make_unique<OffscreenGlContext>(width, height);
    if (!parts->gl->Ok()) {
        error = std::string("no OpenGL ES 3 context: ") + SDL_GetError();
        // A null context marks the failed start: the destructor returns on it before touching the
        // scene or putting back a device that was never saved.
        parts->gl.reset();
        return;
    }
    Engine& engine = Engine::Get();
    parts->savedDevice = engine.GraphicsPtr();
    parts->device = std::make_shared<GlDevice>();
    engine.SetGraphics(parts->device);
    // Kept from before the framework starts, so that the destructor restores the value whatever
    // start-up does to it.
    parts->savedCircleResolution = Constants::CIRCLE_RESOLUTION;
    // The framework's screen is the picture's (one point a pixel) while it starts; the engine's own comes back.
    const std::shared_ptr<IEngineScreen> savedScreen = engine.ScreenPtr();
    engine.SetScreen(std::make_shared<NullScreen>(width, height));
    parts->corvane = std::make_unique<Corvane>();
    CorvaneParams params(true, true, false, false, true);
    params.AddResolutionLevel(static_cast<float>(std::max(width, height)), 1.0f, 1.0f, "sd");
    parts->corvane->Init(params);
    parts->scene = std::make_unique<Scene>();
    engine.SetScreen(savedScreen);
    ok = true;
}

PlayDrawing::~PlayDrawing() {
    [[maybe_unused]] LeakCheckPause pause;
    if (!parts->gl) {
        return;
    }
    // Teardown runs against the order of construction. The stages are emptied while the scene
    // exists, the mesh pools are cleared while this device is still the engine's, and the context
    // goes last, after the device.
    parts->scene->CityStage().RemoveAllChildren();
    parts->scene->OverlayStage().RemoveAllChildren();
    parts->scene.reset();
    parts->corvane.reset();
    Constants::CIRCLE_RESOLUTION = parts->savedCircleResolution;
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    Engine::Get().SetGraphics(parts->savedDevice);
    parts->device.reset();
    parts->gl.reset();
}

bool PlayDrawing::Draw(ScriptedGame& run, PngImage& image) {
    bool drawn = false;
    if (Game* game = run.GetGame()) {
        // The result stays false when the run has no game, and the image is then left as it was.
        run.WithinRun([&] { drawn = Draw(*game, image); });
    }
    return drawn;
}

int PlayDrawing::DrawCalls() const {
    return parts->device ? parts->device->DrawCallCount() : 0;
}

void PlayDrawing::SetMergesAcrossObjects(bool value) {
    if (parts->device) {
        parts->device->SetMergesAcrossObjects(value);
    }
}

bool PlayDrawing::Redraw(bool mergeAcrossObjects, PngImage& image) {
    // Neither the game nor the framework is updated here, so without a rendered frame there is
    // nothing to repeat.
    if (!ok || !parts->drawn) {
        return false;
    }
    [[maybe_unused]] LeakCheckPause pause;
    // The merge setting is put back after the render, so one comparison does not change later
    // pictures.
    const bool merging = parts->device->MergesAcrossObjects();
    parts->device->SetMergesAcrossObjects(mergeAcrossObjects);
    parts->device->Render(width, height);
    parts->device->SetMergesAcrossObjects(merging);
    image.width = width;
    image.height = height;
    return parts->device->ReadPixels(0, 0, width, height, image.rgba);
}

bool PlayDrawing::Draw(Game& game, PngImage& image) {
    if (!ok) {
        return false;
    }
    [[maybe_unused]] LeakCheckPause pause;
    Engine& engine = Engine::Get();
    GameController::ShowCity(game, *parts->scene);
    // A city without a theme keeps the background colour set before.
    if (const Theme* theme = game.GetCity().Definition().GetTheme()) {
        parts->corvane->SetBackgroundColor(theme->BackgroundColor().Resolve().ToColor());
    }
    // The picture's screen for this frame only: the view frames it as the application would.
    const std::shared_ptr<IEngineScreen> savedScreen = engine.ScreenPtr();
    engine.SetScreen(std::make_shared<NullScreen>(width, height));
    CityView& view = game.View();
    const CityViewScreen gameScreen = view.Screen();
    CityViewScreen pictureScreen = gameScreen;
    pictureScreen.width = static_cast<float>(width);
    pictureScreen.height = static_cast<float>(height);
    pictureScreen.aspectRatio = pictureScreen.width / pictureScreen.height;
    // The height sets the scale of a picture wider than the default ratio, the width that of any
    // other: a wide one 1536 high gets 2.0, a narrow one 512 wide gets 0.5.
    pictureScreen.aspectScale = pictureScreen.aspectRatio > CityView::DefaultAspectRatio
                                    ? pictureScreen.height / 768.0f
                                    : pictureScreen.width / 1024.0f;
    view.SetScreen(pictureScreen);
    parts->corvane->Update();
    parts->corvane->LateUpdate();
    parts->device->Render(width, height);
    // Set before the pixels are read, so Redraw stays possible even if that read fails.
    parts->drawn = true;
    image.width = width;
    image.height = height;
    const bool read = parts->device->ReadPixels(0, 0, width, height, image.rgba);
    // The read's result is held until both screens are back; returning earlier would leave the
    // game's view framed for the picture.
    view.SetScreen(gameScreen);
    engine.SetScreen(savedScreen);
    return read;
}
