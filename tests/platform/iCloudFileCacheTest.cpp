// The local copy of cloud files: folders made on write, what a missing file or folder gives, bare names in
// listings, copies that never overwrite, and a write cut short that leaves the previous file.

#include "platform/storage/iCloudFileCache.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives every test an empty folder of its own on the real file system; nothing in the cache is
// faked.
class iCloudFileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps parallel test processes apart, and the counter keeps apart the
        // tests within one process.
        folder = fs::temp_directory_path() /
                 ("quelmir-cache-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // A run that ended before its TearDown may have left a folder under the same process id;
        // its files would show up in listings.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // With an error code the removal reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Writes past the cache, so a test can plant files the cache did not make. The stream is a
    // temporary and closes at the end of the statement, so the text is on disk before the cache
    // reads it.
    void Put(const std::string& relative, const std::string& text) {
        fs::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative, std::ios::binary) << text;
    }
    std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    fs::path folder;
};

} // namespace

TEST_F(iCloudFileCacheTest, WritesMakeTheirFoldersAndReadsGiveTheBytesBack) {
    iCloudFileCache fresh(folder.string());
    ASSERT_TRUE(fresh.WriteFile("players/iCloud/u1/profile_default.json", Bytes("{}")));
    EXPECT_TRUE(fs::is_directory(folder / "players/iCloud/u1"));
    EXPECT_EQ(fresh.ReadFile("players/iCloud/u1/profile_default.json"), Bytes("{}"));
    ASSERT_TRUE(fresh.WriteFile("players/iCloud/u1/profile_default.json", Bytes("{\"a\":1}")));
    EXPECT_EQ(fresh.ReadFile("players/iCloud/u1/profile_default.json"), Bytes("{\"a\":1}")) << "replaced whole";
    // The text {"a":1} is seven bytes, against two for the {} it replaced.
    EXPECT_EQ(fresh.GetFileSize("players/iCloud/u1/profile_default.json"), 7);

    // Starts at -1 so that the 0 below shows the call wrote it. The size asked for is the largest
    // a 32-bit signed count can hold.
    std::int32_t needed = -1;
    EXPECT_TRUE(fresh.HasSpaceToWriteFile("x", 2147483647, needed));
    EXPECT_EQ(needed, 0);

    // A folder where the file should go: the write fails and says so.
    fs::create_directories(folder / "players/local/blocked.dat");
    // Capturing begins just before the refused write, so the count of one line covers that write
    // alone.
    LogCapture log;
    EXPECT_FALSE(fresh.WriteFile("players/local/blocked.dat", Bytes("x")));
    EXPECT_EQ(log->Lines().size(), 1u);
    EXPECT_TRUE(log->Lines()[0].isWarning);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // What follows the line break is left out of the comparison.
    EXPECT_EQ(log->Lines()[0].text.rfind("[iCloudFileCache] Unable to write to " +
                                             (folder / "players/local/blocked.dat").string() + ".\n",
                                         0),
              0u);
}

TEST_F(iCloudFileCacheTest, WhatMissingFilesAndFoldersGive) {
    iCloudFileCache fresh(folder.string());
    struct Case {
        const char* what;
        // Held as a function so that the call runs inside the loop, under that row's own log
        // capture.
        std::function<bool()> result; // the answer is the empty one
        // Null does not demand silence: lines may be written as long as none of them is a warning.
        const char* line;             // the log line it writes, or none
        bool warning;
    };
    const std::string missingFolder = (folder / "players/iCloud").string();
    // A missing file or folder gives an empty answer, but the log differs: reading and listing
    // folders warn, while asking a size or listing files does not. Deleting what is not there
    // counts as success and logs the ordinary line.
    const std::vector<Case> cases = {
        {"read", [&] { return !fresh.ReadFile("players/none.json"); }, "[iCloudFileCache] Unable to read from players/none.json.",
         true},
        {"size", [&] { return fresh.GetFileSize("players/none.json") == 0; }, nullptr, false},
        {"files", [&] { return fresh.GetFilenamesInDirectory("players/iCloud").empty(); }, nullptr, false},
        {"folders", [&] { return fresh.GetDirectoriesInDirectory("players/iCloud").empty(); },
         "[iCloudFileCache] Unable to enumerate directories in players/iCloud.", true},
        {"delete", [&] { return fresh.DeleteFile("players/none.json"); }, "[iCloudFileCache] Deleted file at ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_TRUE(c.result());
        if (c.line == nullptr) {
            for (const auto& line : log->Lines()) {
                EXPECT_FALSE(line.isWarning) << line.text;
            }
        } else {
            ASSERT_EQ(log->Lines().size(), 1u);
            EXPECT_EQ(log->Lines()[0].isWarning, c.warning);
            EXPECT_EQ(log->Lines()[0].text.rfind(c.line, 0), 0u) << log->Lines()[0].text;
        }
    }
    // The table merely checked that listing a missing folder raises no warning; here the text is
    // checked, and it names the full path, not the relative one.
    LogCapture log;
    fresh.GetFilenamesInDirectory("players/iCloud");
    EXPECT_TRUE(log->Contains("[iCloudFileCache] Directory " + missingFolder + " does not exist yet."));

    // A folder where a file is asked to go is not deleted.
    fs::create_directories(folder / "players/local/dir.json");
    // False here, although a missing file gives true: the caller may take success to mean that
    // nothing is left under that name.
    EXPECT_FALSE(fresh.DeleteFile("players/local/dir.json"));
    EXPECT_TRUE(fs::is_directory(folder / "players/local/dir.json"));
}

TEST_F(iCloudFileCacheTest, ListingsGiveBareNamesOfOneLevel) {
    iCloudFileCache cache(folder.string());
    Put("players/iCloud/u1/profile_default.json", "{}");
    Put("players/iCloud/u1/gameArchive_default_default.dat", "g");
    // Stands for a write that stopped halfway: the unfinished bytes lie under a temporary name
    // beside the finished file, and the listing must leave that name out.
    Put("players/iCloud/u1/gameArchive_default_default.dat.tmp-4242", "cut short");
    Put("players/iCloud/u1/inner/deep.json", "{}");
    Put("players/iCloud/u2/profile_default.json", "{}");

    // The file system promises no order for its entries, so the lists are sorted before they are
    // compared.
    std::vector<std::string> files = cache.GetFilenamesInDirectory("players/iCloud/u1");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"gameArchive_default_default.dat", "profile_default.json"}));
    std::vector<std::string> folders = cache.GetDirectoriesInDirectory("players/iCloud");
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"u1", "u2"}));
}

TEST_F(iCloudFileCacheTest, CopiesLeaveWhatIsThereAndMovesKeepTheName) {
    iCloudFileCache cache(folder.string());
    Put("players/local/profile_default.json", "local");
    Put("players/local/gameArchive_default_default.dat", "game");
    Put("players/iCloud/u1/profile_default.json", "account");

    // Goes name by name: the profile already exists in the account's folder and keeps "account",
    // while the saved game is missing there and is copied.
    cache.CopyNewFilesInDirectory("players/local", "players/iCloud/u1");
    EXPECT_EQ(cache.ReadFile("players/iCloud/u1/profile_default.json"), Bytes("account"));
    EXPECT_EQ(cache.ReadFile("players/iCloud/u1/gameArchive_default_default.dat"), Bytes("game"));

    cache.CopyNewFilesInDirectory("players/none", "players/iCloud/u9");
    EXPECT_FALSE(fs::exists(folder / "players/iCloud/u9")) << "nothing to copy, no folder";
    // Running the copy again changes nothing, so it may be repeated.
    cache.CopyNewFilesInDirectory("players/local", "players/iCloud/u1");
    EXPECT_EQ(cache.ReadFile("players/iCloud/u1/profile_default.json"), Bytes("account"));

    // The second argument is a folder, made if needed, and the file keeps its own name inside it.
    EXPECT_TRUE(cache.MoveFile("players/local/profile_default.json", "players/old"));
    EXPECT_EQ(cache.ReadFile("players/old/profile_default.json"), Bytes("local"));
    EXPECT_FALSE(fs::exists(folder / "players/local/profile_default.json"));
    LogCapture log;
    // With a slash at the end there is no last name to carry over, so the move is refused and
    // logged.
    EXPECT_FALSE(cache.MoveFile("players/local/", "players/old"));
    EXPECT_TRUE(log->Contains("[iCloudFileCache] Could not extract filename from filepath players/local/."));
}
