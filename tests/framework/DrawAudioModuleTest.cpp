// A stream drawn on screen for real on an offscreen OpenGL ES 3 context: the waveform of one buffer of a sine as
// a ribbon widening from left to right and changing colour, and the spectrum of the same buffer through an FFT
// module, compared with tests/data/draw_audio.png (QUELMIR_UPDATE_IMAGES=1 writes it anew).

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "audio/TWKInfo.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/DrawAudioModule.h"
#include "framework/FStage.h"
#include "framework/Scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int Width = 320;
constexpr int Height = 180;

// The given number of whole periods at amplitude 0.8. The phase is i / frames, so the last value
// lies one step before the end of the final period and a repeat would join without a doubled
// sample.
std::vector<float> Sine(int frames, double cycles) {
    std::vector<float> values(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        values[static_cast<std::size_t>(i)] =
            static_cast<float>(0.8 * std::sin(2.0 * std::numbers::pi * cycles * i / frames));
    }
    return values;
}

} // namespace

TEST(DrawAudioModuleGl, WaveformAndSpectrumAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    OffscreenGlContext gl(Width, Height);
    // The skip returns from the test, so no device is made and no GL call happens without a
    // context.
    if (!gl.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    auto device = std::make_shared<GlDevice>();
    // Asked first, so that a shader that does not compile is reported as such and not as a
    // differing picture.
    ASSERT_TRUE(device->ShaderCompiled("Corvane/SolidColored"));
    Engine::Get().SetGraphics(device);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(Width, Height));
    PngImage image;
    {
        // The inner scope ends corvane, the scene and both modules while the device is still set
        // in the engine.
        Corvane corvane;
        CorvaneParams params(true, true, false, false, true);
        // The level is as long as the screen is wide, at scale 1, so a point is a pixel and the
        // offsets below can be read as pixels.
        params.AddResolutionLevel(static_cast<float>(Width), 1.0f, 1.0f, "sd");
        params.backgroundColor = Color(0.12f, 0.12f, 0.14f, 1.0f);
        corvane.Init(params);
        Scene scene;
        const int frames = Tonwerk::TWKInfo::AudioBufferSizePerChannel();
        Tonwerk::TWKAudioThreadStreamProxy stream(frames, 1, "scope");

        DrawAudioModule wave;
        wave.startColor = Color32(80, 200, 255, 255);
        wave.endColor = Color32(255, 120, 60, 255);
        wave.lineWidthStart = 1.0f;
        wave.lineWidthEnd = 6.0f;
        // The buffer is spread over 300 points from x = -150, which leaves 10 at either side of
        // the 320-pixel picture.
        wave.xFactor = 300.0f / static_cast<float>(frames);
        wave.yFactor = 40.0f;
        wave.Start(scene.CityStage(), 0, Vector2(-150.0f, 35.0f));
        wave.Observe(&stream);

        Tonwerk::FFTModule::Settings settings;
        settings.fromFrequency = 0;
        settings.toFrequency = 2000;
        Tonwerk::FFTModule fft(settings);
        DrawFFTModule spectrum(fft);
        spectrum.startColor = spectrum.endColor = Color32(120, 255, 140, 255);
        spectrum.lineWidthStart = spectrum.lineWidthEnd = 2.0f;
        // The distance between the first and last bin is divided out, so the spectrum is as wide
        // as the waveform whatever the number of bins.
        spectrum.xFactor = 300.0f / static_cast<float>(fft.LastOutputBinIndex - fft.FirstOutputBinIndex);
        spectrum.yFactor = 0.2f;
        spectrum.Start(scene.CityStage(), 0, Vector2(-150.0f, -80.0f));
        spectrum.Observe(&stream);

        const auto values = Sine(frames, 6.0);
        // One broadcast reaches both observers, so both pictures show the same buffer. The updates
        // come after it, because they make the points from what was received.
        stream.BroadcastStream(values.data(), 0, false);
        wave.Update();
        spectrum.Update();
        ASSERT_EQ(wave.Points().size(), static_cast<std::size_t>(frames));
        // Six periods put the first peak a quarter period in, at frames / 24, where y is 0.8 x 40
        // = 32. The tolerance covers the whole-number division: for 1024 frames, index 42 gives
        // about 31.99. The y does not include the 35 passed to Start.
        EXPECT_NEAR(wave.Points()[static_cast<std::size_t>(frames / 24)].y, 40.0f * 0.8f, 0.5f);

        Engine::Get().Time().BeginFrame(1.0f / 60.0f);
        corvane.Update();
        corvane.LateUpdate();
        device->Render(Width, Height);
        image.width = Width;
        image.height = Height;
        // Read back before anything is torn down, since the pixels exist only in the context.
        ASSERT_TRUE(device->ReadPixels(0, 0, Width, Height, image.rgba));
        // Both modules let go of the stream while it still exists.
        wave.Observe(nullptr);
        spectrum.Observe(nullptr);
    }
    // The engine gives up its share of the device first, so the reset below can drop the last one
    // while the GL context, declared earlier, is still alive.
    Engine::Get().SetGraphics(nullptr);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
    device.reset();
    EXPECT_MATCHES_STORED_IMAGE(image, "draw_audio");
}
