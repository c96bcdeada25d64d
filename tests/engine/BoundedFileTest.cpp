/*
 * Checks how a file is read under a byte cap and what a caller learns when it is refused. The
 * fixture gives each test a fresh scratch folder and a helper that fills it. One test runs a table
 * of paths through the raw read and compares status and bytes, and the other goes through the text
 * read, which takes its cap from a file kind and logs under the reader's name.
 */
#include "engine/BoundedFile.h"

#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class BoundedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("quelmir-bounded-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& text) {
        std::filesystem::path path = folder / name;
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // closed before the path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(BoundedFileTest, ReadsRegularFilesUpToTheirCapAndRefusesTheRest) {
    std::string exact = Write("exact", "12345");
    std::string over = Write("over", "123456");
    std::string empty = Write("empty", "");
    std::filesystem::create_directories(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0); // opening it to read would block without O_NONBLOCK
    // This one opens, but reading it from offset 0 fails because nothing is mapped there, which
    // reaches the read error rather than the open error.
    std::filesystem::create_symlink("/proc/self/mem", folder / "unreadable");
    struct Case {
        std::string path;
        FileReadStatus status;
        std::string text;
    };
    const Case cases[] = {
        {exact, FileReadStatus::Read, "12345"},
        {over, FileReadStatus::TooLarge, ""},
        {empty, FileReadStatus::Read, ""},
        {(folder / "missing").string(), FileReadStatus::Missing, ""},
        {(folder / "exact" / "below").string(), FileReadStatus::Missing, ""},
        {(folder / "folder").string(), FileReadStatus::NotAFile, ""},
        {(folder / "pipe").string(), FileReadStatus::NotAFile, ""},
        {(folder / "unreadable").string(), FileReadStatus::Unreadable, ""},
        {"", FileReadStatus::Missing, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a refused read has to empty the buffer: leftover 9s would not
        // match the expected empty text.
        std::vector<std::uint8_t> bytes = {9, 9};
        EXPECT_EQ(BoundedFile::Read(c.path, 5, bytes), c.status) << c.path;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.text) << c.path;
    }
    // /proc files report a size of 0: the cap holds while reading, not only against the reported size.
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(BoundedFile::Read("/proc/self/maps", 16, bytes), FileReadStatus::TooLarge);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(BoundedFileTest, ARefusedFileLogsOneLineNamingTheReaderAndTheFile) {
    // One byte over the cap: 65536 + 1 spaces.
    std::string big = Write("steam.json", std::string(BoundedFile::MaxBytes(FileKind::UgcSteam) + 1, ' '));
    std::string fine = Write("fine.json", "{}");
    LogCapture log;
    FileReadStatus status = FileReadStatus::Read;
    EXPECT_FALSE(BoundedFile::ReadText(big, FileKind::UgcSteam, "SomeReader", &status));
    EXPECT_EQ(status, FileReadStatus::TooLarge);
    EXPECT_FALSE(BoundedFile::ReadText((folder / "none.json").string(), FileKind::UgcSteam, "SomeReader", &status));
    EXPECT_EQ(status, FileReadStatus::Missing);
    EXPECT_EQ(BoundedFile::ReadText(fine, FileKind::UgcSteam, "SomeReader"), std::optional<std::string>("{}"));
    // Two reads failed but one line is expected: a missing file is reported through the status
    // alone.
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"SomeReader: " + big +
                                                     " is larger than 65536 bytes; it was "
                                                     "not read."});
    // The same text the big file had fits a kind with a larger cap.
    EXPECT_TRUE(BoundedFile::ReadText(big, FileKind::UgcCity, "SomeReader"));
}
