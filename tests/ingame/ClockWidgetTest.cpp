// The clock of a london game's HUD: when it comes into view and starts its hourly sounds, the dial's daylight and
// weekday, the speed buttons pressed with the mouse through the game's touch routing and with the keys, and what
// the speed does to the game and to the music's pulse.

#include "HudTestSupport.h"
#include "content/ScenarioDatabase.h"
#include "content/UIConstants.h"
#include "ingame/ClockWidget.h"
#include "ingame/VCRButton.h"
#include "simulation/Clock.h"
#include "simulation/IGameMusic.h"
#include "simulation/Scenario.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "text/StringId.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace {

// Clock seconds of hour `h` of day `day`.
float At(int day, float h) {
    return static_cast<float>(day) * 20.0f + h / 24.0f * 20.0f;
}

class ClockWidgetTest : public HudTest {
protected:
    ClockWidget& Widget() { return Hud().Clock(); }
    // One frame of the clock alone at clock time `t`.
    void UpdateAt(float t) {
        game->GetCity().Clock().SetTime(t);
        TimeInterval interval;
        interval.SetDelta(1.0f / 60.0f);
        interval.SetUnsyncedDelta(1.0f / 60.0f);
        Widget().Update(interval, game->GetCity().Clock(), game->IsPaused(), game->ScheduledTimeScale());
    }
    // The game takes keys and speed changes once its clock runs on the pulse.
    void StartSyncedGame() {
        StartGame();
        game->Sync().State = AudioSyncState::Synced;
        Hud().ShowClock(true);
        RunGame(0.1f);
    }
    Vector2 StageOf(UI::Button& button) { return button.LocalToGlobal(Vector2()); }
    // The clock tapped, and the buttons given time to fold out.
    void FoldOut() {
        TapInGame(StageOf(Widget()));
        RunGame(1.8f);
        ASSERT_TRUE(Widget().AreVCRControlsVisible());
    }
    void PressKey(KeyCode key) {
        Engine::Get().Input().KeyDown(key);
        GameStep();
        Engine::Get().Input().KeyUp(key);
        GameStep();
    }
    VCRButtonType Speed() const {
        return game->IsPaused()                                    ? VCRButtonType::PAUSE
               : &game->ScheduledTimeScale() == &TimeScale::Double ? VCRButtonType::FAST_FORWARD
                                                                   : VCRButtonType::PLAY;
    }
};

} // namespace

TEST_F(ClockWidgetTest, ItsHourlySoundsStartAt11AndTheClockSlidesInAtNoonOfTheFirstDay) {
    StartGame();
    struct Case {
        float time;
        bool sounds;
        bool shown;
    };
    // A new game starts at 05:00; the clock stays out of sight until noon, its sounds start from 11:00.
    const Case cases[] = {{At(0, 5.0f), false, false},
                          {At(0, 11.5f), true, false},
                          {At(0, 12.0f), true, false},
                          {At(0, 12.1f), true, true}};
    for (const Case& c : cases) {
        UpdateAt(c.time);
        EXPECT_EQ(game->GetCity().Clock().IsSchedulingAudioEvents(), c.sounds) << c.time;
        EXPECT_EQ(Widget().IsShown(), c.shown) << c.time;
    }
    // A restart hides it and stops the sounds; from the second day on it comes at any hour.
    Widget().Reset(game->GetCity().Clock());
    EXPECT_FALSE(Widget().IsShown());
    EXPECT_FALSE(game->GetCity().Clock().IsSchedulingAudioEvents());
    UpdateAt(At(1, 3.0f));
    EXPECT_TRUE(Widget().IsShown());
    // A clock forced hidden (the tutorial) neither shows nor starts its sounds.
    Widget().Reset(game->GetCity().Clock());
    Hud().SetClockVisible(false);
    UpdateAt(At(2, 13.0f));
    EXPECT_FALSE(Widget().IsShown());
    EXPECT_FALSE(game->GetCity().Clock().IsSchedulingAudioEvents());
}

TEST_F(ClockWidgetTest, TheDialIsWhiteByDayAndDarkByNightWithTheHandOnTheHour) {
    StartGame();
    struct Case {
        float hour;
        float daylight;
    };
    // Two-hour transitions centred on 6:00 and 18:00.
    const Case cases[] = {{3.0f, 0.0f}, {5.0f, 0.0f}, {6.0f, 0.5f}, {12.0f, 1.0f}, {18.5f, 0.25f}, {22.0f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ClockWidget::Daylight(c.hour), c.daylight) << c.hour;
    }
    UpdateAt(At(0, 12.0f));
    EXPECT_EQ(Widget().DiscColor(), UI::Constants::WHITE.DayColor());
    EXPECT_EQ(Widget().HandColor(), UI::Constants::CLOCK_HANDS.NightColor());
    UpdateAt(At(0, 22.0f));
    EXPECT_EQ(Widget().DiscColor(), UI::Constants::BLACK.DayColor());
    EXPECT_EQ(Widget().HandColor(), UI::Constants::CLOCK_HANDS.DayColor());
}

TEST_F(ClockWidgetTest, DayZeroIsTheLocalesFirstWeekday) {
    struct Case {
        const char* locale;
        StringId first;
        StringId second;
    };
    for (const Case c :
         {Case{"zh_CN", StringId::MONDAY, StringId::TUESDAY}, Case{"en_US", StringId::SUNDAY, StringId::MONDAY}}) {
        UseLocale(c.locale);
        StartGame();
        EXPECT_EQ(Widget().DayLabel().GetStringKey().Id(), c.first) << c.locale;
        UpdateAt(At(1, 8.0f));
        EXPECT_EQ(Widget().DayLabel().GetStringKey().Id(), c.second) << c.locale;
    }
}

TEST_F(ClockWidgetTest, TheSpeedButtonsPressedWithTheMouseSetThePauseTheSpeedAndTheMusicsPulse) {
    StartSyncedGame();
    IGameMusic& music = game->Hub();
    EXPECT_FALSE(Widget().AreVCRControlsVisible());
    FoldOut();
    struct Case {
        VCRButtonType press;
        bool paused;
        const TimeScale* scheduled;
        const TimeScale* pulse;
    };
    // The music slows to three quarters of the speed it was paused from, and takes it up again.
    const Case cases[] = {
        {VCRButtonType::PAUSE, true, &TimeScale::Single, &TimeScale::SingleSlow},
        {VCRButtonType::FAST_FORWARD, false, &TimeScale::Double, &TimeScale::Double},
        {VCRButtonType::PAUSE, true, &TimeScale::Double, &TimeScale::DoubleSlow},
        {VCRButtonType::PLAY, false, &TimeScale::Single, &TimeScale::Single},
    };
    for (const Case& c : cases) {
        TapInGame(StageOf(Widget().Button(c.press)));
        EXPECT_EQ(game->IsPaused(), c.paused) << static_cast<int>(c.press);
        EXPECT_EQ(&game->ScheduledTimeScale(), c.scheduled) << static_cast<int>(c.press);
        EXPECT_EQ(&music.ScheduledPulseTimeScale(), c.pulse) << static_cast<int>(c.press);
        // The speed in force is greyed and cannot be pressed again.
        EXPECT_FALSE(Widget().Button(c.press).IsEnabled());
        EXPECT_EQ(Widget().ActiveVCRControl(), c.press);
        // The press went to the HUD, never to the city.
        EXPECT_FALSE(game->IsPanning());
        EXPECT_EQ(game->ActiveObject(), nullptr);
    }
}

TEST_F(ClockWidgetTest, APauseFromItsButtonTintsTheClockRedAndAnyOtherSpeedClearsIt) {
    StartSyncedGame();
    FoldOut();
    TapInGame(StageOf(Widget().Button(VCRButtonType::PAUSE)));
    RunGame(0.3f);
    EXPECT_FLOAT_EQ(Widget().PauseColor(), 1.0f);
    EXPECT_EQ(Widget().RingColor(), UI::Constants::ERROR_RED.DayColor());
    TapInGame(StageOf(Widget().Button(VCRButtonType::PLAY)));
    RunGame(0.3f);
    EXPECT_FLOAT_EQ(Widget().PauseColor(), 0.0f);
    // A pause imposed by a screen only greys the pause button.
    game->SetIsPaused(true);
    RunGame(0.3f);
    EXPECT_FALSE(Widget().Button(VCRButtonType::PAUSE).IsEnabled());
    EXPECT_FLOAT_EQ(Widget().PauseColor(), 0.0f);
}

TEST_F(ClockWidgetTest, SpaceAndTheArrowKeysStepThroughTheSpeeds) {
    struct Case {
        std::vector<KeyCode> keys;
        VCRButtonType speed;
        const TimeScale* scheduled;
    };
    const Case cases[] = {
        {{KeyCode::RightArrow}, VCRButtonType::FAST_FORWARD, &TimeScale::Double},
        {{KeyCode::RightArrow, KeyCode::RightArrow}, VCRButtonType::FAST_FORWARD, &TimeScale::Double},
        {{KeyCode::LeftArrow}, VCRButtonType::PAUSE, &TimeScale::Single},
        {{KeyCode::LeftArrow, KeyCode::LeftArrow}, VCRButtonType::PAUSE, &TimeScale::Single},
        {{KeyCode::Space}, VCRButtonType::PAUSE, &TimeScale::Single},
        {{KeyCode::Space, KeyCode::Space}, VCRButtonType::PLAY, &TimeScale::Single},
        // Space while paused goes back to fast forward when that was in force before the pause.
        {{KeyCode::RightArrow, KeyCode::Space, KeyCode::Space}, VCRButtonType::FAST_FORWARD, &TimeScale::Double},
        {{KeyCode::RightArrow, KeyCode::LeftArrow}, VCRButtonType::PLAY, &TimeScale::Single},
        {{KeyCode::Alpha3}, VCRButtonType::FAST_FORWARD, &TimeScale::Double},
        {{KeyCode::Alpha1}, VCRButtonType::PAUSE, &TimeScale::Single},
    };
    for (const Case& c : cases) {
        StartSyncedGame();
        for (KeyCode key : c.keys) {
            PressKey(key);
        }
        EXPECT_EQ(Speed(), c.speed) << ::testing::PrintToString(static_cast<int>(c.keys.back()));
        EXPECT_EQ(&game->ScheduledTimeScale(), c.scheduled);
    }
    // A locked game takes no speed keys.
    StartSyncedGame();
    game->SetIsLocked(true);
    PressKey(KeyCode::Space);
    EXPECT_FALSE(game->IsPaused());
}

TEST_F(ClockWidgetTest, OutsideAScenarioTheSpeedButtonsStayOutAndAFoldInMustEndBeforeTheyFoldOutAgain) {
    StartSyncedGame();
    FoldOut();
    RunGame(9.0f);
    EXPECT_TRUE(Widget().AreVCRControlsVisible());
    EXPECT_LT(Widget().DropTimer(), 0.0f);
    // Folding in; a touch while the buttons are on their way back does nothing.
    TapInGame(StageOf(Widget()));
    EXPECT_FALSE(Widget().AreVCRControlsVisible());
    TapInGame(StageOf(Widget()));
    EXPECT_FALSE(Widget().AreVCRControlsVisible());
    RunGame(1.5f);
    // At rest they leave the clock, and come out again at the next touch.
    EXPECT_EQ(Widget().Button(VCRButtonType::PAUSE).container(), nullptr);
    TapInGame(StageOf(Widget()));
    EXPECT_TRUE(Widget().AreVCRControlsVisible());
}

TEST_F(ClockWidgetTest, ALockedHudRefusesTouchesSoTheGameHandlesThem) {
    StartSyncedGame();
    Hud().SetIsLocked(true);
    TapInGame(StageOf(Widget()));
    EXPECT_FALSE(Widget().AreVCRControlsVisible());
    Hud().SetIsLocked(false);
    TapInGame(StageOf(Widget()));
    EXPECT_TRUE(Widget().AreVCRControlsVisible());
}

TEST_F(ClockWidgetTest, InTheTutorialTheSpeedButtonsFoldAwayAfterEightSecondsAtNormalSpeed) {
    ScenarioDatabase::Instance().Load();
    const ScenarioDefinition* tutorial = ScenarioDatabase::Instance().Item("tutorial");
    ASSERT_TRUE(tutorial);
    std::unique_ptr<CityDefinition> city = CityDefinition::Load("tutorial", false);
    ASSERT_TRUE(city);
    random = std::make_unique<Randomator>(7);
    game = std::make_unique<Game>(GameMode::CLASSIC, Scenario::Create(*tutorial),
                                  std::make_unique<City>(*city, random.get(), 0, false), random.get(), false, *hub);
    Widget().SetAreVCRControlsVisible(true);
    struct Case {
        const TimeScale* scale;
        bool paused;
        float seconds;
        bool out;
    };
    // Only normal speed counts; at fast forward or paused the buttons stay out.
    const Case cases[] = {{&TimeScale::Double, false, 9.0f, true},
                          {&TimeScale::Single, true, 9.0f, true},
                          {&TimeScale::Single, false, 7.9f, true},
                          {&TimeScale::Single, false, 8.1f, false}};
    for (const Case& c : cases) {
        TimeInterval interval;
        interval.SetUnsyncedDelta(0.1f);
        interval.SetScale(*c.scale);
        interval.SetIsPaused(c.paused);
        for (float t = 0.0f; t < c.seconds - 0.05f; t += 0.1f) {
            Widget().Update(interval, game->GetCity().Clock(), false, TimeScale::Single);
        }
        EXPECT_EQ(Widget().AreVCRControlsVisible(), c.out) << c.scale->Scale() << (c.paused ? " paused" : "");
        if (c.out) {
            // Any other frame sets the countdown back.
            TimeInterval paused;
            paused.SetIsPaused(true);
            Widget().Update(paused, game->GetCity().Clock(), false, TimeScale::Single);
            EXPECT_LT(Widget().DropTimer(), 0.0f);
        }
    }
}
