#include "app/Main.h"

#include "app/ResolutionChange.h"
#ifdef QUELMIR_DEVELOPER_VIEWS
#include "app/devviews/DevViews.h"
#endif
#include "base/Constants.h"
#include "base/Debug.h"
#include "base/Version.h"
#include "china/AchievementController.h"
#include "china/AchievementScreens.h"
#include "china/AchievementModel.h"
#include "china/AchievementView.h"
#include "ui/HitboxButton.h"
#include "ui/IconButton.h"
#include "china/AgeOfRightScreen.h"
#include "china/EditionCreditsScreen.h"
#include "china/InteractiveManager.h"
#include "china/PellwickTool.h"
#include "china/ProfileAaProfiles.h"
#include "china/ProfileCreateEditScreen.h"
#include "china/ProfileSelectScreen.h"
#include "china/PublisherPlugin.h"
#include "china/SundrelCreditsCreate.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ScenarioDatabase.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "content/TrainDatabase.h"
#include "content/UIConstants.h"
#include "editing/AssetBuilder.h"
#include "engine/Engine.h"
#include "engine/TweenFlow.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FAtlasManager.h"
#include "framework/FClearSprite.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FScreen.h"
#include "framework/FStage.h"
#include "framework/PostFx.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "ingame/FAQInfoPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameScreen.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/MessageSystem.h"
#include "ingame/NotificationSystem.h"
#include "ingame/StationEditorMenus.h"
#include "ingame/TipSystem.h"
#include "ingame/replay/MovieGifExport.h"
#include "menus/CityButton.h"
#include "menus/CreditsScreen.h"
#include "menus/LoadingScreen.h"
#include "menus/HomeScreen.h"
#include "menus/HomeScreenHooks.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/NewsletterSignup.h"
#include "menus/NicknamePromptScreen.h"
#include "menus/ResumeScreen.h"
#include "music/AudioEnvironment.h"
#include "music/AudioSystem.h"
#include "online/AchievementAwards.h"
#include "save/Achievement.h"
#include "online/DailyChallenge.h"
#include "online/DailyChallengeProfile.h"
#include "online/DailyChallengeLeaderboardScreen.h"
#include "online/DailyChallengeScreen.h"
#include "simulation/GameScores.h"
#include "online/RemoteApi.h"
#include "online/PlatformSharedServices.h"
#include "online/leaderboards/CityLeaderboards.h"
#include "online/leaderboards/Histogram.h"
#include "online/achievements/AchievementScreen.h"
#include "online/achievements/InGameAchievementScreens.h"
#include "online/leaderboards/LeaderboardScreen.h"
#include "platform/AndroidPlatform.h"
#include "platform/NativeExtensions.h"
#include "platform/Platform.h"
#include "platform/PlatformChoice.h"
#include "platform/SharedServices.h"
#include "platform/stores/AppGalleryPlatform.h"
#include "platform/stores/GameCenterChinaPlatform.h"
#include "platform/stores/GameCenterPlatform.h"
#include "platform/stores/GooglePlayPlatform.h"
#include "platform/storage/StorableUtilities.h"
#include "platform/storage/iCloudStorage.h"
#include "native/CloudDocuments.h"
#include "save/CloudRecords.h"
#include "save/DeviceProfileData.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/DeviceClass.h"
#include "simulation/Game.h"
#include "simulation/GameAudio.h"
#include "simulation/GameController.h"
#include "simulation/Scenario.h"
#include "simulation/Station.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/LineEditing.h"
#include "simulation/routes/AStar.h"
#include "save/Achievement.h"
#include "text/Locale.h"
#include "ui/PlatformConnectionWidget.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/LabelButton.h"
#include "ui/IconButton.h"
#include "ui/Panel.h"
#include "ui/Select.h"

#include <algorithm>
#include <type_traits>
#include <cctype>
#include <charconv>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

Main* Main::instance = nullptr;
float Main::aspectDelta = -1.0f;

namespace {

// The in-game interface's factory of heads-up displays (it keeps nothing of its own).
HudScreenFactory hudFactory;

// The publisher's bridge as the Android platform's leaderboard requests ask it.
InteractiveManagerIdentity publisherIdentity;
// What the started application replaced of the platform services' global hooks (one application at a time).
InteractiveManager::PluginBinder previousPublisherBinder;
IPublisherIdentity* previousPublisher = nullptr;
Platform::ScreenHeightReader previousScreenHeightReader;
bool startedPlatformServices = false;

// The setting that names the folder playing the cloud for the "gamecenter" platform; unset: no account.
constexpr const char* CloudFolderSettingName = "QUELMIR_CLOUD_FOLDER";

// The profile and saved games as cloud storage applies them (made on first use, over the one profile).
ProfileCloudRecords& CloudRecords() {
    static ProfileCloudRecords records;
    return records;
}

// What the store platforms read of the achievements and the profile, and how they put their connect control on a
// panel. The score syncs are not installed until the online features give them.
StoreServices MakeStoreServices() {
    StoreServices stores;
    stores.achievementId = [](const Achievement& achievement) { return achievement.Id(); };
    stores.definitionId = [](const AchievementDefinition& definition) { return definition.Id(); };
    stores.definitionStoreId = [](const AchievementDefinition& definition, std::string_view platformId) {
        return definition.GetIdForPlatform(platformId);
    };
    stores.achievementStoreId = [](const Achievement& achievement, std::string_view platformId) {
        const AchievementDefinition* definition = AchievementDatabase::Instance().Item(achievement.Id());
        return definition != nullptr ? definition->GetIdForPlatform(platformId) : std::string();
    };
    stores.checkPlatformIsSupported = [](std::string_view platformId) {
        AchievementDatabase::Instance().CheckPlatformIsSupported(platformId);
    };
    stores.syncAchievements = [] {
        AchievementAwards::SyncAchievements([] {
            if (Main::HasInstance()) {
                Main::Instance().HandleProfileChanged();
            }
        });
    };
    stores.syncHighScores = [] {
        if (Platform::HasInstance()) {
            PlatformServices::SyncHighScores(Platform::Instance());
        }
    };
    stores.syncPlayerScore = [](PlatformLeaderboard& leaderboard, bool trustLocalScore) {
        return Platform::HasInstance()
                   ? PlatformServices::SyncPlayerScore(Platform::Instance(), leaderboard, trustLocalScore)
                   : Platform::PlayerScoreSyncResult{};
    };
    stores.loadDailyChallenge = [] { DailyChallenge::Instance().LoadChallenge(); };
    stores.hapticsEnabled = [] { return Profile::Instance().UseHaptic(); };
    stores.addConnectionWidget = [](Panel& panel, const StoreConnectionWidget& widget) {
        StringId text = widget.text;
        const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
        if (widget.preferredText && locale && locale->HasString(StringKey(*widget.preferredText))) {
            text = *widget.preferredText;
        }
        const std::string service = widget.service.empty() || !locale ? widget.service
                                                                      : locale->IllativeFormat(widget.service);
        StringKey key = widget.service.empty() || text != widget.text
                            ? StringKey(text)
                            : StringKey(text, MakeStringParameters({{StringParameterId::SERVICE, service}}));
        PlatformConnectionWidget* control = panel.AddPlatformConnectionWidget(
            key, widget.optionStyle ? PlatformConnectionStyle::OPTION : PlatformConnectionStyle::LEADERBOARD);
        if (control == nullptr) {
            return;
        }
        if (widget.onConnect) {
            control->SignalConnectRequest.Connect([connect = widget.onConnect](PlatformConnectionWidget&) { connect(); });
        }
        if (widget.onDisconnect) {
            control->SignalDisconnectRequest.Connect(
                [disconnect = widget.onDisconnect](PlatformConnectionWidget&) { disconnect(); });
        }
    };
    return stores;
}

// The store platforms' cloud copies: the iOS platform's through the cloud storage service over the folder that
// plays the cloud, Google Play's through its store's cloud save of the profile.
StorePlatforms::Cloud MakeStoreCloud(const std::string& name) {
    StorePlatforms::Cloud cloud;
    if (name == "ios") {
        cloud.playerId = Profile::PlayerId;
        cloud.deviceId = Device::Id();
        cloud.makeStorageService = [] {
            return std::make_unique<PersistentStorageService>(std::make_unique<iCloudStorage>());
        };
    }
    cloud.playProfile.hasPlayedTutorial = [] { return Profile::Instance().HasPlayedTutorial(); };
    cloud.playProfile.setHasPlayedTutorial = [] { Profile::Instance().SetHasPlayedTutorial(true); };
    cloud.playProfile.syncsToCloud = [] { return Profile::SyncToCloud; };
    cloud.playProfile.mergeCloudProfile = [](const std::vector<std::uint8_t>& data) {
        const std::optional<JSON::Dictionary> json = StorableUtilities::LoadJson(data);
        std::unique_ptr<ProfileData> cloudProfile = json ? ProfileData::FromJSON(*json) : nullptr;
        if (!cloudProfile) {
            Veldra::Debug::LogWarning("Main: The cloud save's profile does not read; it is not merged.");
            return false;
        }
        return Profile::Instance().MergeCloudProfile(*cloudProfile);
    };
    cloud.playProfile.saveProfile = [] { Profile::Instance().Save(); };
    return cloud;
}

// The platform object QUELMIR_PLATFORM names (the Android one over the desktop bridge by default); an unknown
// name, which the launch refuses, is logged here and gives the default.
std::unique_ptr<Platform> CreatePlatform() {
    const char* choice = std::getenv(PlatformChoice::SettingName);
    std::optional<std::string> name = PlatformChoice::FromSetting(choice);
    if (!name) {
        Veldra::Debug::LogWarning("Main: {0}", PlatformChoice::RefusalMessage(choice));
        name = PlatformChoice::DefaultName;
    }
    AndroidPlatform::Services services;
    services.makePluginObjects = &MakeDesktopAndroidPluginObjects;
    services.publisher = &publisherIdentity;
    services.hapticsEnabled = [] { return Profile::Instance().UseHaptic(); };
    services.leaderboardBaseAddress = AndroidPlatform::ConfiguredLeaderboardBaseAddress();
    macOSGameCenterPlatform::Services gameCenter;
    if (*name == "gamecenter" || *name == "ios") {
        gameCenter.isArcade = PlatformChoice::IsArcade(std::getenv(PlatformChoice::ArcadeSettingName));
        gameCenter.playerId = Profile::PlayerId;
        gameCenter.deviceId = Device::Id();
        // The folder that plays the cloud: every data folder naming it is one more device of the same account.
        const char* cloudFolder = std::getenv(CloudFolderSettingName);
        quelmirx::cloudDocumentsSetFolder(cloudFolder);
        Veldra::Debug::Log("Main: The cloud is {0}.",
                           cloudFolder != nullptr && *cloudFolder != '\0' ? cloudFolder : "not signed in");
    }
    // The desktop store reads its achievement ids from the definitions, and weighs the profile against its own.
    OriginPlatform::Services origin;
    origin.recordStoreId = [](const Achievement& record, std::string_view platformId) {
        const AchievementDefinition* definition = AchievementDatabase::Instance().Item(record.Id());
        return definition ? definition->GetIdForPlatform(platformId) : std::string();
    };
    origin.definitionStoreId = [](const AchievementDefinition& definition, std::string_view platformId) {
        return definition.GetIdForPlatform(platformId);
    };
    origin.syncAchievements = [] {
        AchievementAwards::SyncAchievements([] {
            if (Main::HasInstance()) {
                Main::Instance().HandleProfileChanged();
            }
        });
    };
    StoreServices stores = MakeStoreServices();
    iOSPlatform::Device device;
    device.screenSize = [] { return Corvane::screen ? Vector2{Corvane::screen->width, Corvane::screen->height} : Vector2{}; };
    return PlatformChoice::Create(*name, std::move(services), std::move(gameCenter), std::move(origin),
                                  std::move(stores), std::move(device), MakeStoreCloud(*name));
}

// Achievement ids pass through the edition's tables when read (see PellwickTool).
void InstallAchievementIdTables() {
    AchievementDatabase::SetIdTranslation(&PellwickTool::TranslateDefinitionId);
    ProfileData::Hooks hooks = ProfileData::GetHooks();
    hooks.achievementIdFromStored = &PellwickTool::TranslateRecordId;
    hooks.achievementIdToStored = &PellwickTool::StoredRecordId;
    ProfileData::SetHooks(std::move(hooks));
}

void UninstallAchievementIdTables() {
    AchievementDatabase::SetIdTranslation(nullptr);
    ProfileData::Hooks hooks = ProfileData::GetHooks();
    hooks.achievementIdFromStored = nullptr;
    hooks.achievementIdToStored = nullptr;
    ProfileData::SetHooks(std::move(hooks));
}
} // namespace

const char* LaunchOptions::Usage() {
    return "usage: quelmir [--headless] [--frames N] [--width W --height H] [--start-game CITY [--mode MODE]] "
           "[-noblur] "
           "[-novignette] [-notint] [--print-station-screen-positions]";
}

LaunchOptions LaunchOptions::Parse(int argc, const char* const* argv) {
    LaunchOptions options;
    // A whole decimal integer within [low, high]; none otherwise.
    auto number = [](std::string_view text, int low, int high) -> std::optional<int> {
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
            return std::nullopt;
        }
        return value;
    };
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.showUsage = true;
            return options;
        }
        if (arg == "--headless") {
            options.host.headless = true;
            continue;
        }
        if (arg == "--print-station-screen-positions") {
            options.printStationScreenPositions = true;
            continue;
        }
        if (arg == "-noblur" || arg == "-novignette" || arg == "-notint") {
            (arg == "-noblur" ? options.noBlur : arg == "-novignette" ? options.noVignette : options.noTint) = true;
            continue;
        }
        if (arg != "--frames" && arg != "--width" && arg != "--height" && arg != "--start-game" && arg != "--mode") {
            options.error = "quelmir: unknown option '" + arg + "'";
            break;
        }
        if (i + 1 >= argc) {
            options.error = "quelmir: " + arg + " needs a value";
            break;
        }
        const std::string value = argv[++i];
        if (arg == "--start-game") {
            if (value.empty()) {
                options.error = "quelmir: --start-game needs a city id";
            }
            options.startGameCityId = value;
        } else if (arg == "--mode") {
            // The modes a player can choose, by name in any case.
            std::string upper = value;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            bool found = false;
            for (const auto& entry : EnumInfo<GameMode>::entries) {
                if (entry.value < GameMode::PLAYABLE_COUNT && upper == entry.name) {
                    options.startGameMode = entry.value;
                    found = true;
                }
            }
            if (!found) {
                options.error = "quelmir: --mode takes classic, zen, extreme or sandbox, not '" + value + "'";
            }
        } else if (arg == "--frames") {
            if (std::optional<int> frames = number(value, 0, std::numeric_limits<int>::max())) {
                options.host.maxFrames = *frames;
            } else {
                options.error = "quelmir: --frames takes a whole number of frames, 0 or more, not '" + value + "'";
            }
        } else {
            // Sizes below the smallest window the interface lays out are raised to it.
            const bool width = arg == "--width";
            if (std::optional<int> size = number(value, 1, 16384)) {
                (width ? options.host.width : options.host.height) = std::max(width ? 320 : 240, *size);
            } else {
                options.error = "quelmir: " + arg + " takes a size in pixels from 1 to 16384, not '" + value + "'";
            }
        }
    }
    const char* platformSetting = std::getenv(PlatformChoice::SettingName);
    if (options.error.empty() && !PlatformChoice::FromSetting(platformSetting)) {
        options.error = PlatformChoice::RefusalMessage(platformSetting);
    }
    return options;
}

Main::Main() : corvane(std::make_unique<Corvane>()) {}

Main& Main::Instance() {
    if (instance == nullptr) {
        throw std::logic_error("Main::Instance() was asked for before the application object was started "
                               "(Main::Start) or after it was destroyed.");
    }
    return *instance;
}

Main::~Main() {
    DropNicknamePrompt();
    if (controller) {
        controller->Release();
        controller.reset();
    }
    pendingController = nullptr;
    pendingGame.reset();
    ReleaseGame();
    DropRetired();
    // The help city and game the help screens shared go once no screen shows them any more.
    FAQInfoPanel::ReleaseHelpGame();
#ifdef QUELMIR_DEVELOPER_VIEWS
    // The overlays' markers go before the scene they stand in.
    DevViews::Instance().Release();
#endif
    if (gameAudio && SimulationAudio::Installed() == gameAudio.get()) {
        SimulationAudio::Install(nullptr);
    }
    if (installedCityAudio) {
        AudioEnvironment::InstallCityFactory(nullptr);
        installedCityAudio = false;
    }
    if (PeepRouteFinder::Installed() == &AStar::Instance()) {
        PeepRouteFinder::Install(nullptr);
    }
    if (GameHud::InstalledFactory() == &hudFactory) {
        GameHud::InstallFactory(nullptr);
    }
    if (installedStationEditor) {
        StationEditing::InstallFactory(nullptr);
        installedStationEditor = false;
    }
    if (startedAudio) {
        // The audio manager goes with the application that started it.
        AudioSystem::Instance().Shutdown();
    }
    for (auto& c : platformConnections) {
        c.Disconnect();
    }
    sharedServices.reset();
    screenResizeConnection.Disconnect();
    if (platform) {
        Platform::Uninstall(*platform);
    }
    if (startedPlatformServices) {
        InteractiveManager::Reset();
        InteractiveManager::InstallPluginBinder(std::move(previousPublisherBinder));
        Platform::InstallPublisher(previousPublisher);
        Platform::InstallScreenHeightReader(std::move(previousScreenHeightReader));
        startedPlatformServices = false;
    }
    DailyChallenge::Instance().SetRemoteApi(nullptr);
    DailyChallenge::Instance().SetChallengeHost({});
    DailyChallengeScreen::InstallNicknameHooks({});
    if (GameScores::InstalledDailyChallenge() == &DailyChallenge::Instance()) {
        GameScores::InstallDailyChallenge(nullptr);
    }
    dailyChallengeProfile.reset();
    if (scoreBoards && GameScores::InstalledBoards() == scoreBoards.get()) {
        GameScores::InstallBoards(nullptr);
    }
    scoreBoards.reset();
    // The cities' boards and their histograms' downloads go with the application.
    CityLeaderboards::Clear();
    Histogram::ShutDownDownloads();
    // The news messages this run loaded, and whether it entered a game, go with the application.
    MessageSystem::Instance().Reset();
    NewsletterSignup::Instance().Reset();
    // The boxes on screen go with the application's scene.
    NotificationSystem::Instance().Clear();
    GameTips::InstallFactory(nullptr);
    Profile::Instance().SetHooks({});
    if (auto* china = dynamic_cast<GameCenterChinaPlatform*>(platform.get())) {
        china->SetAaProfiles(nullptr);
    }
    HomeScreenEditionHooks::Install({});
    // The edition's achievement panel is the run's: the next one builds it again.
    AchievementController::ResetInstance();
    AchievementModel::ResetInstance();
    AchievementView::ResetInstance();
    V_InfoPanel::ResetInstance();
    SundrelCreditsCreate::ResetInstance();
    CityDefinition::SetAchievementCheck(nullptr);
    CityDefinition::SetAchievementGoalLookup(nullptr);
    UninstallAchievementIdTables();
    Panel::InstallCityButtonMaker(nullptr);
    Panel::InstallResumeGameButtonMaker(nullptr);
    if (instance == this) {
        instance = nullptr;
        aspectDelta = -1.0f;
    }
    AppServices::Uninstall(this);
    MenuServices::Uninstall(this);
    if (screenFactory && GameScreens::InstalledFactory() == screenFactory.get()) {
        GameScreens::InstallFactory(nullptr);
    }
    if (postFx && InGameEffects::Installed() == postFx.get()) {
        InGameEffects::Install(nullptr);
    }
    for (auto it = replacedMenuScreens.rbegin(); it != replacedMenuScreens.rend(); ++it) {
        MenuScreenFactory::Register(it->first, std::move(it->second));
    }
    replacedMenuScreens.clear();
    if (MovieExport::Installed() == &MovieGifExport::Create) {
        MovieExport::Install(nullptr);
    }
    if (hasSetDeviceClass) {
        SimulationDevice::SetIsPhone(wasPhoneBeforeStart);
    }
}

DeviceTraits Main::ClassifyDevice(int pixelWidth, int pixelHeight, float dpi) {
    Veldra::Debug::Log("Main: Approximating physical device size for {0}x{1} resolution at {2} DPI.", pixelWidth,
                       pixelHeight, dpi);
    if (dpi <= 0.0f) {
        return DeviceTraits::Phone;
    }
    // The squares are summed in 32-bit integers.
    const auto w = static_cast<std::uint32_t>(pixelWidth);
    const auto h = static_cast<std::uint32_t>(pixelHeight);
    std::int32_t sum = static_cast<std::int32_t>(w * w + h * h);
    float diagonal = std::sqrt(static_cast<float>(sum)) / dpi;
    DeviceTraits result = diagonal > 6.0f ? DeviceTraits::Tablet : DeviceTraits::Phone;
    Veldra::Debug::Log("Main: Approximate physical size is {0}\", adopting DeviceTraits.{1}.", diagonal, result);
    return result;
}

namespace {

// The home screen's hooks into the edition's achievement panel and publisher bridge.
void InstallEditionHomeHooks() {
    auto bridge = []() -> InteractiveManager* {
        try {
            return &InteractiveManager::Instance();
        } catch (const std::exception& error) {
            Veldra::Debug::LogWarning("Main: No publisher bridge: {0}", error.what());
            return nullptr;
        }
    };
    HomeScreenEditionHooks hooks;
    hooks.refreshAchievements = [] { AchievementController::Instance().UpdateController(); };
    hooks.hideAchievementPanels = [] {
        AchievementView::Instance().ClosePanel();
        V_InfoPanel::Instance().ClosePanel();
    };
    hooks.hasNewAchievement = [] {
        return AchievementController::HasInstance() && AchievementController::Instance().hasNewAchiveComplete;
    };
    hooks.triggerStatistic = [bridge](const std::string& title, const std::string& key, const std::string& value) {
        if (InteractiveManager* manager = bridge()) {
            manager->TriggerStatistic(title, key, value);
        }
    };
    hooks.channel = [bridge] {
        InteractiveManager* manager = bridge();
        return manager ? manager->GetChannel() : std::string();
    };
    hooks.exitGame = [bridge] {
        if (InteractiveManager* manager = bridge()) {
            manager->ExitGame();
        }
    };
    HomeScreenEditionHooks::Install(std::move(hooks));
}

} // namespace

void Main::Start() {
    instance = this;
    AppServices::Install(this);
    MenuServices::Install(this);
#ifdef QUELMIR_DEVELOPER_VIEWS
    DevViews::Instance().Install();
#endif
    screenFactory = std::make_unique<InGameScreenFactory>();
    // The achievement overlays of a game: the list the challenge button opens and the completion screen.
    screenFactory->SetMaker(GameScreen::Achievement,
                            [](Game& owner) { return std::make_unique<InGameAchievementScreen>(owner); });
    screenFactory->SetMaker(GameScreen::CompletedChallenge,
                            [](Game& owner) { return std::make_unique<CompletedAchievementScreen>(owner); });
    GameScreens::InstallFactory(screenFactory.get());
    MovieExport::Install(&MovieGifExport::Create);
    // The front end's later screens fill their slots. The changelog is not among them: this edition shows none.
    for (auto [option, factory] :
         {std::pair<MenuOption, MenuScreenFactory::Factory>{MenuOption::Credits, &EditionCreditsScreen::Create},
          {MenuOption::Resume, &ResumeScreen::Create},
         {MenuOption::DailyChallenge, &DailyChallengeScreen::Create},
         {MenuOption::DailyChallengeLeaderboard, &DailyChallengeLeaderboardScreen::Create},
         {MenuOption::AchievementSystem, &AchievementSystemScreen::Create},
         {MenuOption::AchieveInfoPanel, &AchieveInfoPanelScreen::Create},
         {MenuOption::AgeOfRight, &AgeOfRightScreen::Create},
         // Made only where the platform keeps anti-addiction sub-profiles.
         {MenuOption::SelectProfile, &ProfileSelectScreen::Create},
         {MenuOption::CreateEditProfile, &ProfileCreateEditScreen::Create}}) {
        replacedMenuScreens.emplace_back(option, MenuScreenFactory::Register(option, std::move(factory)));
    }
    InstallEditionHomeHooks();
    // The leaderboards' and the achievements' screens, unless a screen of the caller's stands in the slot already
    // (a test's stand-in).
    for (auto [option, factory] :
         {std::pair<MenuOption, MenuScreenFactory::Factory>{MenuOption::Leaderboard, &LeaderboardScreen::Create},
          {MenuOption::Achievement, &AchievementScreen::Create}}) {
        if (MenuScreenFactory::Factory standIn = MenuScreenFactory::Register(option, std::move(factory))) {
            MenuScreenFactory::Register(option, std::move(standIn));
        } else {
            replacedMenuScreens.emplace_back(option, nullptr);
        }
    }
    NativeExtensions::Start();
    api = std::make_unique<RemoteApi>(true);
    graphicsProperties |= DeviceGraphicsProperties::FastMemoryAccess;
    platformGroup = BuildFlags::PlatformGroup;

    IEngineScreen& screen = Engine::Get().Screen();
    traits = ClassifyDevice(screen.Width(), screen.Height(), screen.Dpi());
    // The simulation lays out stations and passengers for the class the device was given.
    wasPhoneBeforeStart = SimulationDevice::IsPhone();
    SimulationDevice::SetIsPhone(HasFlag(traits, DeviceTraits::Phone));
    hasSetDeviceClass = true;

    Engine::Get().Time().SetTargetFrameRate(60);
    Veldra::Debug::Log("Version: {0} ({1})", Version::Timestamp, Version::Name);

    // The publisher's plug-in is the desktop bridge's; it is bound on the bridge's first use.
    // Its nickname is asked with the game's own prompt over the menu; leaving the game is the engine's quit.
    DesktopPublisherPlugin::Hooks publisherHooks;
    publisherHooks.askNickname = [this](std::function<void(const std::string&)> answer) {
        AskNickname(std::move(answer));
    };
    previousPublisherBinder = InteractiveManager::InstallPluginBinder(
        [publisherHooks] { return std::make_shared<DesktopPublisherPlugin>(publisherHooks); });
    previousPublisher = Platform::InstallPublisher(&publisherIdentity);
    previousScreenHeightReader = Platform::InstallScreenHeightReader(
        [] { return Corvane::screen ? Corvane::screen->height : 0.0f; });
    startedPlatformServices = true;
    Veldra::Debug::Log("Main: Starting platform.");
    {
        // The shared services are there before the platform starts: a store platform asks for its rating address
        // as it starts.
        using PlatformSharedServices::Services;
        Services::Settings settings;
        settings.siteAddress = Services::ConfiguredSiteAddress();
        settings.apiAddress = RemoteApi::ConfiguredBaseAddress();
        settings.build = Services::ThisBuild();
        settings.profileChanged = [this] { HandleProfileChanged(); };
        sharedServices = std::make_unique<Services>(std::move(settings));
    }
    platform = CreatePlatform();
    Platform::Install(*platform);
    StorableTypeHandlerRegistry::InstallRecords(&CloudRecords());
    platform->Start();
    platform->SetRichPresenceString("Menu", true, "", 0);

    dataPath = Engine::Get().GetStorage().Folder();
    for (const std::string& name : Engine::Get().GetStorage().RemoveStaleTemporaryFiles()) {
        Veldra::Debug::Log("Main: Removed '{0}', left in the data folder by a write that never finished.", name);
    }

    PellwickTool::GetAchievementIdOldToNewTranslate();
    PellwickTool::GetAchievementIdEnToChTranslate();
    InstallAchievementIdTables();

    Begin();
}

void Main::Begin() {
    EngineTime& time = Engine::Get().Time();
    const double t0 = time.RealtimeSinceStartup();
    // No analytics component exists in this build, so the two start-up events are not sent.

    StartFramework();

    std::vector<std::string> ugcPaths = platform->GetUgcPaths();
    StartAudio(ugcPaths);
    InstallGameServices();
    LoadAtlases();

    scene = std::make_unique<Scene>();

    LoadContent(ugcPaths);
    ConnectProfile();
    StartOnlineServices();

    corvane->SignalUpdate.Connect([this] { CorvaneUpdate(); });
    corvane->SignalLateUpdate.Connect([this] { CorvaneLateUpdate(); });

    StartScreenEffects();

    const double t1 = time.RealtimeSinceStartup();
    StartFirstController();
    ConnectAntiAddictionSignals();

    const double now = time.RealtimeSinceStartup();
    Veldra::Debug::Log("Main: Controller started in {0}s.", static_cast<float>(now - t1));
    Veldra::Debug::Log("Main: Startup complete in {0}s.", static_cast<float>(now - t0));
}

// The framework over the screen: locales and fonts first, since the resolution's levels pick their fonts.
void Main::StartFramework() {
    Veldra::Debug::Log("Main: Starting Corvane.");
    LocaleDatabase::Instance().Load();
    fontDatabase = std::make_unique<FontDatabase>();

    CorvaneParams params(true, true, false, false, true);
    params.shouldLerpToNearestResolutionLevel = true;
    params.AddResolutionLevel(1024.0f, 1.0f, 1.0f, "sd");
    params.AddResolutionLevel(2048.0f, 2.0f, 2.0f, "hd");
    params.backgroundColor = Color::White();
    params.origin = Vector2(0.5f, 0.5f);
    corvane->Init(params);

    screenResizeConnection =
        Corvane::screen->SignalResize.Connect([this](bool byOrientation) { ScreenResizeDelegate(byOrientation); });
    ConfigureResolution(static_cast<int>(Corvane::screen->width), static_cast<int>(Corvane::screen->height));
}

void Main::StartAudio(const std::vector<std::string>& ugcPaths) {
    // Each city plays the music of its loadout from the hub's database. Installed before the hub starts: the
    // module kinds it registers must be there when the loadouts are read, since the interface loadout makes its
    // modules (the clicks, transitions, slides and locks) as it is read.
    AudioEnvironment::InstallCityFactory(&AudioSystem::Instance());
    installedCityAudio = true;
    double dsp = Engine::Get().Audio().DspTime();
    Veldra::Debug::Log("Main: DSP time: {0}", dsp);
    AudioSystem::Instance().Start(dsp > 0.0);
    startedAudio = true;
    if (platform->SupportsUgc()) {
        AudioSystem::Instance().Database()->LoadUgc(ugcPaths);
    }
    gameAudio = std::make_unique<GameAudio>(AudioSystem::Instance());
    SimulationAudio::Install(gameAudio.get());
}

// What every game is made with, from the folders above the simulation.
void Main::InstallGameServices() {
    // Passengers find their routes with the game's route search over the network's trains.
    PeepRouteFinder::Install(&AStar::Instance());
    // Every game gets its heads-up display.
    GameHud::InstallFactory(&hudFactory);
    // Every game gets its sandbox station editor, with its radial menus.
    StationEditing::InstallFactory(StationEditorMenus::Factory());
    installedStationEditor = true;
}

void Main::LoadAtlases() {
    FAtlasManager& atlases = FAtlasManager::Instance();
    atlases.LoadAtlas("Atlases/sprites");
    atlases.LoadImage("Atlases/tint");
    atlases.LoadImage("Atlases/vignette");
    atlases.LoadImage("Atlases/loading");
}

void Main::LoadContent(const std::vector<std::string>& ugcPaths) {
    ThemeDatabase::Instance().Load();
    if (platform->SupportsUgc()) {
        ThemeDatabase::Instance().LoadUgc(ugcPaths);
        TrainDatabase::InstantiateWithUgc(ugcPaths);
    }

    CityDatabase::Instance().Load(true);
    if (platform->SupportsUgc()) {
        CityDatabase::Instance().SetUgcFailureNotice([](const std::string& ugcId) {
            const LocaleDatabase& locales = LocaleDatabase::Instance();
            std::shared_ptr<const Locale> locale =
                locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale();
            StringKey key(StringId::UGC_INIT_FAILED, MakeStringParameters({{StringParameterId::CITY, ugcId}}));
            LocalizedString text = locale ? locale->GetString(key) : LocalizedString(nullptr, "UGC_INIT_FAILED");
            NotificationSystem::Instance().AddNotification(std::move(text), NotificationSystem::Position::TOP_CENTRE);
        });
        CityDatabase::Instance().LoadUgc(ugcPaths);
        CityDatabase::Instance().SetUgcFailureNotice(nullptr);
        // The user loadouts once more, now that every folder's loadout has been read once: one that builds on a
        // loadout of a folder read after its own finds that base this time (the first pass logged it missing).
        if (AudioDatabase* audio = AudioSystem::Instance().Database()) {
            audio->LoadUgc(ugcPaths);
        }
    }

    ScenarioDatabase::Instance().Load();
    // The achievements name cities: they come after the city database, and before the profile that records them.
    if (AchievementDatabase::Instance().Count() == 0) {
        AchievementDatabase::Instance().Load();
    }
    if (platform->SupportsUgc()) {
        AchievementDatabase::Instance().LoadUgc(ugcPaths);
    }
    // A locked city's unlock sentence tells the goal of the achievement it needs.
    CityDefinition::SetAchievementGoalLookup(
        [](const std::string& id) -> std::optional<CityDefinition::AchievementGoal> {
            const AchievementDefinition* definition = AchievementDatabase::Instance().Item(id);
            if (!definition) {
                return std::nullopt;
            }
            return CityDefinition::AchievementGoal{definition->CityId(), static_cast<int>(definition->Type()),
                                                   definition->Score(), definition->Day(),
                                                   definition->RestrictionDescription()};
        });
}

// The profile's hooks into the application and the platform, then the profile itself.
void Main::ConnectProfile() {
    Profile::Hooks profileHooks;
    profileHooks.themeChanged = [this] { HandleThemeChanged(); };
    profileHooks.profileChanged = [this] { HandleProfileChanged(); };
    profileHooks.isInGame = [this] { return IsInGame(); };
    // A store platform is told of every built-in achievement the profile completes (its queue sends it on).
    if (dynamic_cast<GameCenterPlatform*>(platform.get()) || dynamic_cast<GooglePlayPlatform*>(platform.get()) ||
        dynamic_cast<AppGalleryPlatform*>(platform.get()) ||
        (dynamic_cast<macOSGameCenterPlatform*>(platform.get()) &&
         static_cast<macOSGameCenterPlatform*>(platform.get())->Store() != nullptr)) {
        profileHooks.completeAchievementOnPlatform = [this](const Achievement& record, bool showNotification) {
            // The platforms read the record's id only.
            return platform && platform->CompleteAchievement(const_cast<Achievement&>(record), showNotification);
        };
    }
    profileHooks.updateVolume = [] { AudioSystem::Instance().UpdateVolume(); };
    profileHooks.hasSocialLeaderboard = [this] { return platform && platform->HasSocialLeaderboard(); };
    profileHooks.savedGamesChanged = [this] { HandleSavedGamesChanged(); };
    profileHooks.canStoreArchivesInCloud = [this] { return platform && platform->CanStoreArchivesInCloud(); };
    profileHooks.canResumeForeignArchives = [this] { return platform && platform->CanResumeForeignArchives(); };
    // Only a platform with a cloud storage service (or Google Play's cloud save) keeps cloud copies; the others
    // are not asked (they would refuse every save).
    auto* macCloud = dynamic_cast<macOSGameCenterPlatform*>(platform.get());
    auto* iosCloud = dynamic_cast<GameCenterPlatform*>(platform.get());
    if (dynamic_cast<GooglePlayPlatform*>(platform.get()) != nullptr) {
        profileHooks.writeProfileToCloud = [this](const std::vector<std::uint8_t>& data) {
            return platform && platform->WriteProfileToCloud(data);
        };
    }
    if ((macCloud != nullptr && macCloud->StorageService() != nullptr) ||
        (iosCloud != nullptr && iosCloud->StorageService() != nullptr)) {
        profileHooks.writeProfileToCloud = [this](const std::vector<std::uint8_t>& data) {
            return platform && platform->WriteProfileToCloud(data);
        };
        profileHooks.writeGameArchiveToCloud = [this](const std::vector<std::uint8_t>& data) {
            return platform && platform->WriteGameArchiveToCloud(data);
        };
        profileHooks.deleteGameArchiveFromCloud = [this](const std::string& deviceId) {
            if (platform) {
                platform->DeleteGameArchiveFromCloud(deviceId);
            }
        };
    }
    // Sub-profiles log in and out of the platform's anti-addiction kit, which sees them through the profile.
    if (platform->SupportsAntiAddictionProfiles()) {
        profileHooks.antiAddictionLogout = [this] {
            if (platform) {
                platform->AntiAddictionLogout();
            }
        };
        profileHooks.antiAddictionLogin = [this](const std::string& profileId) {
            if (platform) {
                platform->OnAntiAddictionProfileLogin(profileId);
            }
        };
    }
    if (auto* china = dynamic_cast<GameCenterChinaPlatform*>(platform.get())) {
        aaProfilesView = std::make_unique<ProfileAaProfiles>();
        china->SetAaProfiles(aaProfilesView.get());
    }
    Profile::Instance().SetHooks(std::move(profileHooks));
    CityDefinition::SetAchievementCheck(
        [](const std::string& id) { return Profile::Instance().IsAchievementCompleted(id, false); });
    Panel::InstallCityButtonMaker(&CityButton::Make);
    Panel::InstallResumeGameButtonMaker(&CityButton::MakeForSavedGame);
    Profile::Instance().LoadLocal();
    Profile::Instance().LoadRoaming();

    platform->RetroactivelyAwardScoreAchievements();
    // The score goals that older profiles reached before the goal existed (the platform's own step above is
    // for its store's records).
    AchievementAwards::RetroactivelyAwardScoreAchievements();
    platform->Update();
}

void Main::StartOnlineServices() {
    Veldra::Debug::Log("DailyChallenge: Loading challenge from Main.Start().");
    DailyChallenge::Instance().SetRemoteApi(api.get());
    DailyChallenge::Instance().SetChallengeHost(DailyChallenge::ConfiguredChallengeHost());
    // The daily challenge screen asks the publisher's bridge for a nickname before the day's game.
    DailyChallengeScreen::InstallNicknameHooks(
        {[] {
             try {
                 return InteractiveManager::Instance().GetNikeName() == InteractiveManager::NoNickname;
             } catch (const std::exception& e) {
                 Veldra::Debug::LogWarning("DailyChallengeScreen: No publisher bridge to ask for a nickname: {0}",
                                           e.what());
                 return false;
             }
         },
         [](std::function<void()> then) {
             try {
                 InteractiveManager& bridge = InteractiveManager::Instance();
                 bridge.PlayerNikeNameSucess = std::move(then);
                 bridge.FirstSetPlayerName();
             } catch (const std::exception& e) {
                 Veldra::Debug::LogWarning("DailyChallengeScreen: No publisher bridge to ask for a nickname: {0}",
                                           e.what());
             }
         }});
    // A daily game takes its board, expiry and first attempt from the service, and hands it its score.
    GameScores::InstallDailyChallenge(&DailyChallenge::Instance());
    // A finished game's score goes to its city's board, which hands it to the platform.
    scoreBoards = std::make_unique<CityLeaderboards::Uploads>();
    GameScores::InstallBoards(scoreBoards.get());
    dailyChallengeProfile = std::make_unique<DailyChallengeProfile>(
        DailyChallenge::Instance(), [] { return &Profile::Instance().ProFileData(); });
    DailyChallenge::Instance().LoadChallenge();
    MessageSystem::Instance().SetBaseAddress(RemoteApi::ConfiguredBaseAddress());
    NewsletterSignup::Instance().SetBaseAddress(RemoteApi::ConfiguredBaseAddress());
    // Every game made from here on has its tips.
    GameTips::InstallFactory(&TipSystem::Create);
    MessageSystem::Instance().LoadMessages();
}

void Main::StartScreenEffects() {
    // The blur's device-local record is the profile's FxSupport (the two enumerations share their values).
    postFx = std::make_unique<PostFx>(
        PostFxOptions{effectsNoBlur, effectsNoVignette, effectsNoTint,
                      [] { return static_cast<BlurSupport>(Profile::Instance().GetFxSupport()); },
                      [](BlurSupport value) { Profile::Instance().SetFxSupport(static_cast<FxSupport>(value)); }});
    InGameEffects::Install(postFx.get());
    clearSprite = std::make_unique<FClearSprite>(scene.get());
}

// The command line's game, else the saved game, else the menu; nothing when a controller was set before.
void Main::StartFirstController() {
    if (controller) {
        return;
    }
    Profile& profile = Profile::Instance();
    const bool mayResume = (!platform->SupportsAntiAddictionProfiles() || profile.ActiveAaProfile()) &&
                           AreGamesArchivedOnLostFocus() && profile.LocalSavedGame() != nullptr;
    const CityDefinition* startCity = nullptr;
    if (!startGameCityId.empty()) {
        startCity = CityDatabase::Instance().Item(startGameCityId);
        if (!startCity) {
            Veldra::Debug::LogWarning("Main: No city '{0}' to start a game on; {1}.", startGameCityId,
                                      mayResume ? "resuming the saved game" : "starting the menu");
        }
    }
    if (startCity) {
        // The command line wins over the saved game, which stays on disk until this game is saved over it.
        if (profile.LocalSavedGame()) {
            Veldra::Debug::Log("Main: Starting a game on {0} as the command line asks; the saved game in {1} "
                               "is not resumed.",
                               startGameCityId, profile.ArchivePath());
        }
        StartGame(startGameMode, nullptr, *startCity);
    } else if (mayResume) {
        ResumeSavedGame();
    }
    if (!controller && !pendingController) {
        StartMenu(nullptr);
    }
}

void Main::ConnectAntiAddictionSignals() {
    // The anti-addiction signals reach the front end only (the Android platform never raises them).
    auto toMenu = [this](void (MenuController::*handler)()) {
        return [this, handler](Platform&) {
            if (auto* menu = dynamic_cast<MenuController*>(controller.get())) {
                (menu->*handler)();
            }
        };
    };
    platformConnections.push_back(
        platform->SignalAaAsyncFunctionStart.Connect(toMenu(&MenuController::HandleAaAsyncFunctionStart)));
    platformConnections.push_back(
        platform->SignalAaAsyncFunctionEnd.Connect(toMenu(&MenuController::HandleAaAsyncFunctionEnd)));
    platformConnections.push_back(
        platform->SignalAaProfileCreated.Connect(toMenu(&MenuController::HandleNewAaProfileCreate)));
    platformConnections.push_back(
        platform->SignalAaProfileLogin.Connect(toMenu(&MenuController::HandleAaProfileLogin)));
    platformConnections.push_back(platform->SignalAaProfileEdit.Connect(toMenu(&MenuController::HandleAaProfileEdit)));
    platformConnections.push_back(platform->SignalAaTimeLimitReached.Connect([this](Platform&) {
        HandleAaTimeLimitReached();
    }));
}

void Main::HandleAaTimeLimitReached() {
    if (!IsInGame()) {
        return;
    }
    if (auto* gameController = dynamic_cast<GameController*>(controller.get())) {
        gameController->HandleAaTimeLimitReached();
    }
}

void Main::ResumeSavedGame() {
    Profile& profile = Profile::Instance();
    const int interrupted = profile.InterruptedResumeCount();
    if (interrupted >= MaxInterruptedResumes) {
        // The last starts resumed this very record and never got the game running, twice in a row: resuming it
        // again would most likely end the same way. Once may have been a kill of a sound game.
        Veldra::Debug::LogWarning("Main: The saved game did not survive its last resume; it is kept aside and "
                                  "the menu starts.");
        profile.SetAsideLocalSavedGame();
        return;
    }
    if (interrupted > 0) {
        Veldra::Debug::LogWarning("Main: The saved game's last resume was cut short; it is resumed once more.");
    }
    if (!profile.BeginResume()) {
        Veldra::Debug::LogWarning("Main: Unable to mark the saved game as being resumed; resuming it anyway.");
    }
    std::unique_ptr<Game> restored;
    try {
        restored = std::make_unique<Game>(*profile.LocalSavedGame(), true);
    } catch (const std::exception& e) {
        Veldra::Debug::LogWarning("Main: Failed to unarchive game.\n{0}", e.what());
        restored.reset();
    }
    if (!restored) {
        // Kept aside rather than deleted, so a saved game this build cannot resume is not lost.
        profile.SetAsideLocalSavedGame();
        return;
    }
    // The saved game stays on disk until a newer one replaces it, so that a game killed before its next save
    // resumes again; the mark goes once the resumed game has run a few frames.
    resumeTrialFrames = ResumeTrialFrames;
    StartGame(std::move(restored));
}

void Main::RunGuarded(const char* what, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        Veldra::Debug::LogWarning("Main: Exception in {0}: {1}", what, e.what());
    } catch (...) {
        Veldra::Debug::LogWarning("Main: Unknown exception in {0}.", what);
    }
}

void Main::EnterFrame() {
    if (!inFrame) {
        inFrame = true;
        DropRetired();
    }
}

void Main::FixedUpdate() {
    EnterFrame();
    RunGuarded("FixedUpdate", [this] {
        if (platform) {
            platform->Update();
        }
        if (controller && !isHeld) {
            controller->FixedUpdate(Engine::Get().Time().DeltaTime());
        }
        corvane->FixedUpdate();
    });
}

void Main::Update() {
    EnterFrame();
    RunGuarded("Update", [this] {
        corvane->Update();
        TweenManager::Instance().Update(Engine::Get().Time().DeltaTime());
        if (printStationScreenPositions) {
            PrintStationScreenPositions();
            PrintMenuButtonPositions();
        }
    });
}

void Main::PrintMenuButtonPositions() {
    auto* menuController = dynamic_cast<MenuController*>(controller.get());
    Menu* menu = menuController ? menuController->GetMenu() : nullptr;
    const int height = Engine::Get().Screen().Height();
    auto where = [&](const char* name, MenuOption option, auto* button) {
        MenuScreen* screen = menu ? menu->GetScreen(option) : nullptr;
        const bool pressable = screen && menu->Option() == option && button && button->isVisible() &&
                               button->IsEnabled() && !screen->GetFrame().IsLocked();
        if (!pressable) {
            return std::string("button ") + name + " hidden";
        }
        Rect d;
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<decltype(button)>>, HitboxButton>) {
            d = button->Hitbox();
        } else {
            d = button->Dimensions();
        }
        const Vector2 p = button->LocalToScreen({d.x + d.width / 2.0f, d.y + d.height / 2.0f});
        return std::string("button ") + name + " at " + std::to_string(static_cast<int>(std::lround(p.x))) + " " +
               std::to_string(height - static_cast<int>(std::lround(p.y)));
    };
    auto* home = menu ? dynamic_cast<HomeScreen*>(menu->GetScreen(MenuOption::Home)) : nullptr;
    auto* daily = menu ? dynamic_cast<DailyChallengeScreen*>(menu->GetScreen(MenuOption::DailyChallenge)) : nullptr;
    const std::string dailyLine = where("daily", MenuOption::Home, home ? home->DailyChallengeButton() : nullptr);
    const std::string playLine =
        where("dailyplay", MenuOption::DailyChallenge, daily ? daily->PlayButton() : nullptr);
    auto emit = [](const std::string& line, std::string& printed) {
        if (line != printed) {
            printed = line;
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
    };
    emit(dailyLine, printedDailyButton);
    emit(playLine, printedDailyPlayButton);

    // The edition's achievement panel: the home screen's button, the explorer's icon (the grid's third) and the
    // detail's sandbox selector (the fourth of its list).
    auto* grid = menu ? dynamic_cast<AchievementSystemScreen*>(menu->GetScreen(MenuOption::AchievementSystem)) : nullptr;
    auto* detail = menu ? dynamic_cast<AchieveInfoPanelScreen*>(menu->GetScreen(MenuOption::AchieveInfoPanel)) : nullptr;
    emit(where("achievements", MenuOption::Home, home ? home->AchieveButton() : nullptr), printedAchievementButtons[0]);
    emit(where("achievementicon", MenuOption::AchievementSystem, grid ? grid->IconButton(2) : nullptr),
         printedAchievementButtons[1]);
    emit(where("credits", MenuOption::Home, home ? dynamic_cast<IconButton*>(home->BackButton()) : nullptr),
         printedCreditsButton);
    emit(where("achievementsandbox", MenuOption::AchieveInfoPanel, detail ? detail->SelectorButton(3) : nullptr),
         printedAchievementButtons[2]);

    // The publisher's credits column: the middle of its lines in window pixels (to the nearest 10) and whether it
    // scrolls by itself, while the credits screen is shown.
    auto* credits = menu ? dynamic_cast<EditionCreditsScreen*>(menu->GetScreen(MenuOption::Credits)) : nullptr;
    std::string column = "credits column hidden";
    if (credits && menu->Option() == MenuOption::Credits && !credits->GetFrame().IsLocked() &&
        credits->Column().shown) {
        const SundrelCreditsCreate& panel = credits->Column();
        const float y = (panel.localPosition.y + panel.colliderOffset.y * SundrelCreditsCreate::PanelScale) *
                        EditionCreditsScreen::ColumnUnit;
        const Vector2 p = credits->ColumnNode().LocalToScreen({0.0f, y});
        const auto tens = [](float v) { return std::to_string(static_cast<int>(std::lround(v / 10.0f)) * 10); };
        column = "credits column at " + tens(p.x) + " " + tens(static_cast<float>(height) - p.y) +
                 (panel.isMove ? " moving" : " still");
    }
    emit(column, printedCreditsColumn);
    // The sub-profile selection and the look of a new or edited sub-profile, where a platform has them.
    auto* select = menu ? dynamic_cast<ProfileSelectScreen*>(menu->GetScreen(MenuOption::SelectProfile)) : nullptr;
    auto* edit = menu ? dynamic_cast<ProfileCreateEditScreen*>(menu->GetScreen(MenuOption::CreateEditProfile))
                      : nullptr;
    if (!select && !edit) {
        return;
    }
    // A fresh player leaves the loading screen by its play arrow, to the selection.
    auto* loading = menu ? dynamic_cast<LoadingScreen*>(menu->GetScreen(MenuOption::Loading)) : nullptr;
    emit(where("loadingplay", MenuOption::Loading, loading ? loading->PlayButton() : nullptr),
         printedProfileButtons[5]);
    emit(where("profilecreate", MenuOption::SelectProfile, select ? select->CreateButton() : nullptr),
         printedProfileButtons[0]);
    emit(where("profilelogin", MenuOption::SelectProfile, select ? select->LoginButton() : nullptr),
         printedProfileButtons[1]);
    emit(where("profileicon", MenuOption::CreateEditProfile, edit ? &edit->IconSelect().RightButton() : nullptr),
         printedProfileButtons[2]);
    emit(where("profilecolor", MenuOption::CreateEditProfile, edit ? &edit->ColorSelect().RightButton() : nullptr),
         printedProfileButtons[3]);
    emit(where("profileconfirm", MenuOption::CreateEditProfile, edit ? &edit->ConfirmButton() : nullptr),
         printedProfileButtons[4]);
}

void Main::PrintStationScreenPositions() {
    if (!game || !Corvane::screen) {
        return;
    }
    const FScreen& s = *Corvane::screen;
    const int height = Engine::Get().Screen().Height();
    for (const auto& station : game->GetCity().StationSlots()) {
        if (!station || !station->IsActive() || station->Id() < 0 ||
            station->Id() >= static_cast<int>(printedStationPositions.size())) {
            continue;
        }
        // City units to the stage's points, to pixels from the bottom-left, to the window's y down.
        const Vector2 p = game->View().CityToScreen(station->Position());
        const int x = static_cast<int>(std::lround(p.x * Corvane::displayScale + s.originX() * s.pixelWidth));
        const int y = height - static_cast<int>(std::lround(p.y * Corvane::displayScale + s.originY() * s.pixelHeight));
        auto& printed = printedStationPositions[static_cast<std::size_t>(station->Id())];
        if (printed != std::pair<int, int>(x + 1, y + 1)) {
            printed = {x + 1, y + 1}; // {0, 0}: not printed yet
            std::printf("station %d at %d %d\n", station->Id(), x, y);
            std::fflush(stdout);
        }
    }
    // The replay (GIF) button of the screen shown, where a player can press it: its middle in window pixels while
    // it is shown and enabled, "hidden" otherwise.
    std::string replay = "button gif hidden";
    const GameScreen shown = game->Screen();
    auto* screen = shown != GameScreen::None ? dynamic_cast<InGameScreen*>(InGameScreenFactory::ScreenIn(*game, shown))
                                             : nullptr;
    LabelButton* button = screen ? screen->MovieButton() : nullptr;
    if (button && button->isVisible() && button->IsEnabled() && !screen->GetFrame().IsLocked()) {
        const Rect d = button->Dimensions();
        const Vector2 p = button->LocalToScreen({d.x + d.width / 2.0f, d.y + d.height / 2.0f});
        replay = "button gif at " + std::to_string(static_cast<int>(std::lround(p.x))) + " " +
                 std::to_string(height - static_cast<int>(std::lround(p.y)));
    }
    if (replay != printedReplayButton) {
        printedReplayButton = replay;
        std::printf("%s\n", replay.c_str());
        std::fflush(stdout);
    }
}

void Main::LateUpdate() {
    EnterFrame();
    RunGuarded("LateUpdate", [this] { corvane->LateUpdate(); });
}

void Main::EndOfFrame() {
    RunGuarded("EndOfFrame", [this] {
        ApplyPendingController();
        DropRetired();
    });
    inFrame = false;
}

void Main::CorvaneUpdate() {
    ++corvaneUpdates;
    Profile& profile = Profile::Instance();
    if (profile.GetFxSupport() == FxSupport::Testing) {
        Veldra::Debug::Log("Main: Assuming BlurEffect is supported, frame {0}", Engine::Get().Time().FrameCount());
        profile.SetFxSupport(FxSupport::Supported);
    }
    const float dt = Engine::Get().Time().DeltaTime();
    if (api) {
        api->Update(dt);
    }
    AudioSystem::Instance().Update(dt);
    if (clearSprite) {
        clearSprite->Update();
    }
    DailyChallenge::Instance().Update(dt);
    Histogram::PollDownloads();
    if (sharedServices) {
        sharedServices->Poll();
    }

    if (resolutionChange) {
        resolutionChange->Update();
        if (resolutionChange->HasChanged()) {
            profile.ScreenWidth = resolutionChange->Width();
            profile.ScreenHeight = resolutionChange->Height();
            profile.SetIsScreenWindowed(!resolutionChange->IsFullscreen());
            profile.DisplayIndex = NativeExtensions::getActiveDisplayIndex();
            profile.SaveLocal();
            if (resolutionChange->DidResolutionChange()) {
                HandleResolutionChanged(resolutionChange->Width(), resolutionChange->Height());
            }
            resolutionChange.reset();
            if (postFx) {
                postFx->SetBlackout(false);
            }
            if (isResizePending) {
                // The window moved on while the change ran: lay it out for the size it has now.
                isResizePending = false;
                IEngineScreen& screen = Engine::Get().Screen();
                OnWindowResized(screen.Width(), screen.Height());
            }
        }
    }
    if (!resolutionChange && Engine::Get().Input().GetKeyDown(KeyCode::F11)) {
        ToggleFullscreen();
    }

    if (controller && !isHeld) {
        controller->Update(dt);
    }
#ifdef QUELMIR_DEVELOPER_VIEWS
    // The running game's developer keys and overlays (the game controller's game only: none in the menus).
    DevViews::Instance().Update(dynamic_cast<GameController*>(controller.get()) ? CurrentGame() : nullptr);
#endif
    if (resumeTrialFrames > 0 && --resumeTrialFrames == 0) {
        // The resumed game has run: a later crash is no reason to refuse its saved game.
        profile.EndResume();
    }
    UpdateCursorPulse();

    MessageSystem::Instance().Update(dt);
    NewsletterSignup::Instance().Update();
    NotificationSystem::Instance().Update(dt);

    diagnosticsTimer -= dt;
    if (diagnosticsTimer <= 0.0f) {
        diagnosticsTimer = DIAGNOSTICS_PERIOD;
        Veldra::Debug::Log("RAM: {0}MiB", static_cast<long long>(Engine::Get().HeapBytes() / 1048576));
        FQuadRenderLayer::PruneMeshPool();
        FTriangleRenderLayer::PruneMeshPool();
    }
    gcTimer -= dt;
    if (gcTimer <= 0.0f) {
        ForceGarbageCollection();
    }
    ButtonContext::ClearHandledKeys();
}

void Main::UpdateCursorPulse() {
    if (!Engine::Get().Input().IsControlHeld() || (platform && platform->HasOverlay()) ||
        cursorPulseTween.IsRunning()) {
        return;
    }
    if (!cursorPulseSprite) {
        cursorPulseSprite = std::make_shared<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(),
                                                                  scene ? scene->PointerPartitionId() : -1, 0);
        cursorPulseSprite->SetColor(UI::Constants::ERROR_RED);
        if (scene) {
            scene->OverlayStage().AddChild(cursorPulseSprite.get());
        }
    }
    FInstancedGeoSprite* sprite = cursorPulseSprite.get();
    sprite->SetScale(1.0f);
    sprite->SetAlpha(155);
    // The mouse in framework points: pixels about the origin, y up.
    MousePosition mouse = Engine::Get().Input().Mouse();
    const FScreen& screen = *Corvane::screen;
    sprite->SetPosition((mouse.x - screen.pixelWidth * screen.originX()) * Corvane::displayScaleInverse,
                        (mouse.y - screen.pixelHeight * screen.originY()) * Corvane::displayScaleInverse);
    auto flow = std::make_shared<TweenFlow>();
    flow->Insert(
        0.0f, 0.8f,
        TweenConfig()
            .SetTarget(cursorPulseSprite)
            .FloatProp([sprite] { return sprite->scale(); }, [sprite](float v) { sprite->SetScale(v); }, 128.0f)
            .SetEaseType(EaseType::ExpoOut));
    flow->Insert(0.0f, 0.8f,
                 TweenConfig()
                     .SetTarget(cursorPulseSprite)
                     .FloatProp([sprite] { return static_cast<float>(sprite->alpha()); },
                                [sprite](float v) { sprite->SetAlpha(static_cast<int>(v)); }, 0.0f)
                     .SetEaseType(EaseType::CubicOut));
    cursorPulseTween = TweenManager::Instance().Add(flow);
}

void Main::CorvaneLateUpdate() {
    if (controller && !isHeld) {
        controller->LateUpdate(Engine::Get().Time().DeltaTime());
    }
}

void Main::SetController(std::function<std::unique_ptr<IController>()> factory) {
    pendingController = std::move(factory);
    if (!inFrame) {
        ApplyPendingController();
    }
}

void Main::ApplyPendingController() {
    if (!pendingController) {
        return;
    }
    auto factory = std::move(pendingController);
    pendingController = nullptr;
    if (controller) {
        DropNicknamePrompt();
        // Released now; destroyed at the frame's boundary, as the switch may have been asked from inside it.
        controller->Release();
        retiredControllers.push_back(std::move(controller));
    }
    controller = factory();
    // The game's controller and the menu take their theme when they are made; so do the effects.
    ThemeTheEffects(true);
}

void Main::AskNickname(std::function<void(const std::string&)> answer) {
    auto* menuController = dynamic_cast<MenuController*>(controller.get());
    Menu* menu = menuController ? menuController->GetMenu() : nullptr;
    if (!menu) {
        Veldra::Debug::LogWarning("Main: No menu to ask for a nickname on.");
        answer(std::string());
        return;
    }
    if (nicknamePrompt && &nicknamePrompt->GetMenu() != menu) {
        DropNicknamePrompt();
    }
    nicknameAnswer = std::move(answer);
    if (!nicknamePrompt) {
        const MenuScreen* home = menu->HomeScreen();
        nicknamePrompt = std::make_unique<NicknamePromptScreen>(
            *menu, home ? home->Scale() : 1.0f, [this](const std::string& nickname) {
                std::function<void(const std::string&)> waiting = std::move(nicknameAnswer);
                nicknameAnswer = nullptr;
                if (waiting) {
                    waiting(nickname);
                }
            });
    }
    if (nicknamePrompt->HasAnswered() || menu->ModalScreen() != nicknamePrompt.get()) {
        Veldra::Debug::Log("Main: Asking the player for a nickname.");
        nicknamePrompt->Show();
    }
}

void Main::DropNicknamePrompt() {
    if (!nicknamePrompt) {
        return;
    }
    nicknamePrompt->Hide();
    nicknamePrompt->Release();
    nicknamePrompt.reset();
    if (nicknameAnswer) {
        // The screen that asked goes with its menu: its waiting continuation goes unanswered.
        nicknameAnswer = nullptr;
        if (InteractiveManager::IsPluginBound()) {
            InteractiveManager::Instance().PlayerNikeNameSucess = nullptr;
        }
    }
}

void Main::DropRetired() {
    // One at a time, off the lists first: a destructor that reaches the application finds them whole. The
    // controllers first, as a controller may refer to its game.
    while (!retiredControllers.empty()) {
        std::unique_ptr<IController> gone = std::move(retiredControllers.back());
        retiredControllers.pop_back();
    }
    while (!retiredGames.empty()) {
        std::unique_ptr<Game> gone = std::move(retiredGames.back());
        retiredGames.pop_back();
    }
}

void Main::StartGame(std::unique_ptr<Game> newGame) {
    if (!newGame) {
        Veldra::Debug::LogWarning("Main: StartGame was given no game.");
        return;
    }
    pendingGame = std::move(newGame);
    SetController([this]() -> std::unique_ptr<IController> {
        // The game left behind goes once its controller has been released.
        ReleaseGame();
        game = std::move(pendingGame);
        LineEditing::Install(&game->GetLineBuilder());
        game->SetAssetBuilder(std::make_unique<AssetBuilder>(*game));
        return std::make_unique<GameController>(*game, clearSprite.get());
    });
    AchievementView::Instance().ClosePanel();
    V_InfoPanel::Instance().ClosePanel();
}

void Main::StartGame(GameMode mode, const ScenarioDefinition* scenarioDefinition,
                     const CityDefinition& cityDefinition) {
    std::unique_ptr<Scenario> scenario;
    if (scenarioDefinition) {
        // A scenario that cannot be played is logged by Create; the game then starts without it.
        scenario = Scenario::Create(*scenarioDefinition);
    }
    auto city = std::make_unique<City>(cityDefinition, nullptr, 0, false);
    StartGame(
        std::make_unique<Game>(mode, std::move(scenario), std::move(city), nullptr, false, AudioSystem::Instance()));
}

void Main::ReleaseGame() {
    if (game) {
        if (LineEditing::Installed() == &game->GetLineBuilder()) {
            LineEditing::Install(nullptr);
        }
        game->Release();
        retiredGames.push_back(std::move(game));
    }
}

void Main::StartMenu(Game* leftGame) {
    if (leftGame && leftGame != game.get()) {
        Veldra::Debug::LogWarning("Main: StartMenu was given a game the application does not hold; the menu starts "
                                  "without it.");
        leftGame = nullptr;
    }
    SetController([this, leftGame]() -> std::unique_ptr<IController> {
        // Only compared here: the game asked about may have been replaced since by a later switch. The game
        // left goes to the menu, whose city flies back from it and lets it go.
        std::unique_ptr<Game> leaving;
        if (leftGame && leftGame == game.get()) {
            if (LineEditing::Installed() == &game->GetLineBuilder()) {
                LineEditing::Install(nullptr);
            }
            leaving = std::move(game);
        }
        pendingGame.reset();
        ReleaseGame();
        return std::make_unique<MenuController>(std::move(leaving), clearSprite.get());
    });
}

void Main::RetireGame(std::unique_ptr<Game> retired) {
    if (retired) {
        retiredGames.push_back(std::move(retired));
    }
}

void Main::HandleThemeChanged() {
    if (controller) {
        controller->HandleThemeChanged();
        ThemeTheEffects(true);
    }
}

void Main::SetEffectSwitches(bool noBlur, bool noVignette, bool noTint) {
    effectsNoBlur = noBlur;
    effectsNoVignette = noVignette;
    effectsNoTint = noTint;
}

void Main::ThemeTheEffects(bool tween) {
    if (!postFx) {
        return;
    }
    const CityDefinition* shown = IsInGame() && game ? &game->GetCity().Definition() : CityDatabase::Instance()["menu"];
    if (const Theme* theme = shown ? shown->GetTheme() : nullptr) {
        // The first theme the effects meet is set at once whatever is asked.
        postFx->HandleThemeChanged(theme->IsDark(), tween);
    }
}

void Main::HandleProfileChanged() {
    if (controller) {
        controller->HandleProfileChanged();
    }
}

void Main::HandleSavedGamesChanged() {
    if (controller) {
        controller->HandleGameArchivesChanged();
    }
}

void Main::ForceGarbageCollection() {
    corvane->ForceGarbageCollectionNextUpdate();
    gcTimer = GC_PERIOD;
}

void Main::Exit() {
    Engine::Get().Log().Info("Main.Exit??");
}

void Main::OnMemoryWarning(const std::string&) {
    Veldra::Debug::Log("Main.OnMemoryWarning().");
    receivedMemoryWarning = true;
}

void Main::OnApplicationPause(bool paused) {
    if (paused) {
        if (controller) {
            controller->HandleApplicationPaused();
        }
        if (platform) {
            platform->OnActiveChange(false);
        }
        Profile::Instance().Save();
        Profile::Instance().SaveLocal();
        return;
    }
    if (controller) {
        controller->HandleApplicationResumed();
        // The archive written on pausing stays on disk while the game it holds goes on: a kill before the next
        // save (pause, quit, leaving for the menu) then resumes the game where it was paused instead of losing it.
        // A newer save replaces it, and a lost game clears it.
    }
    if (platform) {
        platform->OnActiveChange(true);
    }
}

void Main::OnApplicationFocus(bool focused) {
    if (!focused && controller) {
        controller->HandleApplicationLostFocus();
    }
}

void Main::OnApplicationQuit() {
    Veldra::Debug::Log("Main.OnApplicationQuit().");
    // A desktop host ends the application where a phone would leave it in the background: the game in progress
    // is kept as the pause would keep it, and resumes at the next start.
    if (auto* gameController = dynamic_cast<GameController*>(controller.get())) {
        gameController->ArchiveGame(GameArchiveMotive::AppDeactivated);
    }
    if (resumeTrialFrames > 0) {
        // A quit before the resumed game ran its first frames is no failed resume either.
        resumeTrialFrames = 0;
        Profile::Instance().EndResume();
    }
    Profile::Instance().Save();
    Profile::Instance().SaveLocal();
    // The cloud copies just handed over are sent and confirmed before the application ends (a few seconds at most).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (platform && !platform->CanStop() && std::chrono::steady_clock::now() < giveUp) {
        platform->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Main::ClearColor(float rgba[4]) const {
    Color c = clearSprite ? clearSprite->ClearColor() : Color::White();
    if (postFx && postFx->Blackout()) {
        c = Color::Black();
    }
    rgba[0] = c.r;
    rgba[1] = c.g;
    rgba[2] = c.b;
    rgba[3] = 1.0f;
}

void Main::ConfigureResolution(int width, int height) {
    if (postFx) {
        postFx->HandleResolutionChanged(width, height);
    }
    Veldra::Debug::Log("Main: resourceSuffix = {0}", Corvane::resourceSuffix);
    const FScreen& screen = *Corvane::screen;
    aspectRatio = screen.height > 0.0f ? screen.width / screen.height : DefaultAspectRatio;
    aspectDelta = -1.0f; // worked out again for the new aspect when next asked
    aspectScale = aspectRatio > 1.3333334f ? screen.pixelHeight / 768.0f : screen.pixelWidth / 1024.0f;
    aspectScale *= Corvane::displayScaleInverse;
    Constants::CIRCLE_RESOLUTION = static_cast<int>(std::fmax(1.0f, Corvane::displayScale) * 32.0f);
    if (fontDatabase) {
        fontDatabase->LoadFonts();
    }
}

float Main::AspectRatioDelta() {
    if (aspectDelta >= 0.0f) {
        return aspectDelta;
    }
    float d = 1.0f;
    float maximum = platform ? platform->GetMaximumAspectRatio() : 0.0f;
    if (maximum > 0.0f && aspectRatio > 0.0f) {
        d = maximum / aspectRatio;
        float h = Corvane::screen ? Corvane::screen->height : 0.0f;
        float s = platform->GetSafeAreaOffset(static_cast<CardinalDirection>(4)).y; // towards the south
        if (h > 0.0f) {
            d = d * (h - s / d) / h;
        }
        d = std::fmin(1.0f, d);
    }
    aspectDelta = d;
    return d;
}

void Main::SetResolution(int width, int height, bool fullscreen, int display) {
    Veldra::Debug::Log("Setting resolution to {0}x{1} {2} on display {3}.", width, height,
                       fullscreen ? "fullscreen" : "windowed", display);
    resolutionChange = std::make_unique<ResolutionChange>(width, height, fullscreen, display);
    if (postFx) {
        postFx->SetBlackout(true);
    }
}

void Main::OnWindowResized(int width, int height) {
    if (width <= 0 || height <= 0 || !corvane || !Corvane::screen) {
        return;
    }
    if (resolutionChange) {
        isResizePending = true;
        return;
    }
    const FScreen& laidOut = *Corvane::screen;
    if (static_cast<int>(laidOut.pixelWidth) == width && static_cast<int>(laidOut.pixelHeight) == height) {
        return;
    }
    // The desktop gave the window a new size: the game is laid out again for it, as a change of resolution.
    SetResolution(width, height, Engine::Get().Screen().IsFullscreen(), -1);
}

void Main::ToggleFullscreen() {
    IEngineScreen& screen = Engine::Get().Screen();
    if (screen.IsFullscreen()) {
        const int w = windowedWidth > 0 ? windowedWidth : 1280;
        const int h = windowedHeight > 0 ? windowedHeight : 720;
        SetResolution(w, h, false, -1);
        return;
    }
    windowedWidth = screen.Width();
    windowedHeight = screen.Height();
    const int display = screen.ActiveDisplayIndex();
    EngineResolution native = screen.DisplayNativeResolution(display < 0 ? 0 : display);
    if (native.width <= 0 || native.height <= 0) {
        native.width = windowedWidth;
        native.height = windowedHeight;
    }
    SetResolution(native.width, native.height, true, -1);
}

void Main::HandleResolutionChanged(int width, int height) {
    corvane->Resize(width, height); // the same screen: the resize handler stays connected
    ConfigureResolution(width, height);
    GeoFactory::Instance().HandleResolutionChanged();
    if (controller) {
        DropNicknamePrompt(); // the menu is made anew
        controller->HandleResolutionChanged(width, height);
    }
    if (game && dynamic_cast<GameController*>(controller.get())) {
        // A game on screen is seen through the new screen and lays its interface out for it, as after a turn
        // of the device.
        game->View().SetScreen(CityViewScreen::Current());
        game->HandleOrientationChanged();
    }
    if (clearSprite) {
        clearSprite->HandleResolutionChanged();
    }
}

void Main::ScreenResizeDelegate(bool wasResizedDueToOrientationChange) {
    if (wasResizedDueToOrientationChange) {
        HandleOrientationChanged();
    }
}

void Main::HandleOrientationChanged() {
    if (controller) {
        DropNicknamePrompt();
        controller->HandleOrientationChanged();
    }
    if (postFx && Corvane::screen) {
        postFx->HandleResolutionChanged(static_cast<int>(Corvane::screen->pixelWidth),
                                        static_cast<int>(Corvane::screen->pixelHeight));
    }
}

std::int64_t Main::CurrentTimestamp() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t Main::ConvertDateTimeToSecondsSinceUnixEpoch(std::int64_t ticks) {
    return (ticks - 621355968000000000LL) / 10000000LL;
}
