#pragma once
// A running framework with the game's scene over the recording device, a hub of its own that records the
// interface's sound events, and a mouse that moves in interface points (origin at the screen centre, y up).
// Contexts listed in `contexts` are arbitrated in the frame's early update, as their panels would.

#include "../framework/FrameworkTestSupport.h"
#include "TestSupport.h"
#include "engine/TweenManager.h"
#include "framework/Scene.h"
#include "music/AudioEvent.h"
#include "music/AudioEventFilter.h"
#include "music/AudioSystem.h"
#include "ui/ButtonContext.h"

#include <memory>
#include <vector>

class UiTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        scene = std::make_unique<Scene>();
        hub = std::make_unique<AudioSystem>();
        hub->Start(false);
        early = corvane->SignalEarlyUpdate.Connect([this] {
            for (ButtonContext* c : contexts) {
                c->Update();
            }
        });
        Engine::Get().Input().SetMousePresent(true);
    }
    void TearDown() override {
        early.Disconnect();
        contexts.clear();
        TweenManager::Instance().StopAll();
        TweenManager::Instance().Update(0.0f);
        ButtonContext::ClearHandledKeys();
        hub.reset();
        scene.reset();
        FrameworkTest::TearDown();
    }

    // One frame as the application runs it: touches, early update, update, the tweens, the end of the frame.
    void Step(float dt = 1.0f / 60.0f) {
        EngineTime& t = Engine::Get().Time();
        t.BeginFrame(dt);
        corvane->Update();
        TweenManager::Instance().Update(dt);
        corvane->LateUpdate();
        ButtonContext::ClearHandledKeys();
        Engine::Get().Input().BeginFrame();
    }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            Step();
        }
    }
    // The screen is 1280 x 720 pixels, 1.25 pixels a point, origin bottom-left in pixels.
    static void MoveMouse(float x, float y) {
        Engine::Get().Input().SetMousePosition(640.0f + x * 1.25f, 360.0f + y * 1.25f);
    }
    static void MouseDown() { Engine::Get().Input().MouseButtonDown(); }
    static void MouseUp() { Engine::Get().Input().MouseButtonUp(); }
    void Tap(float x, float y) {
        MoveMouse(x, y);
        Step();
        MouseDown();
        Step();
        MouseUp();
        Step();
    }

    FStage& Stage() { return scene->OverlayStage(); }

    // The interface sounds scheduled since the last call, in order.
    std::vector<UIEventType> TakeSounds() {
        std::vector<UIEventType> out;
        for (const auto& e :
             hub->GetEvents(0.0, nextEventId, AudioEventFilter(AudioEventType::UserInterface), nullptr)) {
            out.push_back(e->UIEventType());
            nextEventId = std::max(nextEventId, e->Id() + 1);
        }
        return out;
    }
    std::vector<UIAudioProfile> TakeProfiles() {
        std::vector<UIAudioProfile> out;
        for (const auto& e :
             hub->GetEvents(0.0, nextEventId, AudioEventFilter(AudioEventType::UserInterface), nullptr)) {
            out.push_back(e->UIAudioProfile());
            nextEventId = std::max(nextEventId, e->Id() + 1);
        }
        return out;
    }

    GlobalStateGuard guard;
    LogCapture engineLog;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<AudioSystem> hub;
    std::vector<ButtonContext*> contexts;
    Connection early;
    int nextEventId = 0;
};
