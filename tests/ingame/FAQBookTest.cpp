// The help pages' scripts on the help city: what each page's entry sets up, how the repeated actions take turns
// with the gestures, and what leaving a page undoes.

#include "ingame/FAQBook.h"

#include "HelpGameFixture.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "ingame/AnchoredArrow.h"
#include "ingame/ExampleSystem.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/PeepSpawn.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Puts a FAQBook on a chosen page, lets time pass with Run, and reads the effects from the help
// game's stations and flags and from the book's own example system. A page's entry action fires
// from Update once its delay has passed, and repeated actions then follow on a countdown that
// waits for a running gesture. A line being drawn with the game's builder holds the actions back
// as well. Changing page acts at once, without an Update, and undoes what the page had set.
class FAQBookTest : public HelpGameFixture {
protected:
    void SetUp() override {
        HelpGameFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        book = std::make_unique<FAQBook>(*game, nullptr);
    }
    void TearDown() override {
        book.reset();
        HelpGameFixture::TearDown();
    }

    Line* Example() { return book->Exampler().GetFirstValidLine(); }
    // Frames of 1/30 s for `seconds`, the tweens with them.
    void Run(float seconds) {
        const TimeInterval frame(1.0f / 30.0f, TimeScale::Single);
        // A part frame counts as a whole one: Run(0.05f) makes two updates, at t = 0 and t =
        // 0.033, about 0.067 s in all.
        for (float t = 0.0f; t < seconds; t += frame.Delta()) {
            book->Update(frame);
            TweenManager::Instance().Update(frame.Delta());
        }
    }

    std::unique_ptr<FAQBook> book;
};

TEST_F(FAQBookTest, PagesWrapBothWaysAndEachHasItsOwnPanel) {
    EXPECT_EQ(book->CurrentPageIndex(), 0);
    EXPECT_FALSE(game->CanStationsOvercrowd);
    book->PreviousPage();
    EXPECT_EQ(book->CurrentPageIndex(), 7);
    EXPECT_EQ(book->CurrentPagePanel(), book->GetPanel(7));
    book->NextPage();
    EXPECT_EQ(book->CurrentPageIndex(), 0);
    for (int i = 0; i < FAQBook::TotalPageCount; ++i) {
        ASSERT_NE(book->GetPanel(i), nullptr);
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(book->GetPanel(i), book->GetPanel(j));
        }
    }
    // The valid indices are 0 to 7, so these two lie just past either end and must give null.
    EXPECT_EQ(book->GetPanel(8), nullptr);
    EXPECT_EQ(book->GetPanel(-1), nullptr);
}

TEST_F(FAQBookTest, TheFirstPageSchedulesAPassengerForTheThirdStationsShape) {
    // A passenger is put in first so that the later count of zero shows the entry action clearing
    // the station, not a station that was empty anyway.
    At(0).AddRandomPeep(true);
    ASSERT_GT(At(0).PeepCount(), 0);
    Run(0.05f); // the entry action
    EXPECT_EQ(At(0).PeepCount(), 0);
    EXPECT_FALSE(game->IsAutoPassengerSpawningEnabled());
    Run(0.2f); // 0.1 s later
    // This has to be an ASSERT because back() on an empty container is undefined.
    ASSERT_FALSE(At(0).PeepSpawns().empty());
    const PeepSpawn& spawn = At(0).PeepSpawns().back();
    EXPECT_EQ(spawn.PeepType(), At(2).Type());
    EXPECT_TRUE(spawn.IsForced);
    EXPECT_FALSE(spawn.IsComplaintForced);
    // Leaving the page switches spawning back on.
    book->NextPage();
    EXPECT_TRUE(game->IsAutoPassengerSpawningEnabled());
}

TEST_F(FAQBookTest, TheSecondPageShowsAFinishedLineAndThenNothingMoves) {
    book->SetPagePanel(1);
    Run(0.05f);
    Line* line = Example();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->ContainsStation(At(0)));
    EXPECT_TRUE(line->ContainsStation(At(2)));
    Run(10.0f);
    EXPECT_FALSE(book->Exampler().IsDoingExample());
    // The same pointer after ten seconds shows that the page didn't remove the line and draw it
    // again.
    EXPECT_EQ(Example(), line);
}

TEST_F(FAQBookTest, TheBuildPageAlternatesCreationAndRemovalCountingPausesOnlyAfterEachGesture) {
    book->SetPagePanel(2);
    Run(0.05f);
    EXPECT_EQ(Example(), nullptr);
    Run(1.1f); // the entry's 1 s: the animated creation starts
    ASSERT_TRUE(book->Exampler().IsDoingExample());
    EXPECT_EQ(book->Exampler().DestinationStation(), &At(1));
    // The index already names the action to come: creation (0) is running and removal (1) is next.
    // Once the removal starts it wraps to 0.
    EXPECT_EQ(book->CurrentPageActionIndex(), 1);
    // The 6 s pause counts from the end of the gesture, the finger's fade included.
    const TimeInterval frame(1.0f / 30.0f, TimeScale::Single);
    // Both conditions are needed because the finger can still be fading after the gesture itself
    // is done. The bound of 600 frames is 20 s.
    for (int i = 0; i < 600 && (book->Exampler().IsDoingExample() || book->Exampler().IsAnimating()); ++i) {
        book->Update(frame);
    }
    ASSERT_FALSE(book->Exampler().IsAnimating());
    ASSERT_NE(Example(), nullptr);
    EXPECT_TRUE(Example()->ContainsStation(At(1)));
    // Had the pause been counted from the start of the gesture, much of the 6 s would be gone by
    // now; here at most about three frames may be.
    EXPECT_GT(book->CurrentPageTimer(), 5.9f);
    Run(5.8f);
    EXPECT_FALSE(book->Exampler().IsDoingExample());
    Run(0.3f); // the removal begins
    EXPECT_TRUE(book->Exampler().IsDoingExample());
    EXPECT_EQ(book->CurrentPageActionIndex(), 0);
}

TEST_F(FAQBookTest, NoActionFiresWhileThePlayerDrawsALineOfTheirOwn) {
    book->SetPagePanel(1);
    game->GetLineBuilder().HandleStationTouchBegan(At(3), Vector2());
    ASSERT_TRUE(game->GetLineBuilder().IsBuilding());
    Run(2.0f);
    // The entry action is held back, not dropped: it is still pending after 2 s and fires within
    // two frames of the touch ending.
    EXPECT_TRUE(book->HasNextAction());
    EXPECT_EQ(Example(), nullptr);
    game->GetLineBuilder().HandleTouchEnded();
    Run(0.05f);
    EXPECT_NE(Example(), nullptr);
}

TEST_F(FAQBookTest, TheOvercrowdingPagePilesPassengersAtTheFirstStationAndLeavingItClearsThem) {
    book->SetPagePanel(7);
    Run(0.05f);
    EXPECT_TRUE(game->CanStationsOvercrowd);
    EXPECT_FALSE(At(0).AreSpawnsSuppressed());
    EXPECT_TRUE(At(1).AreSpawnsSuppressed());
    // Even if the first passenger comes only at 1.5 s, those at 2.0, 2.5 and 3.0 s make four,
    // which is why the check below asks for at least 4.
    Run(3.2f); // the entry's 1 s, then one passenger every 0.5 s
    EXPECT_GE(At(0).PeepCount(), 4);
    book->NextPage();
    EXPECT_EQ(book->CurrentPageIndex(), 0);
    EXPECT_FALSE(game->CanStationsOvercrowd);
    // No Update has run since NextPage, so the emptied stations are the work of leaving the page
    // and not of an action fired later.
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(At(slot).PeepCount(), 0) << slot;
        EXPECT_FALSE(At(slot).AreSpawnsSuppressed()) << slot;
    }
}

TEST_F(FAQBookTest, ResetClearsEveryHelpLineAndForbidsOvercrowding) {
    book->SetPagePanel(1);
    Run(0.05f);
    ASSERT_NE(Example(), nullptr);
    // Raised by hand so that ResetFAQ has something to lower; the page shown here isn't the one
    // that allows overcrowding.
    game->CanStationsOvercrowd = true;
    book->ResetFAQ();
    EXPECT_EQ(Example(), nullptr);
    EXPECT_FALSE(game->CanStationsOvercrowd);
}

} // namespace
