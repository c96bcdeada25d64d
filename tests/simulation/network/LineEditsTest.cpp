// The line's side of a middle edit: halves drawn in place of a pulled link, joined in or thrown away, and the
// clean-up of mothballed links.

#include "simulation/network/Line.h"

#include "NetworkTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using NetTest::NetworkFixture;

namespace {

struct MiddleEditFixture : NetworkFixture {
    Station* a = nullptr;
    Station* b = nullptr;
    Station* c = nullptr;
    Line* line = nullptr;
    Link* pulled = nullptr;
    Link* first = nullptr;
    Link* second = nullptr;

    // The line a-b with its link pulled apart: two DANGLING halves from a and from b.
    void SetUp() override {
        NetworkFixture::SetUp();
        a = At({0, 0});
        b = At({400, 0});
        c = At({200, 200});
        line = Through({a, b});
        pulled = line->FirstActiveLink();
        pulled->SetIsPendingMothball(true);
        first = line->InsertLink(pulled, LineDirection::FORWARDS);
        second = line->InsertLink(pulled, LineDirection::BACKWARDS);
    }
    int CountState(LinkState state) const {
        int count = 0;
        for (int i = 0; i < line->Count(); ++i) {
            count += line->GetItem(i)->State() == state ? 1 : 0;
        }
        return count;
    }
};

} // namespace

TEST_F(MiddleEditFixture, TwoDanglingHalvesMakeAMiddleEdit) {
    EXPECT_TRUE(line->HasMiddleEdit());
    second->Remove(false);
    EXPECT_FALSE(line->HasMiddleEdit()); // one DANGLING link is a plain extension
}

TEST_F(MiddleEditFixture, RollbackDropsTheDrawnRunAndKeepsThePulledLink) {
    first->End().SetStation(c);
    ASSERT_EQ(first->State(), LinkState::PENDING);
    line->RollbackMiddleEdit();
    EXPECT_EQ(CountState(LinkState::PENDING), 0);
    EXPECT_EQ(CountState(LinkState::DANGLING), 1); // the other half is the gesture's to remove
    EXPECT_EQ(pulled->State(), LinkState::ACTIVE);
    EXPECT_FALSE(pulled->IsPendingMothball());
}

TEST_F(MiddleEditFixture, CommitWithoutADrawnRunRollsBack) {
    EXPECT_FALSE(line->ConnectMiddleEdit(nullptr, nullptr));
    EXPECT_TRUE(pulled->IsPendingMothball()); // nothing changed
    EXPECT_FALSE(line->CommitMiddleEdit(nullptr, nullptr));
    EXPECT_EQ(pulled->State(), LinkState::ACTIVE);
    EXPECT_FALSE(pulled->IsPendingMothball());
}

TEST_F(MiddleEditFixture, CommitJoinsTheRunBetweenItsNeighboursAndMothballsThePulledLink) {
    // a -> c on the first half, c -> b closing onto the second half's station.
    first->End().SetStation(c);
    second->Start().SetStation(c);
    ASSERT_EQ(second->State(), LinkState::PENDING);
    ASSERT_TRUE(LinkConnection::Connect(*first, *second));
    EXPECT_TRUE(line->CommitMiddleEdit(nullptr, nullptr));
    EXPECT_EQ(first->State(), LinkState::ACTIVE);
    EXPECT_EQ(second->State(), LinkState::ACTIVE);
    EXPECT_EQ(pulled->State(), LinkState::MOTHBALLED);
    EXPECT_FALSE(pulled->IsPendingMothball());
    EXPECT_EQ(first->NextLink(), second);
    // No train needs the old link: the clean-up takes it.
    line->PurgeMothballedLinks();
    EXPECT_EQ(line->Count(), 2);
}

TEST_F(NetworkFixture, ACommittedEditOfTheLoopsOwnLinkMovesTheLoopStop) {
    // With the loop's end bar, and without it (the stop must not stay on the link that goes).
    for (bool withBar : {true, false}) {
        SCOPED_TRACE(withBar ? "with the end bar" : "without the end bar");
        float y = withBar ? 0.0f : 1000.0f;
        Station* a = At({0, y});
        Station* b = At({300, y});
        Station* c = At({300, y + 300});
        Station* d = At({0, y + 300});
        Line* line = Through({a, b, c});
        Link* closing = line->AppendLink(line->LastActiveLink(), LineDirection::FORWARDS, true);
        closing->End().SetStation(a);
        line->Start(LineDirection::FORWARDS, closing, false, false, false);
        ASSERT_TRUE(line->IsLooping());
        ASSERT_EQ(line->LoopLinkStop()->GetLink(), closing);
        ASSERT_TRUE(line->GetTerminator(0));
        if (!withBar) {
            line->RemoveTerminator(line->GetTerminator(0), false);
        }

        // The closing link c-a re-drawn through d.
        Link* before = closing->PreviousLink();
        Link* after = closing->NextLink();
        closing->SetIsPendingMothball(true);
        Link* half0 = line->InsertLink(closing, LineDirection::FORWARDS);
        Link* half1 = line->InsertLink(closing, LineDirection::BACKWARDS);
        half0->End().SetStation(d);
        half1->Start().SetStation(d);
        ASSERT_TRUE(LinkConnection::Connect(*half0, *half1));
        EXPECT_TRUE(line->CommitMiddleEdit(before, after));
        ASSERT_TRUE(line->IsLooping());
        EXPECT_EQ(line->LoopLinkStop(), &half0->Start());
        EXPECT_FALSE(line->GetTerminator(0)); // until the end bars are generated again
        EXPECT_EQ(before->NextLink(), half0);
        EXPECT_EQ(half1->NextLink(), after);
        line->PurgeMothballedLinks();
        EXPECT_TRUE(line->IsLooping());
    }
}

TEST_F(MiddleEditFixture, AMothballedLinkWithACarOnItSurvivesTheCleanUp) {
    first->End().SetStation(c);
    second->Start().SetStation(c);
    ASSERT_TRUE(LinkConnection::Connect(*first, *second));
    ASSERT_TRUE(line->CommitMiddleEdit(nullptr, nullptr));
    Railcar car(nullptr, 99);
    pulled->AddRailcar(&car);
    line->PurgeMothballedLinks();
    EXPECT_EQ(line->Count(), 3);
    pulled->RemoveRailcar(&car);
    line->PurgeMothballedLinks();
    EXPECT_EQ(line->Count(), 2);
}

// A train's head runs onto the next link before any of its cars does: that link is the train's all the same.
TEST_F(MiddleEditFixture, AMothballedLinkATrainIsOnIsNeitherPurgedNorRemoved) {
    first->End().SetStation(c);
    second->Start().SetStation(c);
    ASSERT_TRUE(LinkConnection::Connect(*first, *second));
    ASSERT_TRUE(line->CommitMiddleEdit(nullptr, nullptr));
    Train train(99, nullptr);
    pulled->AddTrain(&train);
    ASSERT_FALSE(pulled->AreRailcarsOnLink());
    line->PurgeMothballedLinks();
    EXPECT_EQ(line->Count(), 3);
    {
        LogCapture log;
        line->RemoveLink(pulled, true);
        EXPECT_TRUE(log->Contains("Line: RemoveLink of link " + std::to_string(pulled->Id()) +
                                  ", which trains are still on; it stays."));
    }
    EXPECT_EQ(line->Count(), 3);
    pulled->RemoveTrain(&train);
    line->PurgeMothballedLinks();
    EXPECT_EQ(line->Count(), 2);
}

TEST_F(NetworkFixture, ALineWithoutMothballedLinksIsLeftAlone) {
    Line* line = Through({At({0, 0}), At({300, 0})});
    int count = line->Count();
    line->PurgeMothballedLinks();
    EXPECT_EQ(line->Count(), count);
    EXPECT_EQ(line->FirstActiveLink()->State(), LinkState::ACTIVE);
}
