// Test entry: every test process gets its own scratch data folder and a quiet engine log
// (QUELMIR_TEST_LOG=1 prints the log).
#include "engine/Engine.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto folder = std::filesystem::temp_directory_path() / ("quelmir-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Engine::Get().ResetForTests(folder.string());
    if (!std::getenv("QUELMIR_TEST_LOG")) {
        Engine::Get().SetLog(std::make_shared<NullLog>());
    }
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
