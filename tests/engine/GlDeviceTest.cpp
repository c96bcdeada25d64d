// The GL device drawing for real on an offscreen OpenGL ES 3 context: objects alike drawn together in one
// instanced call each where they stand, each camera starting from the blend its own objects ask for, and a blit
// into a texture leaving the screen as the target.

#include "engine/GlDevice.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "engine/OffscreenGlContext.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int Width = 64;
constexpr int Height = 32;

// A unit square (-0.5 .. 0.5) drawn by `shader` in `color`, at (x, y) scaled by `size`, on an engine layer.
GfxHandle Square(GlDevice& device, GfxHandle mesh, const char* shader, Color color, float x, float y, float size,
                 int layer) {
    GfxHandle material = device.CreateMaterial(device.FindShader(shader), 0);
    device.SetMaterialColor(material, device.PropertyToId("_Color"), color);
    device.SetMaterialRenderQueue(material, 3000);
    GfxHandle object = device.CreateObject(0, layer);
    device.SetObjectMesh(object, mesh);
    device.SetObjectMaterial(object, material);
    device.SetObjectPlacement(object, x, y, 0.0f, size, size);
    return object;
}

GfxHandle SquareMesh(GlDevice& device) {
    GfxHandle mesh = device.CreateMesh(false);
    const Vector3 v[4] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    const std::int32_t i[6] = {0, 1, 2, 2, 3, 0};
    device.SetMeshVertices(mesh, v, 4);
    device.SetMeshIndices(mesh, i, 6);
    return mesh;
}

// The screen's camera: one world unit a pixel, the origin at the centre.
CameraDesc Camera(int depth, std::uint32_t mask, bool clears) {
    CameraDesc c;
    c.enabled = true;
    c.clearsColor = clears;
    c.clearColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    c.cullingMask = mask;
    c.orthographicSize = Height / 2.0f;
    c.depth = depth;
    return c;
}

std::array<int, 3> Pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

void ExpectNear(std::array<int, 3> actual, std::array<int, 3> expected, const char* what) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)], 3) << what;
    }
}

} // namespace

TEST(GlDevice, DrawsObjectsAlikeInOneCallEachInItsPlaceAndColour) {
    [[maybe_unused]] LeakCheckPause pause;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    GlDevice device;
    device.SetCamera(0, Camera(0, 1u, true));
    GfxHandle mesh = SquareMesh(device);
    // Left to right: red, green (drawn with the red one), then a blue one in another shader between them and a
    // yellow one alike the first two, which must wait for its own call to stay above the blue.
    Square(device, mesh, "Corvane/SolidColored", Color(1, 0, 0, 1), -24, 0, 8, 0);
    Square(device, mesh, "Corvane/SolidColored", Color(0, 1, 0, 1), -8, 0, 8, 0);
    Square(device, mesh, "AlphaFringeInstanced", Color(0, 0, 1, 1), 12, 0, 16, 0);
    Square(device, mesh, "Corvane/SolidColored", Color(1, 1, 0, 1), 12, 0, 8, 0);
    device.Render(Width, Height);
    EXPECT_EQ(device.DrawCallCount(), 3);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(device.ReadPixels(0, 0, Width, Height, rgba));
    ExpectNear(Pixel(rgba, 8, 16), {255, 0, 0}, "the first square");
    ExpectNear(Pixel(rgba, 24, 16), {0, 255, 0}, "the second square, same call");
    ExpectNear(Pixel(rgba, 38, 16), {0, 0, 255}, "the blue square's rim");
    ExpectNear(Pixel(rgba, 32 + 12, 16 + 2), {255, 255, 0}, "the last square over the blue one");
    ExpectNear(Pixel(rgba, 2, 2), {128, 128, 128}, "the background");
}

TEST(GlDevice, ACameraDoesNotInheritTheBlendOfTheCameraBefore) {
    [[maybe_unused]] LeakCheckPause pause;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    GlDevice device;
    device.SetCamera(0, Camera(0, 1u, true));
    device.SetCamera(1, Camera(1, 2u, false));
    GfxHandle mesh = SquareMesh(device);
    // Camera 0 ends on an additive object (white added: white); camera 1 draws half-transparent red over the grey.
    Square(device, mesh, "Corvane/Additive", Color(1, 1, 1, 1), -16, 0, 8, 0);
    Square(device, mesh, "Corvane/SolidColored", Color(1, 0, 0, 0.5f), 16, 0, 8, 1);
    device.Render(Width, Height);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(device.ReadPixels(0, 0, Width, Height, rgba));
    ExpectNear(Pixel(rgba, 16, 16), {255, 255, 255}, "the additive square");
    // Alpha blended: grey x 0.5 + red x 0.5. Left additive it would be grey + red x 0.5: (255, 128, 128).
    ExpectNear(Pixel(rgba, 48, 16), {191, 64, 64}, "the red square over the grey");
}

TEST(GlDevice, ABlitLeavesTheScreenAsTheTargetSoTheHostsClearMissesTheTexture) {
    [[maybe_unused]] LeakCheckPause pause;
    OffscreenGlContext gl(Width, Height);
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    GlDevice device;
    // White through the copy into a texture, drawn outside a frame (as the sandbox grid's water mask is made).
    const GfxHandle texture = device.CreateRenderTexture(8, 8);
    const GfxHandle copy = device.CreateMaterial(device.FindShader("Corvane/BlitCopy"), 0);
    ASSERT_TRUE(device.Blit(0, texture, copy, 0));
    // The host clears whatever is bound before it renders the next frame.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(device.ReadRenderTexture(texture, 0, 0, 8, 8, rgba));
    EXPECT_EQ(rgba[3], 255) << "the texture keeps what the blit drew";
    EXPECT_EQ(rgba[0], 255);
    device.DestroyMaterial(copy);
    device.DestroyTexture(texture);
}
