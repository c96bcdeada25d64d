/*
 * Exercises the engine's basic services: life tokens, enum names, atomic storage with the
 * preferences kept on it, resource lookup, and the frame loop with its host. The storage tests
 * share a fixture whose folder is named after the process, while the resource tests build and
 * remove a root of their own. The frame and host tests touch the engine's clock, which is shared
 * by the whole process, so they put a new one back when they finish. Small application classes
 * record the callbacks they receive, and the order of that record is what gets checked.
 */
#include "engine/Engine.h"
#include "TestSupport.h"
#include "engine/EnumTable.h"
#include "engine/Host.h"
#include "engine/LifeToken.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

TEST(LifeToken, WatchSeesTheEndOfLife) {
    // Declared outside the block so that it outlives the token and can still be asked once the
    // token is destroyed.
    LifeWatch watch;
    {
        LifeToken token;
        watch = token.Watch();
        EXPECT_TRUE(watch.IsAlive());
        LifeToken copy = token; // a copy is another object
        LifeWatch copyWatch = copy.Watch();
        token.Expire();
        EXPECT_FALSE(watch.IsAlive());
        EXPECT_TRUE(copyWatch.IsAlive());
        // Taken after Expire, so the last check covers destruction: leaving the block must end
        // this newer watch as well.
        watch = token.Watch();
    }
    EXPECT_FALSE(watch.IsAlive());
}

namespace {
enum class Shape { CIRCLE = 1, TRIANGLE = 2, SQUARE = 4 };
} // namespace
// The table that EnumName, EnumParse and EnumIsDefined work from. With isFlags set, a value
// without an entry of its own can be named as a combination of entries.
template <> struct EnumInfo<Shape> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<Shape> entries[] = {
        {Shape::CIRCLE, "CIRCLE"}, {Shape::TRIANGLE, "TRIANGLE"}, {Shape::SQUARE, "SQUARE"}};
};

TEST(EnumTable, NamesBothWays) {
    EXPECT_EQ(EnumName(Shape::TRIANGLE), "TRIANGLE");
    // 5 is 1 + 4, so it is named by both entries in table order. 8 matches no entry and falls back
    // to its number.
    EXPECT_EQ(EnumName(static_cast<Shape>(5)), "CIRCLE, SQUARE");
    EXPECT_EQ(EnumName(static_cast<Shape>(8)), "8");
    EXPECT_EQ(EnumParse<Shape>("SQUARE"), Shape::SQUARE);
    EXPECT_FALSE(EnumParse<Shape>("square").has_value());
    EXPECT_TRUE(EnumIsDefined<Shape>(2));
    // 3 is a valid combination of 1 and 2, but only values with their own entry count as defined.
    EXPECT_FALSE(EnumIsDefined<Shape>(3));
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("quelmir-storage-" + std::to_string(::getpid()));
        // The folder is removed and not created again, so the first write in each test has to work
        // without it being there.
        std::filesystem::remove_all(folder);
    }
    void TearDown() override {
        std::error_code ec;
        // A test that stops early may leave the folder read-only, which would block the removal.
        // The error_code forms keep a folder that does not exist from throwing here.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
};

TEST_F(StorageTest, WritesAtomicallyAndKeepsTheOldFileOnFailure) {
    Storage storage(folder.string());
    ASSERT_TRUE(storage.WriteAtomic("profile.json", std::string_view("first")));
    EXPECT_EQ(storage.ReadText("profile.json", 100), "first");
    // Replaced without the syncs: the same new contents, through the same temporary file.
    ASSERT_TRUE(storage.WriteAtomic("profile.json", std::string_view("unsynced"), false));
    EXPECT_EQ(storage.ReadText("profile.json", 100), "unsynced");
    ASSERT_TRUE(storage.WriteAtomic("profile.json", std::string_view("second")));
    EXPECT_EQ(storage.ReadText("profile.json", 100), "second");
    EXPECT_FALSE(storage.ReadText("profile.json", 3).has_value()); // larger than allowed: refused

    if (::geteuid() != 0) { // root ignores permissions
        // Without write permission no new file can be created in the folder, so the replacement
        // fails before it touches the old file, which stays readable.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(storage.WriteAtomic("profile.json", std::string_view("third")));
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        EXPECT_EQ(storage.ReadText("profile.json", 100), "second");
    }
    // No temporary files are left behind.
    int files = 0;
    // Only profile.json may remain after four successful or failed replacements; a leftover
    // temporary file would raise the count.
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(StorageTest, RefusesPathsThatLeaveTheFolder) {
    Storage storage(folder.string());
    // Besides absolute and climbing paths, the list holds names that stay inside but are not in
    // plain form: a backslash, a doubled slash and a leading "./".
    const char* bad[] = {"../escape", "/etc/passwd", "a/../../b", "a\\b", "", "a//b", "./a"};
    for (const char* name : bad) {
        if (*name == '\0') {
            continue; // the empty name is the folder itself
        }
        EXPECT_FALSE(storage.WriteAtomic(name, std::string_view("x"))) << name;
    }
    // A plain nested name is accepted, and the folders on its way are created as needed.
    EXPECT_TRUE(storage.WriteAtomic("mod/city/city.json", std::string_view("{}")));
}

TEST_F(StorageTest, PreferencesSurviveARestartAndIgnoreDamage) {
    Storage storage(folder.string());
    {
        Preferences prefs(&storage);
        prefs.SetInt("IsFirstRun", 0);
        ASSERT_TRUE(prefs.Save());
    }
    // The fallback 1 differs from the stored 0, so a value lost on the way to disk would show.
    EXPECT_EQ(Preferences(&storage).GetInt("IsFirstRun", 1), 0);
    // JSON cut off in the middle: loading drops the contents, and the next read gets the fallback
    // 1 instead of 0.
    storage.WriteAtomic(Preferences::FileName, std::string_view("{\"IsFirstRun\": [1, 2"));
    EXPECT_EQ(Preferences(&storage).GetInt("IsFirstRun", 1), 1);
}

TEST_F(StorageTest, TextPreferencesSurviveARestartAndAKeyHoldsOneKind) {
    Storage storage(folder.string());
    {
        Preferences prefs(&storage);
        prefs.SetString("playerNikeName", "小明");
        prefs.SetString("bad", std::string("\xff\xfe"));
        prefs.SetInt("both", 3);
        // Setting a text under a key that held a number replaces it, so GetInt later returns its
        // fallback -1 and not 3.
        prefs.SetString("both", "text now");
        ASSERT_TRUE(prefs.Save()) << "a text that is no UTF-8 does not fail the file";
    }
    Preferences read(&storage);
    EXPECT_EQ(read.GetString("playerNikeName"), "小明");
    EXPECT_TRUE(read.HasKey("bad"));
    EXPECT_EQ(read.GetString("both"), "text now");
    EXPECT_EQ(read.GetInt("both", -1), -1);
    EXPECT_EQ(read.GetString("missing", "fallback"), "fallback");
    read.DeleteKey("playerNikeName");
    EXPECT_FALSE(read.HasKey("playerNikeName"));
}

// Names carry no extension; the kind supplies the ending. "Cities/london" finds london.bytes,
// "Locales" finds Locales.txt, and "Atlases" as an RleImage finds Atlases_rle.bytes.
TEST(Resources, ResolvesNamesByKindInsideTheRoot) {
    auto root = std::filesystem::temp_directory_path() / ("quelmir-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Cities");
    std::ofstream(root / "Cities" / "london.bytes") << "bin";
    std::ofstream(root / "Locales.txt") << "txt";
    std::ofstream(root / "Atlases_rle.bytes") << "rle";
    Resources res(root.string());
    EXPECT_EQ(res.LoadBytes("Cities/london")->size(), 3u);
    EXPECT_EQ(res.LoadText("Locales"), "txt");
    EXPECT_TRUE(res.Exists("Atlases", ResourceKind::RleImage));
    EXPECT_FALSE(res.Exists("Cities/london", ResourceKind::Text));
    // The path climbs out and comes back to a file that exists, so the refusal comes from leaving
    // the root and not from a missing file.
    EXPECT_FALSE(res.LoadBytes("../quelmir-res-" + std::to_string(::getpid()) + "/Cities/london").has_value());
    std::filesystem::remove_all(root);
}

TEST(Resources, MapsAFileReadOnlyOrNothingWhenItIsMissingEmptyOutsideTheRootOrTooLarge) {
    auto root = std::filesystem::temp_directory_path() / ("quelmir-map-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Fonts");
    std::ofstream(root / "Fonts" / "face.bytes") << "glyphs";
    std::ofstream(root / "Fonts" / "empty.bytes");
    Resources res(root.string());
    {
        // The mapping is held in its own block so that it is released before the folder is
        // removed. The bytes are a view into it and must not outlive it.
        std::shared_ptr<const MappedResource> mapped = res.MapBytes("Fonts/face", 1024);
        ASSERT_NE(mapped, nullptr);
        const std::span<const std::uint8_t> bytes = mapped->Bytes();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "glyphs");
    }
    // "glyphs" has 6 bytes, one more than the bound.
    EXPECT_EQ(res.MapBytes("Fonts/face", 5), nullptr); // larger than the bound asked for
    EXPECT_EQ(res.MapBytes("Fonts/empty", 1024), nullptr);
    EXPECT_EQ(res.MapBytes("Fonts/none", 1024), nullptr);
    EXPECT_EQ(res.MapBytes("../quelmir-map-" + std::to_string(::getpid()) + "/Fonts/face", 1024), nullptr);
    std::filesystem::remove_all(root);
}

namespace {
// Records the four callbacks of a frame in the order they arrive; the others do nothing.
struct CountingApp : IHostApplication {
    std::vector<std::string> calls;
    void Start() override {}
    void FixedUpdate() override { calls.push_back("fixed"); }
    void Update() override { calls.push_back("update"); }
    void LateUpdate() override { calls.push_back("late"); }
    void EndOfFrame() override { calls.push_back("end"); }
    void OnApplicationPause(bool) override {}
    void OnApplicationFocus(bool) override {}
    void OnApplicationQuit() override {}
    void OnMemoryWarning(const std::string&) override {}
};
} // namespace

TEST(FrameStepper, RunsTheFixedStepsThatFallDueBeforeTheFrame) {
    // The clock belongs to the process's engine, so frames counted by earlier tests would break
    // the FrameCount check below.
    Engine::Get().Time() = EngineTime();
    CountingApp app;
    FrameStepper stepper;
    stepper.Step(app, 0.045f); // two fixed steps of 0.02 s fall due
    const std::vector<std::string> expected = {"fixed", "fixed", "update", "late", "end"};
    EXPECT_EQ(app.calls, expected);
    EXPECT_FLOAT_EQ(Engine::Get().Time().DeltaTime(), 0.045f);
    app.calls.clear();
    stepper.Step(app, 0.016f); // 0.005 left over + 0.016: one more
    EXPECT_EQ(app.calls.front(), "fixed");
    app.calls.clear();
    stepper.Step(app, 30.0f); // a stall is clamped
    EXPECT_FLOAT_EQ(Engine::Get().Time().DeltaTime(), FrameStepper::MaximumDeltaTime);
    // 30 seconds unclamped would bring 1500 fixed steps of 0.02 s; the clamp keeps one frame to at
    // most 17.
    EXPECT_LE(std::count(app.calls.begin(), app.calls.end(), "fixed"), 17);
    EXPECT_EQ(Engine::Get().Time().FrameCount(), 3);
    Engine::Get().Time() = EngineTime();
}

// A start-up that throws ends the host with a failure code and a log line; no frame or quit runs on the
// half-made application.
TEST(Host, StartUpThatThrowsEndsTheRunWithAFailure) {
    // Also records the quit call, so an empty list proves that neither a frame nor a quit ran.
    struct ThrowingApp : CountingApp {
        bool throwStandard = true;
        void Start() override {
            if (throwStandard) {
                throw std::runtime_error("no city database");
            }
            // An int is not a std::exception, so there is no message to log and the host must
            // catch it separately.
            throw 42;
        }
        void OnApplicationQuit() override { calls.push_back("quit"); }
    };
    // A destructor resets the clock however the test ends, even by an exception that escapes Run.
    struct TimeGuard {
        ~TimeGuard() { Engine::Get().Time() = EngineTime(); }
    } timeGuard;
    for (bool standard : {true, false}) {
        LogCapture log;
        ThrowingApp app;
        app.throwStandard = standard;
        HostOptions options;
        options.headless = true;
        options.maxFrames = 3;
        Host host(options); // never opened: the run ends before any SDL call
        EXPECT_EQ(host.Run(app), 1);
        EXPECT_TRUE(app.calls.empty());
        EXPECT_TRUE(log->Contains(standard ? "Host: the application failed to start: no city database"
                                           : "Host: the application failed to start: unknown exception"));
    }
}
