// The platforms without a store service and the desktop store variants: the service-less platform's pictures as
// files, the picture texts of the one variant, and the desktop store's start, locale and achievement queue over a
// scripted library binding.

#include "platform/DRMFreePlatform.h"

#include "TestSupport.h"
#include "content/AchievementDefinition.h"
#include "engine/PngImage.h"
#include "engine/Storage.h"
#include "save/Achievement.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A store library whose answers the test sets and whose calls it reads back.
class FakeOriginAPI final : public OriginAPI {
public:
    // The defaults describe a healthy library: it starts, has no request under way and shows no
    // overlay. Tests change a field between steps to script the next answer.
    bool startupAnswer = true;
    bool requestFinished = true;
    bool overlayUp = false;
    // Null stands for a library that reports no language, which is also the state if a test sets
    // nothing.
    const char* language = nullptr;
    std::map<int, bool> storeHas;
    // Holds the recorded calls in order, with the id or location appended. GetLanguage,
    // IsAchievementRequestFinished and IsIGOUp leave no entry, so polling them does not disturb
    // the expected lists.
    std::vector<std::string> calls;
    LogDelegate log;

    bool Startup(LogDelegate delegate) override {
        calls.push_back("Startup");
        // Kept so that a test can later write a line as the library would, after Startup has
        // returned.
        log = std::move(delegate);
        return startupAnswer;
    }
    void Shutdown() override { calls.push_back("Shutdown"); }
    bool Update() override {
        calls.push_back("Update");
        return true;
    }
    void SetRichPresence(const std::string& location) override { calls.push_back("SetRichPresence " + location); }
    const char* GetLanguage() override { return language; }
    bool IsAchievementComplete(int id) override {
        calls.push_back("IsAchievementComplete " + std::to_string(id));
        // operator[] adds a missing id as false, so an achievement the test never set counts as
        // not completed.
        return storeHas[id];
    }
    bool CompleteAchievement(int id) override {
        calls.push_back("CompleteAchievement " + std::to_string(id));
        return true;
    }
    bool IsAchievementRequestFinished() override { return requestFinished; }
    bool IsIGOUp() override { return overlayUp; }
};

// Records name the store id through this table (record id -> store id), as the application reads it from the
// definitions.
OriginPlatform::Services Scripted(std::shared_ptr<FakeOriginAPI> api, int* syncs) {
    OriginPlatform::Services services;
    services.api = std::move(api);
    // Static, so the lambdas below can use it without capturing and it outlives this function. The
    // entry for word is deliberately not a number, to reach the path where a store id cannot be
    // parsed.
    static const std::map<std::string, std::string> ids = {{"a", "11"}, {"b", "12"}, {"c", "13"}, {"word", "x1"}};
    services.recordStoreId = [](const Achievement& record, std::string_view platform) {
        auto it = ids.find(record.Id());
        // An empty text means the record has no id in this store. Asking under another platform's
        // name gives the same, so a platform that passed the wrong id would queue nothing.
        return platform == OriginPlatform::PlatformId && it != ids.end() ? it->second : std::string();
    };
    services.definitionStoreId = [](const AchievementDefinition& definition, std::string_view platform) {
        auto it = ids.find(definition.Id());
        return platform == OriginPlatform::PlatformId && it != ids.end() ? it->second : std::string();
    };
    // Only the pointer is captured, so the test's counter must outlive the platform; the tests
    // declare it first for that reason.
    services.syncAchievements = [syncs] { ++*syncs; };
    return services;
}

// Reads the raw bytes. A file that cannot be opened gives an empty vector, so a missing picture
// shows up as a failed comparison and not as an exception.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(DesktopStorePlatforms, TheServiceLessPlatformWritesPicturesAsFilesAndSaysWhereTheyWent) {
    GlobalStateGuard globals;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("quelmir-drmfree-" + std::to_string(::getpid()));
    fs::create_directories(root);
    // Pictures are written below the storage folder, so this must be set before the first save or
    // the files would land outside the temporary root.
    Engine::Get().GetStorage().SetFolder(root.string());
    ASSERT_TRUE(LocaleDatabase::Instance().Load());
    // The message texts compared below are the English ones.
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US");

    DRMFreePlatform drmFree;
    MacAppStorePlatform macAppStore;
    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    PngImage photo;
    photo.width = 1;
    photo.height = 1;
    photo.rgba = {10, 20, 30, 255};
    // Both platforms save into the same Pictures folder, so the numbering runs on: the first
    // writes replay-1.gif and photo-1.png, the second replay-2.gif and photo-2.png. Nothing is
    // overwritten, although both use the same title.
    for (Platform* platform : {static_cast<Platform*>(&drmFree), static_cast<Platform*>(&macAppStore)}) {
        EXPECT_TRUE(platform->SaveGIF(gif, "London 120"));
        EXPECT_TRUE(platform->SaveScreenshot(photo, nullptr, "London 120"));
    }
    EXPECT_EQ(ReadAll(root / "Pictures" / "replay-1.gif"), gif);
    EXPECT_EQ(ReadAll(root / "Pictures" / "replay-2.gif"), gif);
    PngImage read;
    // The picture is decoded again and its pixels compared, since the encoded bytes depend on the
    // PNG writer. The GIF data is passed through unchanged and can be compared byte for byte.
    ASSERT_TRUE(read.Read((root / "Pictures" / "photo-2.png").string()));
    EXPECT_EQ(read.rgba, photo.rgba);

    EXPECT_EQ(drmFree.ScreenshotMessage().Text(), "Screenshots saved to your desktop.");
    EXPECT_EQ(drmFree.GIFMessage().Text(), "Animation saved to your desktop.");
    EXPECT_EQ(macAppStore.ScreenshotMessage().Text(), "Screenshots saved to your Pictures folder.");
    EXPECT_EQ(macAppStore.GIFMessage().Text(), "Animation saved to your Pictures folder.");

    // Everything but the two texts is the service-less platform's.
    EXPECT_TRUE(macAppStore.Start());
    EXPECT_EQ(macAppStore.Id(), "drmfree");
    EXPECT_EQ(macAppStore.HistogramPlatformId(), "steam");
    EXPECT_EQ(macAppStore.LeaderboardState(), PlatformLeaderboardState::NotSupported);
    EXPECT_TRUE(macAppStore.SupportsUgc());
    EXPECT_FALSE(macAppStore.HasDailyLeaderboard());
    // This is the edition's default and does not follow the database's current locale, which was
    // set to en_US above.
    EXPECT_EQ(macAppStore.LocaleId(), "zh_CN");
    // The error_code overload does not throw, so a failed clean-up cannot fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
}

// Completing only queues store ids; Update does the sending. Each update lets the library run
// first, then sends at most one id, and only if the library says its last request has finished.
// The call list at the end fixes both the order and the pace.
TEST(DesktopStorePlatforms, AchievementsCompletedTogetherAreSentOneAnUpdateEachAfterTheLastRequestEnded) {
    LogCapture log;
    auto api = std::make_shared<FakeOriginAPI>();
    int syncs = 0;
    OriginPlatform origin(Scripted(api, &syncs));
    ASSERT_TRUE(origin.Start());
    EXPECT_EQ(origin.Id(), "drmfree");
    EXPECT_TRUE(log->Contains("Origin: Initialised."));
    api->log("library says hello");
    EXPECT_TRUE(log->Contains("library says hello")) << "the library logs into the game log";

    Achievement a("a"), b("b"), c("c"), word("word"), unknown("unknown");
    EXPECT_TRUE(origin.CompleteAchievement(a, true));
    EXPECT_TRUE(origin.CompleteAchievement(b, true));
    EXPECT_TRUE(origin.CompleteAchievement(c, true));
    EXPECT_FALSE(origin.CompleteAchievement(word, true)) << "a store id that is no number is not queued";
    EXPECT_FALSE(origin.CompleteAchievement(unknown, true));
    // The ids are parsed from the store texts a, b and c map to, and stay in the order of
    // completion. The record with x1 and the one with no store id left no trace.
    EXPECT_EQ(origin.AchievementsToComplete(), (std::deque<int>{11, 12, 13}));
    EXPECT_TRUE(api->calls == std::vector<std::string>{"Startup"}) << "nothing is sent while completing";

    // Holds the queue back while still letting updates run, so the profile sync can be seen
    // separately from the sending.
    api->requestFinished = false;
    origin.Update();
    EXPECT_EQ(syncs, 1) << "the first update synchronises the profile";
    EXPECT_TRUE(origin.HasSyncedProfile());
    EXPECT_EQ(origin.AchievementsToComplete().size(), 3u) << "the last request has not ended";
    api->requestFinished = true;
    // Three updates send 11, 12 and 13; the fourth finds the queue empty and only runs the
    // library. With the blocked update before them that makes five Update entries, the first
    // without a CompleteAchievement after it.
    for (int i = 0; i < 4; ++i) {
        origin.Update();
    }
    // The later updates must not synchronise again: once per start is enough.
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(api->calls, (std::vector<std::string>{"Startup", "Update", "Update", "CompleteAchievement 11", "Update",
                                                    "CompleteAchievement 12", "Update", "CompleteAchievement 13",
                                                    "Update"}));
    EXPECT_TRUE(log->Contains("Origin: Completing achievement 12."));

    api->overlayUp = true;
    EXPECT_TRUE(origin.HasOverlay());
    // The definition a resolves to store id 11, while unknown resolves to an empty text and so
    // cannot be looked up.
    const AchievementDefinition first("a", "london"), none("unknown", "london");
    api->storeHas[11] = true;
    EXPECT_TRUE(origin.IsAchievementCompleted(first));
    EXPECT_FALSE(origin.IsAchievementCompleted(none));
    origin.Stop();
    EXPECT_FALSE(origin.IsRunning());
    EXPECT_EQ(api->calls.back(), "Shutdown");
    // The fake still holds true for 11, so a false here shows that the library is no longer asked
    // after Stop.
    EXPECT_FALSE(origin.IsAchievementCompleted(first)) << "not running: the base answer";
}

TEST(DesktopStorePlatforms, AFailedStartLeavesTheLibraryAloneAndTheBaseAnswers) {
    LogCapture log;
    auto api = std::make_shared<FakeOriginAPI>();
    api->startupAnswer = false;
    api->language = "en_US";
    int syncs = 0;
    OriginPlatform origin(Scripted(api, &syncs));
    EXPECT_FALSE(origin.Start());
    EXPECT_TRUE(log->Contains("Origin: Failed to initialise."));
    Achievement a("a");
    // Completing does not look at whether the platform runs. The id is accepted into the queue,
    // but the update below sends nothing.
    EXPECT_TRUE(origin.CompleteAchievement(a, false)) << "still queued";
    origin.Update();
    origin.Stop();
    // Neither Update nor Shutdown may reach a library whose Startup failed, so the failed attempt
    // remains the single call.
    EXPECT_EQ(api->calls, std::vector<std::string>{"Startup"});
    EXPECT_EQ(syncs, 0);
    // The fake would answer en_US, a locale the game has, so zh_CN shows that the language is not
    // taken from a library that did not start.
    EXPECT_EQ(origin.LocaleId(), "zh_CN");

    // The running game's binding finds no library.
    OriginPlatform desktop;
    EXPECT_FALSE(desktop.Start());
    EXPECT_TRUE(log->Contains("OriginAPI: The native library corigin is not present."));
}

TEST(DesktopStorePlatforms, TheStoreLanguageChoosesTheLocaleOrTheEditionsDefault) {
    GlobalStateGuard globals;
    ASSERT_TRUE(LocaleDatabase::Instance().Load());
    auto api = std::make_shared<FakeOriginAPI>();
    int syncs = 0;
    OriginPlatform origin(Scripted(api, &syncs));
    ASSERT_TRUE(origin.Start());
    const struct {
        const char* tag;
        const char* expected;
    } cases[] = {{"fr_FR", "fr"}, {"en_US", "en_US"}, {"xx_YY", "zh_CN"}, {"", "zh_CN"}, {nullptr, "zh_CN"}};
    for (const auto& c : cases) {
        // The language is read on each LocaleId call, so one started platform can serve all cases.
        api->language = c.tag;
        EXPECT_EQ(origin.LocaleId(), c.expected) << (c.tag ? c.tag : "null");
    }
}
