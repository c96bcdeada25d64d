// The leaderboard screen in the real host: from the city screen's leaderboard button to a city's board and back,
// with SDL's mouse and key events, while a platform of the test's fetches the city's rows from a loopback server
// speaking the publisher's leaderboard form and the histogram comes from a second loopback server standing for
// the web API. Also the screen's placement and its fades.

#include "online/leaderboards/LeaderboardScreen.h"

#include "LoopbackHttpServer.h"
#include "../../menus/MenuWindowTest.h"
#include "TestOutputs.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "engine/HttpClient.h"
#include "menus/CityScreen.h"
#include "menus/HomeScreen.h"
#include "online/leaderboards/CityLeaderboards.h"
#include "online/leaderboards/Histogram.h"
#include "online/leaderboards/Leaderboard.h"
#include "online/leaderboards/LeaderboardPanel.h"
#include "platform/Platform.h"
#include "platform/PublisherLeaderboardWire.h"
#include "ui/IconCircleButton.h"
#include "ui/IconCircleRadioButton.h"
#include "ui/LabelButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Scores are texts and ranks are numbers. The key "me" is the one ReadDownloadReply is told to
// take as this device's, and it stands third, so the player's row is neither first nor last.
constexpr const char* BoardReply =
    R"({"leadboard":{"a":{"name":"Ada","score":"910","rank":1},"b":{"name":"Bo","score":"870","rank":2},)"
    R"("me":{"name":"我","score":"640","rank":3},"c":{"name":"Cy","score":"300","rank":4}}})";

std::string HistogramReply() {
    std::string list;
    for (int i = 0; i < 60; ++i) {
        // The hill peaks at 200 in bucket 20. Bucket 44 still has 200 - 192 = 8, while bucket 45
        // comes to 200 - 208 = -8 and is raised to 1. Buckets 45 to 59 therefore hold one player
        // each, under 0.8 % of 200, which leaves 45 after trimming.
        const int count = 200 - (i - 20) * (i - 20) / 3;
        list += (i == 0 ? "" : ",") + std::to_string(count > 0 ? count : 1);
    }
    return R"({"platform":"android","histogram":{"can_be_graphed":true,"bucket_size":20,"buckets":[)" + list + "]}}";
}

// A platform with all-time city boards and friends, whose boards are fetched from the loopback server in the
// publisher's form (this device's row is the one keyed "me"); polled by the test once a frame.
class LoopbackBoardsPlatform : public Platform {
public:
    // The two ids do different work: "arcade" appears in the path of the histogram request, and
    // "android" is the service named in the histogram's reply.
    explicit LoopbackBoardsPlatform(std::string base) : baseAddress(std::move(base)) {
        SetId("android");
        SetHistogramPlatformId("arcade");
        SetLeaderboardState(PlatformLeaderboardState::Available);
    }
    bool HasSocialLeaderboard() const override { return true; }
    bool HasPersistentLeaderboard() const override { return true; }
    // Only queues the request and returns true; the board gets its answer later, from Update. The
    // watch is kept beside the raw pointer because the board may be destroyed before the reply
    // comes.
    bool DownloadScores(PlatformLeaderboard& board, bool) override {
        pending.push_back({&board, board.Watch(),
                           http.Get(HttpClient::Endpoint(baseAddress, "/Leaderboard/index/getLeadboard?leaderboard=" +
                                                                           board.Id()),
                                    HttpClient::Options{1000, 3000, 64 * 1024})});
        return true;
    }
    // Boards are told apart by address, so two boards with the same id count as separate
    // downloads.
    bool IsLeaderboardDownloading(const PlatformLeaderboard& board) const override {
        for (const Pending& p : pending) {
            if (p.board == &board) {
                return true;
            }
        }
        return false;
    }
    // Nothing arrives unless this is called. It moves the requests on, then hands each finished
    // one to its board and leaves the others queued.
    void Update() override {
        http.Poll();
        for (auto it = pending.begin(); it != pending.end();) {
            if (!it->request->IsDone()) {
                ++it;
                continue;
            }
            // Taken out of the queue before the board is told, so IsLeaderboardDownloading already
            // answers false for this request when OnLoad runs.
            Pending done = std::move(*it);
            it = pending.erase(it);
            // The board is gone and its pointer must not be touched, so the reply is dropped.
            if (!done.watch.IsAlive()) {
                continue;
            }
            const bool ok = done.request->GetState() == HttpRequest::State::Done;
            PublisherLeaderboardWire::DownloadReply reply =
                PublisherLeaderboardWire::ReadDownloadReply(ok ? done.request->Text() : "", "me");
            // Old rows go first, or a second download would add the same players again.
            done.board->Clear();
            for (PlatformLeaderboardRow& row : reply.rows) {
                done.board->AddEntry(std::move(row));
            }
            done.board->SetCount(static_cast<int>(reply.rows.size()));
            // Comes last, when the rows and the count are in place. Success needs both a completed
            // request and a reply that contains a board.
            done.board->OnLoad(ok && reply.hasBoard);
        }
    }

private:
    struct Pending {
        PlatformLeaderboard* board;
        LifeWatch watch;
        std::shared_ptr<HttpRequest> request;
    };
    std::string baseAddress;
    HttpClient http;
    std::vector<Pending> pending;
};

class LeaderboardScreenTest : public MenuWindowTest {
protected:
    // Also runs when the test was skipped early, so the platform and the address may never have
    // been set; the reset and the check below both allow for that.
    void TearDown() override {
        // The test's platform gives way before the application's goes.
        boardsPlatform.reset();
        if (previousAddress) {
            Histogram::SetBaseAddress(std::move(*previousAddress));
        }
        MenuWindowTest::TearDown();
        // Cleared after the base has finished, because the leaderboard screen points to boards
        // that are kept there.
        CityLeaderboards::Clear();
    }
    // Frames until `done`, the test's platform polled on each.
    bool Until(const std::function<bool()>& done, int limit) {
        return FramesUntil(
            [&] {
                // Polled before the question is asked, so a reply that arrives in this frame
                // already counts.
                platform->Update();
                return done();
            },
            limit);
    }

    // The servers are declared before the platform and so outlive it, along with the requests it
    // may still have open.
    LoopbackHttpServer boards{LoopbackHttpServer::Mode::Reply, 200, BoardReply};
    LoopbackHttpServer api{LoopbackHttpServer::Mode::Reply, 200, HistogramReply()};
    std::unique_ptr<LoopbackBoardsPlatform> platform;
    std::optional<Platform::ScopedInstall> boardsPlatform;
    // The outer optional says whether the test replaced the address at all; the inner one is the
    // address from before, which may itself be none.
    std::optional<std::optional<std::string>> previousAddress;
};

} // namespace

TEST(LeaderboardScreenPlacement, TheOffsetFollowsTheAspectFromFourThirdsToSixteenNinths) {
    // Between the two aspects the offset grows by 87 across and 40 down the y axis; the test pins
    // both ends of that range.
    EXPECT_NEAR(LeaderboardScreen::PlacementOffset(4.0f / 3.0f).x, 50.0f, 1e-3f);
    EXPECT_NEAR(LeaderboardScreen::PlacementOffset(4.0f / 3.0f).y, 460.0f, 1e-3f);
    EXPECT_NEAR(LeaderboardScreen::PlacementOffset(16.0f / 9.0f).x, 137.0f, 1e-3f);
    EXPECT_NEAR(LeaderboardScreen::PlacementOffset(16.0f / 9.0f).y, 500.0f, 1e-3f);
}

TEST_F(LeaderboardScreenTest, TheCityScreensButtonLeadsToTheBoardWithItsFiltersAndBack) {
    StartMenu(false);
    // Starting the window can skip or fail the test without leaving this function, and everything
    // below needs a running menu.
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    platform = std::make_unique<LoopbackBoardsPlatform>(boards.BaseAddress());
    // Installed before the menu is walked, so the city screen and the board both meet the test's
    // platform.
    boardsPlatform.emplace(*platform);
    previousAddress = Histogram::SetBaseAddress(api.BaseAddress());
    // The mode decides which of the city's boards is opened, and the same mode is used below to
    // look up the expected name and board.
    Profile::Instance().SetGameMode(GameMode::CLASSIC);
    ASSERT_TRUE(Until([&] { return Reached(MenuOption::Home); }, 900));
    auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
    ASSERT_NE(home, nullptr);
    Frames(10);
    Click(Centre(*home->PlayButton(), home->PlayButton()->Dimensions()));
    ASSERT_TRUE(Until([&] { return Reached(MenuOption::City); }, 600));
    auto* cities = dynamic_cast<CityScreen*>(GetMenu().GetScreen(MenuOption::City));
    ASSERT_NE(cities, nullptr);
    const CityDefinition* city = cities->Selection();
    ASSERT_NE(city, nullptr);
    // The walk depends on this: a city without a board for the mode would give the test nothing to
    // open.
    ASSERT_TRUE(city->GetLeaderboard(GameMode::CLASSIC)) << city->Id() << " names a board";
    IconCircleButton* button = cities->LeaderboardButton();
    ASSERT_TRUE(Until([&] { return cities->IsLeaderboardButtonInInfoPanel() && button->IsEnabled(); }, 300))
        << "the leaderboard slot has its screen, so the button is in the panel";
    ASSERT_TRUE(Until([&] { return button->isVisible() && cities->GetFrame().alpha() > 0; }, 120));
    Frames(30);

    Click(Of(*button));
    ASSERT_TRUE(Until([&] { return Reached(MenuOption::Leaderboard); }, 600));
    auto* screen = dynamic_cast<LeaderboardScreen*>(GetMenu().GetScreen(MenuOption::Leaderboard));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->City(), city);
    EXPECT_EQ(screen->GetBackOption(), MenuOption::City);
    ASSERT_NE(screen->GetLeaderboard(), nullptr);
    // The same object, not an equal one: the screen shows the shared board of this city and mode.
    EXPECT_EQ(screen->GetLeaderboard(), CityLeaderboards::Get(*city, GameMode::CLASSIC));
    LeaderboardPanel* panel = screen->Panel();
    ASSERT_NE(panel, nullptr);

    // The histogram comes first: fetched from the web API's path for this platform and board, then graphed.
    ASSERT_TRUE(Until([&] { return screen->GetLeaderboard()->GetHistogram().State() == HistogramState::Ready; }, 600));
    // The whole line is compared, so it pins the histogram id in the path, the formatted board
    // name and the closing slash. Taking entry 0 also shows that this was the server's first
    // request.
    EXPECT_EQ(api.RequestLines().at(0), "GET /1/quelmir/leaderboards/arcade/" +
                                            Histogram::FormatLeaderboardID(city->GetLeaderboardName(GameMode::CLASSIC)) +
                                            "/ HTTP/1.1");
    // Not animating is also true before the graph has started, so the visibility time must be
    // above 0 as well, or the wait could end too early.
    ASSERT_TRUE(Until([&] { return panel->CurrentlyShownFilter() == LeaderboardFilter::Histogram &&
                                   panel->HistogramVisibilityTime() > 0.0f && !panel->IsHistogramAnimating(); },
                      600));
    // The trailing buckets of a single player fall below 0.8 % of the largest and are dropped; the 45 left are
    // drawn over 54 buckets of 20 points.
    EXPECT_EQ(screen->GetLeaderboard()->GetHistogram().Buckets().size(), 45u);
    EXPECT_EQ(panel->HistogramMaxScore(), 1080.0f);
    EXPECT_EQ(panel->alpha(), 255) << "faded in";
    ASSERT_EQ(panel->FilterButtons().size(), 3u) << "histogram, surrounding scores, friends";

    // The board's rows arrived from the publisher's form; the player-centred view shows them.
    ASSERT_TRUE(Until([&] { return screen->GetLeaderboard()->State() == LeaderboardState::Ready; }, 600));
    // Index 1 is the surrounding scores, as histogram comes first in the buttons' order.
    Click(Of(*panel->FilterButtons()[1]));
    ASSERT_TRUE(Until([&] { return panel->CurrentlyShownFilter() == LeaderboardFilter::PlayerCentred; }, 60));
    ASSERT_EQ(panel->DrawnRows().size(), 4u);
    EXPECT_EQ(panel->DrawnRows()[0].name, "Ada");
    // Index 2 is rank 3, the entry keyed "me" in the reply; its score text "640" is drawn with a
    // space after it.
    EXPECT_TRUE(panel->DrawnRows()[2].isLocal);
    EXPECT_EQ(panel->DrawnRows()[2].score, "640 ");
    EXPECT_TRUE(panel->FilterButtons()[1]->IsSelected());
    EXPECT_FALSE(panel->FilterButtons()[0]->IsSelected());
    Frames(20);
    const PngImage picture = Capture();
    // The picture is written for looking at and compared with nothing, so an empty capture does
    // not fail the test.
    if (picture.width > 0) {
        std::filesystem::create_directories(TestOutputRoot());
        picture.Write((TestOutputRoot() / "leaderboard_screen_walk.png").string());
    }

    // Friends: only the player's own row (the service has no friends of the player).
    Click(Of(*panel->FilterButtons()[2]));
    ASSERT_TRUE(Until([&] { return panel->CurrentlyShownFilter() == LeaderboardFilter::Friends; }, 60));
    ASSERT_EQ(panel->DrawnRows().size(), 1u);
    EXPECT_TRUE(panel->DrawnRows()[0].isLocal);

    // Back to the city screen with the back key.
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(Until([&] { return Reached(MenuOption::City); }, 600));
    // The fade may go on after the city screen is reached, hence the second wait. The panel
    // pointer is still used here, so the panel has to survive leaving its screen.
    ASSERT_TRUE(Until([&] { return panel->alpha() == 0; }, 120)) << "faded out";
}

TEST_F(LeaderboardScreenTest, WithTransitionsSkippedThePanelIsOpaqueAtOnceAndTransparentAtOnceOnLeaving) {
    StartMenu(true);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    platform = std::make_unique<LoopbackBoardsPlatform>(boards.BaseAddress());
    boardsPlatform.emplace(*platform);
    previousAddress = Histogram::SetBaseAddress(api.BaseAddress());
    // Differs from the classic mode of the walk above, so a board opened without asking the
    // profile would be noticed.
    Profile::Instance().SetGameMode(GameMode::EXTREME);
    ASSERT_TRUE(Until([&] { return Reached(MenuOption::Home); }, 900));
    GetMenu().SetOption(MenuOption::City, false, true);
    ASSERT_TRUE(Until([&] { return Reached(MenuOption::City); }, 300));
    auto* cities = dynamic_cast<CityScreen*>(GetMenu().GetScreen(MenuOption::City));
    ASSERT_NE(cities, nullptr);
    auto* screen = dynamic_cast<LeaderboardScreen*>(GetMenu().GetScreen(MenuOption::Leaderboard));
    ASSERT_NE(screen, nullptr);
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    // No button was clicked to pass a city on, so it has to be set before the screen is opened.
    screen->SetCity(london);
    GetMenu().SetOption(MenuOption::Leaderboard, false, true);
    ASSERT_NE(screen->Panel(), nullptr);
    // No frame runs between SetOption and this check, so the panel must become opaque within the
    // call itself.
    EXPECT_EQ(screen->Panel()->alpha(), 255);
    ASSERT_NE(screen->GetLeaderboard(), nullptr);
    EXPECT_EQ(screen->GetLeaderboard()->Mode(), GameMode::EXTREME) << "the profile's mode";
    EXPECT_EQ(screen->GetLeaderboard()->Name(), london->GetLeaderboardName(GameMode::EXTREME));
    Frames(2);
    GetMenu().SetOption(MenuOption::City, false, true);
    // Checked without a frame in between as well: a fade that needed even one update would still
    // show here.
    EXPECT_EQ(screen->Panel()->alpha(), 0);
}
