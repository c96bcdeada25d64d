// The desktop's opener gets the folder as one argument: nothing in the path is read by a shell.

#include "platform/FolderOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(FolderOpener, APathIsOneArgumentThatNoShellReads) {
    const fs::path root = fs::temp_directory_path() / ("quelmir-opener-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // Quotes, a separator, a substitution and a space: a shell would run the second command.
    const fs::path odd = root / "maps'; touch pwned; echo $(id) \"x";
    const fs::path pwned = fs::current_path() / "pwned";
    ASSERT_FALSE(fs::exists(pwned));
    ASSERT_TRUE(FolderOpener::Spawn("touch", odd.string()));
    for (int i = 0; i < 200 && !fs::exists(odd); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(odd)) << "the program got the whole path as its argument";
    EXPECT_FALSE(fs::exists(pwned));
    EXPECT_FALSE(fs::exists(root / "pwned"));
    fs::remove_all(root);
}

TEST(FolderOpener, AProgramThatIsNotThereIsAFailure) {
    EXPECT_FALSE(FolderOpener::Spawn("quelmir-no-such-opener", "/tmp"));
}

TEST(FolderOpener, AHandlerTakesTheFolderInsteadOfTheDesktop) {
    std::string seen;
    FolderOpener::Handler previous = FolderOpener::SetHandler([&](const std::string& folder) {
        seen = folder;
        return true;
    });
    EXPECT_TRUE(FolderOpener::HasHandler());
    EXPECT_TRUE(FolderOpener::Open("/data/mod/"));
    FolderOpener::SetHandler(std::move(previous));
    EXPECT_EQ(seen, "/data/mod/");
}
