#pragma once
// Saved games for the front end's tests: a short London game's archive as this device's or another device's, and a
// platform that resumes other devices' saved games (as a store with cloud saves does), installed with the
// profile's hooks pointing at the running application.

#include "app/Main.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "save/DeviceProfileData.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "save/ProfileTime.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/common/TimeInterval.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class CloudSavesPlatform : public Platform {
public:
    bool CanStoreArchivesInCloud() const override { return true; }
    bool CanResumeForeignArchives() const override { return true; }
};

// A game of the built-in city `cityId` a few seconds in, saved on the device `deviceId` (a phone of model `model`)
// with `score`.
inline std::unique_ptr<GameArchive> SavedGameOf(const std::string& cityId, const std::string& deviceId,
                                                const std::string& model, int score,
                                                GameMode mode = GameMode::CLASSIC) {
    // The archive refers to its city's definition: the database's, which outlives it.
    const CityDefinition* definition = CityDatabase::Instance().Item(cityId);
    EXPECT_TRUE(definition) << cityId;
    if (!definition) {
        return nullptr;
    }
    Randomator random(5);
    AudioSystem hub;
    Game game(mode, std::make_unique<City>(*definition, &random, 0, false), &random, false, hub);
    const TimeInterval frame(0.05f, TimeScale::Single);
    while (game.GetCity().Clock().Time() < 3.0f) {
        game.GetCity().Update(frame);
    }
    std::unique_ptr<GameArchive> archive = game.CreateArchive(GameArchiveMotive::AppDeactivated);
    archive->SetDeviceId(deviceId);
    archive->SetDeviceModel(model);
    archive->SetScore(score);
    // 2026-03-14 15:09 UTC, so that the date and time shown do not follow the clock.
    archive->SetUtcTimestamp(ProfileTime::FromUnixSeconds(1773500940));
    return archive;
}

// A London game a few seconds in, saved on the device `deviceId` (a phone of model `model`) with `score`.
inline std::unique_ptr<GameArchive> SavedLondon(const std::string& deviceId, const std::string& model, int score,
                                                GameMode mode = GameMode::CLASSIC) {
    return SavedGameOf("london", deviceId, model, score, mode);
}

// Installs the platform over the application's for its lifetime, with the profile's saved-game hooks on it.
class CloudSaves {
public:
    explicit CloudSaves(Main& app) : install(platform) {
        Profile::Hooks hooks;
        hooks.savedGamesChanged = [&app] { app.HandleSavedGamesChanged(); };
        hooks.canResumeForeignArchives = [] { return true; };
        hooks.canStoreArchivesInCloud = [] { return false; };
        Profile::Instance().SetHooks(std::move(hooks));
    }
    ~CloudSaves() { Profile::Instance().SetHooks({}); }
    CloudSaves(const CloudSaves&) = delete;
    CloudSaves& operator=(const CloudSaves&) = delete;

    // This device's saved game and one of another device (an iPad).
    static void AddLocalAndForeign() {
        Profile::Instance().SetLocalSavedGame(SavedLondon(Device::Id(), "Pixel 7", 12));
        Profile::Instance().AddSavedGame(SavedLondon("tablet-2", "iPad8,3", 34));
    }

    CloudSavesPlatform platform;

private:
    Platform::ScopedInstall install;
};
