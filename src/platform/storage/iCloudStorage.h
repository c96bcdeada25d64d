#pragma once
// The cloud storage provider behind PersistentStorageService. Through the kernel it connects to the cloud document
// service; it decides when the first load may be declared finished; it imports every record it finds, first from
// the cloud (authoritative) and then from its own local cache (not authoritative); it writes and deletes files in
// the cloud and in the cache; later it takes in the files the service reports changed or deleted; and it keeps a
// status (issues and a message key) that it reports whenever it changes.
//
// The cache holds only what this device wrote, one folder per cloud account ("players/iCloud/<user>") and one for
// writes made while no account is signed in ("players/local").
//
// Everything here runs on the main thread: the kernel's reports, which the service sends from threads of its own,
// are handled by the kernel's Update, which this provider's Update calls first.

#include "platform/NativePlatformApis.h"
#include "platform/storage/PersistentStorageService.h"
#include "platform/storage/StorableTypeHandlers.h"
#include "platform/storage/iCloudFileCache.h"
#include "platform/storage/iCloudKernel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class iCloudStorage final : public IPersistentStorageProvider {
public:
    // The native entry points of the cloud's documents, replaceable for tests.
    struct Native {
        bool (*writeFile)(const char* filename, const std::uint8_t* data, std::int32_t count) = nullptr;
        bool (*readFile)(const char* filename, std::uint8_t* buffer, std::int32_t* count) = nullptr;
        bool (*deleteFile)(const char* filename) = nullptr;
        std::int32_t (*forEachFile)(void (*callback)(const char*)) = nullptr;
        std::int32_t (*forEachChangedFile)(void (*callback)(const char*)) = nullptr;
        bool (*markCurrentVersionAsDownloaded)(const char* filename) = nullptr;

        // The native library's.
        static Native Library();
    };

    // What the provider works with; the default constructor takes the process's own of each.
    struct Parts {
        iCloudKernel* kernel = nullptr;
        Native native;
        AppleReachability* reachability = nullptr;
        StorableTypeHandlerRegistry* registry = nullptr;
        std::unique_ptr<IiCloudCache> cache;
        Veldra::Debug::AuditTrail* auditTrail = nullptr;
    };

    static constexpr const char* UnsyncedCachePath = "players/local";
    static constexpr const char* iCloudCachePath = "players/iCloud";
    static constexpr float ConnectionTimeout = 15.0f;
    // The longest cloud file taken in; a longer one counts as of invalid length.
    static constexpr std::int32_t MaxFileBytes = 16 * 1024 * 1024;

    // The current provider, or none.
    static iCloudStorage* Instance();

    iCloudStorage();
    explicit iCloudStorage(Parts parts);
    ~iCloudStorage() override;
    iCloudStorage(const iCloudStorage&) = delete;
    iCloudStorage& operator=(const iCloudStorage&) = delete;

    // Connects the kernel and subscribes to it (first call only), then holds the callback for the end of the
    // first load; once that load has run a new callback is dropped.
    void LoadAll(std::function<void()> loadCompleteCallback) override;
    void Update() override;
    // Writes to the cloud, then to the cache; true only when both took the data. The callback hears Failed at once
    // when the cloud refused the write, and Succeeded when the cloud reports the file stored (so possibly both).
    bool Store(const std::string& filename, const std::vector<std::uint8_t>& data,
               NamedStoreCompleted storeCompleteCallback) override;
    // Deletes from the cloud, then from the cache; true only when both did.
    bool Delete(const std::string& filename) override;
    bool DeletePlayer(const std::string& playerIdToDelete) override;
    Signal<PersistentStorageServiceStatus>& StatusChanged() override { return statusChanged; }

    // Whether the first load may run now (logs why when it may; may set NotAvailable).
    bool CanNotifyInitialLoad();
    bool IsSignedIn() const { return !userId.empty(); }
    // "players/iCloud/<user>"; a user id that is not a plain file name is written as "id-" and its bytes in hex.
    std::string iCloudUserCachePath() const;
    std::string ActiveCachePath() const;
    const PersistentStorageServiceStatus& Status() const { return status; }
    bool HasInitialLoadCompleted() const { return hasInitialLoadCompleted; }

    // The kernel's reports.
    void OnUserChanged(const std::string& newUserId);
    void OnFilesChanged();
    void OnLoadCompleted(bool didSucceed);
    void OnFileDeleted(const std::string& deletedFilename);
    void OnUserMessageChanged(const std::string& messageStringKey);
    void OnFileStored(const std::string& filename);
    void OnInternetConnectivityChanged(InternetConnectivity connectivity);

    // One cloud file, read and handed to its handler (from the iterations).
    void OnFileChanged(const std::string& filename);
    // Reads a cached file and hands it to its handler; true when it was handed on.
    bool LoadStorableFromCache(const std::string& cacheDirectory, const std::string& cacheFilename);

private:
    static void OnFileChangedDelegate(const char* filename);
    static void OnFileQueriedForDeletionDelegate(const char* filename);
    void OnFileQueriedForDeletion(const std::string& filename);
    void LoadCachedFiles(const std::string& localDirectory);
    // False when the cache could not be made room enough for the write.
    bool MakeRoomInCache(const std::string& filename, std::int32_t dataLength, std::int32_t needed);
    void SetStatusIssues(PersistentStorageServiceIssues issuesToSet);
    void ClearStatusIssues(PersistentStorageServiceIssues issuesToClear);
    void ChangeStatusIssues(PersistentStorageServiceIssues newIssues);

    PersistentStorageServiceStatus status;
    bool hasConnected = false;
    bool isInitialLoadRequested = false;
    bool hasInitialLoadCompleted = false;
    std::function<void()> loadCallback;
    bool haveFilesChanged = false;
    bool hasLoadCompleted = false;
    bool wasLoadSuccessful = false;
    std::string userId;
    bool hasUserChanged = false;
    std::string playerIdToDelete;
    std::vector<std::string> filenamesToDelete;
    std::map<std::string, std::vector<NamedStoreCompleted>> storeCallbacks;

    iCloudKernel& kernel;
    Native native;
    AppleReachability& reachability;
    StorableTypeHandlerRegistry& registry;
    std::unique_ptr<IiCloudCache> localCache;
    Veldra::Debug::AuditTrail& auditTrail;
    Signal<PersistentStorageServiceStatus> statusChanged;
    ScopedConnection reachabilityChanged;
    std::vector<iCloudKernel::Subscription> subscriptions;
};
