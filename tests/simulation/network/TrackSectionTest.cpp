/*
 * Checks how stretches of track are merged, cut and generated, with each stretch held as a start
 * and an end position plus two flags. The merge and subsection tests build stretches by hand on
 * one straight piece, so the expected results are plain distances. The last test instead lets a
 * link over water produce its own stretches and checks that they cover it from end to end.
 */
#include "NetworkTestSupport.h"
#include "simulation/network/Link.h"
#include "simulation/network/Track.h"

#include <gtest/gtest.h>

#include <vector>

using namespace NetTest;

namespace {

struct SectionFixture : NetworkFixture {
    Track* track = nullptr;
    void SetUp() override {
        NetworkFixture::SetUp();
        Link* link = Through({At({0, 0}), At({300, 0})}, false)->FirstLink();
        // Swapping the link's pieces for a single one from x = 0 to x = 300 makes a distance along
        // the track equal to the x coordinate.
        link->ClearTracks();
        track = &link->AddTrack(LineSegment({0, 0}, {300, 0}));
    }
    // Nothing orders the two distances: from may exceed to, which is how a stretch walked from the
    // far end is written, such as 200 to 150.
    TrackSection Make(float from, float to, bool crossing, bool near) {
        TrackSection s;
        s.SetStart(TrackPosition(track, from));
        s.SetEnd(TrackPosition(track, to));
        s.SetIsCrossing(crossing);
        s.SetIsNearUnconnectedStation(near);
        return s;
    }
};

struct Expected {
    float from, to;
    bool crossing, near;
};

void ExpectSections(const std::vector<TrackSection>& got, const std::vector<Expected>& want) {
    // A size mismatch leaves this helper at once, so the loop never indexes past the shorter list;
    // the calling test still carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(got[i].StartTrackPosition().TrackDistance(), want[i].from);
        EXPECT_FLOAT_EQ(got[i].EndTrackPosition().TrackDistance(), want[i].to);
        EXPECT_EQ(got[i].IsCrossing(), want[i].crossing);
        EXPECT_EQ(got[i].IsNearUnconnectedStation(), want[i].near);
    }
}

TEST_F(SectionFixture, MergesKeepCrossingsWholeAndJoinLikeStretches) {
    // A crossing overlapping a near-station stretch keeps the overlap.
    ExpectSections(TrackSection::Merge({Make(100, 140, true, false)}, {Make(120, 200, false, true)}, false),
                   {{100, 140, true, false}, {140, 200, false, true}});
    // The near-station stretch starts first here, so it is cut back to 100-120 and the crossing
    // keeps its full 120-200 with its own flags.
    ExpectSections(TrackSection::Merge({Make(120, 200, true, false)}, {Make(100, 140, false, true)}, false),
                   {{100, 120, false, true}, {120, 200, true, false}});
    // Two near-station stretches join.
    ExpectSections(TrackSection::Merge({Make(0, 50, false, true)}, {Make(30, 80, false, true)}, false),
                   {{0, 80, false, true}});
    // A crossing inside a near-station stretch splits it and takes on its flag.
    ExpectSections(TrackSection::Merge({Make(50, 100, true, false)}, {Make(0, 200, false, true)}, false),
                   {{0, 50, false, true}, {50, 100, true, true}, {100, 200, false, true}});
    // Walked from the end: descending order.
    ExpectSections(TrackSection::Merge({Make(200, 150, false, true)}, {Make(260, 180, false, true)}, true),
                   {{260, 150, false, true}});
}

TEST_F(SectionFixture, SubsectionsOfOpenAndClosedStretches) {
    TrackSection closed = Make(10, 90, true, true);
    // Starting exactly at the stretch's end leaves nothing, so the result is empty rather than a
    // stretch of length zero.
    EXPECT_FALSE(closed.GetSubsection(TrackPosition(track, 90.0f), std::nullopt));
    // With no end given, the cut runs to the stretch's own end: 90 - 40 = 50. The crossing flag is
    // not carried over.
    std::optional<TrackSection> tail = closed.GetSubsection(TrackPosition(track, 40.0f), std::nullopt);
    ASSERT_TRUE(tail);
    EXPECT_FLOAT_EQ(tail->Length(), 50.0f);
    EXPECT_FALSE(tail->IsCrossing());
    // No end is ever set, which makes the stretch infinite; its length then reads as -1, not as a
    // distance.
    TrackSection open;
    open.SetStart(TrackPosition(track, 10.0f));
    open.SetIsCrossing(true);
    std::optional<TrackSection> copy = open.GetSubsection(std::nullopt, std::nullopt);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsInfinite());
    EXPECT_FALSE(copy->IsCrossing());
    EXPECT_FLOAT_EQ(copy->Length(), -1.0f);
}

TEST_F(NetworkFixture, ALinkOverWaterIsPlainCrossingPlain) {
    // The fixture's city is taken down by hand to make room for another; the framework calls
    // TearDown again after the test.
    TearDown();
    MakeCity(true, true);
    game.assets.AddAsset(AssetType::Crossing, 1);
    Link* link = Through({At({0, 0}), At({300, 0})})->FirstLink();
    if (link->AreTracksDirty()) {
        link->GenerateTracks();
    }
    std::optional<std::vector<TrackSection>> sections = link->GenerateTrackSections();
    ASSERT_TRUE(link->FirstTrack());
    ASSERT_TRUE(city->GetCrossingSection(link->FirstTrack(), link->LastTrack(), false));
    ASSERT_TRUE(sections);
    ASSERT_EQ(sections->size(), 3u);
    EXPECT_FALSE((*sections)[0].IsCrossing());
    EXPECT_TRUE((*sections)[1].IsCrossing());
    EXPECT_FALSE((*sections)[2].IsCrossing());
    EXPECT_TRUE((*sections)[0].StartTrackPosition() == TrackPosition(link->FirstTrack(), 0.0f));
    // Together with the checks on both outer ends, this rules out gaps between neighbours.
    for (std::size_t i = 1; i < sections->size(); ++i) {
        EXPECT_TRUE((*sections)[i].StartTrackPosition() == (*sections)[i - 1].EndTrackPosition());
    }
    EXPECT_TRUE(sections->back().EndTrackPosition() == TrackPosition(link->LastTrack(), link->LastTrack()->Length()));
    float total = 0.0f;
    for (const TrackSection& s : *sections) {
        total += s.Length();
    }
    EXPECT_NEAR(total, link->Length(), 1e-2f);
}

} // namespace
