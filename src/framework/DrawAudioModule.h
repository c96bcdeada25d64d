#pragma once
// Drawing a stream on screen: the waveform of the buffers handed over from the audio thread (one vertex per value,
// x spaced by `xFactor`, the value times `yFactor` up) as a ribbon whose width and colour run from the start to
// the end values; `DrawFFTModule` draws the band of an FFT module's spectrum instead. Without data the line lies
// flat. The ribbon is one dynamic engine mesh whose vertices are rewritten in place (no allocation per frame).

#include "audio/TWKAudioThreadStream.h"
#include "audio/TWKFFT.h"
#include "engine/Color.h"
#include "engine/GraphicsDevice.h"
#include "engine/Vector2.h"

#include <memory>
#include <vector>

class FStage;

class DrawAudioModule : public Tonwerk::ATWKChunkCopyClient {
public:
    DrawAudioModule();
    ~DrawAudioModule() override;
    DrawAudioModule(const DrawAudioModule&) = delete;
    DrawAudioModule& operator=(const DrawAudioModule&) = delete;

    Color32 startColor{255, 255, 255, 255};
    Color32 endColor{255, 255, 255, 255};
    float lineWidthStart = 1.0f;
    float lineWidthEnd = 1.0f;
    float xFactor = 0.01f;
    float yFactor = 5.0f;
    bool handleNoMoreDataInStart = false;

    // The first-frame step: makes the ribbon under the stage, on engine layer `layer`, at (x, y).
    void Start(FStage& stage, int layer, Vector2 position);
    // The line's points (in the object's space), for tests.
    const std::vector<Vector2>& Points() const { return points; }

protected:
    void HandleAudioDataUpdate() override;
    void HandleNoMoreData() override;
    virtual int VertexCount() const;
    // Rewrites the ribbon from `points`.
    void Redraw();
    std::vector<Vector2> points;

private:
    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle mesh = 0;
    GfxHandle material = 0;
    GfxHandle object = 0;
    std::vector<Vector3> vertices;
    std::vector<Color32> colors;
};

class DrawFFTModule final : public DrawAudioModule {
public:
    explicit DrawFFTModule(Tonwerk::FFTModule& module) : fftModule(&module) {}

protected:
    void HandleAudioDataUpdate() override;
    void HandleNoMoreData() override;
    int VertexCount() const override;

private:
    Tonwerk::FFTModule* fftModule;
};
