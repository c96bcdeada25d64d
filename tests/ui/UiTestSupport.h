#pragma once
// A running framework with the game's scene over the recording device, a hub of its own that records the
// interface's sound events, and a mouse that moves in interface points (origin at the screen centre, y up).
// Contexts listed in `contexts` are arbitrated in the frame's early update, as their panels would.

#include "../framework/FrameworkTestSupport.h"
#include "TestSupport.h"
#include "base/JSON.h"
#include "engine/TweenManager.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "music/AudioEvent.h"
#include "music/AudioEventFilter.h"
#include "music/AudioSystem.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"

#include <memory>
#include <vector>

// A touch target below every button, standing for the city's touch routing (priority -1): it takes every touch
// it is offered.
class CityTarget : public FSingleTouchableInterface {
public:
    int touchPriority() const override { return -1; }
    bool HandleSingleTouchBegan(const FTouch&) override {
        ++began;
        return true;
    }
    void HandleSingleTouchMoved(const FTouch&) override {}
    void HandleSingleTouchEnded(const FTouch&) override { ++ended; }
    void HandleSingleTouchCanceled(const FTouch&) override {}
    int began = 0;
    int ended = 0;
};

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

// With the game's locales and baked fonts loaded (skipped when the fonts are not baked), and Arabic, which the
// game leaves out as incomplete, added for the right-to-left cases.
class UiTextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        LocaleDatabase::Instance().Load();
        if (!LocaleDatabase::Instance().GetLocale("ar")) {
            std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::Load("Locales/ar"));
            ASSERT_TRUE(json);
            LocaleDatabase::Instance().AddLocale(Locale::FromJSON(*json));
        }
        fonts = std::make_unique<FontDatabase>();
        fonts->LoadFonts();
        if (!FontDatabase::Helvetica22Bold->GetFFont(*LocaleDatabase::Instance().FallbackLocale())) {
            GTEST_SKIP() << "the fonts are not baked";
        }
    }
    void TearDown() override {
        fonts.reset();
        UiTest::TearDown();
    }
    static std::shared_ptr<const Locale> LocaleOf(const char* id) { return LocaleDatabase::Instance().GetLocale(id); }
    // Makes `id` current without telling the localized objects.
    static void UseLocale(const char* id) { LocaleDatabase::Instance().SetCurrentLocale(LocaleOf(id)); }

    std::unique_ptr<FontDatabase> fonts;
};
