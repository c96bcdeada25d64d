// The leaderboard panel drawn for real on an offscreen OpenGL ES 3 context, in the edition's language, and
// compared with tests/data/leaderboard_panel_<case>.png (QUELMIR_UPDATE_IMAGES=1 writes them anew): a table with
// the player's row and a separator, the loading disc, the error line, and the graph half-way up.

#include "ImageCompare.h"
#include "LeaderboardFakes.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "engine/TweenManager.h"
#include "framework/FOffscreenStage.h"
#include "framework/FStage.h"
#include "online/DailyChallenge.h"
#include "online/leaderboards/Histogram.h"
#include "online/leaderboards/LeaderboardPanel.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"
#include "ui/IconCircleRadioButton.h"
#include "ui/Screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The stage is made at this size and its capture compared with a stored picture, so changing
// either number means writing all the pictures anew.
constexpr int Width = 720;
constexpr int Height = 560;

// The case's board, in the state the picture shows; the panel is drawn for `frames` frames of 1/60 s.
struct PanelCase {
    // Used both as the test's suffix and in the picture's file name, so it must be unique and made
    // of letters, digits and underscores.
    const char* name;
    // Chosen by clicking its button. A filter the platform does not support has no button, so
    // nothing is clicked and the panel keeps its initial choice.
    LeaderboardFilter filter;
    int frames;
    // Runs before the panel exists, so the panel is built on a board already in its final state.
    std::function<void(Leaderboard&)> fill;
    // The locale the panel is drawn in; none: the edition's.
    const char* locale;
};

// Borrows the board, which must outlive the screen. The panel is a member and so is destroyed
// before the UI::Screen base; the destructor releases it while both still stand.
class PanelScreen : public UI::Screen {
public:
    explicit PanelScreen(Leaderboard& board) : UI::Screen(nullptr), panel(nullptr, &board) {
        panel.Build(0.5f, 0.0f);
        GetFrame().AddPanel(panel, Vector2(0.0f, 230.0f));
        SetIsBackVisible(false);
    }
    ~PanelScreen() override { panel.Release(); }
    LeaderboardPanel panel;
};

// The filters' buttons stand in the order histogram, surrounding scores, friends, globe, of those supported.
LeaderboardFilter FilterOfButton(const LeaderboardPanel& panel, std::size_t index) {
    std::size_t i = 0;
    for (LeaderboardFilter f : {LeaderboardFilter::Histogram, LeaderboardFilter::PlayerCentred,
                                LeaderboardFilter::Friends, LeaderboardFilter::Global}) {
        // The count goes up only for supported filters, since && stops at the first false. With
        // histogram, surrounding scores and globe supported, friends is passed over uncounted and
        // index 2 is the globe.
        if (HasFilter(panel.SupportedFilterSet(), f) && i++ == index) {
            return f;
        }
    }
    return LeaderboardFilter::None;
}

// On failure the picture returned has width 0 and the reason is in error; the caller tells the two
// outcomes apart by the width alone.
PngImage Draw(const PanelCase& c, std::string& error) {
    PngImage picture;
    FOffscreenStage::Options options;
    options.levels = {{1024.0f, 1.0f, 1.0f, "sd"}};
    options.background = UI::Constants::CITY_BACKGROUND.DayColor().ToColor();
    options.loadFonts = true;
    FOffscreenStage stage(Width, Height, options);
    if (!stage.Ok()) {
        error = stage.Error();
        return picture;
    }
    Engine& engine = Engine::Get();
    Corvane& corvane = stage.GetCorvane();
    ScriptedLeaderboardPlatform platform;
    platform.LikeAndroid();
    platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    Platform::ScopedInstall installed(platform);
    DailyChallenge::Instance().Reset();
    Leaderboard board("board", "daily_2026-12-28");
    c.fill(board);
    {
        // The inner block ends the screen before the board, the platform and the stage it draws
        // on.
        PanelScreen screen(board);
        screen.AddToUI();
        screen.HandleTransitionIn(nullptr);
        screen.panel.RefreshLeaderboard();
        // The filter as a player picks it: its button.
        for (std::size_t i = 0; i < screen.panel.FilterButtons().size(); ++i) {
            if (FilterOfButton(screen.panel, i) == c.filter) {
                screen.panel.FilterButtons()[i]->Click();
            }
        }
        Engine::Get().Time().SetFrameCount(1);
        // Each clock gets the same fixed step, so the picture depends on the number of frames and
        // not on the machine's speed: 90 frames are 1.5 s.
        for (int frame = 0; frame < c.frames; ++frame) {
            engine.Time().BeginFrame(1.0f / 60.0f);
            TimeInterval time(1.0f / 60.0f, TimeScale::Single);
            time.SetUnsyncedDelta(1.0f / 60.0f);
            screen.panel.Update(time);
            corvane.Update();
            TweenManager::Instance().Update(1.0f / 60.0f);
            corvane.LateUpdate();
        }
        if (!stage.Capture(picture, error)) {
            picture = PngImage();
        }
        screen.Release();
        // Tweens live in a process-wide manager, so they are stopped while the panel still exists
        // and none runs on into the next case.
        TweenManager::Instance().StopAll();
    }
    DailyChallenge::Instance().Reset();
    return picture;
}

// The rows must be added before this call, as OnLoad announces the finished board. The count of 30
// exceeds the rows added, which leaves room for a player at rank 25.
void Loaded(Leaderboard& board) {
    board.DownloadScores(false);
    board.SetCount(30);
    board.OnLoad(true);
}

std::string HistogramReply() {
    std::string list;
    for (int i = 0; i < 40; ++i) {
        // A hill in whole-number arithmetic: bucket 14 gives 10 + 300 * 20 / 20 = 310, bucket 0
        // gives 10 + 300 * 4 / 20 = 70, and from bucket 30 on the inner term is held at 0, leaving
        // 10.
        const int count = 10 + 300 * (20 - (i - 14) * (i - 14) / 12 > 0 ? 20 - (i - 14) * (i - 14) / 12 : 0) / 20;
        list += (i == 0 ? "" : ",") + std::to_string(count);
    }
    return R"({"platform":"android","histogram":{"can_be_graphed":true,"bucket_size":50,"buckets":[)" + list + "]}}";
}

const PanelCase Cases[] = {
    {"rows", LeaderboardFilter::Global, 10,
     [](Leaderboard& board) {
         const char* names[] = {"Ada", "Bo", "Chen Wei", "Dana", "Emeka", "Fatima", "Gustav", "Hana", "Ivan", "Jia"};
         for (int r = 1; r <= 10; ++r) {
             board.AddEntry(Row(names[r - 1], 1500 - 37 * r, r));
         }
         // Rank 25 after rank 10 leaves a gap, which is what brings the separator into the
         // picture.
         board.AddEntry(Row("me", 612, 25, LeaderboardEntryType::LOCAL));
         Loaded(board);
     },
     nullptr},
    // Right to left: ranks, names and scores in the mirrored order, the player's row after the separator.
    {"rows_ar", LeaderboardFilter::Global, 10,
     [](Leaderboard& board) {
         const char* names[] = {"Ada", "Bo", "Chen Wei", "Dana", "Emeka"};
         for (int r = 1; r <= 5; ++r) {
             board.AddEntry(Row(names[r - 1], 1500 - 37 * r, r));
         }
         board.AddEntry(Row("me", 612, 25, LeaderboardEntryType::LOCAL));
         Loaded(board);
     },
     "ar"},
    {"loading", LeaderboardFilter::Global, 90, [](Leaderboard& board) { board.DownloadScores(false); }, nullptr},
    {"error", LeaderboardFilter::Global, 10,
     [](Leaderboard& board) {
         board.DownloadScores(false);
         board.OnLoad(false);
     },
     nullptr},
    {"graph", LeaderboardFilter::Histogram, 15,
     [](Leaderboard& board) {
         // A score of 860 falls in bucket 17 (850 to 899), still on the flat top of the hill,
         // where buckets 11 to 17 all hold 310.
         board.AddEntry(Row("me", 860, 7, LeaderboardEntryType::LOCAL));
         Loaded(board);
         board.GetHistogram().OnRequestReceived(
             Histogram::Reply{Histogram::Outcome::Success, "https://api/x", "", HistogramReply()});
     },
     nullptr},
};

class LeaderboardPanelImage : public ::testing::TestWithParam<PanelCase> {
protected:
    GlobalStateGuard guard;
};

TEST_P(LeaderboardPanelImage, IsDrawnAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    LocaleDatabase::Instance().Load();
    if (GetParam().locale) {
        LocaleDatabase::Instance().SetCurrentLocaleId(GetParam().locale);
    }
    std::string error;
    const PngImage picture = Draw(GetParam(), error);
    if (picture.width == 0) {
        // Searching backwards from position 0 tests the prefix only. A machine without OpenGL
        // skips the test; every other error fails it.
        if (error.rfind("no OpenGL", 0) == 0) {
            GTEST_SKIP() << error;
        }
        FAIL() << error;
    }
    EXPECT_MATCHES_STORED_IMAGE(picture, std::string("leaderboard_panel_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(States, LeaderboardPanelImage, ::testing::ValuesIn(Cases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
