// A city's music: each city starts the environment of its loadout, which activates the loadout, times the city's
// sounding events within the pulse, is reset with the city and deactivated when the city goes.

#include "music/AudioEnvironment.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "cityview/CityLayer.h"
#include "content/CityDatabase.h"
#include "content/ThemeDatabase.h"
#include "math/Vector2Extensions.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/SimulationTestSupport.h"

#include <gtest/gtest.h>

namespace {

class AudioEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        hub.Start(false);
        ASSERT_TRUE(hub.Database()->LoadLoadouts());
        previous = AudioEnvironment::InstallCityFactory(&hub);
    }
    void TearDown() override { CityAudio::Install(previous); }

    GlobalStateGuard guard;
    LogCapture log;
    AudioSystem hub;
    CityAudio::Factory previous;
    Randomator seeded{3};
};

TEST_F(AudioEnvironmentTest, EachGameActivatesItsCitysLoadoutUntilTheCityGoes) {
    ThemeDatabase::Instance().Load();
    if (!CityDatabase::Instance().Item("london")) {
        CityDatabase::Instance().Load(true);
    }
    struct Case {
        const char* city;
        const char* loadout;
    };
    for (const Case& c : {Case{"london", "london"}, Case{"paris", "paris"}, Case{"guangzhou", "hongkong"}}) {
        SCOPED_TRACE(c.city);
        const CityDefinition* definition = CityDatabase::Instance().Item(c.city);
        ASSERT_NE(definition, nullptr);
        auto game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*definition, &seeded, 0, false),
                                           &seeded, false, hub);
        auto* environment = dynamic_cast<AudioEnvironment*>(game->GetCity().AudioEnvironment());
        ASSERT_NE(environment, nullptr);
        std::shared_ptr<AudioLoadout> loadout = hub.Database()->GetLoadout(c.loadout);
        ASSERT_EQ(environment->Loadout(), loadout.get());
        EXPECT_TRUE(loadout->IsActive());
        EXPECT_EQ(AudioEnvironment::Current(), environment);
        EXPECT_TRUE(log->Contains(std::string("AudioLoadout: Activating loadout ") + c.loadout + "."));
        game.reset();
        EXPECT_FALSE(loadout->IsActive());
        EXPECT_EQ(AudioEnvironment::Current(), nullptr);
        EXPECT_TRUE(log->Contains(std::string("AudioLoadout: Deactivating loadout ") + c.loadout + "."));
    }
}

TEST_F(AudioEnvironmentTest, ACitysEventsSoundAtTheirLoadoutsNoteTiming) {
    auto json = JSON::ToDictionary(JSON::LoadFromString(R"({"id": "timed", "modules": [
        {"id": "spawn", "pulse": 8, "step": 3, "filter": {"type": "StationSpawn"}},
        {"id": "arp", "type": "Arpeggio", "pulse": 4, "step": 1, "Flam_Limit": 2, "filter": {"type": "PeepAppears"}},
        {"id": "board", "pulse": 4, "step": -1, "Rhythm": 2, "filter": {"type": "PeepEmbarks"}}]})"));
    ASSERT_NE(hub.Database()->AddLoadout(*json), nullptr);
    auto definition = SimTest::MakeDefinition();
    constexpr float H = Constants::HOUR_LENGTH;
    {
        City silent(*definition, &seeded, 0, false);
        silent.StartAudio(nullptr, false); // no loadout named: no music, the plain timings
        EXPECT_EQ(silent.AudioEnvironment(), nullptr);
        EXPECT_NEAR(silent.SyncTimeWithAudio(10, AudioPulseType::Master, AudioEventType::StationSpawn,
                                             StationType::CIRCLE, false),
                    10 * H - 0.0314f, 1e-5f);
        EXPECT_EQ(silent.PeepPulseStepCount(), 2);
        silent.Release();
    }
    definition->SetAudioLoadoutId("timed");
    City city(*definition, &seeded, 0, false);
    city.StartAudio(nullptr, true);
    ASSERT_NE(city.AudioEnvironment(), nullptr);
    EXPECT_TRUE(city.AudioEnvironment()->IsGainDynamic());
    EXPECT_NEAR(
        city.SyncTimeWithAudio(10, AudioPulseType::Master, AudioEventType::StationSpawn, StationType::CIRCLE, false),
        10 * H + 0.375f * H - 0.0314f, 1e-5f);
    // The passenger pulse of the boarding module: 4 steps, rhythm 2, half a pulse.
    EXPECT_EQ(city.PeepPulseStepCount(), 4);
    EXPECT_EQ(city.PeepPulseRhythm(), 2);
    EXPECT_FLOAT_EQ(city.PeepPulsePeriod(), 0.5f);
    // Arpeggio notes of one pulse spread over its steps; the restart starts them again.
    EXPECT_NEAR(
        city.SyncTimeWithAudio(5, AudioPulseType::Master, AudioEventType::PeepAppears, StationType::CIRCLE, false),
        5.25f * H, 1e-5f);
    EXPECT_NEAR(
        city.SyncTimeWithAudio(5, AudioPulseType::Master, AudioEventType::PeepAppears, StationType::CIRCLE, false),
        5.5f * H, 1e-5f);
    city.Restart();
    EXPECT_FALSE(city.AudioEnvironment()->IsGainDynamic());
    EXPECT_NEAR(
        city.SyncTimeWithAudio(5, AudioPulseType::Master, AudioEventType::PeepAppears, StationType::CIRCLE, false),
        5.25f * H, 1e-5f);
    city.Release();
    EXPECT_EQ(city.AudioEnvironment(), nullptr);
    EXPECT_FALSE(hub.Database()->GetLoadout("timed")->IsActive());
}

} // namespace

TEST_F(AudioEnvironmentTest, ASoundFadesWithItsDistanceFromTheViewCentreOnlyWhenTheGainIsDynamic) {
    ThemeDatabase::Instance().Load();
    if (!CityDatabase::Instance().Item("london")) {
        CityDatabase::Instance().Load(true);
    }
    const CityDefinition* definition = CityDatabase::Instance().Item("london");
    ASSERT_NE(definition, nullptr);
    City city(*definition, &seeded, 0, false);
    EXPECT_FLOAT_EQ(city.GetGain({5000, 0}, -1, -1), 1.0f); // no music: nothing fades
    city.StartAudio(nullptr, false);
    ASSERT_NE(city.AudioEnvironment(), nullptr);
    EXPECT_FLOAT_EQ(city.GetGain({5000, 0}, -1, -1), 1.0f); // the game's music: every sound at full gain

    city.StartAudio(nullptr, true); // the menu's: a sound fades as the camera leaves it
    CityLayer& layer = city.GetCityLayer();
    layer.SetRotation(0.0f);
    layer.SetScale(2.0f, 1.0f);
    layer.SetPosition(-200.0f, 0.0f); // the view's centre is at (100, 0) in city units
    struct Case {
        Vector2 at;
        float listener;
        float rolloff;
        float gain;
    };
    const Case cases[] = {
        {{100, 0}, -1, -1, 1.0f},              // at the centre
        {{100 + 375 / 2.0f, 0}, -1, -1, 0.5f}, // half the default roll-off (750 / scale 2)
        {{100 + 375, 0}, -1, -1, 0.0f},        // the whole roll-off away
        {{100 + 1000, 0}, -1, -1, 0.0f},       // and beyond
        {{130, 0}, 100, 200, 1.0f},            // inside the listener's radius (100 / 2)
        {{100 + 50 + 50, 0}, 100, 200, 0.5f},  // listener 50, then half of the roll-off 100
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(city.GetGain(c.at, c.listener, c.rolloff), c.gain, 1e-4f) << c.at.x;
    }
    layer.SetRotation(90.0f); // the centre turns with the view
    const Vector2 centre = Vector2Extensions::GetRotatedVector({100, 0}, 90.0f);
    EXPECT_NEAR(city.GetGain(centre, -1, -1), 1.0f, 1e-4f);
    city.Release();
}
