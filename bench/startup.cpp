// Start-up to the first drawn frame of the menu: the application object started from nothing (locales, fonts,
// framework, audio hub, atlases, themes, every city, scenarios, profile, the menu and its screens) on an offscreen
// OpenGL ES 3 context, then its first frame run and drawn. The splash's logo (about a second by design) is not
// counted: the application loads while it shows.

#include "app/Main.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/Storage.h"
#include "framework/FFacetRenderLayer.h"
#include "save/Profile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

void BM_StartupToFirstMenuFrame(benchmark::State& state) {
    constexpr int Width = 1280;
    constexpr int Height = 720;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "quelmir-bench-startup";
    double startSeconds = 0.0;
    double frameSeconds = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        Engine::Get().GetStorage().SetFolder(data.string());
        auto device = std::make_shared<GlDevice>();
        Engine::Get().SetGraphics(device);
        Engine::Get().SetScreen(std::make_shared<NullScreen>(Width, Height));
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        const auto t0 = std::chrono::steady_clock::now();
        {
            auto main = std::make_unique<Main>();
            main->Start();
            const auto t1 = std::chrono::steady_clock::now();
            Engine::Get().Time().BeginFrame(1.0f / 60.0f);
            main->FixedUpdate();
            main->Update();
            main->LateUpdate();
            main->EndOfFrame();
            device->Render(Width, Height);
            std::vector<std::uint8_t> pixel;
            device->ReadPixels(0, 0, 1, 1, pixel); // waits for the frame to be drawn
            const auto t2 = std::chrono::steady_clock::now();
            startSeconds += std::chrono::duration<double>(t1 - t0).count();
            frameSeconds += std::chrono::duration<double>(t2 - t1).count();
            state.PauseTiming();
            main.reset();
            state.ResumeTiming();
        }
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        Engine::Get().SetGraphics(nullptr);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start ms"] = startSeconds / n * 1000.0;
    state.counters["first frame ms"] = frameSeconds / n * 1000.0;
    state.counters["to first menu frame ms"] = (startSeconds + frameSeconds) / n * 1000.0;
    std::filesystem::remove_all(data);
}

} // namespace

BENCHMARK(BM_StartupToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
