// Test entry: every test process runs headless, gets its own scratch data folder and a quiet engine log
// (QUELMIR_TEST_LOG=1 prints the log). A listener fails every test that leaves the game's global state changed
// (DescribeGlobalState), then puts the state back so that the fault does not spread to the tests after it.
#include "TestSupport.h"
#include "engine/Engine.h"
#include "save/Profile.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>
#include <utility>

namespace {

class GlobalStateCheck : public ::testing::EmptyTestEventListener {
public:
    explicit GlobalStateCheck(std::filesystem::path folder) : dataFolder(std::move(folder)) {}
    void OnTestIterationStart(const ::testing::UnitTest& unitTest, int) override {
        if (GTEST_FLAG_GET(shuffle)) {
            std::cout << "Shuffled with seed " << unitTest.random_seed()
                      << " (--gtest_shuffle --gtest_random_seed=" << unitTest.random_seed() << " repeats the order)"
                      << std::endl;
        }
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        // Every test starts with an empty data folder and a fresh profile: what an earlier test saved there (a
        // profile with night mode or skipped flights, a saved game) or left in the profile (upgrades already
        // chosen once, which drop the offer's descriptions; tips seen) is not this test's.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dataFolder, error)) {
            std::filesystem::remove_all(entry.path(), error);
        }
        Profile::Instance().Reset();
        before = DescribeGlobalState();
        guard = std::make_unique<GlobalStateGuard>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const auto after = DescribeGlobalState();
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
            EXPECT_EQ(before[i].second, after[i].second)
                << "the test left " << before[i].first
                << " changed: restore it in the fixture's TearDown or with a scope guard (GlobalStateGuard)";
        }
        guard.reset();
    }

private:
    std::vector<std::pair<std::string, std::string>> before;
    std::unique_ptr<GlobalStateGuard> guard;
    std::filesystem::path dataFolder;
};

} // namespace

// The leak checker at exit: the software GL driver, loaded by the image tests, keeps thread-local storage that the
// checker's walk of the main thread's dynamic TLS vector can fault on ("Tracer caught signal 11"), failing a
// test that passed. Thread-local storage is not scanned as a root: the main thread's own thread_local objects are
// destroyed before the check runs, and what the C library, GLib and the dynamic loader keep only from
// thread-local slots (the records of thread_local destructors, GLib's per-thread allocation, the loader's records
// of a library opened at run time) is suppressed. Leaks anywhere else are still reported.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0:print_suppressions=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__cxa_thread_atexit_impl\nleak:libglib-2.0.so\nleak:_dl_map_object_deps\n";
}

int main(int argc, char** argv) {
    // However the program is started: no window and no sound device, and the software GL driver draws on this
    // thread with no shader cache, so that a GL test leaves no driver threads for the leak checker to stop at exit.
    // A value already set wins.
    for (const auto& [name, value] :
         {std::pair{"SDL_VIDEODRIVER", "offscreen"}, std::pair{"SDL_AUDIODRIVER", "dummy"},
          std::pair{"LP_NUM_THREADS", "0"}, std::pair{"MESA_SHADER_CACHE_DISABLE", "true"}}) {
        ::setenv(name, value, 0);
    }
    ::testing::InitGoogleTest(&argc, argv);
    auto folder = std::filesystem::temp_directory_path() / ("quelmir-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Engine::Get().ResetForTests(folder.string());
    if (!std::getenv("QUELMIR_TEST_LOG")) {
        Engine::Get().SetLog(std::make_shared<NullLog>());
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new GlobalStateCheck(folder));
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
