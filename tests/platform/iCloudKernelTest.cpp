// The cloud kernel: reports of the native service arrive on its threads but are handled on the main thread, late
// subscribers get the state so far, and the folder that plays the cloud reports what happens to its documents.

#include "platform/storage/iCloudKernel.h"
#include "native/CloudDocuments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

// A native side the test plays: it keeps the callbacks the kernel handed over.
struct FakeNative {
    // Static because the kernel takes plain function pointers, which cannot carry an object. The
    // values therefore outlive a single test.
    static inline int logins = 0;
    static inline std::string container;
    static inline void (*userChanged)(const char*) = nullptr;
    static inline void (*filesChanged)() = nullptr;
    static inline void (*fileDeleted)(const char*) = nullptr;
    static inline void (*loadCompleted)(std::int32_t) = nullptr;
    static inline void (*error)(const char*) = nullptr;
    static inline void (*stored)(const char*) = nullptr;

    // The callbacks are told apart by position. The sixth is left unnamed and dropped, since no
    // test plays it.
    static void Login(void (*u)(const char*), void (*w)(const char*), void (*f)(), void (*d)(const char*),
                      void (*l)(std::int32_t), void (*)(const char*), void (*e)(const char*), const char* id) {
        ++logins;
        container = id;
        // Kept for the test to call later; nothing is reported during the login itself.
        userChanged = u, stored = w, filesChanged = f, fileDeleted = d, loadCompleted = l, error = e;
    }
    static std::uint64_t Notification() { return 0; }
    static iCloudKernel::Native Calls() { return {&Login, &Notification}; }
};

class iCloudKernelTest : public ::testing::Test {
protected:
    // The count is shared by all tests of this fixture and has to start again from zero. The
    // stored callbacks need no reset, because the next login overwrites them.
    iCloudKernelTest() { FakeNative::logins = 0; }
    iCloudKernel kernel{FakeNative::Calls(), "container.test"};
};

} // namespace

TEST_F(iCloudKernelTest, ConnectsOnceAndHandlesReportsOnTheMainThread) {
    kernel.Connect();
    // The second call must not log in again, or the service would be handed the callbacks twice.
    kernel.Connect();
    EXPECT_EQ(FakeNative::logins, 1);
    EXPECT_EQ(FakeNative::container, "container.test");

    std::vector<std::string> heard;
    std::thread::id handledOn;
    kernel.SubscribeUserChanged([&](const std::string& id) {
        heard.push_back("user " + id);
        handledOn = std::this_thread::get_id();
    });
    kernel.SubscribeLoadCompleted([&](bool ok) { heard.push_back(ok ? "loaded" : "failed"); });
    kernel.SubscribeUserMessageChanged([&](const std::string& key) { heard.push_back("message " + key); });
    // The reports come from a foreign thread, as the real service's do. Joining it before the list
    // is read means the test and the service do not touch the list at the same time.
    std::thread service([] {
        FakeNative::userChanged("player-1");
        FakeNative::loadCompleted(2);
        FakeNative::error("ICLOUD_FULL");
    });
    service.join();
    EXPECT_TRUE(heard.empty()) << "nothing is handled on the service's thread";
    // Takes the waiting reports in the order they arrived and runs the handlers on the calling
    // thread. The number 2 passed to loadCompleted reaches its handler as true.
    kernel.Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"user player-1", "loaded", "message ICLOUD_FULL"}));
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST_F(iCloudKernelTest, LateSubscribersGetTheStateSoFar) {
    LogCapture log;
    // The On... methods are called directly here, already on the test's thread, so their effect is
    // immediate and no Update is needed.
    kernel.OnUserChanged("");
    EXPECT_TRUE(log->Contains("iCloud user disconnected."));
    int users = 0;
    // Subscribing replays the known user inside the call, which is why the count is 1 before
    // anything else happens.
    kernel.SubscribeUserChanged([&](const std::string&) { ++users; });
    EXPECT_EQ(users, 1) << "an empty id is a report too";
    kernel.OnUserChanged("");
    EXPECT_EQ(users, 1) << "the same id again raises nothing";
    kernel.OnUserChanged("u");
    EXPECT_EQ(users, 2);

    // Deletions are kept one by one and replayed in order, because each names a different file.
    // Changes carry no name, so the two reports below come back as one.
    for (const char* name : {"a.json", "b.dat", "c.json"}) {
        kernel.OnFileDeleted(name);
    }
    kernel.OnFilesChanged();
    kernel.OnFilesChanged();
    kernel.OnUserMessage("");
    kernel.OnLoadCompleted(false);

    std::vector<std::string> deleted;
    int changes = 0;
    int messages = 0;
    // Keeps the values and not a count, since the replayed report must arrive as false.
    std::vector<bool> loads;
    int stored = 0;
    kernel.SubscribeFileDeleted([&](const std::string& name) { deleted.push_back(name); });
    kernel.SubscribeFilesChanged([&] { ++changes; });
    kernel.SubscribeUserMessageChanged([&](const std::string&) { ++messages; });
    kernel.SubscribeLoadCompleted([&](bool ok) { loads.push_back(ok); });
    kernel.SubscribeFileStored([&](const std::string&) { ++stored; });
    EXPECT_EQ(deleted, (std::vector<std::string>{"a.json", "b.dat", "c.json"}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(messages, 0) << "an empty message key is not replayed";
    EXPECT_EQ(loads, std::vector<bool>{false});
    EXPECT_EQ(stored, 0);

    // From here on the subscribers exist, so both reports are delivered live as well as logged.
    kernel.OnFileDeleted("d.dat");
    kernel.OnFileStored("e.json");
    EXPECT_EQ(deleted.back(), "d.dat");
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(log->Contains("File d.dat has been deleted from the database."));
    EXPECT_TRUE(log->Contains("Load completed with errors."));
}

TEST_F(iCloudKernelTest, AnUnsubscribedHandlerHearsNothing) {
    int heard = 0;
    const iCloudKernel::Subscription s = kernel.SubscribeFilesChanged([&] { ++heard; });
    // The token returned by the subscription is what identifies the handler to remove.
    kernel.Unsubscribe(s);
    kernel.OnFilesChanged();
    EXPECT_EQ(heard, 0);
}

TEST(CloudDocumentsFolder, ReportsItsDocumentsFromItsOwnThread) {
    namespace fs = std::filesystem;
    // The last part of the path, "account", comes back below as the user id. Its parent carries
    // the process id and is removed whole at the end.
    const fs::path cloud = fs::temp_directory_path() / ("quelmir-cloud-" + std::to_string(::getpid())) / "account";
    fs::remove_all(cloud.parent_path());
    fs::create_directories(cloud);
    std::ofstream(cloud / "profile_default.json") << "{}";
    quelmirx::cloudDocumentsSetFolder(cloud.string().c_str());
    {
        // Uses the real native functions over the folder set above, so this is the one test here
        // that runs the service's own thread.
        iCloudKernel kernel({&quelmirx::iCloudAttemptLogin, &quelmirx::iCloudGetFunctionPointerToNotificationCallback},
                            iCloudKernel::DefaultContainerId);
        std::vector<std::string> heard;
        kernel.SubscribeUserChanged([&](const std::string& id) { heard.push_back("user " + id); });
        kernel.SubscribeFilesChanged([&] { heard.push_back("changed"); });
        kernel.SubscribeLoadCompleted([&](bool ok) { heard.push_back(ok ? "loaded" : "failed"); });
        kernel.SubscribeFileDeleted([&](const std::string& name) { heard.push_back("deleted " + name); });
        kernel.Connect();
        // Handlers run just inside Update, so waiting has to keep calling it. The limit is 400
        // rounds of 10 ms, about 4 s. The whole list is searched because several reports may
        // arrive in one round.
        auto waitFor = [&](const std::string& what) {
            for (int i = 0; i < 400; ++i) {
                kernel.Update();
                if (std::find(heard.begin(), heard.end(), what) != heard.end()) {
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return false;
        };
        // The load report is the last of the first three, so once it is there the whole list can
        // be compared.
        ASSERT_TRUE(waitFor("loaded"));
        EXPECT_EQ(heard, (std::vector<std::string>{"user account", "changed", "loaded"}));
        // Without this the "changed" of the first load would satisfy the next wait at once.
        heard.clear();
        std::ofstream(cloud / "gameArchive_other_default.dat") << "x";
        EXPECT_TRUE(waitFor("changed"));
        fs::remove(cloud / "profile_default.json");
        EXPECT_TRUE(waitFor("deleted profile_default.json"));
        // The service is shut down while the kernel still exists; the kernel goes at the closing
        // brace, and the folder is unset and removed after that.
        quelmirx::cloudDocumentsShutdown();
    }
    quelmirx::cloudDocumentsSetFolder(nullptr);
    fs::remove_all(cloud.parent_path());
}
