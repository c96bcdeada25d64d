/*
 * Keeps one table of the places where the application plugs its own services, factories and
 * callbacks into lower layers, each with a name, the span of life it belongs to and a query for
 * whether it is filled now. Most queries read what is installed and change nothing. Where a slot
 * can be read only by replacing its content, the query swaps the hook out and back through
 * HandsBackAHook, so for a moment the slot is empty. Queries therefore belong on the main thread,
 * at a time when nothing else uses the hooks.
 */
#include "app/AppHooks.h"

#include "china/InteractiveManager.h"
#include "cityview/AppServices.h"
#include "content/AchievementDatabase.h"
#include "content/CityDefinitionHooks.h"
#include "ingame/InGameEffects.h"
#include "menus/HomeScreenHooks.h"
#include "menus/MenuOption.h"
#include "menus/MenuScreenFactory.h"
#include "menus/MenuServices.h"
#include "music/ILineLoopMonitor.h"
#include "online/DailyChallenge.h"
#include "online/DailyChallengeScreen.h"
#include "platform/Platform.h"
#include "platform/SharedServices.h"
#include "platform/storage/StorableTypeHandlers.h"
#include "save/ProfileData.h"
#include "simulation/GameScores.h"
#include "simulation/GameScreens.h"
#include "simulation/IGameHud.h"
#include "simulation/Movie.h"
#include "simulation/common/CityAudioEnvironment.h"
#include "simulation/common/DeveloperModes.h"
#include "simulation/common/IGameTips.h"
#include "simulation/common/IStationEditor.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/LineEditing.h"
#include "simulation/routes/PeepRouteFinder.h"
#include "ui/Panel.h"

namespace {

// Whether a hook stands installed, for a folder that answers only by handing the hook back when another is put in
// its place: takes it out and puts it straight back (main thread; nothing runs in between).
template <typename Hook, typename Install> bool HandsBackAHook(Install install) {
    // Install has to return the hook it replaces, since that is the sole copy kept while the slot
    // is empty. A version that returned anything else would lose the installed hook here.
    Hook previous = install(Hook{});
    // The answer is taken before the move below, because a moved-from std::function may hold
    // anything and could no longer tell whether a hook was set.
    const bool set = static_cast<bool>(previous);
    // This runs for an empty previous hook too, which leaves the slot empty as it was. The value
    // returned now is just the empty hook put in above, so it is dropped.
    install(std::move(previous));
    return set;
}

// The option is a template parameter, so each menu slot gets a plain function without arguments
// that the table can point to, and the lambda can use the option without capturing it. The lambda
// is there because Register wants the option as well as the factory, while HandsBackAHook passes a
// hook alone.
template <MenuOption option> bool IsMenuSlotFilled() {
    return HandsBackAHook<MenuScreenFactory::Factory>(
        [](MenuScreenFactory::Factory factory) { return MenuScreenFactory::Register(option, std::move(factory)); });
}

} // namespace

// Returns the same list on every call, so references to it and its entries stay good for the rest
// of the program. Queries are stored, not run, when the list is built; each call of one looks at
// the hook as it stands then. An entry may have a null query, as Profile::SetHooks does, so a
// caller must test for that before calling it and treat the state as unknown, not as missing.
const std::vector<AppHook>& AppHooks() {
    using L = HookLife;
    // Entries are grouped under the step of Main named above them, and a hook added to one of
    // those steps needs its entry in the same group. The life given to an entry is separate from
    // its group: overlay hooks and one that lasts for the process stand among the application's
    // own under Main::Start. A hook made of several callbacks may be judged by one of them, as
    // HomeScreenEditionHooks is by refreshAchievements.
    static const std::vector<AppHook> list = {
        // Main::Start
        {"AppServices::Install", L::Application, [] { return AppServices::Installed() != nullptr; }},
        {"MenuServices::Install", L::Application, [] { return MenuServices::Installed() != nullptr; }},
        {"DevViews::Install", L::Overlays, [] { return DeveloperViews::Installed() != nullptr; }},
        // DevViews::Install installs the audio overlay as the line melodies' monitor too.
        {"LineLoopMonitor::Install", L::Overlays, [] { return LineLoopMonitor::Installed() != nullptr; }},
        {"GameScreens::InstallFactory", L::Application, [] { return GameScreens::InstalledFactory() != nullptr; }},
        {"MovieExport::Install", L::Application, [] { return MovieExport::Installed() != nullptr; }},
        {"MenuScreenFactory::Register(Credits)", L::Application, &IsMenuSlotFilled<MenuOption::Credits>},
        {"MenuScreenFactory::Register(Resume)", L::Application, &IsMenuSlotFilled<MenuOption::Resume>},
        {"MenuScreenFactory::Register(DailyChallenge)", L::Application, &IsMenuSlotFilled<MenuOption::DailyChallenge>},
        {"MenuScreenFactory::Register(DailyChallengeLeaderboard)", L::Application,
         &IsMenuSlotFilled<MenuOption::DailyChallengeLeaderboard>},
        {"MenuScreenFactory::Register(Leaderboard)", L::Application, &IsMenuSlotFilled<MenuOption::Leaderboard>},
        {"MenuScreenFactory::Register(SelectProfile)", L::Application, &IsMenuSlotFilled<MenuOption::SelectProfile>},
        {"MenuScreenFactory::Register(CreateEditProfile)", L::Application,
         &IsMenuSlotFilled<MenuOption::CreateEditProfile>},
        {"MenuScreenFactory::Register(Achievement)", L::Application, &IsMenuSlotFilled<MenuOption::Achievement>},
        {"HomeScreenEditionHooks::Install", L::Application,
         [] { return static_cast<bool>(HomeScreenEditionHooks::Installed().refreshAchievements); }},
        {"InteractiveManager::InstallPluginBinder", L::Application,
         [] { return HandsBackAHook<InteractiveManager::PluginBinder>(&InteractiveManager::InstallPluginBinder); }},
        {"Platform::InstallPublisher", L::Application, [] { return Platform::InstalledPublisher() != nullptr; }},
        {"Platform::InstallScreenHeightReader", L::Application,
         [] { return HandsBackAHook<Platform::ScreenHeightReader>(&Platform::InstallScreenHeightReader); }},
        {"Platform::Install", L::Application, &Platform::HasInstance},
        {"StorableTypeHandlerRegistry::InstallRecords", L::Process,
         [] { return StorableTypeHandlerRegistry::InstalledRecords() != nullptr; }},
        {"AchievementDatabase::SetIdTranslation", L::Application, &AchievementDatabase::HasIdTranslation},
        {"ProfileData::SetHooks", L::Application,
         [] {
             // Both directions of the id translation must be set for the hook to count as
             // installed; with just one of the two pointers filled the answer is false.
             const ProfileData::Hooks& tables = ProfileData::GetHooks();
             return tables.achievementIdFromStored != nullptr && tables.achievementIdToStored != nullptr;
         }},
        // Main::Begin
        {"AudioEnvironment::InstallCityFactory", L::Application,
         [] { return HandsBackAHook<CityAudio::Factory>(&CityAudio::Install); }},
        {"SimulationAudio::Install", L::Application, [] { return SimulationAudio::Installed() != nullptr; }},
        {"PeepRouteFinder::Install", L::Application, [] { return PeepRouteFinder::Installed() != nullptr; }},
        {"GameHud::InstallFactory", L::Application, [] { return GameHud::InstalledFactory() != nullptr; }},
        {"StationEditing::InstallFactory", L::Application,
         [] { return static_cast<bool>(StationEditing::InstalledFactory()); }},
        {"CityDefinition::SetAchievementGoalLookup", L::Application, &CityDefinitionHooks::HasAchievementGoalLookup},
        {"Profile::SetHooks", L::Application, nullptr}, // the profile does not tell; ~Main sets them empty
        {"CityDefinition::SetAchievementCheck", L::Application, &CityDefinitionHooks::HasAchievementCheck},
        {"Panel::InstallCityButtonMaker", L::Application,
         [] { return HandsBackAHook<Panel::CityButtonMaker>(&Panel::InstallCityButtonMaker); }},
        {"Panel::InstallResumeGameButtonMaker", L::Application,
         [] { return HandsBackAHook<Panel::ResumeGameButtonMaker>(&Panel::InstallResumeGameButtonMaker); }},
        {"DailyChallenge::SetRemoteApi", L::Application,
         [] { return DailyChallenge::Instance().GetRemoteApi() != nullptr; }},
        {"DailyChallengeScreen::InstallNicknameHooks", L::Application, &DailyChallengeScreen::HasNicknameHooks},
        {"GameScores::InstallBoards", L::Application, [] { return GameScores::InstalledBoards() != nullptr; }},
        {"PlatformServices::Install", L::Application, &PlatformServices::IsInstalled},
        {"GameScores::InstallDailyChallenge", L::Application,
         [] { return GameScores::InstalledDailyChallenge() != nullptr; }},
        {"GameTips::InstallFactory", L::Application,
         [] { return HandsBackAHook<GameTips::Factory>(&GameTips::InstallFactory); }},
        {"InGameEffects::Install", L::Application, [] { return InGameEffects::Installed() != nullptr; }},
        // Main::StartGame
        {"LineEditing::Install", L::Game, [] { return LineEditing::Installed() != nullptr; }},
    };
    return list;
}
