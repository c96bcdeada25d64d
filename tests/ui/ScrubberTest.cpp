// The replay timeline: playing to the end, pausing, dragging the cursor with the finger's offset kept, the
// mirrored form, and the played bar's mesh edited in place.

#include "ui/Scrubber.h"

#include "UiTestSupport.h"
#include "framework/FGeo.h"
#include "framework/FStage.h"

#include <gtest/gtest.h>

namespace {

class ScrubberTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scrubber = std::make_unique<Scrubber>(nullptr, 400.0f, false);
        scrubber->SetPosition(100.0f, -50.0f);
        Stage().AddChild(scrubber.get());
        scrubber->SignalStop.Connect([this](Scrubber&) { ++stops; });
        scrubber->SignalPause.Connect([this](Scrubber&) { ++pauses; });
        scrubber->SignalPosition.Connect([this](Scrubber&, float p) { heard.push_back(p); });
    }
    void TearDown() override {
        scrubber.reset();
        UiTest::TearDown();
    }
    // Tweens only, in steps of a frame.
    void Play(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 1.0f / 60.0f) {
            TweenManager::Instance().Update(1.0f / 60.0f);
        }
    }
    float PlayedEnd() const {
        const FGeo& geo = scrubber->PlayedGeo();
        return scrubber->IsReverse() ? geo.vertices()[0].x : geo.vertices()[1].x;
    }

    std::unique_ptr<Scrubber> scrubber;
    int stops = 0;
    int pauses = 0;
    std::vector<float> heard;
};

TEST_F(ScrubberTest, PlaysTheRestOfTheRunAtTheWholeRunsSpeedAndStopsOnce) {
    scrubber->SetCursorPosition(0.25f);
    scrubber->Play(10.0f);
    Play(7.4f);
    EXPECT_LT(scrubber->CursorPosition(), 1.0f);
    EXPECT_EQ(stops, 0);
    Play(0.2f);
    EXPECT_EQ(scrubber->CursorPosition(), 1.0f);
    EXPECT_EQ(stops, 1);
    Play(1.0f);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(scrubber->IsPlaying());

    // At the end a new play starts from 0 and takes the whole run.
    heard.clear();
    scrubber->Play(2.0f);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), 0.0f);
    Play(1.0f);
    EXPECT_NEAR(scrubber->CursorPosition(), 0.5f, 0.02f);
}

TEST_F(ScrubberTest, PressingTheCursorPausesAndTheDragKeepsTheFingersOffset) {
    scrubber->SetCursorPosition(0.5f);
    scrubber->Play(10.0f);
    Play(0.5f);
    const float at = scrubber->CursorPosition();
    // The cursor's centre is at x = 100 - 200 + 400 x at; the finger lands 6 to its right.
    const float cursorX = 100.0f - 200.0f + 400.0f * at;
    scrubber->OnCursorPress({cursorX + 6.0f, -50.0f});
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(scrubber->IsPlaying());
    Play(1.0f);
    EXPECT_EQ(scrubber->CursorPosition(), at);

    // Moving the finger 40 right moves the cursor 40 right: a tenth of the bar.
    scrubber->OnCursorMove({cursorX + 46.0f, -50.0f});
    EXPECT_NEAR(scrubber->CursorPosition(), at + 0.1f, 1e-5f);
    // Beyond either end the position stops at 0 or 1.
    scrubber->OnCursorMove({1000.0f, -50.0f});
    EXPECT_EQ(scrubber->CursorPosition(), 1.0f);
    scrubber->OnCursorMove({-1000.0f, -50.0f});
    EXPECT_EQ(scrubber->CursorPosition(), 0.0f);
    // A pause with nothing playing still tells the listeners.
    scrubber->Pause();
    EXPECT_EQ(pauses, 2);
}

TEST_F(ScrubberTest, TheFingerDragsTheCursorThroughTheTouchDispatch) {
    // The cursor stands at the bar's left end, x = -100; the finger lands 3 right of its middle.
    Step();
    MoveMouse(-97.0f, -50.0f);
    Step();
    MouseDown();
    Step();
    EXPECT_EQ(pauses, 1);
    MoveMouse(3.0f, -50.0f);
    Step();
    EXPECT_NEAR(scrubber->CursorPosition(), 0.25f, 1e-4f);
    MoveMouse(900.0f, -50.0f); // off the cursor and past the end: the drag goes on, clamped
    Step();
    EXPECT_EQ(scrubber->CursorPosition(), 1.0f);
    MouseUp();
    Step();
    MoveMouse(0.0f, -50.0f);
    Step();
    EXPECT_EQ(scrubber->CursorPosition(), 1.0f);
}

TEST_F(ScrubberTest, ThePlayedBarEndsSixShortOfTheFarEndAndAMirroredOneRunsFromTheRight) {
    struct Case {
        bool reverse;
        float position;
        float cursorX;   // the cursor's x on the bar (its middle at 0)
        float playedEnd; // the played bar's moving end
    };
    const Case cases[] = {
        {false, 0.0f, -200.0f, -198.0f},
        {false, 1.0f, 200.0f, 194.0f},
        {true, 0.25f, 100.0f, 198.0f - 0.25f * 392.0f},
        {true, 1.0f, -200.0f, -194.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reverse << " " << c.position);
        Scrubber s(nullptr, 400.0f, c.reverse);
        s.SetCursorPosition(c.position);
        EXPECT_FLOAT_EQ(s.Cursor().x(), c.cursorX);
        const FGeo& geo = s.PlayedGeo();
        const float moving = c.reverse ? geo.vertices()[0].x : geo.vertices()[1].x;
        const float fixed = c.reverse ? geo.vertices()[1].x : geo.vertices()[0].x;
        EXPECT_FLOAT_EQ(moving, c.playedEnd);
        EXPECT_FLOAT_EQ(fixed, c.reverse ? 198.0f : -198.0f);
    }
}

TEST_F(ScrubberTest, TheBarMeshIsTwelveVerticesWithFringesOutward) {
    const std::shared_ptr<FGeo> geo = Scrubber::BuildTimelineGeo(-10.0f, 10.0f, 4.0f);
    ASSERT_EQ(geo->vertices().size(), 12u);
    EXPECT_EQ(geo->indices().size(), 14u * 3u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(geo->alphas()[i], i < 4 ? 255 : 0) << i;
        // Every fringe normal points away from the middle.
        const Vector2 v = geo->vertices()[i];
        const Vector2 n = geo->fringeNormals()[i];
        EXPECT_GE(Vector2::Dot(v, n), 0.0f) << i;
    }
    EXPECT_EQ(geo->fringeNormals()[4], Vector2(0.0f, 1.0f));
    EXPECT_EQ(geo->fringeNormals()[11], Vector2(0.0f, -1.0f));
}

} // namespace
