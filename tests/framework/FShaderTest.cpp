/*
 * Checks the shader registry, the scale handed to the alpha-fringe material, and start-up on a
 * device that lacks one program. The first two tests use the running fixture. The last calls
 * FShader::Init on its own device, so the failure can be caught without starting Corvane.
 */
#include "FrameworkTestSupport.h"
#include "framework/FGeoSprite.h"
#include "geometry/GeoFactory.h"

TEST_F(FrameworkTest, ShadersRegisterOnceWithTheirIndices) {
    EXPECT_EQ(FShader::Basic->index, 0);
    EXPECT_EQ(FShader::InstancedSprite->index, 9);
    EXPECT_EQ(FShader::AlphaFringe->index, 10);
    EXPECT_EQ(FShader::AlphaFringeMasked->index, 11);
    EXPECT_EQ(FShader::defaultShader, FShader::Basic);
    EXPECT_NE(dynamic_cast<AlphaFringeShader*>(FShader::AlphaFringe), nullptr);
    FShader* timer = FShader::CreateShader("StationTimer", 0);
    // Asking again for a known name returns the same object and leaves its index unchanged, so
    // repeated lookups don't register it twice.
    EXPECT_EQ(FShader::CreateShader("StationTimer", 0), timer);
    EXPECT_EQ(FShader::CreateShader("StationTimer", 0)->index, timer->index);
    // A second start-up finds the same registrations.
    corvane->Init(GameCorvaneParams());
    EXPECT_EQ(FShader::AlphaFringe->index, 10);
}

TEST_F(FrameworkTest, FringeScaleUndoesTheStageScaleAndTheDisplayScale) {
    FStage stage("s");
    int partition = stage.renderer().AddPartition("p", false, -1);
    corvane->AddStage(&stage);
    FGeoSprite sprite(GeoFactory::Instance().UnitSquare(), partition, 0);
    stage.AddChild(&sprite);
    stage.SetScale(2.0f);
    // The layer and its material values are read after a whole frame has run with the stage scale
    // already set.
    Frame();
    ASSERT_NE(sprite.renderLayer(), nullptr);
    const int id = device->PropertyToId("_fringeScale");
    const auto* material = device->Material(sprite.renderLayer()->material());
    // The stage scale of 2 gives 1 / 2, and the display scale is 1280 / 1024 = 1.25, so the value
    // is 0.5 / 1.25 = 0.4.
    EXPECT_FLOAT_EQ(material->Float(id), 0.5f / 1.25f);
    EXPECT_EQ(device->Texture(material->texture)->width, 16); // the white atlas
}

namespace {
// A device whose shader library lacks the alpha-fringe program.
class DeviceWithoutFringe final : public GraphicsDeviceBase {
public:
    std::string VersionText() const override { return "OpenGL ES 3.0 (test)"; }
    std::string DeviceName() const override { return "test"; }
    std::string VendorName() const override { return "test"; }
    GfxHandle FindShader(std::string_view name) override {
        // A zero handle means not found. Other names go to the base class, so Init can fail on
        // this one shader alone.
        return name == "Corvane/AlphaFringe" ? 0 : GraphicsDeviceBase::FindShader(name);
    }
    void Render(int, int) override {}
    bool ReadPixels(int, int, int, int, std::vector<std::uint8_t>&) override { return false; }

private:
    void OnMeshData(std::uint32_t, int, const void*, int) override {}
};
} // namespace

TEST(FShader, AMissingEngineShaderFailsStartUpWithItsName) {
    DeviceWithoutFringe device;
    try {
        FShader::Init(device);
        // FAIL returns from the test, so it is reached just when Init did not throw.
        FAIL() << "no exception";
    } catch (const CorvaneException& e) {
        EXPECT_STREQ(e.what(), "Couldn't find Corvane shader 'Corvane/AlphaFringe'");
    }
}
