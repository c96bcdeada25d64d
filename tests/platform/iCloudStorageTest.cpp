// The cloud storage provider over a scripted cloud: when the first load may run (the kernel's reports or 15 s on
// the clock), cloud copies before cached ones, the order of writes and deletions, the status flags, state that
// the kernel replays to the provider, and reports from the service's threads handled on the main thread.

#include "platform/storage/iCloudStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the scripted cloud and the recording cache did, in order.
std::vector<std::string> calls;

// The cloud's documents, kept in memory; the test plays its service's reports through the kernel's callbacks.
struct ScriptedCloud {
    // A map walks its names in sorted order, so "gameArchive_..." comes before "notes.txt" and
    // "profile_...". The expected order of the cloud imports below rests on this.
    static inline std::map<std::string, std::vector<std::uint8_t>> files;
    static inline std::set<std::string> changed;
    // When false, a write is still logged but refused, and nothing is stored. A test can then play
    // the service storing the file later by calling the stored callback.
    static inline bool acceptWrites = true;
    // Any value from 0 up is returned as the length in place of the true one; -1 turns this off.
    static inline std::int32_t lengthOverride = -1; // a service that misreports a length

    static inline void (*userChanged)(const char*) = nullptr;
    static inline void (*stored)(const char*) = nullptr;
    static inline void (*filesChanged)() = nullptr;
    static inline void (*fileDeleted)(const char*) = nullptr;
    static inline void (*loadCompleted)(std::int32_t) = nullptr;
    static inline void (*message)(const char*) = nullptr;

    // Empties the shared call list as well as the cloud. The callbacks stay as they are, since the
    // next login replaces them.
    static void Reset() {
        files.clear();
        changed.clear();
        acceptWrites = true;
        lengthOverride = -1;
        calls.clear();
    }
    // Hands nothing back yet: the reports come when a test calls the stored pointers, so it
    // decides what is known at each moment.
    static void Login(void (*u)(const char*), void (*w)(const char*), void (*f)(), void (*d)(const char*),
                      void (*l)(std::int32_t), void (*)(const char*), void (*e)(const char*), const char*) {
        userChanged = u, stored = w, filesChanged = f, fileDeleted = d, loadCompleted = l, message = e;
    }
    static std::uint64_t Notification() { return 0; }

    static bool Write(const char* name, const std::uint8_t* data, std::int32_t count) {
        calls.push_back(std::string("cloud write ") + name);
        if (!acceptWrites) {
            return false;
        }
        files[name].assign(data, data + count);
        return true;
    }
    // Reading takes two calls. With a null buffer it gives the length alone and logs nothing; with
    // a buffer it copies and logs "cloud read". An entry in the list therefore means that bytes
    // were really fetched.
    static bool Read(const char* name, std::uint8_t* buffer, std::int32_t* count) {
        auto file = files.find(name);
        if (file == files.end()) {
            return false;
        }
        if (buffer == nullptr) {
            *count = lengthOverride >= 0 ? lengthOverride : static_cast<std::int32_t>(file->second.size());
            return true;
        }
        calls.push_back(std::string("cloud read ") + name);
        *count = std::min<std::int32_t>(*count, static_cast<std::int32_t>(file->second.size()));
        // The count was cut to the smaller of the buffer's room and the file's size: room for 10
        // and a file of 4 copies 4 and reports 4.
        std::copy(file->second.begin(), file->second.begin() + *count, buffer);
        return true;
    }
    // True just when the file was there, so deleting the same name twice gives true and then
    // false.
    static bool Delete(const char* name) {
        calls.push_back(std::string("cloud delete ") + name);
        return files.erase(name) == 1;
    }
    static std::int32_t ForEach(void (*callback)(const char*)) {
        // Walks a copy because the callback may lead to Delete, and erasing the current entry of a
        // map that is being walked would break the loop.
        const auto copy = files;
        for (const auto& entry : copy) {
            callback(entry.first.c_str());
        }
        return static_cast<std::int32_t>(copy.size());
    }
    static std::int32_t ForEachChanged(void (*callback)(const char*)) {
        // Copied for the same reason: Mark takes names out of this set and may be called from
        // inside the callback.
        const auto names = changed;
        for (const std::string& name : names) {
            callback(name.c_str());
        }
        return static_cast<std::int32_t>(names.size());
    }
    // Taking the name out of the set is how a test sees that a version was acknowledged. The
    // result says whether the cloud has the file, not whether it was marked as changed.
    static bool Mark(const char* name) {
        changed.erase(name);
        return files.count(name) == 1;
    }
    static iCloudStorage::Native Calls() {
        iCloudStorage::Native native;
        native.writeFile = &Write;
        native.readFile = &Read;
        native.deleteFile = &Delete;
        native.forEachFile = &ForEach;
        native.forEachChangedFile = &ForEachChanged;
        native.markCurrentVersionAsDownloaded = &Mark;
        return native;
    }
};

// The real file cache, with its writes and deletions recorded in the shared list.
class RecordingCache final : public IiCloudCache {
public:
    explicit RecordingCache(std::string folder) : cache(std::move(folder)) {}
    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& p) override { return cache.ReadFile(p); }
    bool WriteFile(const std::string& p, const std::vector<std::uint8_t>& d) override {
        // Recorded before the real write, so an attempt that fails is on the list too. Reads,
        // listings and moves are passed on without an entry.
        calls.push_back("cache write " + p);
        return cache.WriteFile(p, d);
    }
    bool HasSpaceToWriteFile(const std::string& p, std::int32_t n, std::int32_t& needed) override {
        // The shortage is a fixed number and does not shrink as files are deleted. A provider that
        // makes room has to count the bytes it freed, since asking again gives the same answer.
        if (shortOfSpace > 0) { // a cache that is full by this many bytes
            needed = shortOfSpace;
            return false;
        }
        return cache.HasSpaceToWriteFile(p, n, needed);
    }
    std::int32_t shortOfSpace = 0;
    std::vector<std::string> GetFilenamesInDirectory(const std::string& d) override {
        return cache.GetFilenamesInDirectory(d);
    }
    std::vector<std::string> GetDirectoriesInDirectory(const std::string& d) override {
        return cache.GetDirectoriesInDirectory(d);
    }
    std::int32_t GetFileSize(const std::string& p) override { return cache.GetFileSize(p); }
    bool MoveFile(const std::string& p, const std::string& d) override { return cache.MoveFile(p, d); }
    bool DeleteFile(const std::string& p) override {
        calls.push_back("cache delete " + p);
        return cache.DeleteFile(p);
    }
    void CopyNewFilesInDirectory(const std::string& s, const std::string& d) override {
        cache.CopyNewFilesInDirectory(s, d);
    }

private:
    iCloudFileCache cache;
};

// Carries a short text in place of real content, so that the recorder can say which file a record
// was made from.
class Record final : public StorableRecord {
public:
    Record(StorableType type, std::string text) : kind(type), payload(std::move(text)) {}
    StorableType Type() const override { return kind; }
    std::int64_t UtcTimestamp() const override { return 0; }
    void SetUtcTimestamp(std::int64_t) override {}
    bool IsAuthoritative() const override { return authoritative; }
    void SetIsAuthoritative(bool value) override { authoritative = value; }

    StorableType kind;
    std::string payload;
    // Starts as false, so a record is written down as "cache" unless the provider marks it as
    // coming from the cloud.
    bool authoritative = false;
};

// Records what reaches the profile: "merge <first key> cloud|cache", "add <bytes> cloud|cache", "remove <device>".
class ProfileRecorder final : public ICloudRecords {
public:
    std::unique_ptr<StorableRecord> ProfileFromJson(const JSON::Dictionary& json) override {
        const std::vector<std::string> keys = json.Keys();
        // The first key serves as the label: a file made by Json("fromCloud") turns up as "merge
        // fromCloud ...".
        return std::make_unique<Record>(StorableType::ProfileData, keys.empty() ? "" : keys.front());
    }
    std::unique_ptr<StorableRecord> GameArchiveFromBytes(std::span<const std::uint8_t> data) override {
        return std::make_unique<Record>(StorableType::GameArchive, std::string(data.begin(), data.end()));
    }
    bool MergeCloudProfile(StorableRecord& record) override {
        // The cast relies on the two factory methods above being the source of the records, as
        // both make a Record.
        auto& r = static_cast<Record&>(record);
        heard.push_back("merge " + r.payload + (r.authoritative ? " cloud" : " cache"));
        return true;
    }
    void AddSavedGame(std::unique_ptr<StorableRecord> record) override {
        auto& r = static_cast<Record&>(*record);
        heard.push_back("add " + r.payload + (r.authoritative ? " cloud" : " cache"));
    }
    void RemoveSavedGame(const std::string& deviceId) override { heard.push_back("remove " + deviceId); }

    std::vector<std::string> heard;
};

// Gives a one-key object, so the key names the file's origin in what is heard. The text is six
// bytes longer than the key.
std::vector<std::uint8_t> Json(const std::string& key) {
    const std::string text = "{\"" + key + "\":1}";
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class iCloudStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine's clock reads the fixture's own number, so time passes just when a test adds
        // to it and no test has to wait. The source refers to the fixture and must be taken back
        // in TearDown.
        Engine::Get().Time().SetRealtimeSource([this] { return now; });
        Make();
    }
    // A fresh cloud, kernel, cache folder and provider.
    void Make() {
        // The provider goes first because it holds a plain pointer to the kernel that is replaced
        // further down.
        storage.reset();
        ScriptedCloud::Reset();
        records.heard.clear();
        statuses.clear();
        loadCallbacks = 0;
        // Empty on the first call from SetUp. A test that calls Make again for each row would
        // otherwise leave the earlier folders behind.
        if (!folder.empty()) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
        static int counter = 0;
        folder = fs::temp_directory_path() /
                 ("quelmir-icloud-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(folder);
        fs::create_directories(folder);
        kernel = std::make_unique<iCloudKernel>(
            iCloudKernel::Native{&ScriptedCloud::Login, &ScriptedCloud::Notification}, "container.test");
        iCloudStorage::Parts parts;
        parts.kernel = kernel.get();
        parts.native = ScriptedCloud::Calls();
        parts.reachability = &reachability;
        parts.registry = &registry;
        auto recording = std::make_unique<RecordingCache>(folder.string());
        // The plain pointer is taken before ownership passes to the provider, so that a test can
        // still set the shortage. It is valid for as long as that provider lives.
        cache = recording.get();
        parts.cache = std::move(recording);
        parts.auditTrail = &trail;
        storage = std::make_unique<iCloudStorage>(std::move(parts));
        // Connected after construction, so the list holds what is raised from here on.
        storage->StatusChanged().Connect([this](PersistentStorageServiceStatus s) { statuses.push_back(s); });
    }
    void TearDown() override {
        // The same order as in Make: the provider before the kernel it points to, then the clock
        // source, then the files.
        storage.reset();
        kernel.reset();
        Engine::Get().Time().SetRealtimeSource(nullptr);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // LoadAll, with the load callback counting.
    void Load() {
        storage->LoadAll([this] { ++loadCallbacks; });
    }
    // Writes through a separate file cache and not the recording one, so preparing files leaves no
    // entries in the call list.
    void Cache(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        fs::create_directories((folder / relative).parent_path());
        iCloudFileCache(folder.string()).WriteFile(relative, bytes);
    }
    bool Cached(const std::string& relative) const { return fs::exists(folder / relative); }

    // Starts away from zero, so a moment that was taken as 0 by mistake would not pass for the
    // time of the connection.
    double now = 100.0;
    fs::path folder;
    std::unique_ptr<iCloudKernel> kernel;
    // The members below hold pointers or references to the ones above them, and members are
    // destroyed in reverse order. The provider must therefore stay below reachability, registry
    // and trail.
    AppleReachability reachability;
    ProfileRecorder records;
    StorableTypeHandlerRegistry registry{records, true};
    Veldra::Debug::AuditTrail trail;
    std::unique_ptr<iCloudStorage> storage;
    RecordingCache* cache = nullptr;
    std::vector<PersistentStorageServiceStatus> statuses;
    int loadCallbacks = 0;
};

using Issues = PersistentStorageServiceIssues;

} // namespace

TEST_F(iCloudStorageTest, TheFirstLoadWaitsForTheServiceOrFifteenSeconds) {
    struct Case {
        const char* name;
        // Run after Load, because the login inside it is what hands over the callbacks.
        std::function<void()> reports; // what the service says after the login
        double waited;                 // seconds on the clock since the connection
        bool loads;
        Issues issues;
    };
    // The limit has to be passed, not merely reached: 15.0 s does not load and 15.25 s does. A
    // user report alone is not enough after 10 s. A user together with a load report loads at
    // once, even when the load failed. An empty user id needs no load report.
    const std::vector<Case> cases = {
        {"silence, exactly 15 s", [] {}, 15.0, false, Issues::None},
        {"silence, past 15 s", [] {}, 15.25, true, Issues::None},
        {"a user, nothing loaded yet", [] { ScriptedCloud::userChanged("u1"); }, 10.0, false, Issues::None},
        {"a user and the load",
         [] {
             ScriptedCloud::userChanged("u1");
             ScriptedCloud::loadCompleted(1);
         },
         0.0, true, Issues::None},
        {"a failed load",
         [] {
             ScriptedCloud::userChanged("u1");
             ScriptedCloud::loadCompleted(0);
         },
         0.0, true, Issues::NotAvailable},
        {"no user", [] { ScriptedCloud::userChanged(""); }, 0.0, true, Issues::NotAuthenticated | Issues::NotAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        Load();
        c.reports();
        // The clock is not set back between rows, but each row connects anew, so what counts is
        // the difference. These values add without rounding, which keeps the row for exactly 15 s
        // exact.
        now += c.waited;
        storage->Update();
        EXPECT_EQ(storage->HasInitialLoadCompleted(), c.loads);
        EXPECT_EQ(loadCallbacks, c.loads ? 1 : 0);
        EXPECT_EQ(storage->Status().issues, c.issues);
        // A further update with the first load behind it must not call back again.
        storage->Update();
        EXPECT_EQ(loadCallbacks, c.loads ? 1 : 0) << "the callback comes once";
    }
}

TEST_F(iCloudStorageTest, WithoutTheNetworkTheLoadRunsOnTheUserReportAndStillImportsTheCloud) {
    ScriptedCloud::files["profile_default.json"] = Json("fromCloud");
    Cache("players/iCloud/u1/profile_default.json", Json("fromCache"));
    // Set before Load, so the provider knows there is no network when it decides what to wait for.
    // No load report follows and the clock stands still; the user report has to be enough.
    reachability.OnReachabilityChanged(false);
    Load();
    ScriptedCloud::userChanged("u1");
    storage->Update();
    ASSERT_TRUE(storage->HasInitialLoadCompleted());
    EXPECT_TRUE(HasIssue(storage->Status().issues, Issues::NotAvailable));
    // The label comes from the file and the second word from the authoritative flag: the cloud
    // copy is marked, the cached one is not, and the cloud copy is merged first.
    EXPECT_EQ(records.heard, (std::vector<std::string>{"merge fromCloud cloud", "merge fromCache cache"}));
}

TEST_F(iCloudStorageTest, CloudCopiesComeFirstThenThisAccountsCache) {
    ScriptedCloud::files["profile_default.json"] = Json("cloudProfile");
    ScriptedCloud::files["gameArchive_phone_default.dat"] = Bytes("phone game");
    ScriptedCloud::files["notes.txt"] = Bytes("not ours");
    Cache("players/iCloud/u1/profile_default.json", Json("cachedProfile"));
    Cache("players/iCloud/u1/gameArchive_default_default.dat", Bytes("own game"));
    // Neither another account's folder nor players/local may be read while u1 is signed in; the
    // expected list below has no trace of either.
    Cache("players/iCloud/u2/profile_default.json", Json("otherAccount"));
    Cache("players/local/profile_default.json", Json("unsynced"));

    LogCapture log;
    Load();
    ScriptedCloud::userChanged("u1");
    ScriptedCloud::loadCompleted(1);
    storage->Update();

    // Both cloud files come before both cached ones. Within the cloud part, the saved game leads
    // because the scripted cloud walks its names in sorted order.
    EXPECT_EQ(records.heard, (std::vector<std::string>{"add phone game cloud", "merge cloudProfile cloud",
                                                       "add own game cache", "merge cachedProfile cache"}));
    EXPECT_TRUE(log->Contains("Unable to determine the file's type from the name; ignoring."));
    EXPECT_FALSE(Cached("players/iCloud/u1/gameArchive_phone_default.dat")) << "the cache holds only own writes";
    // The name is judged before the content is fetched, so an unknown file costs no read.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cloud read notes.txt"), 0);
}

TEST_F(iCloudStorageTest, WithoutAnAccountOnlyTheLocalFolderIsReadAndWritten) {
    ScriptedCloud::files["profile_default.json"] = Json("cloud");
    Cache("players/local/profile_default.json", Json("unsynced"));
    Cache("players/iCloud/u1/profile_default.json", Json("account"));
    Load();
    // An empty id means that nobody is signed in. The cloud's profile is then not imported,
    // although the scripted cloud would hand it over.
    ScriptedCloud::userChanged("");
    storage->Update();
    EXPECT_EQ(records.heard, (std::vector<std::string>{"merge unsynced cache"}));

    calls.clear();
    // The cloud is still tried first even without an account. Its refusal decides the result,
    // while the data is kept in players/local.
    ScriptedCloud::acceptWrites = false;
    EXPECT_FALSE(storage->Store("profile_default.json", Json("new"), nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"cloud write profile_default.json",
                                               "cache write players/local/profile_default.json"}));
}

TEST_F(iCloudStorageTest, AWriteGoesToTheCloudThenTheCacheAndItsOutcomeMayComeTwice) {
    Load();
    ScriptedCloud::userChanged("u1");
    ScriptedCloud::loadCompleted(1);
    storage->Update();
    // Drops what the first load did, so that the comparison below starts with the store.
    calls.clear();

    std::vector<std::string> outcomes;
    auto heard = [&](const std::string& name, StoreOperationResult r) {
        outcomes.push_back(name + " " + StoreOperationResultName(r));
    };
    ScriptedCloud::acceptWrites = false;
    // The failure is heard inside the call, before Store returns: the check on the outcomes
    // further down runs without an update.
    EXPECT_FALSE(storage->Store("profile_default.json", Json("a"), heard));
    EXPECT_EQ(calls, (std::vector<std::string>{"cloud write profile_default.json",
                                               "cache write players/iCloud/u1/profile_default.json"}));
    EXPECT_TRUE(Cached("players/iCloud/u1/profile_default.json")) << "the cache copy is written all the same";
    EXPECT_EQ(outcomes, (std::vector<std::string>{"profile_default.json Failed"}));

    // The service stores the file after all: the same caller hears it.
    ScriptedCloud::stored("profile_default.json");
    EXPECT_EQ(outcomes.size(), 1u) << "not before the main thread's update";
    storage->Update();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"profile_default.json Failed", "profile_default.json Succeeded"}));

    ScriptedCloud::acceptWrites = true;
    // An accepted write says nothing yet; success is heard when the service reports the file as
    // stored. The total of three outcomes below would otherwise be four.
    EXPECT_TRUE(storage->Store("gameArchive_default_default.dat", Bytes("game"), heard));
    ScriptedCloud::stored("gameArchive_default_default.dat");
    ScriptedCloud::stored("gameArchive_default_default.dat");
    storage->Update();
    EXPECT_EQ(outcomes.back(), "gameArchive_default_default.dat Succeeded");
    EXPECT_EQ(outcomes.size(), 3u) << "a second report finds nobody waiting";
}

TEST_F(iCloudStorageTest, ThroughTheServiceACallerHearsTheFailureAndTheLaterSuccess) {
    // Taken before the move, since the fixture's pointer is empty afterwards. The service then
    // owns the provider and, as a local, is gone before TearDown resets the kernel.
    iCloudStorage* provider = storage.get();
    PersistentStorageService service(std::move(storage), trail);
    service.LoadAll(nullptr);
    ScriptedCloud::userChanged("u1");
    ScriptedCloud::loadCompleted(1);
    service.Update(); // the provider's first load
    ASSERT_TRUE(provider->HasInitialLoadCompleted());

    std::vector<StoreOperationResult> outcomes;
    ScriptedCloud::acceptWrites = false;
    // The same two outcomes as with the bare provider, but through the service: its callback gets
    // the result without the name.
    service.Store("profile_default.json", Json("a"), [&](StoreOperationResult r) { outcomes.push_back(r); });
    service.Update();
    ScriptedCloud::stored("profile_default.json");
    service.Update();
    EXPECT_EQ(outcomes, (std::vector<StoreOperationResult>{StoreOperationResult::Failed,
                                                           StoreOperationResult::Succeeded}));
}

TEST_F(iCloudStorageTest, DeletionsGoToTheCloudThenTheCacheAndReportsAreCheckedByName) {
    Cache("players/iCloud/u1/gameArchive_phone_default.dat", Bytes("phone"));
    Cache("players/iCloud/u1/profile_default.json", Json("p"));
    // A name that, joined under the account's folder, would reach a file outside it.
    Cache("players/iCloud/victim.json", Json("outside the account's folder"));
    // The folder makes the planted path real. From u1 the name goes into profile_, back to u1, up
    // to players/iCloud and on to victim.json. Without the folder the path could not be walked,
    // and the file would survive whether or not the name was checked.
    fs::create_directories(folder / "players/iCloud/u1/profile_");
    ScriptedCloud::files["gameArchive_default_default.dat"] = Bytes("own");
    Load();
    ScriptedCloud::userChanged("u1");
    ScriptedCloud::loadCompleted(1);
    storage->Update();
    records.heard.clear();
    calls.clear();

    // The cloud had the file, and the cache counts deleting a missing file as success, so the
    // whole is true.
    EXPECT_TRUE(storage->Delete("gameArchive_default_default.dat")) << "a cached copy never written is no failure";
    EXPECT_EQ(calls, (std::vector<std::string>{"cloud delete gameArchive_default_default.dat",
                                               "cache delete players/iCloud/u1/gameArchive_default_default.dat"}));
    calls.clear();
    EXPECT_FALSE(storage->Delete("gameArchive_default_default.dat")) << "the cloud had it no more";

    // Another device removed its saved game; then the service reports names no record has.
    calls.clear();
    LogCapture log;
    ScriptedCloud::fileDeleted("gameArchive_phone_default.dat");
    ScriptedCloud::fileDeleted("profile_/../../victim.json");
    ScriptedCloud::fileDeleted("notes.txt");
    storage->Update();
    // A deletion that the service reports is not sent back to the cloud; just the cached copy
    // goes. The other two names must not get as far as the cache.
    EXPECT_EQ(calls, (std::vector<std::string>{"cache delete players/iCloud/u1/gameArchive_phone_default.dat"}));
    EXPECT_EQ(records.heard, (std::vector<std::string>{"remove phone"}));
    EXPECT_FALSE(Cached("players/iCloud/u1/gameArchive_phone_default.dat"));
    EXPECT_TRUE(Cached("players/iCloud/victim.json"));
    EXPECT_TRUE(Cached("players/iCloud/u1/profile_default.json"));
}

TEST_F(iCloudStorageTest, StatusFlagsFollowTheReports) {
    struct Step {
        const char* report;
        // The provider and the reachability are passed in so that the steps need to capture
        // nothing. Each acts directly on this thread, without the kernel and its update.
        std::function<void(iCloudStorage&, AppleReachability&)> happen;
        Issues after;
    };
    // The flags carry over from step to step. A user clears NotAuthenticated but leaves
    // NotAvailable, which a successful load clears. After that, signs of life from the service
    // clear NotAvailable too: changed files, a stored file, the deletion of a known record, or a
    // changed message. The deletion of notes.txt does not, because no handler claims that name.
    const std::vector<Step> steps = {
        {"no user", [](iCloudStorage& s, AppleReachability&) { s.OnUserChanged(""); },
         Issues::NotAuthenticated | Issues::NotAvailable},
        {"a user", [](iCloudStorage& s, AppleReachability&) { s.OnUserChanged("u1"); }, Issues::NotAvailable},
        {"load succeeded", [](iCloudStorage& s, AppleReachability&) { s.OnLoadCompleted(true); }, Issues::None},
        {"network lost", [](iCloudStorage&, AppleReachability& r) { r.OnReachabilityChanged(false); },
         Issues::NotAvailable},
        {"files changed", [](iCloudStorage& s, AppleReachability&) { s.OnFilesChanged(); }, Issues::None},
        {"load failed", [](iCloudStorage& s, AppleReachability&) { s.OnLoadCompleted(false); }, Issues::NotAvailable},
        {"file stored", [](iCloudStorage& s, AppleReachability&) { s.OnFileStored("x"); }, Issues::None},
        {"load failed again", [](iCloudStorage& s, AppleReachability&) { s.OnLoadCompleted(false); },
         Issues::NotAvailable},
        {"an unknown file deleted", [](iCloudStorage& s, AppleReachability&) { s.OnFileDeleted("notes.txt"); },
         Issues::NotAvailable},
        {"a profile deleted", [](iCloudStorage& s, AppleReachability&) { s.OnFileDeleted("profile_default.json"); },
         Issues::None},
        {"a message", [](iCloudStorage& s, AppleReachability&) { s.OnUserMessageChanged("ICLOUD_FULL"); },
         Issues::None},
        {"load failed once more", [](iCloudStorage& s, AppleReachability&) { s.OnLoadCompleted(false); },
         Issues::NotAvailable},
        {"the message cleared", [](iCloudStorage& s, AppleReachability&) { s.OnUserMessageChanged(""); },
         Issues::None},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.report);
        step.happen(*storage, reachability);
        EXPECT_EQ(storage->Status().issues, step.after);
    }
    // Each change was reported once, with the whole status; the message key came and went.
    ASSERT_GE(statuses.size(), 3u);
    std::vector<std::string> keys;
    for (const auto& s : statuses) {
        // Repeats in a row are dropped, so what remains is the sequence of distinct keys, with "-"
        // for a status that has none.
        if (keys.empty() || keys.back() != (s.hasMessageKey ? s.messageKey : "-")) {
            keys.push_back(s.hasMessageKey ? s.messageKey : "-");
        }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"-", "ICLOUD_FULL", "-"}));
    // The user is already u1 and the message already empty, so neither call below may raise a
    // status.
    const std::size_t before = statuses.size();
    storage->OnUserChanged("u1");
    storage->OnUserMessageChanged("");
    EXPECT_EQ(statuses.size(), before) << "nothing new, nothing raised";
}

TEST_F(iCloudStorageTest, AProviderMadeAfterTheReportsGetsThemReplayed) {
    // The kernel hears the service before any provider subscribes (another provider connected it).
    kernel->Connect();
    ScriptedCloud::userChanged("u1");
    ScriptedCloud::loadCompleted(1);
    ScriptedCloud::fileDeleted("gameArchive_phone_default.dat");
    ScriptedCloud::message("ICLOUD_FULL");
    // Moves the waiting reports into the kernel's state. Still queued, they would be delivered
    // live later and not replayed on subscribing.
    kernel->Update();
    ScriptedCloud::files["profile_default.json"] = Json("cloud");

    Load();
    // These checks come before the provider's own update, so the replay must have happened inside
    // Load. The deletion has already reached the profile, while the cloud file is not imported
    // until the update below.
    EXPECT_EQ(storage->ActiveCachePath(), "players/iCloud/u1");
    EXPECT_EQ(storage->Status().messageKey, "ICLOUD_FULL");
    EXPECT_EQ(records.heard, (std::vector<std::string>{"remove phone"}));
    storage->Update();
    EXPECT_TRUE(storage->HasInitialLoadCompleted()) << "the replayed load report lets the first load run at once";
    // The first "cloud" is the key in the file, the second says where the record came from.
    EXPECT_EQ(records.heard.back(), "merge cloud cloud");
}

TEST_F(iCloudStorageTest, ReportsFromTheServicesThreadsAreHandledOnTheMainThread) {
    Load();
    std::thread::id handledOn;
    storage->StatusChanged().Connect([&](PersistentStorageServiceStatus) { handledOn = std::this_thread::get_id(); });
    std::thread service([] {
        ScriptedCloud::userChanged("");
        ScriptedCloud::loadCompleted(0);
    });
    // Joined before the status is read, so the check below is about where reports are handled and
    // not about timing.
    service.join();
    EXPECT_EQ(storage->Status().issues, Issues::None) << "nothing handled on the service's thread";
    storage->Update();
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    EXPECT_EQ(storage->Status().issues, Issues::NotAuthenticated | Issues::NotAvailable);
    // The empty user id is enough for the first load to run, so no time has to pass on the clock.
    EXPECT_TRUE(storage->HasInitialLoadCompleted());
}

TEST_F(iCloudStorageTest, ChangedFilesAreTakenInAfterTheFirstLoad) {
    Load();
    ScriptedCloud::userChanged("u1");
    ScriptedCloud::loadCompleted(1);
    storage->Update();
    records.heard.clear();

    LogCapture log;
    ScriptedCloud::files["gameArchive_phone_default.dat"] = Bytes("phone");
    // An empty file, whose length of 0 is refused before any decoding.
    ScriptedCloud::files["profile_default.json"] = {};
    ScriptedCloud::files["notes.txt"] = Bytes("x");
    ScriptedCloud::changed = {"gameArchive_phone_default.dat", "profile_default.json", "notes.txt"};
    // Merely queues the report; the files are taken in during the update that follows.
    ScriptedCloud::filesChanged();
    storage->Update();
    EXPECT_EQ(records.heard, (std::vector<std::string>{"add phone cloud"}));
    EXPECT_TRUE(log->Contains("File had invalid length 0."));
    // Covers all three names, including the empty profile and the unknown file. Left in the set,
    // they would be offered again with the next change.
    EXPECT_TRUE(ScriptedCloud::changed.empty()) << "each version is marked downloaded";

    // A service claiming a length past the bound is not believed: nothing is allocated or read.
    calls.clear();
    // One byte past the bound, while the real content stays five bytes long. The length query logs
    // nothing, so the empty call list below shows that the second, copying call was not made.
    ScriptedCloud::lengthOverride = iCloudStorage::MaxFileBytes + 1;
    ScriptedCloud::changed = {"gameArchive_phone_default.dat"};
    ScriptedCloud::filesChanged();
    storage->Update();
    EXPECT_TRUE(log->Contains("File had invalid length " + std::to_string(iCloudStorage::MaxFileBytes + 1) + "."));
    EXPECT_TRUE(calls.empty());
}

TEST_F(iCloudStorageTest, AnAccountIdThatIsNoFileNameStaysInsideTheCacheFolder) {
    // One id climbs out of the folder, one names the folder itself, and one would add a level.
    // Each must turn into a single folder name that starts with "id-".
    for (const char* id : {"../../escape", ".", "a/b"}) {
        storage->OnUserChanged(id);
        const std::string path = storage->ActiveCachePath();
        EXPECT_EQ(path.rfind("players/iCloud/id-", 0), 0u) << path;
        // "players/iCloud/" is 15 characters long, so the search begins at the account's own part
        // and must find no further slash in it.
        EXPECT_EQ(path.find('/', 15), std::string::npos) << path;
    }
    // An id that is fit to be a file name is used as it stands, so the folder can be recognised.
    storage->OnUserChanged("u1");
    EXPECT_EQ(storage->ActiveCachePath(), "players/iCloud/u1");
}

TEST_F(iCloudStorageTest, AFullCacheMakesRoomFromOtherAccountsThenFromSavedGames) {
    Cache("players/iCloud/u2/profile_default.json", Json("other account")); // 19 bytes
    Cache("players/iCloud/u2/gameArchive_x_default.dat", Bytes("0123456789"));
    Cache("players/iCloud/u1/gameArchive_phone_default.dat", Bytes("01234567890123456789"));
    Cache("players/iCloud/u1/profile_default.json", Json("own"));
    Load();
    ScriptedCloud::userChanged("u1");
    ScriptedCloud::loadCompleted(1);
    storage->Update();

    // 20 bytes short: the other account's folder goes whole (29 bytes); this account's files stay.
    cache->shortOfSpace = 20;
    // Succeeds although the fake cache still claims to be 20 bytes short, so the provider goes by
    // the bytes it has freed.
    EXPECT_TRUE(storage->Store("profile_default.json", Json("new"), nullptr));
    EXPECT_FALSE(Cached("players/iCloud/u2/profile_default.json"));
    EXPECT_FALSE(Cached("players/iCloud/u2/gameArchive_x_default.dat"));
    EXPECT_TRUE(Cached("players/iCloud/u1/gameArchive_phone_default.dat"));

    // Then this account's saved games other than the one written; not enough: the cache write is refused.
    cache->shortOfSpace = 1000;
    LogCapture log;
    // False although the cloud took the file: the result is true just when both copies were
    // written.
    EXPECT_FALSE(storage->Store("gameArchive_default_default.dat", Bytes("game"), nullptr));
    EXPECT_FALSE(Cached("players/iCloud/u1/gameArchive_phone_default.dat"));
    // The profile is not given up for room, even when the write fails for want of it.
    EXPECT_TRUE(Cached("players/iCloud/u1/profile_default.json"));
    EXPECT_FALSE(Cached("players/iCloud/u1/gameArchive_default_default.dat"));
    EXPECT_TRUE(log->Contains("Unable to write gameArchive_default_default.dat! We needed to free 980 additional "
                              "bytes to make space for it."));
    EXPECT_TRUE(ScriptedCloud::files.count("gameArchive_default_default.dat")) << "the cloud copy is written";
}

TEST_F(iCloudStorageTest, DeletingAPlayerRemovesOnlyThatPlayersFiles) {
    ScriptedCloud::files["profile_default.json"] = Json("a");
    ScriptedCloud::files["gameArchive_phone_default.dat"] = Bytes("b");
    ScriptedCloud::files["profile_other.json"] = Json("c");
    ScriptedCloud::files["notes.txt"] = Bytes("d");
    Cache("players/local/profile_default.json", Json("e"));
    Cache("players/local/profile_other.json", Json("f"));
    // No load ran and nobody is signed in, so the cached files concerned are those in
    // players/local. The player is read from the name: "gameArchive_phone_default.dat" belongs to
    // player default on device phone, so it goes with the profile.
    EXPECT_TRUE(storage->DeletePlayer("default"));
    std::vector<std::string> left;
    for (const auto& entry : ScriptedCloud::files) {
        left.push_back(entry.first);
    }
    // The unknown file stays because no handler can say whose it is. The map hands out its names
    // sorted, so the list needs no sorting.
    EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "profile_other.json"}));
    EXPECT_FALSE(Cached("players/local/profile_default.json"));
    EXPECT_TRUE(Cached("players/local/profile_other.json"));
}
