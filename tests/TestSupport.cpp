/*
 * Turns the process-wide state a test can disturb into named texts, and separately takes a
 * snapshot of it and puts it back. The description serves comparison: two calls, one before and
 * one after a test, differ in the entry whose value moved. The guard works on its own copy, a
 * `Saved` whose member initialisers read the globals when the guard is built, and its destructor
 * writes them back in a fixed order. A value added to one list therefore needs its counterpart in
 * the other. Both go through singletons, static members and `Engine::Get()`.
 */
#include "TestSupport.h"

#include "app/Main.h"
#include "audio/TWKAudioBuffer.h"
#include "base/Constants.h"
#include "base/SharedReadOnly.h"
#include "cityview/AppServices.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "content/ThemeDatabase.h"
#include "content/TrainDatabase.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FInstancedSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "ingame/FAQInfoPanel.h"
#include "ingame/MessageSystem.h"
#include "menus/MenuServices.h"
#include "menus/NewsletterSignup.h"
#include "music/ILineLoopMonitor.h"
#include "platform/FolderOpener.h"
#include "platform/Platform.h"
#include "platform/SharedServices.h"
#include "save/Profile.h"
#include "simulation/GameScores.h"
#include "simulation/IGameHud.h"
#include "simulation/common/DeveloperModes.h"
#include "simulation/network/LineEditing.h"
#include "text/LocaleDatabase.h"

#include <clocale>
#include <sstream>
#include <typeinfo>

namespace {

// Formats with the stream's defaults: a bool reads 0 or 1, and a float keeps six significant
// digits, so 0.1234567 and 0.1234568 both read 0.123457 and count as equal in a comparison.
template <typename T> std::string Text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// With a null locale name `setlocale` only asks and changes nothing. The answer is copied into a
// string because a later `setlocale` call may overwrite the C library's buffer.
std::string ProcessLocale() {
    const char* name = std::setlocale(LC_ALL, nullptr);
    return name ? name : "C";
}

} // namespace

// Entries come in a fixed order under fixed names, so two results can be compared pair by pair.
// Installed hooks appear as addresses, which shows one object exchanged for another but only means
// something within one process. Objects tested against null read just 0 or 1.
std::vector<std::pair<std::string, std::string>> DescribeGlobalState() {
    std::vector<std::pair<std::string, std::string>> state;
    auto add = [&state](const char* name, std::string value) { state.emplace_back(name, std::move(value)); };
    add("Constants::CIRCLE_RESOLUTION", Text(Constants::CIRCLE_RESOLUTION));
    add("the Main instance", Text(Main::HasInstance()));
    // A test installs its own platform only for its own duration.
    add("the Platform instance",
        Text(Platform::HasInstance() ? static_cast<const void*>(&Platform::Instance()) : nullptr));
    add("the installed line editor", Text(static_cast<const void*>(LineEditing::Installed())));
    add("the installed app services", Text(static_cast<const void*>(AppServices::Installed())));
    add("the installed menu services", Text(static_cast<const void*>(MenuServices::Installed())));
    add("the installed developer views", Text(static_cast<const void*>(DeveloperViews::Installed())));
    add("the installed line loop monitor", Text(static_cast<const void*>(LineLoopMonitor::Installed())));
    add("the installed HUD factory", Text(static_cast<const void*>(GameHud::InstalledFactory())));
    add("the platform's shared services", Text(PlatformServices::IsInstalled()));
    add("the installed score boards", Text(static_cast<const void*>(GameScores::InstalledBoards())));
    add("the installed daily challenge", Text(static_cast<const void*>(GameScores::InstalledDailyChallenge())));
    add("the Corvane instance", Text(Corvane::instance != nullptr));
    add("Corvane::screen", Text(Corvane::screen != nullptr));
    add("Corvane::displayScale", Text(Corvane::displayScale));
    add("Corvane::resourceScale", Text(Corvane::resourceScale));
    add("Corvane::screenPixelOffset", Text(Corvane::screenPixelOffset));
    add("Corvane::resourceSuffix", Corvane::resourceSuffix);
    add("Corvane::isOpenGL", Text(Corvane::isOpenGL));
    add("the current Scene", Text(Scene::Current() != nullptr));
    add("the TWKAudioBuffer capture", Text(!Tonwerk::TWKAudioBuffer::ShouldBeAdded()));
    add("pooled instanced-sprite objects",
        Text(FInstancedGeoSprite::PooledLayerCount() + FInstancedSprite::PooledLayerCount()));
    add("shared geometry meshes", Text(FGeoMeshes::Count()));
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    add("the LocaleDatabase's locales", Text(locales.LocaleCount()));
    // The id is optional: a database with no current locale reads "(none)" instead of throwing.
    add("the current locale", locales.CurrentLocaleId().value_or("(none)"));
    add("the ThemeDatabase's user themes", Text(ThemeDatabase::Instance().UgcThemeCount()));
    add("the CityDatabase's user-made cities", Text(CityDatabase::Instance().UgcCount()));
    add("the AchievementDatabase's definitions", Text(AchievementDatabase::Instance().Count()));
    add("the TrainDatabase's trains", Text(TrainDatabase::Instance().Count()));
    add("the running tweens", Text(TweenManager::Instance().Count()));
    const Profile& profile = Profile::Instance();
    add("the profile's night mode", Text(profile.IsNightModeOn()));
    add("the profile's colour-blind mode", Text(profile.IsColorblindModeOn()));
    add("the profile's game mode", EnumName(profile.GetGameMode()));
    add("the profile's fx support", Text(static_cast<int>(profile.GetFxSupport())));
    // Four settings in one text, for example "1280x720 display 0 windowed 1".
    add("the profile's screen", Text(profile.ScreenWidth) + "x" + Text(profile.ScreenHeight) + " display " +
                                    Text(profile.DisplayIndex) + " windowed " + Text(profile.IsScreenWindowedValue));
    add("the profile's saved game", Text(profile.LocalSavedGame() != nullptr));
    add("the news messages' game entered", Text(MessageSystem::Instance().HasEnteredGame()));
    add("the shared help game", Text(FAQInfoPanel::HelpGame() != nullptr));
    const NewsletterSignup& newsletter = NewsletterSignup::Instance();
    add("the newsletter sign-up's address, time-outs and requests",
        newsletter.BaseAddress() + " " + Text(newsletter.ConnectTimeout()) + "/" + Text(newsletter.TotalTimeout()) +
            " " + Text(newsletter.InFlight()));
    // A context left current or a reader of the shared content left holding it would follow the next tests.
    add("the thread's engine context", Text(&Engine::Get() != &Engine::Process()));
    add("the shared content's readers", Text(SharedReadOnly::IsHeld()));
    // The engine current on this thread, which the entry above tells apart from the process's own;
    // the entries down to the data folder's saved game describe this one.
    Engine& engine = Engine::Get();
    const ILogSink& log = engine.Log();
    const IEngineScreen& screen = engine.Screen();
    // `typeid` on a reference to a polymorphic object names its actual class, so a recording log
    // left in place of the quiet one shows up. Another object of the same class gives the same
    // text.
    add("the engine's log sink", typeid(log).name());
    add("the engine's screen", typeid(screen).name());
    add("the target frame rate", Text(engine.Time().TargetFrameRate()));
    add("the capture frame rate", Text(engine.Time().CaptureFrameRate()));
    add("the resource root", engine.GetResources().Root());
    add("the data folder", engine.GetStorage().Folder());
    add("the data folder's saved game", Text(engine.GetStorage().Exists(Profile::ArchiveFileName)));
    add("the process locale", ProcessLocale());
    add("the folder opener's handler", Text(FolderOpener::HasHandler()));
    return state;
}

// The snapshot is taken by the initialisers, in the order of declaration, as soon as a `Saved` is
// constructed. What can be written back is kept as a value or pointer; for the rest a `had...`
// flag or a count records whether there was anything at the start, so that the destructor knows
// whether to remove what it finds.
struct GlobalStateGuard::Saved {
    int circleResolution = Constants::CIRCLE_RESOLUTION;
    bool hadScreen = Corvane::screen != nullptr;
    float displayScale = Corvane::displayScale;
    // The inverse scales are kept as they stand instead of being worked out again, so they return
    // bit for bit even if they did not match their scales.
    float displayScaleInverse = Corvane::displayScaleInverse;
    float resourceScale = Corvane::resourceScale;
    float resourceScaleInverse = Corvane::resourceScaleInverse;
    float screenPixelOffset = Corvane::screenPixelOffset;
    std::string resourceSuffix = Corvane::resourceSuffix;
    bool isOpenGL = Corvane::isOpenGL;
    int nextRenderLayerDepth = Corvane::nextRenderLayerDepth;
    // Left empty here and filled by the guard's constructor. The shared pointers keep the locales
    // alive even when a test clears the database.
    std::vector<std::shared_ptr<const Locale>> locales;
    std::shared_ptr<const Locale> currentLocale = LocaleDatabase::Instance().CurrentLocale();
    // Of these five counts the destructor only asks whether they were 0; a larger number is not
    // used to cut a database back to its former size.
    int ugcThemes = ThemeDatabase::Instance().UgcThemeCount();
    int ugcCities = CityDatabase::Instance().UgcCount();
    int achievements = AchievementDatabase::Instance().Count();
    std::size_t trains = TrainDatabase::Instance().Count();
    std::size_t tweens = TweenManager::Instance().Count();
    bool nightMode = Profile::Instance().IsNightModeOn();
    bool colorblindMode = Profile::Instance().IsColorblindModeOn();
    GameMode gameMode = Profile::Instance().GetGameMode();
    FxSupport fxSupport = Profile::Instance().GetFxSupport();
    int screenWidth = Profile::Instance().ScreenWidth;
    int screenHeight = Profile::Instance().ScreenHeight;
    int displayIndex = Profile::Instance().DisplayIndex;
    int screenWindowed = Profile::Instance().IsScreenWindowedValue;
    bool hadSavedGame = Profile::Instance().LocalSavedGame() != nullptr;
    // From here to the saved game file the values belong to the engine current at construction.
    // The destructor asks `Engine::Get()` again, so the same engine has to be current then.
    int targetFrameRate = Engine::Get().Time().TargetFrameRate();
    int captureFrameRate = Engine::Get().Time().CaptureFrameRate();
    std::string resourceRoot = Engine::Get().GetResources().Root();
    std::string dataFolder = Engine::Get().GetStorage().Folder();
    bool hadSavedGameFile = Engine::Get().GetStorage().Exists(Profile::ArchiveFileName);
    std::string newsletterAddress = NewsletterSignup::Instance().BaseAddress();
    long newsletterConnectTimeout = NewsletterSignup::Instance().ConnectTimeout();
    long newsletterTotalTimeout = NewsletterSignup::Instance().TotalTimeout();
    std::string processLocale = ProcessLocale();
    bool hadFolderHandler = FolderOpener::HasHandler();
    ILineEditor* lineEditor = LineEditing::Installed();
    bool audioBufferAdded = !Tonwerk::TWKAudioBuffer::ShouldBeAdded();
    IAppServices* appServices = AppServices::Installed();
    IMenuServices* menuServices = MenuServices::Installed();
    IGameHudFactory* hudFactory = GameHud::InstalledFactory();
    IScoreBoards* scoreBoards = GameScores::InstalledBoards();
    // The one initialiser that changes what it reads: installing an empty set hands back the
    // former one, and until the constructor's body runs no shared services are installed.
    PlatformServices::Bodies sharedServices = PlatformServices::Install({});
    IDailyChallengeScores* dailyChallenge = GameScores::InstalledDailyChallenge();
};

GlobalStateGuard::GlobalStateGuard() : saved(std::make_unique<Saved>()) {
    // Taking them out to keep a copy: they go straight back.
    PlatformServices::Install(saved->sharedServices);
    const LocaleDatabase& database = LocaleDatabase::Instance();
    // Kept in index order, since the destructor compares position by position.
    for (int i = 0; i < database.LocaleCount(); ++i) {
        saved->locales.push_back(database.GetLocale(i));
    }
}

// Hooks go back first and unconditionally. They are plain pointers, so whatever was installed when
// the guard was built must still be alive now. Steps that would clear or rebuild something run
// only when the snapshot calls for it.
GlobalStateGuard::~GlobalStateGuard() {
    const Saved& s = *saved;
    LineEditing::Install(s.lineEditor);
    AppServices::Install(s.appServices);
    MenuServices::Install(s.menuServices);
    GameHud::InstallFactory(s.hudFactory);
    GameScores::InstallBoards(s.scoreBoards);
    PlatformServices::Install(s.sharedServices);
    GameScores::InstallDailyChallenge(s.dailyChallenge);
    if (!s.audioBufferAdded) {
        Tonwerk::TWKAudioBuffer::CleanUpStatics();
    }
    // Compared first, so that the geometry is only told of a resolution that really differs.
    if (Constants::CIRCLE_RESOLUTION != s.circleResolution) {
        Constants::CIRCLE_RESOLUTION = s.circleResolution;
        GeoFactory::Instance().HandleResolutionChanged(); // its reference arc follows the resolution
    }
    // Only a screen that came up during the test is dropped. The scales are written after that,
    // whether or not a screen went.
    if (!s.hadScreen) {
        Corvane::screen.reset();
    }
    Corvane::displayScale = s.displayScale;
    Corvane::displayScaleInverse = s.displayScaleInverse;
    Corvane::resourceScale = s.resourceScale;
    Corvane::resourceScaleInverse = s.resourceScaleInverse;
    Corvane::screenPixelOffset = s.screenPixelOffset;
    Corvane::resourceSuffix = s.resourceSuffix;
    Corvane::isOpenGL = s.isOpenGL;
    Corvane::nextRenderLayerDepth = s.nextRenderLayerDepth;

    LocaleDatabase& locales = LocaleDatabase::Instance();
    // Locales count as the same only if they are the very same objects in the same order, since
    // shared pointers compare by address; an equal locale loaded anew is a difference. The count
    // is checked first, which keeps the index in range: with 2 saved and 3 present the loop does
    // not run at all.
    bool sameLocales = locales.LocaleCount() == static_cast<int>(s.locales.size());
    for (std::size_t i = 0; sameLocales && i < s.locales.size(); ++i) {
        sameLocales = locales.GetLocale(static_cast<int>(i)) == s.locales[i];
    }
    if (!sameLocales) {
        // Only an empty database comes back exactly; a loaded one gets its locales and current locale back.
        locales.Clear();
        for (const auto& locale : s.locales) {
            locales.AddLocale(locale);
        }
    }
    // Outside the condition above, because a test may switch the language without touching the
    // list. It follows the re-adding, so the locale is back in the database before it becomes
    // current.
    locales.SetCurrentLocale(s.currentLocale);

    if (s.ugcThemes == 0) {
        ThemeDatabase::Instance().UnloadUgc();
    }
    // Releases the whole instance, not just the user-made cities, hence the check that some are
    // there. The trains below follow the same pattern.
    if (s.ugcCities == 0 && CityDatabase::Instance().UgcCount() != 0) {
        CityDatabase::ReleaseInstance();
    }
    if (s.achievements == 0) {
        AchievementDatabase::Instance().Clear();
    }
    if (s.trains == 0 && TrainDatabase::Instance().Count() != 0) {
        TrainDatabase::ReleaseInstance();
    }
    // `StopAll` makes no difference between tweens, so it is used only if none ran when the guard
    // was built; otherwise it would end those too.
    if (s.tweens == 0 && TweenManager::Instance().Count() != 0) {
        TweenManager::Instance().StopAll();
        TweenManager::Instance().Update(0.0f); // drops the stopped ones
        TweenManager::Instance().Update(0.0f); // and those added during the test's last update
    }

    Profile& profile = Profile::Instance();
    // A changed fx support or a saved game that came or went is undone by resetting the whole
    // profile. That must precede the settings below, which the reset could otherwise overwrite.
    // The fx support is looked at again because the reset may already have brought the saved value
    // back.
    if (profile.GetFxSupport() != s.fxSupport || (s.hadSavedGame != (profile.LocalSavedGame() != nullptr))) {
        profile.Reset();
        if (s.fxSupport != profile.GetFxSupport()) {
            profile.SetFxSupport(s.fxSupport);
        }
    }
    profile.SetIsNightModeOn(s.nightMode);
    profile.SetIsColorblindModeOn(s.colorblindMode);
    if (profile.GetGameMode() != s.gameMode) {
        profile.SetGameMode(s.gameMode);
    }
    profile.ScreenWidth = s.screenWidth;
    profile.ScreenHeight = s.screenHeight;
    profile.DisplayIndex = s.displayIndex;
    profile.IsScreenWindowedValue = s.screenWindowed;

    Engine::Get().Time().SetTargetFrameRate(s.targetFrameRate);
    Engine::Get().Time().SetCaptureFrameRate(s.captureFrameRate);
    Engine::Get().GetResources().SetRoot(s.resourceRoot);
    // The folder goes back before the delete: the snapshot looked for the saved game in this
    // folder, so the file to remove is the one here and not one in a folder the test had switched
    // to.
    Engine::Get().GetStorage().SetFolder(s.dataFolder);
    if (!s.hadSavedGameFile) {
        Engine::Get().GetStorage().Delete(Profile::ArchiveFileName);
    }
    // The text `setlocale` gave for LC_ALL may be passed back to it and restores each category,
    // even when they were set to different locales.
    std::setlocale(LC_ALL, s.processLocale.c_str());
    if (!s.hadFolderHandler) {
        FolderOpener::SetHandler(nullptr);
    }
    // The sign-up's settings come back; requests a test left in flight go (a guard never sees one it did not start).
    NewsletterSignup& newsletter = NewsletterSignup::Instance();
    // Reset comes before the two setters so that the saved address and time-outs are what stands
    // at the end.
    newsletter.Reset();
    newsletter.SetBaseAddress(s.newsletterAddress);
    newsletter.SetTimeouts(s.newsletterConnectTimeout, s.newsletterTotalTimeout);
}
