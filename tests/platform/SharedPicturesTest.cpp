// The shared pictures: numbered names inside the data folder that no tag can steer, and the platform's
// delivery of a replay and a photo there.

#include "platform/SharedPictures.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "engine/PngImage.h"
#include "platform/AndroidPlatform.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SharedPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the counter keeps the tests of one run
        // apart, so no test meets another's pictures.
        static int serial = 0;
        root = fs::temp_directory_path() /
               ("quelmir-pictures-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // The storage folder is one level below the root, leaving room beside it for things that
        // must stay untouched. Pictures is not created here, because some tests put a link or a
        // file in its place.
        fs::create_directories(root / "data");
        Engine::Get().GetStorage().SetFolder((root / "data").string());
    }
    void TearDown() override {
        // With an error code remove_all reports a file system failure instead of throwing, so a
        // failed clean-up does not fail the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path Pictures() const { return root / "data" / "Pictures"; }

    GlobalStateGuard guard;
    fs::path root;
};

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(SharedPicturesTest, NumbersNamesFromOneAndNeverReplacesAPicture) {
    const std::vector<std::uint8_t> first{1, 2, 3};
    const std::vector<std::uint8_t> second{4, 5};
    std::optional<std::string> a = SharedPictures::Save("replay", "gif", first);
    std::optional<std::string> b = SharedPictures::Save("replay", "gif", second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(fs::path(*a), Pictures() / "replay-1.gif");
    EXPECT_EQ(fs::path(*b), Pictures() / "replay-2.gif");
    EXPECT_EQ(ReadAll(*a), first);
    EXPECT_EQ(ReadAll(*b), second);
    // A dangling link takes its number too.
    fs::create_symlink(root / "elsewhere.gif", Pictures() / "replay-3.gif");
    // The link's target does not exist, so a check that follows links would call number 3 free.
    // FreePath answers relative to the data folder, whereas Save gives the full path.
    EXPECT_EQ(SharedPictures::FreePath("replay", "gif"), "Pictures/replay-4.gif");
}

TEST_F(SharedPicturesTest, RefusesWordsThatCouldLeaveTheFolderAndAFolderThatIsALink) {
    // Each word is tried as a name, an extension and a folder. The list covers an empty word,
    // separators, dots, non-ASCII letters, a space, and last a word of 33 digits.
    for (const char* word : {"", "../x", "a/b", "x.y", "名字", "a b", "012345678901234567890123456789012"}) {
        EXPECT_FALSE(SharedPictures::FreePath(word, "gif")) << word;
        EXPECT_FALSE(SharedPictures::FreePath("replay", word)) << word;
        EXPECT_FALSE(SharedPictures::NewFolder(word)) << word;
    }
    fs::create_directories(root / "outside");
    fs::create_directory_symlink(root / "outside", Pictures());
    EXPECT_FALSE(SharedPictures::Folder());
    EXPECT_FALSE(SharedPictures::Save("replay", "gif", std::vector<std::uint8_t>{1}));
    // The link is refused, not followed: nothing arrives in its target.
    EXPECT_TRUE(fs::is_empty(root / "outside"));
}

TEST_F(SharedPicturesTest, ThePlatformDeliversAReplayAndAPhotoUnderNamesNoTagSteers) {
    LogCapture log;
    AndroidPlatform platform;
    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_TRUE(platform.SaveGIF(gif, "../../evil (12)"));
    EXPECT_EQ(ReadAll(Pictures() / "replay-1.gif"), gif);
    EXPECT_TRUE(log->Contains("Saving GIF to " + (Pictures() / "replay-1.gif").string() + "."));

    PngImage photo;
    photo.width = 2;
    photo.height = 1;
    // Two pixels in one row, four bytes each, make 8 bytes: opaque red, then opaque green.
    photo.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_TRUE(platform.SaveScreenshot(photo, nullptr, "/etc/passwd"));
    PngImage read;
    ASSERT_TRUE(read.Read((Pictures() / "photo-1.png").string()));
    EXPECT_EQ(read.rgba, photo.rgba);
    // Exactly two entries, one replay and one photo, with nothing else left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Pictures()), fs::directory_iterator()), 2);
    // The share sheet speaks for itself on this platform.
    EXPECT_TRUE(platform.GIFMessage().Text().empty());
}

TEST_F(SharedPicturesTest, AFailedDeliveryIsReportedAsOne) {
    LogCapture log;
    // A file where the folder should be.
    std::ofstream(root / "data" / "Pictures") << "x";
    Platform platform;
    // A folder cannot be made where a plain file stands, so the save has to end in false and a log
    // line.
    EXPECT_FALSE(platform.SaveGIF(std::vector<std::uint8_t>{1}, "tag"));
    EXPECT_TRUE(log->Contains("Failed to save GIF."));
}
