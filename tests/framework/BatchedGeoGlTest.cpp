// A station's waiting passengers drawn for real on an offscreen OpenGL ES 3 context: the "BatchedGeo" shader
// placing the quads from the slots' data must show what the CPU path, which writes every vertex, shows.

#include "GlFrameworkSupport.h"
#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "cityview/PeepAtlasMapping.h"
#include "framework/FBatchedGeo.h"
#include "framework/FStage.h"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr int Width = 240;
constexpr int Height = 120;

// Eighteen passengers of every shape in three rows, turned, scaled and coloured apart, a few faded; the node
// itself moved, turned and scaled as a station's queue is.
PngImage DrawQueue(GlFramework& gl, bool allowShader, bool& usedShader) {
    FStage stage("queue");
    const int partition = stage.renderer().AddPartition("peeps", true, -1);
    gl.corvane->AddStage(&stage);
    FContainer station;
    station.SetPosition(-10.0f, 5.0f);
    station.SetScale(1.25f);
    FBatchedGeoNode queue("passengers", PeepAtlasMapping::GridSize, 19, 11.5f, partition, 0);
    queue.SetAllowsShader(allowShader);
    queue.SetRotation(10.0f);
    station.AddChild(&queue);
    stage.AddChild(&station);
    FBatchedGeoProvider& slots = queue.Batch()->Provider();
    const Color32 colors[3] = {{40, 40, 40, 255}, {220, 60, 40, 255}, {30, 110, 200, 200}};
    for (int i = 0; i < 18; ++i) {
        const int slot = slots.AllocateInstance();
        FMatrix m;
        const float scale = 0.6f + 0.05f * static_cast<float>(i % 6);
        m.SetScaleThenRotate(-70.0f + 26.0f * static_cast<float>(i % 6), 25.0f - 25.0f * static_cast<float>(i / 6),
                             scale, scale, 0.3f * static_cast<float>(i));
        slots.SetSlotMatrix(slot, m);
        slots.SetSlotColor(slot, colors[i % 3]);
        slots.SetSlotCustomParam1(slot, static_cast<float>(i % PeepAtlasMapping::PeepMappingsCount));
    }
    slots.DeallocateInstance(7); // a freed slot parks out of sight
    PngImage image;
    EXPECT_TRUE(gl.Draw(image));
    usedShader = queue.Batch()->UsesShader();
    stage.RemoveAllChildren();
    station.RemoveAllChildren();
    gl.corvane->RemoveStage(&stage);
    return image;
}

} // namespace

TEST(BatchedGeoGl, TheShaderDrawsAQueueAsTheCpuPathDoes) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    PngImage byShader;
    PngImage byCpu;
    {
        GlFramework gl(Width, Height, Color(0.96f, 0.95f, 0.93f, 1.0f));
        if (!gl.Ok()) {
            GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
        }
        ASSERT_TRUE(gl.device->ShaderCompiled("BatchedGeo"));
        bool shader = false;
        byShader = DrawQueue(gl, true, shader);
        EXPECT_TRUE(shader) << "llvmpipe passes the support test";
        byCpu = DrawQueue(gl, false, shader);
        EXPECT_FALSE(shader);
    }
    // Both saved for a look; the CPU path's picture is the reference the shader's must match.
    byCpu.Write((std::filesystem::temp_directory_path() / "batched_passengers_cpu.png").string());
    EXPECT_LE(CountDifferingPixels(byCpu, byShader, 12), Width * Height / 200);
    EXPECT_MATCHES_STORED_IMAGE(byShader, "batched_passengers");
}

TEST(BatchedGeoSprite, OnlyTheNamedGpusAreRefused) {
    struct Case {
        const char* device;
        const char* vendor;
        bool supported;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", true},
        {"PowerVR SGX 544MP", "Imagination Technologies", false},
        {"powervr sgx 540", "imagination", false},
        {"Mali-G76", "SGX Corp", true}, // the vendor's name alone does not refuse it
        {"VideoCore IV HW", "Broadcom", false},
        {"Adreno 640", "Vivante Corporation", false},
        {"GC1000 core", "VIVANTE", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FBatchedGeoSprite::IsSupported(c.device, c.vendor), c.supported) << c.device << " / " << c.vendor;
    }
}
