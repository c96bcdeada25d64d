/*
 * Starts Corvane on fake engine parts, advances it a frame at a time, and supplies a small node
 * whose mesh writes can be read back. SetUp installs the device, screen and time before
 * Corvane::Init runs, and TearDown takes Corvane down before those parts are replaced. In between,
 * a test changes input or nodes, calls Frame, and inspects the device or a log. TestQuadNode joins
 * the same frame through a stage, writing its quads into the layer it was given.
 */
#pragma once
// A running framework over a recording device, a 1280 x 720 screen and the game's parameters; everything global
// it touches is put back when it goes.

#include "engine/Engine.h"
#include "engine/RecordingDevice.h"
#include "framework/Corvane.h"
#include "framework/FFacetNode.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FScreen.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "framework/FTouchManager.h"

#include <gtest/gtest.h>
#include <memory>

inline CorvaneParams GameCorvaneParams() {
    CorvaneParams p(true, true, false, false, true);
    p.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "sd");
    p.AddResolutionLevel(2048.0f, 2.0f, 2.0f, "hd");
    p.backgroundColor = Color::White();
    return p;
}

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mesh pools from empty, whatever an earlier test in this process left in them.
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        device = std::make_shared<RecordingDevice>();
        Engine::Get().SetGraphics(device);
        // At 1280 pixels the parameters choose the 1024 level with lerp on, so the display scale
        // in these tests is 1280 / 1024 = 1.25.
        engineScreen = std::make_shared<NullScreen>(1280, 720);
        Engine::Get().SetScreen(engineScreen);
        Engine::Get().Time().SetDeltaTime(1.0f / 60.0f);
        corvane = std::make_unique<Corvane>();
        corvane->Init(GameCorvaneParams());
    }
    void TearDown() override {
        // Corvane goes first, while the device and screen it was started with are still installed.
        corvane.reset();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        // These switches are static, so a value set by one test would carry over into the next.
        FTouchManager::shouldMouseEmulateTouch = true;
        FTouchManager::isEnabled = true;
        FScreen::deviceOrientationOverride = 0;
        Engine::Get().Input() = EngineInput();
        Engine::Get().Time() = EngineTime();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        Engine::Get().SetGraphics(nullptr);
    }
    // One engine frame: update, late update, drawing.
    void Frame() {
        EngineTime& t = Engine::Get().Time();
        t.BeginFrame(1.0f / 60.0f);
        corvane->Update();
        corvane->LateUpdate();
        device->Render(1280, 720);
        // Input advances last, so a press or position set before Frame is still there for the
        // Update above.
        Engine::Get().Input().BeginFrame();
    }

    std::shared_ptr<RecordingDevice> device;
    std::shared_ptr<NullScreen> engineScreen;
    std::unique_ptr<Corvane> corvane;
};

// A node of `quads` quads in one context; writes them where it moved to, in its colour.
class TestQuadNode : public FFacetNode {
public:
    TestQuadNode(int partitionId, const FFacetRenderContext& context, int quads) { Init(partitionId, context, quads); }

    // Facets are requested while the partition is being rebuilt; outside a rebuild the call does
    // nothing.
    void ReserveFacets() override {
        if (IsPartitionRebuilding()) {
            UpdateFacets();
        }
    }
    void Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) override {
        if (!_needsRedraw) {
            return;
        }
        _needsRedraw = false;
        UpdateDepthMatrixAlpha(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
        // Counted before the layer check, so a redraw that finds no layer yet still counts.
        ++writes;
        // Without a layer, a facet index of at least 0 and a vertex array there is nowhere to
        // write.
        if (!_renderLayer || _firstFacetIndex < 0 || !_renderLayer->vertices()) {
            return;
        }
        Vector3* v = _renderLayer->vertices();
        Color32* c = _renderLayer->colors();
        for (int q = 0; q < _facetCount; ++q) {
            for (int k = 0; k < 4; ++k) {
                // Four vertices per quad: with first facet 3, q = 1 and k = 2 this is (3 + 1) * 4
                // + 2 = 18.
                const int at = (_firstFacetIndex + q) * 4 + k;
                // The local points alternate between (0,0) and (1,0), enough to show where the
                // matrix moved the node, though the quad has no height.
                v[at] = _concatenatedMatrix.GetVector3FromLocalVector2({static_cast<float>(k & 1), 0.0f}, 0.0f);
                c[at] = color;
            }
        }
        // The arrays were written directly, so the layer has to be told that they changed.
        _renderLayer->HandleVertsChange();
    }
    int writes = 0;
    Color32 color{255, 0, 0, 255};
};
