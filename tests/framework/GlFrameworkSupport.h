#pragma once
// A framework drawing on the real GL device of an offscreen OpenGL ES 3 context (a point is a pixel), for image
// tests: made after the context, it installs the device and a screen of the size in the engine, and puts the
// engine, the layer pools and the geometry meshes back as they were when it goes. Check `Ok()` first (no
// context: skip).

#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FInstancedGeoSprite.h"

#include <memory>

class GlFramework {
public:
    GlFramework(int screenWidth, int screenHeight, Color background)
        : width(screenWidth), height(screenHeight), gl(screenWidth, screenHeight) {
        if (!gl.Ok()) {
            return;
        }
        device = std::make_shared<GlDevice>();
        Engine::Get().SetGraphics(device);
        Engine::Get().SetScreen(std::make_shared<NullScreen>(width, height));
        corvane = std::make_unique<Corvane>();
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(static_cast<float>(width), 1.0f, 1.0f, "sd");
        params.backgroundColor = background;
        corvane->Init(params);
    }
    ~GlFramework() {
        if (!gl.Ok()) {
            return;
        }
        corvane.reset();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        FInstancedGeoSprite::ClearLayerPool();
        FGeoMeshes::Clear();
        Engine::Get().SetGraphics(nullptr);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        Engine::Get().Time() = EngineTime();
    }
    GlFramework(const GlFramework&) = delete;
    GlFramework& operator=(const GlFramework&) = delete;

    bool Ok() const { return gl.Ok(); }
    // One frame of the framework, drawn and read back; false when the pixels cannot be read.
    bool Draw(PngImage& image) {
        Engine::Get().Time().BeginFrame(1.0f / 60.0f);
        corvane->Update();
        corvane->LateUpdate();
        device->Render(width, height);
        image.width = width;
        image.height = height;
        return device->ReadPixels(0, 0, width, height, image.rgba);
    }

    const int width;
    const int height;
    OffscreenGlContext gl;
    std::shared_ptr<GlDevice> device;
    std::unique_ptr<Corvane> corvane;
};
