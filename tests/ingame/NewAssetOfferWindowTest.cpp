// The weekly upgrade offer in the running application (the real host, SDL's offscreen driver and GL window, a
// london game) driven by SDL mouse events: at a week's start the drawn offer opens on a beat of the music, a click
// on an offered upgrade flies its disc to its toolbar button, and the button's count rises when the disc lands.
//
// The application gets an audio clock that runs, as the executable's sound device gives it: an offline output
// pumped with the frames. Without one the audio clock stands at 0, no pulse comes, and the game clock (locked to
// the pulses) stays at 05:00 of the first day until the audio hub takes the device for halted and fakes a clock.

#include "WindowTestHost.h"
#include "engine/AudioOutput.h"
#include "engine/Engine.h"
#include "ingame/AnimatedAssetCircle.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/NewAssetButton.h"
#include "ingame/NewAssetOfferScreen.h"
#include "ingame/NewAssetPanel.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/network/AssetDatabase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class NewAssetOfferWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.runAudioClock = true;
        StartApp(options);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        pulseConnection =
            AudioSystem::Active().SignalPulse.Connect([this](double t, int, int) { pulses.push_back(t); });
    }
    void TearDown() override {
        pulseConnection.Disconnect();
        AppWindowTest::TearDown();
    }
    void Frame() { Frames(1); }
    template <class Condition> bool RunUntil(Condition done, float seconds) {
        return FramesUntil(done, static_cast<int>(seconds * 60.0f));
    }
    void Press(SDL_Point at) {
        Motion(at);
        Frames(2);
        Button(true, at);
        Frames(1);
    }

    NewAssetOfferScreen* Offer() const {
        return dynamic_cast<NewAssetOfferScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::NewAsset));
    }
    AssetPanel& Toolbar() const { return dynamic_cast<HudScreen&>(*game->Hud()).GetAssetPanel(); }

    Connection pulseConnection;
    std::vector<double> pulses; // the DSP times of the music's pulses, as announced ahead of them
};

} // namespace

TEST_F(NewAssetOfferWindowTest, TheGameClockRunsOnTheMusicsPulses) {
    const Clock& clock = game->GetCity().Clock();
    // The clock starts on the second pulse, before the hub would take a still audio clock for a halted device
    // (90 frames) and fake one from the frame time.
    ASSERT_TRUE(RunUntil([&] { return clock.Time() > Clock::CityStartTime; }, 1.4f))
        << "the clock never started; pulses announced: " << pulses.size();
    const float started = clock.Time();
    Seconds(5.0f);
    // Five seconds of play are five seconds of the clock (six game hours), give or take the drift correction.
    EXPECT_NEAR(clock.Time() - started, 5.0f, 0.5f);
    EXPECT_GE(pulses.size(), 6u);
    EXPECT_FALSE((**log).Contains("Audio thread halted")) << "the music ran on the hub's fake clock";
}

TEST_F(NewAssetOfferWindowTest, AClickedOfferFliesToItsToolbarButtonWhoseCountRisesWhenItLands) {
    Clock& clock = game->GetCity().Clock();
    ASSERT_TRUE(RunUntil([&] { return clock.Time() > Clock::CityStartTime; }, 10.0f));
    NewAssetOfferScreen* offer = Offer();
    ASSERT_NE(offer, nullptr);
    // The empty days are skipped, as the tutorial does: whole days, to the week's last day.
    clock.SkipToEndOfWeek();
    ASSERT_EQ(game->Screen(), GameScreen::None);

    // The offer opens on a beat: in the frame whose stretch of the audio clock holds a pulse.
    const AudioSystem& hub = AudioSystem::Active();
    double frameStart = hub.DspTime();
    bool opened = false;
    for (int i = 0; i < 60 * 30 && !opened; ++i) {
        frameStart = hub.DspTime();
        Frame();
        opened = game->Screen() == GameScreen::NewAsset;
    }
    ASSERT_TRUE(opened) << clock.Time() << " day " << clock.Day() << " h " << game->LastHourScheduled() << " pending "
                        << game->PendingAssetCount() << " w " << game->LastWeekAwardsProcessed() << " sched "
                        << static_cast<int>(game->ScheduledScreen()) << " locked " << game->IsLocked() << " over "
                        << game->IsOver();
    const double frameEnd = hub.DspTime();
    EXPECT_TRUE(std::any_of(pulses.begin(), pulses.end(), [&](double t) { return t > frameStart && t <= frameEnd; }))
        << "opened between " << frameStart << " and " << frameEnd;
    EXPECT_EQ(clock.Week(), 1);
    EXPECT_TRUE(game->IsPaused());
    Seconds(1.0f); // the screen comes in

    // The week starts with the locomotive row.
    NewAssetPanel* row = offer->Row();
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->Buttons().empty());
    NewAssetButton& offered = *row->Buttons().front();
    const AssetType type = offered.Type();
    const int granted = offered.Count();
    EXPECT_TRUE(Asset::IsLocomotive(type));
    AssetButton* target = Toolbar().GetButton(type);
    ASSERT_NE(target, nullptr);
    const int held = game->Assets().GetAvailableAssets(type);
    const int shown = target->VisibleCount();
    ASSERT_EQ(shown, held);

    // (The row is made again after the choice: the button is not used past the click.)
    const SDL_Point onOffer = Pixel(offered.LocalToGlobal(Vector2()));
    Press(onOffer);
    ASSERT_EQ(offer->FlightCount(), 0u);
    Button(false, onOffer);
    Frame();
    // Taken: the inventory has it at once; the disc is on its way and the button waits for it.
    ASSERT_EQ(game->Assets().GetAvailableAssets(type), held + granted);
    ASSERT_EQ(offer->FlightCount(), 1u);
    EXPECT_TRUE(target->IsFrozen());
    EXPECT_EQ(target->VisibleCount(), shown);

    // The disc nears the button frame by frame.
    const Vector2 goal = target->NewAssetPosition();
    float lastDistance = -1.0f;
    for (int i = 0; i < 60 && offer->FlightCount() > 0; ++i) {
        std::vector<float> distances;
        for (const auto& flight : offer->Flights()) {
            distances.push_back(Vector2::Distance(flight->LocalToGlobal(Vector2()), goal));
        }
        if (!distances.empty()) {
            if (lastDistance >= 0.0f) {
                EXPECT_LE(distances.front(), lastDistance + 0.01f);
            }
            lastDistance = distances.front();
            if (target->IsFrozen()) {
                EXPECT_EQ(target->VisibleCount(), shown);
            }
        }
        Frame();
    }
    EXPECT_EQ(offer->FlightCount(), 0u);
    EXPECT_GE(lastDistance, 0.0f);
    EXPECT_LT(lastDistance, 5.0f);
    Seconds(0.2f);
    EXPECT_FALSE(target->IsFrozen());
    EXPECT_EQ(target->Count(), held + granted);
    EXPECT_EQ(target->VisibleCount(), held + granted);

    // The next row is the week's upgrade; taking it closes the offer and the week goes on.
    ASSERT_EQ(game->Screen(), GameScreen::NewAsset);
    row = offer->Row();
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->Buttons().empty());
    NewAssetButton& upgrade = *row->Buttons().front();
    const SDL_Point at = Pixel(upgrade.LocalToGlobal(Vector2()));
    Press(at);
    Button(false, at);
    Frame();
    Seconds(1.0f);
    EXPECT_EQ(game->Screen(), GameScreen::None);
    EXPECT_EQ(game->PendingAssetCount(), 0);
    const float resumed = clock.Time();
    Seconds(2.0f);
    EXPECT_GT(clock.Time(), resumed + 1.0f);
}
