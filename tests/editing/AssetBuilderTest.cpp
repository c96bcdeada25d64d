// The upgrade drag through the game's touch routing: picked from the stock or from a train, carried over the
// city, dropped on a line or given back.

#include "editing/AssetBuilder.h"

#include "LondonGameFixture.h"
#include "simulation/IAchievementChallenge.h"
#include "simulation/common/IAssetGame.h"
#include "simulation/common/IGameTips.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Link.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tips the drag shows, as "Name" or "Name(argument)"; every other tip call is ignored.
class TipRecorder final : public IGameTips {
public:
    // The list belongs to the fixture, so it outlasts any one recorder and can still be read or
    // cleared when a test replaces its game.
    explicit TipRecorder(std::vector<std::string>& record) : shown(record) {}
    void Update(const TimeInterval&, bool) override {}
    void Reset() override {}
    void HandleThemeChanged() override {}
    void HandleGameOver() override {}
    void HideTips() override {}
    void HideTouchTip() override {}
    void SetIsTransformLocked(bool) override {}
    void ResetTips() override {}
    void SetTipTimer(TipTimer, float) override {}
    void RestartTipTimer(TipTimer) override {}
    void PulseAssetTip(AssetType) override {}
    void HandleLineAdded(Line&) override {}
    void HandleLineExtended(Line&, LinkModifyType) override {}
    void HandleLinkStateChanged(Link&, LinkState) override {}
    // The flag separates an upgrade taken from the stock from a train that was already on the map
    // and has been moved.
    void HandleAssetApplied(bool isNewAsset) override {
        shown.push_back(isNewAsset ? "AssetApplied(new)" : "AssetApplied(moved)");
    }
    void HandleLineEditBegan(Link*, LinkModifyType) override {}
    void HandleLineEditEnded(Line&) override {}
    void HandleLinkErrorAdded(LinkError&) override {}
    void ShowExtremeTip() override {}
    void HandleLineCapacityExceeded() override { shown.push_back("LineCapacityExceeded"); }
    void HandleCustomLineCapacityExceeded(int lineIndex) override {
        shown.push_back("CustomLineCapacityExceeded(" + std::to_string(lineIndex) + ")");
    }
    void HandleLineCarriageCapacityExceeded() override { shown.push_back("LineCarriageCapacityExceeded"); }
    void HandleCustomAssetNotAllowed(AssetType type) override {
        shown.push_back("CustomAssetNotAllowed(" + std::string(EnumName(type)) + ")");
    }
    void HandleCrossingsNotAllowed() override {}
    void HandleAttemptMovePermanentLine() override {}
    void HandleAttemptEditPermanentLineTrains() override { shown.push_back("AttemptEditPermanentLineTrains"); }
    void ShowSandboxTips() override {}
    void ShowEfficiencyTips() override {}
    void ShowDailyChallengeTips() override {}
    void ShowDailyChallengeScoreTip() override {}
    void ShowAchievementModeTips() override {}
    void ShowSandboxEditButtonTip() override {}
    void HandleSandboxEditButtonToggled() override {}
    void HandleSandboxAddStation() override {}
    void HandleSandboxEditStation() override {}
    void HandleSandboxEditLine() override {}

private:
    std::vector<std::string>& shown;
};

// A challenge that refuses what it is told to and records what it was asked.
class ChallengeRecorder final : public IAchievementChallenge {
public:
    // Recorded before answering, so a refused question shows up too. The parent depends on the
    // kind: the tests expect a line's index for a locomotive and a train's id for a carriage.
    bool PassesIfAssetAdded(AssetType type, int parentId, Vector2) override {
        asked.push_back(std::string(EnumName(type)) + " onto " + std::to_string(parentId));
        return !refuseAsset;
    }
    // Has its own refusal flag, so a test can let the locomotive pass and refuse only the
    // carriages that come with it.
    bool PassesIfCarriagesAddedToLine(const Line& line, int carriages, Vector2) override {
        asked.push_back(std::to_string(carriages) + " carriages onto line " + std::to_string(line.Index()));
        return !refuseCarriages;
    }
    // Not a tally of upgrades that stayed: a drop that PassesIfAssetAdded refuses is expected here
    // as well.
    void OnAssetApplied(AssetType type) override { counted.push_back(type); }
    bool refuseAsset = false;
    bool refuseCarriages = false;
    std::vector<std::string> asked;
    std::vector<AssetType> counted;
};

// What the toolbar hears of the drag.
class PanelRecorder : public IAssetPanel {
public:
    void AddAsset(AssetType, bool) override {}
    void UpdateAsset(AssetType type, bool) override { updates.push_back(type); }
    // Counts reserving and releasing alike, so a count of 0 means that the drag never touched a
    // button, while the array holds the latest state of each kind.
    void SetAssetReserved(AssetType type, bool isReserved) override {
        reserved[static_cast<int>(type)] = isReserved;
        ++reservations;
    }
    void DeselectAllLines() override { ++deselections; }
    bool reserved[AssetTypeCount] = {};
    int reservations = 0;
    int deselections = 0;
    std::vector<AssetType> updates;
};

// Drives an AssetBuilder owned by a real game. A drag begins with NewAsset(), goes on through the
// game's touch handlers at screen positions, and ends with a lift, a cancel or the game's end. The
// results are read from the line, the stock and the builder, and from the recorders standing in
// for the toolbar, the tips and the challenge. The line runs level from (-300, 250) to (-100,
// 250), so (-200, 400) and (-200, 500) are points well off it.
class AssetBuilderTest : public EditTest::LondonGame {
protected:
    void SetUp() override {
        LondonGame::SetUp();
        // Installed before any test creates its game, so that the game's tips come from this
        // factory. The factory is shared state, hence the previous one is kept for TearDown().
        previousTips = GameTips::InstallFactory(
            [this](Game&) -> std::unique_ptr<IGameTips> { return std::make_unique<TipRecorder>(tips); });
    }
    void StartWithLine() {
        StartGame();
        auto owned = std::make_unique<AssetBuilder>(*game);
        // The plain pointer is taken before ownership moves to the game. It is good only as long
        // as that game lives, and each call of StartWithLine() sets it afresh.
        builder = owned.get();
        game->SetAssetBuilder(std::move(owned));
        game->SetAssetPanel(&panel);
        a = At({-300, 250});
        b = At({-100, 250});
        line = Draw({a, b});
        ASSERT_NE(line, nullptr);
        panel.deselections = 0; // drawing the new line cleared the toolbar's selection; the drags count theirs
        // (A user-made map's line may admit no locomotive to start with.)
        if (!line->GetCity().Definition().IsUgc()) {
            ASSERT_EQ(line->TrainCount(), 1);
        }
    }
    void TearDown() override {
        // There is no game if the test stopped before starting one. The panel belongs to this
        // fixture, so the game is made to let go of it before it is destroyed.
        if (game) {
            game->SetAssetPanel(nullptr);
        }
        LondonGame::TearDown();
        // Comes after the base class has destroyed the game, and drops the lambda that captured
        // this fixture before the fixture itself goes away.
        GameTips::InstallFactory(std::move(previousTips));
    }
    // Trains on the line up to its limit.
    void FillLine() {
        // Works from the current count, because a user-made map's line may start with no train
        // where a built-in one starts with one.
        for (int i = line->ActiveTrainCount(); i < line->MaxLocomotivesPerLine(); ++i) {
            game->Assets().AddAsset(AssetType::Locomotive, false);
            // Applied directly, not dragged, so filling the line leaves no tip in the record and
            // the cases with a full line see only the refusal.
            Asset extra(AssetType::Locomotive, line);
            ASSERT_TRUE(extra.Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
        }
    }
    // An upgrade from the stock carried onto the middle of the line and let go there.
    void DropOnLine(AssetType type) {
        // Adds the upgrade it is about to drag. An accepted drop therefore leaves the available
        // count as it was before the call, and a refused one leaves it one higher.
        game->Assets().AddAsset(type, false);
        // The second argument is the railcar's capacity, and the last is the railcar being picked
        // up, null for an upgrade from the stock.
        ASSERT_TRUE(builder->NewAsset(type, 6, Screen(Vector2(-200, 400)), nullptr));
        MoveTo(Along(0.5f));
        LiftAt(Along(0.5f));
    }
    // The finger at a city point, as the routing hands it over, and a frame's late update.
    void MoveTo(Vector2 cityPoint) {
        // Both steps are needed before a test reads the line, the snapped position or the error
        // line: the touch moves the finger, and the late update completes the frame.
        game->HandleTouchMoved(Screen(cityPoint));
        game->LateUpdate();
    }
    void LiftAt(Vector2 cityPoint) { game->HandleTouchEnded(Screen(cityPoint)); }
    // Measured from a to b whichever way the link runs: 0 is a, 1 is b, and 0.7 gives x = -300 +
    // 200 * 0.7 = -160.
    Vector2 Along(float fraction) const { return a->Position() + (b->Position() - a->Position()) * fraction; }

    PanelRecorder panel;
    std::vector<std::string> tips;
    GameTips::Factory previousTips;
    AssetBuilder* builder = nullptr;
    Station* a = nullptr;
    Station* b = nullptr;
    Line* line = nullptr;
};

} // namespace

TEST_F(AssetBuilderTest, ALocomotiveFromTheStockDroppedOnALineRunsThere) {
    StartWithLine();
    game->Assets().AddAsset(AssetType::Locomotive, false);
    // Read after the addition and before the drag, so it serves both checks below: unchanged while
    // carried, one less once dropped.
    const int stock = game->Assets().GetAvailableAssets(AssetType::Locomotive);

    ASSERT_TRUE(builder->NewAsset(AssetType::Locomotive, 6, Screen(Vector2(-200, 400)), nullptr));
    EXPECT_TRUE(builder->IsBuilding());
    // Reserving only marks the button; the available count checked below does not move until the
    // drop.
    EXPECT_TRUE(panel.reserved[static_cast<int>(AssetType::Locomotive)]);
    EXPECT_EQ(panel.deselections, 1);
    EXPECT_EQ(builder->TouchableType(), Asset::TouchableRoute);
    EXPECT_FALSE(builder->FavourSelectedLine());
    // Nothing consumed while it is carried.
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Locomotive), stock);

    MoveTo(Along(0.7f));
    ASSERT_EQ(builder->GetAsset()->GetLine(), line);
    EXPECT_TRUE(line->IsSelected());
    EXPECT_FALSE(builder->SnappedPosition().IsNull());
    EXPECT_EQ(builder->TrackDirection(), LineDirection::FORWARDS);

    LiftAt(Along(0.7f));
    EXPECT_FALSE(builder->IsBuilding());
    EXPECT_FALSE(line->IsSelected());
    EXPECT_FALSE(game->HasTouchOffset());
    ASSERT_EQ(line->TrainCount(), 2);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Locomotive), stock - 1);
    // The new train runs.
    Train* added = line->GetTrain(1);
    const Vector2 before = added->FrontPosition();
    // 120 steps of 1/60 s make two seconds of city time, enough for a running train to move more
    // than one unit.
    for (int i = 0; i < 120; ++i) {
        GetCity().Update(TimeInterval(1.0f / 60.0f, TimeScale::Single));
    }
    EXPECT_GT(Vector2::Distance(before, added->FrontPosition()), 1.0f);
}

TEST_F(AssetBuilderTest, ALocomotiveFacesTheWayItWasDraggedAndTurnsOnlyPastTheFortySixtyMarks) {
    StartWithLine();
    game->Assets().AddAsset(AssetType::Locomotive, false);
    ASSERT_TRUE(builder->NewAsset(AssetType::Locomotive, 6, Screen(Vector2(-200, 400)), nullptr));
    const Link* link = line->FirstActiveLink();
    ASSERT_NE(link, nullptr);
    // The link runs from a to b or back; fractions below are along the link.
    const bool forwardsIsAtoB = link->Start().GetStation() == a;
    // Mirrors the fraction when the link runs from b to a, so that at(0.45) becomes Along(0.55)
    // and the table holds for either direction.
    auto at = [&](float fraction) { return Along(forwardsIsAtoB ? fraction : 1.0f - fraction); };
    // The order matters, as each step starts from the direction the last one left. Between 40 %
    // and 60 % the icon keeps its facing, which is why 0.45 expects BACKWARDS at first and
    // FORWARDS after the visit to 0.65.
    const struct {
        float fraction;
        LineDirection expected;
    } steps[] = {
        {0.45f, LineDirection::BACKWARDS},                                    // first snapped before the middle
        {0.55f, LineDirection::BACKWARDS}, {0.65f, LineDirection::FORWARDS},  // turns past 60 %
        {0.45f, LineDirection::FORWARDS},  {0.35f, LineDirection::BACKWARDS}, // back before 40 %
    };
    // All steps belong to one drag; starting a new one for each would lose the facing carried over
    // between them.
    for (const auto& step : steps) {
        MoveTo(at(step.fraction));
        EXPECT_EQ(builder->TrackDirection(), step.expected) << step.fraction;
    }
    // Off the line the icon is no longer snapped, and faces up.
    MoveTo(Vector2(-200, 500));
    EXPECT_TRUE(builder->SnappedPosition().IsNull());
    EXPECT_EQ(builder->GetAsset()->GetLine(), nullptr);
}

TEST_F(AssetBuilderTest, ARefusedDropGivesTheUpgradeBackToItsButton) {
    StartWithLine();
    // Fill the line to its limit, then carry one more locomotive onto it.
    const int limit = line->MaxLocomotivesPerLine();
    for (int i = line->ActiveTrainCount(); i < limit; ++i) {
        game->Assets().AddAsset(AssetType::Locomotive, false);
        Asset extra(AssetType::Locomotive, line);
        ASSERT_TRUE(extra.Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
    }
    game->Assets().AddAsset(AssetType::Locomotive, false);
    // Taken after the spare locomotive is added, so a refused drop must bring back exactly this
    // number.
    const int stock = game->Assets().GetAvailableAssets(AssetType::Locomotive);
    ASSERT_TRUE(builder->NewAsset(AssetType::Locomotive, 6, Screen(Vector2(-200, 400)), nullptr));
    MoveTo(Along(0.5f));
    // A refusing line is never set on the asset; the builder reports it separately as the error
    // line, and lifting the finger clears that too.
    EXPECT_EQ(builder->GetAsset()->GetLine(), nullptr);
    EXPECT_EQ(builder->ErrorLine(), line);
    LiftAt(Along(0.5f));
    EXPECT_FALSE(builder->IsBuilding());
    EXPECT_EQ(line->ActiveTrainCount(), limit);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Locomotive), stock);
    EXPECT_FALSE(panel.reserved[static_cast<int>(AssetType::Locomotive)]);
    EXPECT_EQ(builder->ErrorLine(), nullptr);
}

TEST_F(AssetBuilderTest, ATrainPickedUpAndDroppedWhereItRunsStaysAsItWas) {
    StartWithLine();
    Train* train = line->GetTrain(0);
    Railcar* locomotive = train->GetLocomotive();
    // Passing the railcar makes this a pick-up from the map, with the kind and capacity read from
    // it and nothing taken from the stock.
    ASSERT_TRUE(
        builder->NewAsset(locomotive->AssetType(), locomotive->Capacity(), Screen(Vector2(-200, 400)), locomotive));
    // The locomotive is out of service while carried, yet its train stays in the line's list,
    // which is how the drop can hand back the same Train object.
    EXPECT_EQ(locomotive->State(), RailcarState::MOTHBALLED);
    // Nothing from the stock is reserved for a train picked up from the map.
    EXPECT_EQ(panel.reservations, 0);
    // Dropped on its own link facing its own way.
    const Link* link = train->Link().GetLink();
    const bool forwardsIsAtoB = link->Start().GetStation() == a;
    const bool runsForwards = train->Direction() == LineDirection::FORWARDS;
    // Picks a point beyond the mark that gives the train's own direction: 0.8 is past 60 % for
    // forwards, 0.2 is before 40 % for backwards. On a link from b to a the point is mirrored, so
    // a backwards train is dropped at Along(0.8).
    const float fraction = runsForwards ? 0.8f : 0.2f;
    MoveTo(Along(forwardsIsAtoB ? fraction : 1.0f - fraction));
    ASSERT_EQ(builder->TrackDirection(), train->Direction());
    LiftAt(Along(forwardsIsAtoB ? fraction : 1.0f - fraction));
    EXPECT_FALSE(builder->IsBuilding());
    EXPECT_EQ(line->TrainCount(), 1);
    // The pointer is compared, not just the count, so a train removed and replaced by an equal one
    // would fail here.
    EXPECT_EQ(line->GetTrain(0), train);
    EXPECT_EQ(locomotive->State(), RailcarState::ACTIVE);
}

TEST_F(AssetBuilderTest, AGameOverOrACancelPutsThePickedUpTrainBack) {
    StartWithLine();
    Railcar* locomotive = line->GetTrain(0)->GetLocomotive();
    // The cancel goes first because the other pass ends the game for good. The second pass picks
    // up the same railcar again, so it also relies on the first having put it back properly.
    for (bool gameOver : {false, true}) {
        ASSERT_TRUE(
            builder->NewAsset(locomotive->AssetType(), locomotive->Capacity(), Screen(Vector2(-200, 400)), locomotive));
        MoveTo(Along(0.5f));
        if (gameOver) {
            game->SetIsOver(true);
        } else {
            game->HandleTouchCanceled();
        }
        EXPECT_FALSE(builder->IsBuilding()) << gameOver;
        EXPECT_EQ(locomotive->State(), RailcarState::ACTIVE) << gameOver;
        EXPECT_FALSE(line->IsSelected()) << gameOver;
        EXPECT_FALSE(game->HasTouchOffset()) << gameOver;
    }
}

TEST_F(AssetBuilderTest, NoDragStartsWithoutStockDuringALineEditOrAPendingScreen) {
    StartWithLine();
    // Nothing in stock, and kinds that are never dragged.
    EXPECT_FALSE(builder->NewAsset(AssetType::Carriage, 6, Vector2(), nullptr));
    // Stocked on purpose: the refusal then comes from the kind and not from an empty stock.
    game->Assets().AddAsset(AssetType::Crossing, false);
    EXPECT_FALSE(builder->NewAsset(AssetType::Crossing, 6, Vector2(), nullptr));
    EXPECT_EQ(panel.reservations, 0);
    // A line being drawn.
    game->Assets().AddAsset(AssetType::Carriage, false);
    // Pressing a station opens a line edit, which stays open until the lift below.
    a->HandleTouchBegan(Screen(*a));
    ASSERT_TRUE(Builder().IsBuilding());
    EXPECT_FALSE(builder->NewAsset(AssetType::Carriage, 6, Vector2(), nullptr));
    // Ends the edit, so that the next refusal is due to the disabled flag alone.
    Builder().HandleTouchEnded();
    // Disabled.
    builder->SetIsEnabled(false);
    EXPECT_FALSE(builder->NewAsset(AssetType::Carriage, 6, Vector2(), nullptr));
    builder->SetIsEnabled(true);
    EXPECT_FALSE(builder->IsBuilding());
    EXPECT_FALSE(game->HasTouchOffset());
    // The same call that was refused twice now succeeds, which shows that the refusals left no
    // state behind.
    EXPECT_TRUE(builder->NewAsset(AssetType::Carriage, 6, Vector2(), nullptr));
}

TEST_F(AssetBuilderTest, ADraggedCarriageHighlightsTheTrainItWouldJoin) {
    StartWithLine();
    game->Assets().AddAsset(AssetType::Carriage, false);
    Train* train = line->GetTrain(0);
    ASSERT_TRUE(builder->NewAsset(AssetType::Carriage, 6, Screen(Vector2(-200, 400)), nullptr));
    MoveTo(Along(0.5f));
    // A carriage needs a train as well as a line, so the builder tracks the nearest one and marks
    // it as selected.
    EXPECT_EQ(builder->ClosestTrain(), train);
    EXPECT_TRUE(train->IsSelected());
    // Leaving the line must clear both the choice and the highlight, and the drag can still return
    // and finish.
    MoveTo(Vector2(-200, 500));
    EXPECT_EQ(builder->ClosestTrain(), nullptr);
    EXPECT_FALSE(train->IsSelected());
    MoveTo(Along(0.5f));
    LiftAt(Along(0.5f));
    EXPECT_FALSE(train->IsSelected());
    EXPECT_EQ(line->CarriageCount(), 1);
}

TEST_F(AssetBuilderTest, ARefusingLineShowsWhyThroughTheTips) {
    const std::vector<AssetType> everyKind = {AssetType::Locomotive, AssetType::Tram, AssetType::Shinkansen,
                                              AssetType::Carriage, AssetType::Crossing};
    // One refusal per row. An unset optional leaves that setting of the map as loaded, and the
    // expected tips are compared whole, so a repeated, extra or reordered tip fails the case.
    const struct Case {
        const char* name;
        AssetType dropped;
        bool isUgc;
        std::vector<AssetType> allowed; // the line's kinds on a user-made map
        std::optional<std::vector<bool>> canEditTrains;
        std::optional<int> lineLimit; // a user-made map's own locomotive limit for the line
        bool fill;                    // the line holds all the trains it may
        std::vector<std::string> expected;
    } cases[] = {
        {"built-in, full",
         AssetType::Locomotive,
         false,
         {},
         std::nullopt,
         std::nullopt,
         true,
         {"LineCapacityExceeded"}},
        {"own limit, full",
         AssetType::Locomotive,
         true,
         everyKind,
         std::nullopt,
         2,
         true,
         {"CustomLineCapacityExceeded(0)"}},
        // Asked once for the kind and once more where a train would fit.
        {"kind not allowed",
         AssetType::Locomotive,
         true,
         {AssetType::Carriage},
         std::nullopt,
         std::nullopt,
         false,
         {"CustomAssetNotAllowed(Locomotive)", "CustomAssetNotAllowed(Locomotive)"}},
        {"permanent line",
         AssetType::Locomotive,
         true,
         everyKind,
         std::vector<bool>(7, false),
         std::nullopt,
         false,
         {"AttemptEditPermanentLineTrains"}},
        {"carriage not allowed",
         AssetType::Carriage,
         true,
         {AssetType::Locomotive},
         std::nullopt,
         std::nullopt,
         false,
         {"CustomAssetNotAllowed(Carriage)", "CustomAssetNotAllowed(Carriage)"}},
        {"carriage on a permanent line",
         AssetType::Carriage,
         true,
         everyKind,
         std::vector<bool>(7, false),
         std::nullopt,
         false,
         {"AttemptEditPermanentLineTrains"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, because the setters below change the definition and one row's
        // rules would otherwise carry over to the next.
        london = CityDefinition::Load("london", false);
        london->SetIsUgc(c.isUgc);
        if (c.isUgc) {
            london->SetAllowedTrains(std::vector<std::vector<AssetType>>(7, c.allowed));
            london->SetCanEditTrains(c.canEditTrains);
            if (c.lineLimit) {
                london->SetMaxLocomotivesPerLine(std::vector<int>(7, *c.lineLimit));
            }
        }
        // The old game goes before the tips are cleared, so nothing it might show while closing
        // counts towards this case.
        game.reset();
        tips.clear();
        StartWithLine();
        ASSERT_EQ(line->Index(), 0);
        if (c.fill) {
            FillLine();
        }
        // Taken after filling and before the drop, so they are the counts a refusal has to
        // preserve.
        const int trains = line->TrainCount();
        const int carriages = line->CarriageCount();
        DropOnLine(c.dropped);
        EXPECT_FALSE(builder->IsBuilding());
        EXPECT_EQ(tips, c.expected);
        // Refused: nothing was placed, and the upgrade is back in the stock.
        EXPECT_EQ(line->TrainCount(), trains);
        EXPECT_EQ(line->CarriageCount(), carriages);
        // The total includes upgrades in use, and each train uses one locomotive: with four
        // locomotives owned and two trains, two must be available. No carriage is in use in these
        // cases, so nothing is subtracted for them.
        EXPECT_EQ(game->Assets().GetAvailableAssets(c.dropped),
                  game->Assets().GetTotalAssets(c.dropped) - (Asset::IsLocomotive(c.dropped) ? trains : 0));
        EXPECT_FALSE(panel.reserved[static_cast<int>(c.dropped)]);
    }
}

TEST_F(AssetBuilderTest, LeavingTheRefusingLineBeforeLettingGoShowsNoTip) {
    StartWithLine();
    FillLine();
    game->Assets().AddAsset(AssetType::Locomotive, false);
    ASSERT_TRUE(builder->NewAsset(AssetType::Locomotive, 6, Screen(Vector2(-200, 400)), nullptr));
    MoveTo(Along(0.5f));
    ASSERT_EQ(builder->ErrorLine(), line);
    // The tip belongs to the lift and not to the hover: the finger has already been over the full
    // line, yet the record must stay empty to the end.
    MoveTo(Vector2(-200, 500));
    EXPECT_EQ(builder->ErrorLine(), nullptr);
    LiftAt(Vector2(-200, 500));
    EXPECT_TRUE(tips.empty());
    EXPECT_FALSE(builder->IsBuilding());
}

TEST_F(AssetBuilderTest, AnAppliedUpgradeIsToldToTheTipsAndTheChallenge) {
    StartWithLine();
    auto owned = std::make_unique<ChallengeRecorder>();
    // Keeps a way to read the recorder after the game takes ownership of it.
    ChallengeRecorder& challenge = *owned;
    game->SetAchievementChallenge(std::move(owned));
    DropOnLine(AssetType::Locomotive);
    ASSERT_EQ(line->TrainCount(), 2);
    // For a locomotive the parent is the line, here the one with index 0.
    EXPECT_EQ(challenge.asked, std::vector<std::string>{"Locomotive onto 0"});
    EXPECT_EQ(challenge.counted, std::vector<AssetType>{AssetType::Locomotive});
    EXPECT_EQ(tips, std::vector<std::string>{"AssetApplied(new)"});

    // A carriage asks about the train it joins.
    DropOnLine(AssetType::Carriage);
    EXPECT_EQ(line->CarriageCount(), 1);
    // Stops the test before the second entry is read if it was never recorded.
    ASSERT_EQ(challenge.asked.size(), 2u);
    // Either of the two trains may have taken the carriage, so the one with more than a locomotive
    // is looked up instead of assuming an index.
    const Train* joined = line->GetTrain(0)->RailcarCount() > 1 ? line->GetTrain(0) : line->GetTrain(1);
    EXPECT_EQ(challenge.asked[1], "Carriage onto " + std::to_string(joined->Id()));
    EXPECT_EQ(challenge.counted.back(), AssetType::Carriage);
}

TEST_F(AssetBuilderTest, ADropTheChallengeRefusesIsUndone) {
    StartWithLine();
    auto owned = std::make_unique<ChallengeRecorder>();
    ChallengeRecorder& challenge = *owned;
    challenge.refuseAsset = true;
    game->SetAchievementChallenge(std::move(owned));
    // Read before DropOnLine() adds its own locomotive, hence one more is expected once the
    // refused drop has given it back.
    const int stock = game->Assets().GetAvailableAssets(AssetType::Locomotive);
    DropOnLine(AssetType::Locomotive);
    EXPECT_EQ(line->TrainCount(), 1);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Locomotive), stock + 1);
    EXPECT_FALSE(panel.reserved[static_cast<int>(AssetType::Locomotive)]);
    EXPECT_EQ(challenge.counted, std::vector<AssetType>{AssetType::Locomotive});
    EXPECT_TRUE(tips.empty());

    // A train moved onto another line is asked about its carriages too; either refusal puts it back.
    challenge.refuseAsset = false;
    challenge.refuseCarriages = true;
    // Forgets the first drop's question, so that the list below holds only those of the move.
    challenge.asked.clear();
    Station* c = At({-300, 100});
    Station* d = At({-100, 100});
    // Uses the locomotive that the refused drop returned to the stock, which gives this second
    // line the train picked up below.
    Line* other = Draw({c, d});
    ASSERT_NE(other, nullptr);
    Train* train = other->GetTrain(0);
    Railcar* locomotive = train->GetLocomotive();
    // One carriage on the train is what makes the challenge get its second question, with a count
    // of 1.
    game->Assets().AddAsset(AssetType::Carriage, false);
    Asset carriage(AssetType::Carriage, other);
    ASSERT_TRUE(carriage.Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
    ASSERT_TRUE(
        builder->NewAsset(locomotive->AssetType(), locomotive->Capacity(), Screen(Vector2(-200, 400)), locomotive));
    MoveTo(Along(0.5f));
    // The line accepts the hovering train even though the challenge is set to refuse, so the
    // undoing checked below comes from the drop.
    ASSERT_EQ(builder->GetAsset()->GetLine(), line);
    LiftAt(Along(0.5f));
    // The order is fixed: first the locomotive, then its carriages, which are asked about only
    // because the first answer was yes.
    EXPECT_EQ(challenge.asked, (std::vector<std::string>{"Locomotive onto 0", "1 carriages onto line 0"}));
    EXPECT_EQ(locomotive->State(), RailcarState::ACTIVE);
    // Back on the line it came from and in service, with the first line's count unchanged.
    EXPECT_EQ(locomotive->GetTrain()->GetLine(), other);
    EXPECT_EQ(line->TrainCount(), 1);
}
