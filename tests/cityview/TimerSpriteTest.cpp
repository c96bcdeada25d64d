// The station countdown drawn by its shader: which segments it draws at a completion, and what the pie looks
// like at several completions on a real GL context.

#include "cityview/TimerSpriteBatched.h"

#include "../framework/FrameworkTestSupport.h"
#include "../framework/GlFrameworkSupport.h"
#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "base/Constants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FShader.h"

#include <SDL.h>
#include <cmath>
#include <vector>

namespace {

class TimerSpriteTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        stage = std::make_unique<FStage>("s");
        partition = stage->renderer().AddPartition("timers", true, -1);
        corvane->AddStage(stage.get());
    }
    void TearDown() override {
        stage->RemoveAllChildren();
        corvane->RemoveStage(stage.get());
        stage.reset();
        FInstancedGeoSprite::ClearLayerPool();
        FGeoMeshes::Clear();
        FrameworkTest::TearDown();
    }
    float Value(const TimerSpriteBatched& timer, const char* name) const {
        return device->Material(timer.Sprite().GeoLayer()->Material())->Float(device->PropertyToId(name));
    }

    std::unique_ptr<FStage> stage;
    int partition = -1;
};

} // namespace

TEST_F(TimerSpriteTest, DrawsTheSegmentsReachedTheLastOnePartly) {
    TimerSpriteBatched timer({0.0f, 0.0f}, 45.0f, partition, 0);
    ASSERT_EQ(timer.TotalSegments(), 2 * Constants::CIRCLE_RESOLUTION);
    // Off the stage nothing is drawn yet; joining applies the completion it has.
    timer.ForceCompletion(0.5f);
    EXPECT_EQ(timer.DrawnTriangles(), -1);
    stage->AddChild(&timer);
    const struct {
        float completion;
        int triangles;
        float segment;
    } cases[] = {
        {0.5f, 33, 32.0f},     // a whole segment reached: the next one drawn, the shader cuts it at its start
        {0.01f, 1, 0.64f},     // the first segment, partly
        {0.26f, 17, 16.64f},   // sixteen whole and the seventeenth partly
        {0.999f, 64, 63.936f}, // every segment
        {1.0f, 64, 64.0f},     // full: no segment past the last
    };
    for (const auto& c : cases) {
        timer.SetCompletion(c.completion);
        EXPECT_EQ(timer.DrawnTriangles(), c.triangles) << c.completion;
        EXPECT_NEAR(Value(timer, "_CurrentSegment"), c.segment, 1e-3f) << c.completion;
        EXPECT_EQ(Value(timer, "_Segments"), 64.0f);
        const auto* mesh = device->Data(device->Object(timer.Sprite().GeoLayer()->Object())->mesh);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->indices.size(), static_cast<std::size_t>(c.triangles) * 3) << c.completion;
    }
    // The pie darkens as it runs, the centre and the ring alike while the centre is solid.
    const Color alpha = device->Material(timer.Sprite().GeoLayer()->Material())
                            ->ColorValue(device->PropertyToId("_Alpha"), Color::White());
    EXPECT_NEAR(alpha.r, 229.0f / 255.0f, 1e-5f);
    EXPECT_NEAR(alpha.g, 229.0f / 255.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Value(timer, "_OuterRadius"), 0.8f);
    // The disc's mesh maps onto the texture's square and numbers its rim.
    const auto* mesh = device->Data(device->Object(timer.Sprite().GeoLayer()->Object())->mesh);
    ASSERT_EQ(mesh->uv2s.size(), 65u);
    EXPECT_FLOAT_EQ(mesh->uv2s[0][2], 0.0f); // the centre
    EXPECT_FLOAT_EQ(mesh->uv2s[1][2], 1.0f);
    EXPECT_FLOAT_EQ(mesh->uv2s[5][3], 4.0f);
    EXPECT_NEAR(mesh->uvs[1].x, 0.0f, 1e-5f); // rim vertex 0 at the disc's left
    EXPECT_NEAR(mesh->uvs[1].y, 0.5f, 1e-5f);
    // An empty timer costs no draw call.
    timer.SetCompletion(0.0f);
    Frame();
    EXPECT_FALSE(timer.Sprite().Renderer());
    stage->RemoveChild(&timer);
}

TEST_F(TimerSpriteTest, EveryTimerSharesTheShaderAndTheTexture) {
    TimerSpriteBatched first({0.0f, 0.0f}, 45.0f, partition, 0);
    TimerSpriteBatched second({100.0f, 0.0f}, 45.0f, partition, 0);
    stage->AddChild(&first);
    stage->AddChild(&second);
    first.SetCompletion(0.3f);
    second.SetCompletion(0.3f);
    const FShader* shader = FShader::CreateShader("StationTimer", device->FindShader("StationTimer"));
    EXPECT_EQ(FShader::CreateShader("StationTimer", 0), shader);
    EXPECT_EQ(first.Sprite().GeoLayer()->Shader(), shader->shader);
    const GfxHandle texture = TimerSpriteBatched::Texture(*device);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(device->Material(first.Sprite().GeoLayer()->Material())->texture, texture);
    EXPECT_EQ(device->Material(second.Sprite().GeoLayer()->Material())->texture, texture);
    EXPECT_EQ(device->Texture(texture)->width, TimerSpriteBatched::TextureSize);
    stage->RemoveAllChildren();
}

TEST(TimerSpriteGl, PiesAtSeveralCompletionsAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    const int savedResolution = Constants::CIRCLE_RESOLUTION;
    Constants::CIRCLE_RESOLUTION = Constants::DEFAULT_CIRCLE_RESOLUTION;
    PngImage image;
    {
        GlFramework gl(400, 100, Color(0.96f, 0.95f, 0.93f, 1.0f));
        if (!gl.Ok()) {
            Constants::CIRCLE_RESOLUTION = savedResolution;
            GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
        }
        ASSERT_TRUE(gl.device->ShaderCompiled("StationTimer"));
        FStage stage("timers");
        const int partition = stage.renderer().AddPartition("timers", true, -1);
        gl.corvane->AddStage(&stage);
        // Left to right: a sliver, a quarter and a bit, two thirds, nearly full, full; then one running back
        // with its centre half faded (the ring shows) and one faded out.
        const float completions[] = {0.04f, 0.3f, 0.66f, 0.97f, 1.0f, 0.6f, 0.6f};
        std::vector<std::unique_ptr<TimerSpriteBatched>> timers;
        for (int i = 0; i < 7; ++i) {
            auto timer = std::make_unique<TimerSpriteBatched>(Vector2(-168.0f + 56.0f * static_cast<float>(i), 0.0f),
                                                              24.0f, partition, 0);
            stage.AddChild(timer.get());
            timer->ForceCompletion(completions[i]);
            timers.push_back(std::move(timer));
        }
        timers[5]->SetCentreSpriteAlpha(0.5f);
        timers[6]->SetCentreSpriteAlpha(0.0f);
        EXPECT_TRUE(gl.Draw(image));
        stage.RemoveAllChildren();
        gl.corvane->RemoveStage(&stage);
    }
    Constants::CIRCLE_RESOLUTION = savedResolution;
    EXPECT_MATCHES_STORED_IMAGE(image, "station_timers");
}
