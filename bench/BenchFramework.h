#pragma once
// The 2D framework on the recording device at 1280 x 720 with a quiet log, for the drawing benchmarks: derive a
// world from it, put sprites on its scene's stages, and call Frame(). What the derived world holds is destroyed
// before the framework goes.

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/EngineScreen.h"
#include "engine/RecordingDevice.h"
#include "framework/Corvane.h"
#include "framework/CorvaneParams.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/Scene.h"

#include <memory>

namespace {

class BenchFramework {
public:
    BenchFramework() {
        device = std::make_shared<RecordingDevice>();
        Engine::Get().SetLog(std::make_shared<NullLog>());
        Engine::Get().SetGraphics(device);
        Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720));
        corvane = std::make_unique<Corvane>();
        CorvaneParams params(true, true, false, false, true);
        params.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "sd");
        params.AddResolutionLevel(2048.0f, 2.0f, 2.0f, "hd");
        corvane->Init(params);
        scene = std::make_unique<Scene>();
    }
    ~BenchFramework() {
        scene.reset();
        corvane.reset();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        Engine::Get().SetGraphics(nullptr);
    }
    BenchFramework(const BenchFramework&) = delete;
    BenchFramework& operator=(const BenchFramework&) = delete;

    // One frame of 1/60 s: the framework's update and late update, then the device draws.
    void Frame() {
        Engine::Get().Time().BeginFrame(1.0f / 60.0f);
        corvane->Update();
        corvane->LateUpdate();
        device->Render(1280, 720);
    }

    std::shared_ptr<RecordingDevice> device;
    std::unique_ptr<Corvane> corvane;
    std::unique_ptr<Scene> scene;
};

} // namespace
