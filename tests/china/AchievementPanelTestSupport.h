/*
 * Replaces the process-wide hooks the panel depends on with callbacks into the fixture. A city is
 * open in a mode when its key is in the unlocked set, which the callbacks read at the time of the
 * call, so a test can unlock more between refreshes. The usual order is Install, Unlock, a
 * controller refresh, then TakeEvents.
 */
#pragma once
// A small world for the edition's achievement panel: eight cities whose unlocking per mode a test sets, the
// definitions and panel texts a test writes, a recording publisher plug-in, and a profile in a folder of its own.
// Everything it installs is put back afterwards.

#include "FakePublisherPlugin.h"
#include "TestSupport.h"
#include "china/AchievementController.h"
#include "china/AchievementModel.h"
#include "china/AchievementView.h"
#include "china/InteractiveManager.h"
#include "china/PellwickTool.h"
#include "content/AchievementDatabase.h"
#include "content/CityDefinition.h"
#include "save/ProfileTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AchievementPanelTest : public ProfileFolderTest {
public:
    static constexpr int CityCount = 8;

    void SetUp() override {
        ProfileFolderTest::SetUp();
        plugin = std::make_shared<FakePublisherPlugin>();
        InteractiveManager::Reset();
        // Hands out the fixture's own plug-in each time, so a test can set its fields and read its
        // calls directly.
        previousBinder = InteractiveManager::InstallPluginBinder([this] { return plugin; });
        previousEnToCh = PellwickTool::AchievementEnToChDic();
        PellwickTool::SetAchievementEnToChDic({});
        for (int i = 0; i < CityCount; ++i) {
            auto city = std::make_unique<CityDefinition>();
            // Ids run from "a" to "h".
            const std::string id = std::string(1, static_cast<char>('a' + i));
            city->SetId(id);
            city->SetCacheId(id);
            for (GameMode mode : AchievementModel::CountedModes) {
                // One requirement per mode, the city's own key, so adding that key opens this city
                // in this mode and nothing else.
                city->RequiredAchievements(mode) = {Key(id, mode)};
            }
            cities.push_back(std::move(city));
        }
        CityDefinition::SetAchievementCheck([this](const std::string& key) { return unlocked.count(key) != 0; });
        previousCities = AchievementModel::InstallCities(
            {[this] {
                 std::vector<const CityDefinition*> list;
                 for (const auto& city : cities) {
                     list.push_back(city.get());
                 }
                 return list;
             },
             [this](std::string_view id) -> const CityDefinition* {
                 for (const auto& city : cities) {
                     if (city->Id() == id) {
                         return city.get();
                     }
                 }
                 return nullptr;
             }});
        // Answers with an atlas holding just the path, so no atlas file is needed.
        previousAtlas = AchievementView::InstallAtlasLoader(
            [](const std::string& path) { return std::optional<AchievementAtlas>(AchievementAtlas{path, {}}); });
        ResetPanel();
    }

    void TearDown() override {
        // The panel's singletons are reset while the cities and hooks still exist. The callbacks
        // capture this fixture, so they have to be replaced before it is destroyed.
        ResetPanel();
        AchievementDatabase::Instance().Clear();
        AchievementView::InstallAtlasLoader(std::move(previousAtlas));
        AchievementModel::InstallCities(std::move(previousCities));
        CityDefinition::SetAchievementCheck(nullptr);
        PellwickTool::SetAchievementEnToChDic(previousEnToCh);
        InteractiveManager::Reset();
        InteractiveManager::InstallPluginBinder(std::move(previousBinder));
        ProfileFolderTest::TearDown();
    }

    static void ResetPanel() {
        AchievementController::ResetInstance();
        AchievementModel::ResetInstance();
        AchievementView::ResetInstance();
        V_InfoPanel::ResetInstance();
    }

    static std::string Key(const std::string& city, GameMode mode) { return city + ":" + EnumName(mode); }
    // The first `count` cities unlocked in `mode`.
    void Unlock(GameMode mode, int count) {
        // Only adds keys, so a smaller count later locks nothing: 3 opens a, b and c, and
        // repeating the call changes nothing.
        for (int i = 0; i < count; ++i) {
            unlocked.insert(Key(std::string(1, static_cast<char>('a' + i)), mode));
        }
    }

    // Definitions as the built-in file writes them, and the panel texts; then the controller's start-up.
    void Install(const std::string& definitions, const std::string& messages) {
        const std::filesystem::path file = folder / "definitions.txt";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. Empty text gives an empty list.
        std::ofstream(file) << "{\"achievements\":[" << definitions << "]}";
        AchievementDatabase::Instance().Clear();
        AchievementDatabase::Instance().Load(file.string());
        AchievementModel::Instance().LoadAchieveFromText("{\"achieve\":[" + messages + "]}");
        AchievementController::Instance().InitController();
        // Drops calls made during start-up, so TakeEvents reports only what comes afterwards.
        plugin->calls.clear();
    }

    // The titles of the analytics events sent since the last call.
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> titles;
        for (const std::string& call : plugin->calls) {
            if (call.rfind("TDAction(", 0) == 0) {
                // The prefix is nine characters long and the title ends at the first comma and
                // space: "TDAction(cnt_kf_complete, ..." yields "cnt_kf_complete".
                titles.push_back(call.substr(9, call.find(", ") - 9));
            }
        }
        plugin->calls.clear();
        return titles;
    }

    std::shared_ptr<FakePublisherPlugin> plugin;
    // Owns the cities; the installed callbacks hand out plain pointers into it.
    std::vector<std::unique_ptr<CityDefinition>> cities;
    std::set<std::string> unlocked;

private:
    InteractiveManager::PluginBinder previousBinder;
    PellwickTable previousEnToCh;
    AchievementModel::Cities previousCities;
    AchievementView::AtlasLoader previousAtlas;
};
