#pragma once
// The front end run headless, frame by frame, with each frame's keys and text set on the engine's input before the
// game sees them, as the host would after reading SDL's events.

#include "MenuTestSupport.h"
#include "engine/Engine.h"

class KeyedMenuTest : public HeadlessMenuTest {
protected:
    void TearDown() override {
        Engine::Get().Input() = EngineInput();
        HeadlessMenuTest::TearDown();
    }
    template <typename F> void Frame(F input) {
        EngineInput& in = Engine::Get().Input();
        in.BeginFrame();
        input(in);
        Engine::Get().Time().BeginFrame(1.0f / 60.0f);
        main->FixedUpdate();
        main->Update();
        main->LateUpdate();
        main->EndOfFrame();
        in.ReleaseAll();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame([](EngineInput&) {});
        }
    }
};
