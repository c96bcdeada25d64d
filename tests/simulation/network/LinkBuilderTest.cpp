/*
 * Sets stations on the first link of a fresh line and checks which platforms and directions the
 * two stops end up with, or that a full station is refused. The later tests skip the building and
 * put errors straight on a link, then step the city's LinkErrorSystem by hand. Its Update brings
 * markers up, animates them and drops removed errors from the list, so these tests depend on where
 * each step falls between adding, removing and checking.
 */
#include "simulation/network/LinkBuilder.h"

#include "cityview/BusterSprite.h"
#include "cityview/CityLayer.h"
#include "framework/FGeoSprite.h"
#include "simulation/network/LinkError.h"
#include "simulation/network/LinkErrorSystem.h"
#include "simulation/network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using NetTest::NetworkFixture;

TEST_F(NetworkFixture, AlignedStationsGetTheCentrePairUnlessTheAnchorKeepsItsSide) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    link->End().SetStation(b);
    EXPECT_EQ(link->Start().Configuration(), LinkStopConfiguration(CardinalDirection::EAST, 0));
    EXPECT_EQ(link->End().Configuration(), LinkStopConfiguration(CardinalDirection::WEST, 0));

    // The start takes side 1 before the end station is set, since setting that station is what
    // picks the platforms. The far stop answers with -1, not 1, because EAST and WEST face each
    // other and the sign turns over with the facing.
    Station* c = At({0, 200});
    Line* other = city->AddLine(c, -1, false, nullptr);
    Link* sided = other->FirstLink();
    sided->Start().SetConfiguration(LinkStopConfiguration(CardinalDirection::EAST, 1));
    sided->End().SetStation(At({200, 200}));
    EXPECT_EQ(sided->Start().Configuration(), LinkStopConfiguration(CardinalDirection::EAST, 1));
    EXPECT_EQ(sided->End().Configuration(), LinkStopConfiguration(CardinalDirection::WEST, -1));
}

TEST_F(NetworkFixture, BentLinksKeepTheAnchorDirection) {
    Station* a = At({0, 0});
    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    link->Start().SetDirection(CardinalDirection::EAST);
    // An offset of 200 by 80 is neither level nor diagonal, so one segment cannot cover it.
    // Leaving eastwards, the link runs 120 level and then 80 by 80 diagonally, which makes two
    // footprint lines. Stop directions point from the station towards the link, hence SOUTHWEST at
    // the far end.
    link->End().SetStation(At({200, 80}));
    EXPECT_FALSE(link->IsStraight());
    EXPECT_EQ(link->Start().Direction(), CardinalDirection::EAST);
    EXPECT_EQ(link->End().Direction(), CardinalDirection::SOUTHWEST);
    EXPECT_EQ(link->Footprint().LineCount(), 2);
}

TEST_F(NetworkFixture, AStationWithEveryPlatformTakenRefusesTheLink) {
    Station* hub = At({0, 0});
    Station* east = At({200, 0});
    // Three parallel links use up the hub's platforms for a link in this direction, which is the
    // precondition for both cases below.
    for (int i = 0; i < 3; ++i) {
        Through({hub, east});
    }
    ASSERT_EQ(hub->LinkStops().size(), 6u); // three links and their end bars there
    struct Case {
        Vector2 far;
        bool error;
    } cases[] = {{{60, 0}, false}, {{300, 0}, true}};
    // Both targets are refused and leave the end stop without a station. They differ in the
    // report: 60 away from the hub nothing is said, 300 away the link carries NoPlatformAvailable.
    for (const Case& c : cases) {
        Line* line = city->AddLine(hub, -1, false, nullptr);
        Link* link = line->FirstLink();
        Station* target = At(c.far);
        link->End().SetStation(target);
        EXPECT_EQ(link->End().GetStation(), nullptr);
        EXPECT_EQ(link->HasError(NoPlatformAvailable::Type()), c.error);
        // Taking the line away lets the second case meet the hub with the same three links as the
        // first.
        line->Remove();
    }
}

TEST_F(NetworkFixture, ErrorsMergeAndLeaveOnTheNextFrame) {
    Station* a = At({0, 0});
    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    LinkErrorSystem& errors = city->LinkErrors();
    // Both errors have the same type and the same station, which is what makes the second one
    // merge into the first.
    link->AddError(std::make_unique<NoPlatformAvailable>(a));
    link->AddError(std::make_unique<NoPlatformAvailable>(a));
    EXPECT_EQ(game.linkErrorsAdded, 1); // the merged one is not news to the game
    EXPECT_TRUE(errors.AnyLinkErrors(link));
    EXPECT_TRUE(link->HasError(NoPlatformAvailable::Type()));
    EXPECT_FALSE(link->HasError(NoCrossing::Type()));
    // Removal works in two stages. HasError denies the error at once, while AnyLinkErrors goes by
    // the list, which keeps the entry until the next Update.
    link->RemoveErrors(a);
    EXPECT_FALSE(link->HasError(NoPlatformAvailable::Type()));
    EXPECT_TRUE(errors.AnyLinkErrors(link)); // hidden, still listed
    errors.Update(SimTest::Step(0.1f));
    EXPECT_FALSE(errors.HasAnyErrors(link));
}

TEST_F(NetworkFixture, AnErrorMarkerGrowsOvershootsAndSettles) {
    // The recorder has to exist before the first Update, because that is the step in which the
    // error sounds.
    SimTest::RecordingAudio audio;
    Station* a = At({0, 0});
    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    // Two different types do not merge, so both are listed and both count as news to the game.
    link->AddError(std::make_unique<NoCrossing>(Vector2(5, 5)));
    link->AddError(std::make_unique<NoPlatformAvailable>(a));
    LinkError* crossing = link->GetError(NoCrossing::Type());
    LinkError* platform = link->GetError(NoPlatformAvailable::Type());
    ASSERT_TRUE(crossing && platform);
    LinkErrorSystem& errors = city->LinkErrors();
    errors.Update(SimTest::Step(0.0f)); // the delay (0) runs out: the markers come up
    EXPECT_TRUE(crossing->IsMarkerShown());
    EXPECT_EQ(audio.Count(AudioEventType::LineError), 1);            // only the error with an upgrade sounds
    EXPECT_FLOAT_EQ(audio.pans.back(), city->GetPan(Vector2(5, 5))); // placed where the marker stands
    EXPECT_EQ(game.linkErrorsAdded, 2);
    // ... and lights the toolbar's button of that upgrade; the platform error alerts nothing.
    using Alert = std::pair<AssetType, bool>;
    // The whole list is compared, so an extra alert raised by the platform error would fail here
    // too.
    EXPECT_EQ(game.alerts, std::vector<Alert>{Alert(AssetType::Crossing, true)});
    errors.Update(SimTest::Step(0.125f));
    // At 0.125 s the expected scale is 1 - cos(45 degrees), about 0.293. Alpha follows the scale
    // and is cut to an integer: 0.293 * 255 is about 74.7, giving 74.
    EXPECT_NEAR(crossing->MarkerScale(), 1.0f - std::cos(3.14159265f / 4.0f), 1e-4f);
    EXPECT_EQ(crossing->MarkerAlpha(), static_cast<int>(crossing->MarkerScale() * 255.0f));
    errors.Update(SimTest::Step(0.19f)); // 0.315 s: close to the top of the overshoot
    EXPECT_GT(crossing->MarkerScale(), 1.45f);
    // A scale above 1.45 would give an alpha of about 370, so alpha has to stop at 255 while the
    // scale overshoots.
    EXPECT_EQ(crossing->MarkerAlpha(), 255);
    // Forty steps of 0.02 s add 0.8 s, about 1.1 s in all, which is enough for the animation to
    // end.
    for (int i = 0; i < 40; ++i) {
        errors.Update(SimTest::Step(0.02f));
    }
    EXPECT_FALSE(crossing->IsMarkerAnimating());
    EXPECT_NEAR(crossing->MarkerScale(), 1.0f, 0.02f);
}

TEST_F(NetworkFixture, AnErrorMarkerStandsOnTheCityWhileItsErrorShows) {
    Station* a = At({0, 0});
    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    link->AddError(std::make_unique<NoCrossing>(Vector2(5, 5)));
    LinkError* crossing = link->GetError(NoCrossing::Type());
    ASSERT_TRUE(crossing);
    EXPECT_EQ(crossing->Marker(), nullptr); // nothing is made before the marker comes up
    CityLayer& layer = city->GetCityLayer();
    // Counted before any marker exists, so that the comparison after Reset shows whether both
    // parts of the sprite have left their layers.
    const int superLineChildren = layer.SuperLineLayer().GetChildCount();
    const int lineErrorChildren = layer.LineErrorLayer().GetChildCount();
    LinkErrorSystem& errors = city->LinkErrors();
    // The first step brings the marker up; the second moves it into its growth, so scale and alpha
    // are compared at values between hidden and full.
    errors.Update(SimTest::Step(0.0f));
    errors.Update(SimTest::Step(0.125f));
    const BusterSprite* marker = crossing->Marker();
    ASSERT_NE(marker, nullptr);
    // The marker is split over two layers, circle and bar, and both have to be cleaned up
    // together.
    EXPECT_EQ(marker->Circle()->container(), &layer.SuperLineLayer());
    EXPECT_EQ(marker->Bar()->container(), &layer.LineErrorLayer());
    EXPECT_FLOAT_EQ(marker->Scale(), crossing->MarkerScale());
    EXPECT_EQ(marker->Alpha(), crossing->MarkerAlpha());
    EXPECT_EQ(marker->Circle()->alpha(), crossing->MarkerAlpha());
    EXPECT_EQ(marker->Position(), Vector2(5, 5));
    errors.Pulse(); // a pulse leaves the marker as it is
    EXPECT_FLOAT_EQ(marker->Scale(), crossing->MarkerScale());

    link->RemoveAllErrors();
    // The sprite is still read after the removal, so it must outlive RemoveAllErrors at least
    // until the next Update.
    EXPECT_FALSE(marker->IsOnStage()); // hidden at once, dropped from the list on the next frame
    ASSERT_FALSE(game.alerts.empty());
    EXPECT_EQ(game.alerts.back(), std::make_pair(AssetType::Crossing, false)); // the button's alert goes with it
    // No Update has run since the removal, so the hidden entry is still listed and takes in the
    // new error. That keeps the crossing pointer valid, and the entry adopts the new position (7,
    // 7). The marker is fetched again from here on, since the old sprite pointer may no longer be
    // used.
    link->AddError(std::make_unique<NoCrossing>(Vector2(7, 7)));
    errors.Update(SimTest::Step(0.0f));
    ASSERT_NE(crossing->Marker(), nullptr); // the merged error comes back to life with a fresh marker
    EXPECT_TRUE(crossing->Marker()->IsOnStage());
    EXPECT_EQ(crossing->Marker()->Position(), Vector2(7, 7));

    errors.Reset();
    EXPECT_EQ(layer.SuperLineLayer().GetChildCount(), superLineChildren);
    EXPECT_EQ(layer.LineErrorLayer().GetChildCount(), lineErrorChildren);
}
