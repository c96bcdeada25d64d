#include "HeadlessGameSupport.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"

#include <gtest/gtest.h>

namespace {

using SimTest::HeadlessGameFixture;

struct GameRulesTest : HeadlessGameFixture {};

} // namespace

TEST_F(GameRulesTest, StationWarningsSoundOnlyInModesThatWantThem) {
    // The help pages' games overcrowd (the warning discs show) but schedule no warning sound.
    struct Case {
        GameMode mode;
        int warningSounds;
    };
    const Case cases[] = {{GameMode::CLASSIC, 1}, {GameMode::EXTREME, 1}, {GameMode::FAQ, 0}};
    for (const Case& c : cases) {
        SimTest::RecordingAudio audio;
        Game& g = Start(c.mode);
        City& city = g.GetCity();
        Station* full = city.AddStation(StationType::SQUARE, 0, {900, 900}, false, -1, false);
        ASSERT_NE(full, nullptr);
        full->ForceActive(true);
        for (int i = 0; i < full->PeepCapacity() + 2; ++i) {
            full->AddPeep(std::make_unique<Peep>(nullptr, StationType::CIRCLE, city.NextPeepId()));
        }
        full->Update(SimTest::Step(0.01f));
        ASSERT_TRUE(full->IsWarningActive()) << EnumName(c.mode);
        city.Clock().SetTime(city.Clock().Time() + 2.0f); // a game hour the station has not scheduled yet
        city.ScheduleAudioEvents(0.0f);
        EXPECT_EQ(audio.Count(AudioEventType::StationWarning), c.warningSounds) << EnumName(c.mode);
    }
}
