// The statistics screen in a real window: mouse clicks pushed into SDL tick two statistics' checkboxes, which
// show their graphs in the next line colours, and untick the first.

#include "ScreenWindowSupport.h"

#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "content/Theme.h"
#include "ingame/StatisticsCheckbox.h"
#include "ingame/StatisticsGraph.h"
#include "ingame/StatisticsScreen.h"
#include "save/Profile.h"

#include <gtest/gtest.h>

// Runs the statistics screen inside a live window app and checks it from a script called with each
// frame's number. The screen is built over a game with seven days of history, and a raw pointer to
// it lets the script find checkboxes and read which statistics show. Results are copied into
// locals declared outside the inner block, because the app, its game and its screen end with that
// block and the assertions come after it. The order is fixed: open, tick two boxes, read, untick
// one, read again.
TEST(StatisticsScreenWindow, MouseClicksPushedIntoSdlTickAndUntickTheStatistics) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    // The screen takes clicks from its first frame on.
    Profile::Instance().SetIsSkippingTransitions(true);
    std::array<int, 3> afterTicks{};
    std::array<int, 3> afterUntick{};
    Color32 stationsColour{};
    Color32 expectedColour{};
    std::vector<UIEventType> sounds;
    StatisticsScreen* statistics = nullptr;
    {
        ScreenWindowApp app;
        app.makeScreen = [&](Game& game) {
            // A week of history.
            Clock& clock = game.GetCity().Clock();
            clock.SetTime(clock.Time() + 7.0f * Clock::DAY_LENGTH);
            game.Update(0.0f);
            auto screen = std::make_unique<StatisticsScreen>(game);
            screen->AddToUI();
            statistics = screen.get();
            return screen;
        };
        // The script calls this on every frame, not just on click frames, so the screen must exist
        // before the script first runs.
        auto boxAt = [&](Statistic s) {
            StatisticsCheckbox& box = *statistics->Of(s).Checkbox();
            return box.LocalToStage({0.0f, 0.0f});
        };
        app.script = [&](ScreenWindowApp& a, int frame) {
            if (frame == 2) {
                statistics->HandleTransitionIn(nullptr);
            }
            ScreenWindowApp::ClickAt(frame, 10, boxAt(Statistic::TOTAL_STATIONS));
            ScreenWindowApp::ClickAt(frame, 30, boxAt(Statistic::AVERAGE_WAITING_TIME));
            if (frame == 50) {
                afterTicks = statistics->VisibleStatistics();
                stationsColour = statistics->Of(Statistic::TOTAL_STATIONS).Graph()->GetColor();
                expectedColour = a.definition->GetTheme()->GetLineColor(1, false);
            }
            ScreenWindowApp::ClickAt(frame, 60, boxAt(Statistic::TRIPS));
            if (frame == 80) {
                afterUntick = statistics->VisibleStatistics();
            }
        };
        std::string why;
        // A reason in why means the window could not be had and the test is skipped; an empty one
        // is a real failure.
        if (!RunInWindow(app, 82, why)) {
            if (!why.empty()) {
                GTEST_SKIP() << why;
            }
            FAIL() << "the host failed";
        }
        // The hub belongs to the app, so its events are read before the block ends.
        for (const auto& e : app.hub->GetEvents(0.0, 0, AudioEventFilter(AudioEventType::UserInterface), nullptr)) {
            if (e->UIAudioProfile() == UIAudioProfile::Statistic && e->UIEventType() == UIEventType::Click) {
                sounds.push_back(e->UIEventType());
            }
        }
    }
    Engine::Get().Time() = EngineTime();
    EXPECT_EQ(afterTicks, (std::array<int, 3>{0, 4, 7}));
    EXPECT_EQ(stationsColour, expectedColour);
    // Daily trips held place 0, which is now empty; 4 and 7 stay in their places instead of moving
    // up, so they keep their line colours.
    EXPECT_EQ(afterUntick, (std::array<int, 3>{-1, 4, 7}));
    EXPECT_EQ(sounds.size(), 3u);
}
