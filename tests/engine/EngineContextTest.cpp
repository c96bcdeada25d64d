#include "engine/Engine.h"

#include "TestSupport.h"
#include "engine/TweenManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A context is the engine of the thread that made it current, for the span of its scope (scopes nest), and of no
// other thread: its frame clock, audio output and tweens are its own, while it starts from the engine it was made
// from.
TEST(EngineContext, IsTheCurrentEngineOfItsThreadOnlyWithinItsScope) {
    Engine& process = Engine::Get();
    FrameScope frames;
    process.Time().SetFrameCount(41);
    std::unique_ptr<Engine> outer = Engine::CreateContext();
    std::unique_ptr<Engine> inner = Engine::CreateContext();
    EXPECT_EQ(outer->Time().FrameCount(), 41);
    EXPECT_NE(&outer->Audio(), &process.Audio());
    EXPECT_EQ(&outer->Graphics(), &process.Graphics());
    EXPECT_EQ(&outer->Log(), &process.Log());
    EXPECT_EQ(outer->GetResources().Root(), process.GetResources().Root());
    {
        Engine::Scope first(*outer);
        EXPECT_EQ(&Engine::Get(), outer.get());
        EXPECT_EQ(&Engine::Process(), &process);
        Engine::Get().Time().SetFrameCount(7);
        TweenManager& outerTweens = TweenManager::Instance();
        {
            Engine::Scope second(*inner);
            EXPECT_EQ(&Engine::Get(), inner.get());
            EXPECT_NE(&TweenManager::Instance(), &outerTweens);
        }
        EXPECT_EQ(&Engine::Get(), outer.get());
        EXPECT_EQ(&TweenManager::Instance(), &outerTweens);
        // Another thread still sees the process's engine and the application's tween manager.
        const Engine* seen = nullptr;
        const TweenManager* seenTweens = nullptr;
        std::thread([&] {
            seen = &Engine::Get();
            seenTweens = &TweenManager::Instance();
        }).join();
        EXPECT_EQ(seen, &process);
        EXPECT_NE(seenTweens, &outerTweens);
    }
    EXPECT_EQ(&Engine::Get(), &process);
    EXPECT_EQ(process.Time().FrameCount(), 41);
    EXPECT_EQ(outer->Time().FrameCount(), 7);
}

} // namespace
