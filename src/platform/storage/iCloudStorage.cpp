/*
 * Stores game records in the cloud through native calls and mirrors them in a local cache folder
 * for the current account. LoadAll connects and subscribes; Update then waits until the first load
 * may run, feeds cloud files and cached files to the type handlers, and afterwards handles only
 * changes. Handlers parse and receive the records, chosen by filename through the registry. Store
 * and Delete act on both copies, and the kernel's reports later answer waiting store callbacks and
 * adjust the status issues.
 */
#include "platform/storage/iCloudStorage.h"

#include "native/CloudDocuments.h"

#include <atomic>
#include <utility>

namespace {

// The native file callbacks carry only a filename and no context, so they find their storage
// through this pointer.
std::atomic<iCloudStorage*> current{nullptr};

using Metadata = std::map<std::string, std::string>;

// An empty folder adds no separator: "" and "a" give "a", while "x" and "a" give "x/a".
std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

const char* ConnectivityName(InternetConnectivity connectivity) {
    switch (connectivity) {
    case InternetConnectivity::Connected:
        return "Connected";
    case InternetConnectivity::Disconnected:
        return "Disconnected";
    default:
        return "Unknown";
    }
}

// For log lines only: whatever is not ProfileData is named GameArchive.
const char* RecordText(const StorableRecord& record) {
    return record.Type() == StorableType::ProfileData ? "ProfileData" : "GameArchive";
}

std::string IdText(const std::optional<std::string>& id) { return id.value_or(""); }

} // namespace

// Binds the real library. Each use in the storage checks its pointer first, so a table with gaps
// also works: the step is skipped or counts as failed.
iCloudStorage::Native iCloudStorage::Native::Library() {
    Native calls;
    calls.writeFile = &quelmirx::iCloudWriteFile;
    calls.readFile = &quelmirx::iCloudReadFile;
    calls.deleteFile = &quelmirx::iCloudDeleteFile;
    calls.forEachFile = &quelmirx::iCloudForEachFile;
    calls.forEachChangedFile = &quelmirx::iCloudForEachChangedFile;
    calls.markCurrentVersionAsDownloaded = &quelmirx::iCloudMarkCurrentVersionAsDownloaded;
    return calls;
}

iCloudStorage* iCloudStorage::Instance() { return current.load(); }

iCloudStorage::iCloudStorage()
    : iCloudStorage(Parts{&iCloudKernel::Instance(), Native::Library(), &AppleReachability::Instance(),
                          &StorableTypeHandlerRegistry::Instance(), std::make_unique<iCloudFileCache>(),
                          &Veldra::Debug::StorageAuditTrail::Instance()}) {}

iCloudStorage::iCloudStorage(Parts parts)
    : kernel(*parts.kernel), native(parts.native), reachability(*parts.reachability), registry(*parts.registry),
      localCache(std::move(parts.cache)), auditTrail(*parts.auditTrail) {
    // At most one storage may exist at a time, since the static callbacks can reach only one.
    iCloudStorage* before = current.exchange(this);
    Veldra::Debug::Assert(before == nullptr);
    reachabilityChanged =
        reachability.ConnectivityChanged().Connect([this](InternetConnectivity c) { OnInternetConnectivityChanged(c); });
}

iCloudStorage::~iCloudStorage() {
    // The kernel's handlers hold this object's address, and the shared kernel lives on after it.
    for (iCloudKernel::Subscription subscription : subscriptions) {
        kernel.Unsubscribe(subscription);
    }
    iCloudStorage* self = this;
    // Clears the pointer only if it still names this object, so a storage created since then keeps
    // its place.
    current.compare_exchange_strong(self, nullptr);
}

// Uses the id itself as the folder name when it passes the filename check, and otherwise "id-"
// with two hex digits for each byte. A refused "a/b" becomes "id-612f62". The single dot is ruled
// out because it would name the folder that holds all accounts.
std::string iCloudStorage::iCloudUserCachePath() const {
    if (StorableUtilities::IsSafeFilename(userId) && userId != ".") {
        return Join(iCloudCachePath, userId);
    }
    // A folder name the id cannot steer outside players/iCloud.
    static constexpr char Hex[] = "0123456789abcdef";
    std::string name = "id-";
    // Unsigned, because a negative char would give an index outside the digits.
    for (unsigned char c : userId) {
        name += Hex[c >> 4];
        name += Hex[c & 15];
    }
    return Join(iCloudCachePath, name);
}

// Follows userId at each call, so files written before and after a change of user land in
// different folders.
std::string iCloudStorage::ActiveCachePath() const {
    return userId.empty() ? std::string(UnsyncedCachePath) : iCloudUserCachePath();
}

// Only starts the load; the work happens in later calls of Update, which also runs the callback.
void iCloudStorage::LoadAll(std::function<void()> loadCompleteCallback) {
    if (!hasConnected) {
        kernel.Connect();
        hasConnected = true;
        // Subscribing after Connect loses nothing: service reports wait in the kernel's queue
        // until its Update, and state it already holds is replayed here.
        subscriptions.push_back(kernel.SubscribeUserChanged([this](const std::string& id) { OnUserChanged(id); }));
        subscriptions.push_back(kernel.SubscribeFilesChanged([this] { OnFilesChanged(); }));
        subscriptions.push_back(kernel.SubscribeLoadCompleted([this](bool ok) { OnLoadCompleted(ok); }));
        subscriptions.push_back(
            kernel.SubscribeFileDeleted([this](const std::string& name) { OnFileDeleted(name); }));
        subscriptions.push_back(
            kernel.SubscribeUserMessageChanged([this](const std::string& key) { OnUserMessageChanged(key); }));
        subscriptions.push_back(kernel.SubscribeFileStored([this](const std::string& name) { OnFileStored(name); }));
    }
    if (hasInitialLoadCompleted) {
        return;
    }
    // One callback is kept, so a further call before the load has run replaces it.
    loadCallback = std::move(loadCompleteCallback);
    isInitialLoadRequested = true;
}

// Tells whether waiting longer for the first load is worthwhile. The checks go from the timeout,
// through no user and no network, to the normal end of the load. Each can end the wait for a case
// in which the later ones might never come true.
bool iCloudStorage::CanNotifyInitialLoad() {
    if (!isInitialLoadRequested) {
        return false;
    }
    // This build never runs inside a development editor.
    const float elapsed = kernel.TimeSinceConnection();
    // Comes first, so that a service that never reports anything cannot hold up the game for
    // longer than ConnectionTimeout.
    if (elapsed > ConnectionTimeout) {
        Veldra::Debug::Log("Can notify because the connection has timed out after {0}s.", elapsed);
        return true;
    }
    // Until the first report an empty userId means "not known yet", not "signed out", so the next
    // check must not run.
    if (!hasUserChanged) {
        return false;
    }
    if (userId.empty()) {
        Veldra::Debug::Log("Can notify because no user is signed in.");
        return true;
    }
    // Without a network the load may not complete, so the game goes on with what is at hand and
    // the status says so.
    if (reachability.Connectivity() == InternetConnectivity::Disconnected) {
        SetStatusIssues(PersistentStorageServiceIssues::NotAvailable);
        Veldra::Debug::Log("Can notify because we have no internet connection.");
        return true;
    }
    // A load that ended with errors counts as well; OnLoadCompleted sets the flag for both
    // outcomes.
    if (!hasLoadCompleted) {
        return false;
    }
    Veldra::Debug::Log("Can notify because the load has completed in {0}s.", elapsed);
    return true;
}

// Call it every frame on the main thread. Until the first load has run it only checks whether that
// may start, and the frame that runs it does nothing else. From then on it handles reported
// changes.
void iCloudStorage::Update() {
    // The reports that came from the service's threads since the last frame, handled here on the main thread.
    kernel.Update();
    if (!hasInitialLoadCompleted) {
        if (!CanNotifyInitialLoad()) {
            return;
        }
        Veldra::Debug::Log("Processing data for initial load.");
        std::string folder;
        if (!IsSignedIn()) {
            Veldra::Debug::Log("Device is not signed in to iCloud.");
            folder = UnsyncedCachePath;
        } else {
            Veldra::Debug::Log("Device is signed in to iCloud.");
            auto block = auditTrail.OpenEvent("iCloudStorage.LoadiCloudFiles");
            if (native.forEachFile != nullptr) {
                // Calls the delegate for the files of the service, and each call leads to
                // OnFileChanged.
                native.forEachFile(&OnFileChangedDelegate);
            }
            // The full pass has just covered whatever was reported as changed, so the next frame
            // need not go over it again.
            haveFilesChanged = false;
            block->Close();
            folder = iCloudUserCachePath();
        }
        // The cache comes after the cloud files. Its records are marked as not authoritative, so a
        // handler can tell the two sources apart.
        LoadCachedFiles(folder);
        // Set before the callback runs, so that a call of LoadAll from inside it does not ask for
        // the first load again.
        hasInitialLoadCompleted = true;
        // The member is emptied before the call, which makes the callback run once and frees what
        // it holds when the block ends.
        if (std::function<void()> callback = std::exchange(loadCallback, nullptr)) {
            callback();
        }
        return;
    }
    if (haveFilesChanged) {
        Veldra::Debug::Log("Processing changes to iCloud data.");
        // Cleared before the walk, so a change noted while it runs is kept for the next frame.
        haveFilesChanged = false;
        auto block = auditTrail.OpenEvent("iCloudStorage.LoadChangedFiles");
        if (native.forEachChangedFile != nullptr) {
            native.forEachChangedFile(&OnFileChangedDelegate);
        }
        block->Close();
    }
}

// Each file stands alone: one that cannot be loaded is logged by LoadStorableFromCache, and the
// loop goes on.
void iCloudStorage::LoadCachedFiles(const std::string& localDirectory) {
    auto block = auditTrail.OpenEvent("iCloudStorage.LoadCachedFiles",
                                      [&](Metadata& m) { m["directory"] = localDirectory; });
    for (const std::string& name : localCache->GetFilenamesInDirectory(localDirectory)) {
        LoadStorableFromCache(localDirectory, name);
    }
    block->Close();
}

// Works from name to record: the registry picks a handler and reads the player and device ids from
// the filename, the cache gives the bytes, and the handler parses them and takes the record. A
// failure at any step gives false and leaves the file where it is.
bool iCloudStorage::LoadStorableFromCache(const std::string& cacheDirectory, const std::string& cacheFilename) {
    const std::string path = Join(cacheDirectory, cacheFilename);
    auto block = auditTrail.OpenEvent("iCloudStorage.LoadStorableFromCache", [&](Metadata& m) { m["filepath"] = path; });
    std::optional<std::string> playerId;
    std::optional<std::string> deviceId;
    IStorableTypeHandler* handler = registry.GetHandlerForFilename(cacheFilename, playerId, deviceId);
    if (handler == nullptr) {
        Veldra::Debug::LogWarning("Could not file storable type handler for {0}.", cacheFilename);
        return false;
    }
    std::optional<std::vector<std::uint8_t>> data = localCache->ReadFile(path);
    if (!data) {
        Veldra::Debug::LogWarning("Could not load data from cached file at path {0}.", path);
        return false;
    }
    std::unique_ptr<StorableRecord> record = handler->Load(*data);
    if (record == nullptr) {
        Veldra::Debug::LogWarning("Failed to load cached storable from path {0}.", path);
        return false;
    }
    record->SetIsAuthoritative(false);
    // Taken now because the record is moved into the handler on the next line and can no longer be
    // asked afterwards.
    const std::string text = RecordText(*record);
    handler->ProcessLoadedStorable(std::move(record), playerId, deviceId);
    Veldra::Debug::Log("Processed storable {0} for player {1}.", text, IdText(playerId));
    block->Close();
    return true;
}

// Does nothing when no storage exists or the name is null, since the native side calls it without
// knowing either.
void iCloudStorage::OnFileChangedDelegate(const char* filename) {
    if (iCloudStorage* storage = Instance(); storage != nullptr && filename != nullptr) {
        storage->OnFileChanged(filename);
    }
}

void iCloudStorage::OnFileQueriedForDeletionDelegate(const char* filename) {
    if (iCloudStorage* storage = Instance(); storage != nullptr && filename != nullptr) {
        storage->OnFileQueriedForDeletion(filename);
    }
}

// Brings one cloud file into the game, both in the first full pass and for later changes. It
// follows the same path as LoadStorableFromCache, but reads through the native call and marks the
// record as authoritative.
void iCloudStorage::OnFileChanged(const std::string& filename) {
    auto block = auditTrail.OpenEvent("iCloudStorage.OnFileChanged", [&](Metadata& m) { m["filename"] = filename; });
    Veldra::Debug::Log("Attempting to load iCloud file '{0}'.", filename);
    if (native.markCurrentVersionAsDownloaded != nullptr) {
        (void)native.markCurrentVersionAsDownloaded(filename.c_str());
    }
    std::optional<std::string> playerId;
    std::optional<std::string> deviceId;
    IStorableTypeHandler* handler = registry.GetHandlerForFilename(filename, playerId, deviceId);
    if (handler == nullptr) {
        Veldra::Debug::Log("Unable to determine the file's type from the name; ignoring.");
        return;
    }
    std::int32_t length = 0;
    // With a null buffer the native call only reports the length, which then sizes the buffer for
    // the real read.
    if (native.readFile == nullptr || !native.readFile(filename.c_str(), nullptr, &length)) {
        Veldra::Debug::LogWarning("Could not determine the file's length.");
        return;
    }
    // A length past the bound is as unusable as none: nothing that long is ever written.
    if (length < 1 || length > MaxFileBytes) {
        Veldra::Debug::LogWarning("File had invalid length {0}.", length);
        return;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
    // Goes in as the size of the buffer and comes back as the number of bytes read.
    std::int32_t count = length;
    if (!native.readFile(filename.c_str(), data.data(), &count)) {
        Veldra::Debug::LogWarning("Failed to read file from iCloud.");
        return;
    }
    if (count != length) {
        Veldra::Debug::LogWarning("Expected to read {0} bytes from iCloud but read {1}.", length, count);
        // The clamp keeps the count within the buffer, whatever was reported: with a length of
        // 100, a count of 60 keeps 60 bytes, 120 keeps 100 and -1 keeps none. The handler then
        // decides whether the shorter data is still a record.
        data.resize(static_cast<std::size_t>(std::clamp(count, 0, length)));
    }
    std::unique_ptr<StorableRecord> record = handler->Load(data);
    if (record == nullptr) {
        Veldra::Debug::LogWarning("Failed to import storable.");
        return;
    }
    record->SetIsAuthoritative(true);
    Veldra::Debug::Log("Processing storable {0} with player id {1} and device id {2}.", RecordText(*record),
                       IdText(playerId), IdText(deviceId));
    handler->ProcessLoadedStorable(std::move(record), playerId, deviceId);
    block->Close();
}

// Writes the cloud copy, then the cached one. The cache is written even when the cloud write
// fails, so the data is still kept on the device. True means that the service took the data and
// the cache holds it; the report that the cloud has stored it comes later, through OnFileStored.
bool iCloudStorage::Store(const std::string& filename, const std::vector<std::uint8_t>& data,
                          NamedStoreCompleted storeCompleteCallback) {
    if (storeCompleteCallback) {
        storeCallbacks[filename].push_back(storeCompleteCallback);
    }
    // Compared as size_t before the cast, since a very large size would not survive the change to
    // int32. Data over the bound is not handed to the service.
    const bool fits = data.size() <= static_cast<std::size_t>(MaxFileBytes);
    const std::int32_t length = fits ? static_cast<std::int32_t>(data.size()) : MaxFileBytes;
    const bool stored = fits && native.writeFile != nullptr && native.writeFile(filename.c_str(), data.data(), length);
    if (!stored) {
        Veldra::Debug::LogWarning("Failed to write {0} to iCloud.", filename);
        if (storeCompleteCallback) {
            storeCompleteCallback(filename, StoreOperationResult::Failed);
        }
    }
    auditTrail.RecordEvent("iCloudWriteFile", [&](Metadata& m) {
        m["filename"] = filename;
        m["didSucceed"] = BoolText(stored);
    });
    const std::string path = Join(ActiveCachePath(), filename);
    std::int32_t needed = 0;
    bool cached = false;
    // Room is made only when the cache says it lacks space, because that means deleting other
    // files.
    if (localCache->HasSpaceToWriteFile(path, length, needed) || MakeRoomInCache(filename, length, needed)) {
        cached = localCache->WriteFile(path, data);
        if (!cached) {
            Veldra::Debug::LogWarning("Failed to write {0} to the iCloud cache.", filename);
        }
    }
    auditTrail.RecordEvent("iCloudCache.WriteFile", [&](Metadata& m) {
        m["filepath"] = path;
        m["didSucceed"] = BoolText(cached);
    });
    return stored && cached;
}

// Frees cache space in order of how little the current user would miss it: first the folders of
// other accounts, then this account's saved games. "needed" is a running balance: 5000 less files
// of 3000 and 2500 bytes ends at -500, which is enough. Returns false if the balance is still
// above 0 at the end.
bool iCloudStorage::MakeRoomInCache(const std::string& filename, std::int32_t dataLength, std::int32_t needed) {
    Veldra::Debug::LogWarning("Unable to write {0} ({1} bytes) to the cache. We need to delete {2} bytes.", filename,
                              dataLength, needed);
    IStorableTypeHandler* archives = registry.GetHandlerForType(StorableType::GameArchive);
    if (needed <= 0) {
        return true;
    }
    auto deleteFile = [&](const std::string& path) {
        // Measured before the deletion, as a file that is gone has size 0 and would not lower the
        // balance.
        const std::int32_t size = localCache->GetFileSize(path);
        if (localCache->DeleteFile(path)) {
            Veldra::Debug::Log("Deleted {0}, freeing up {1} bytes.", path, size);
            needed -= size;
        } else {
            Veldra::Debug::LogWarning("Failed to delete {0}.", path);
        }
    };
    Veldra::Debug::Log("Deleting the local cache for other iCloud accounts.");
    const std::string own = iCloudUserCachePath();
    for (const std::string& account : localCache->GetDirectoriesInDirectory(iCloudCachePath)) {
        // Checked once for each account, so a folder that has been started is emptied whole.
        if (needed <= 0) {
            break;
        }
        const std::string folder = Join(iCloudCachePath, account);
        // Compares full paths, so an own folder with an encoded name is recognized as well.
        if (folder == own) {
            continue;
        }
        Veldra::Debug::Log("Deleting the local cache for iCloud account {0}.", account);
        for (const std::string& name : localCache->GetFilenamesInDirectory(folder)) {
            deleteFile(Join(folder, name));
        }
    }
    // Tied to being signed in: with an empty userId, ActiveCachePath names the unsynced folder and
    // not that of an account.
    if (needed > 0 && archives != nullptr && IsSignedIn()) {
        Veldra::Debug::Log("Deleting the local cache of saved games.");
        const std::string folder = ActiveCachePath();
        for (const std::string& name : localCache->GetFilenamesInDirectory(folder)) {
            std::optional<std::string> playerId;
            std::optional<std::string> deviceId;
            // The file about to be written is spared, so its previous version is still there if
            // the write fails. Names the archive handler does not recognize stay too.
            if (name != filename && archives->IsFilenameRecognized(name, playerId, deviceId)) {
                deleteFile(Join(folder, name));
            }
        }
    }
    if (needed > 0) {
        Veldra::Debug::LogWarning("Unable to write {0}! We needed to free {1} additional bytes to make space for it.",
                                  filename, needed);
        return false;
    }
    return true;
}

// Tries both copies even if the first attempt fails, and gives true only when both succeeded. With
// iCloudFileCache, a file that was never cached counts as deleted.
bool iCloudStorage::Delete(const std::string& filename) {
    const bool deleted = native.deleteFile != nullptr && native.deleteFile(filename.c_str());
    if (!deleted) {
        Veldra::Debug::LogWarning("Failed to delete {0} from iCloud.", filename);
    }
    auditTrail.RecordEvent("iCloudDeleteFile", [&](Metadata& m) {
        m["filename"] = filename;
        m["didSucceed"] = BoolText(deleted);
    });
    const std::string path = Join(ActiveCachePath(), filename);
    const bool uncached = localCache->DeleteFile(path);
    if (!uncached) {
        Veldra::Debug::LogWarning("Failed to delete {0} from the iCloud cache.", filename);
    }
    auditTrail.RecordEvent("iCloudCache.DeleteFile", [&](Metadata& m) {
        m["filepath"] = path;
        m["didSucceed"] = BoolText(uncached);
    });
    return deleted && uncached;
}

// Removes a player's files from the cloud and from the active cache folder. The player id and the
// names found are kept in members, because the native callback takes no context through which to
// pass them.
bool iCloudStorage::DeletePlayer(const std::string& playerId) {
    playerIdToDelete = playerId;
    filenamesToDelete.clear();
    if (native.forEachFile != nullptr) {
        // Only collects names. Deleting waits for the loop below, so the service's list does not
        // change while it is being walked.
        native.forEachFile(&OnFileQueriedForDeletionDelegate);
    }
    for (const std::string& name : filenamesToDelete) {
        if (native.deleteFile != nullptr) {
            (void)native.deleteFile(name.c_str());
        }
        auditTrail.RecordEvent("iCloudDeleteFile", [&](Metadata& m) { m["filename"] = name; });
    }
    filenamesToDelete.clear();
    const std::string folder = ActiveCachePath();
    for (const std::string& name : localCache->GetFilenamesInDirectory(folder)) {
        std::optional<std::string> parsedPlayer;
        std::optional<std::string> parsedDevice;
        // A name without a player id leaves the optional empty, which equals no string, so files
        // that belong to no player are kept.
        if (registry.IsFilenameRecognized(name, parsedPlayer, parsedDevice) && parsedPlayer == playerIdToDelete) {
            const std::string path = Join(folder, name);
            (void)localCache->DeleteFile(path);
            auditTrail.RecordEvent("iCloudCache.DeleteFile", [&](Metadata& m) { m["filepath"] = path; });
        }
    }
    return true;
}

// Called for each cloud file during the walk in DeletePlayer, and depends on playerIdToDelete
// having been set before it.
void iCloudStorage::OnFileQueriedForDeletion(const std::string& filename) {
    std::optional<std::string> playerId;
    std::optional<std::string> deviceId;
    if (registry.IsFilenameRecognized(filename, playerId, deviceId) && playerId == playerIdToDelete) {
        Veldra::Debug::Log("Deleting file {0} associated with player {1}.", filename, playerIdToDelete);
        filenamesToDelete.push_back(filename);
    }
}

// Losing the network marks the service as not available, but regaining it clears nothing. That is
// left to a sign from the service itself, such as a stored file or a completed load.
void iCloudStorage::OnInternetConnectivityChanged(InternetConnectivity connectivity) {
    auto block = auditTrail.OpenEvent("iCloudStorage.OnInternetConnectivityChanged",
                                      [&](Metadata& m) { m["connectivity"] = ConnectivityName(connectivity); });
    if (connectivity == InternetConnectivity::Disconnected) {
        SetStatusIssues(PersistentStorageServiceIssues::NotAvailable);
    }
    block->Close();
}

// Changes the active cache folder along with userId. The first report goes through even with an
// empty id, since it is what lets CanNotifyInitialLoad tell "signed out" from "not known yet".
void iCloudStorage::OnUserChanged(const std::string& newUserId) {
    if (hasUserChanged && newUserId == userId) {
        return;
    }
    hasUserChanged = true;
    userId = newUserId;
    auto block = auditTrail.OpenEvent("iCloudStorage.OnUserChanged",
                                      [&](Metadata& m) { m["userId"] = userId.empty() ? "none" : userId; });
    if (userId.empty()) {
        Veldra::Debug::Log("iCloud user disconnected.");
        SetStatusIssues(PersistentStorageServiceIssues::NotAuthenticated | PersistentStorageServiceIssues::NotAvailable);
    } else {
        Veldra::Debug::Log("iCloud user connected with id {0}.", userId);
        // Signing in settles only who the user is. NotAvailable stays until the service shows that
        // it works.
        ClearStatusIssues(PersistentStorageServiceIssues::NotAuthenticated);
    }
    block->Close();
}

// Only notes the change; Update does the reading, so several reports handled in one frame lead to
// one pass.
void iCloudStorage::OnFilesChanged() {
    Veldra::Debug::Log("Data changed, processing new files.");
    haveFilesChanged = true;
    auto block = auditTrail.OpenEvent("iCloudStorage.OnFilesChanged");
    ClearStatusIssues(PersistentStorageServiceIssues::NotAvailable);
    block->Close();
}

// Either outcome ends the wait in CanNotifyInitialLoad; the result decides only whether the
// service counts as available.
void iCloudStorage::OnLoadCompleted(bool didSucceed) {
    Veldra::Debug::Log(didSucceed ? "Load completed with no errors."
                                  : "Load completed with errors. Until we hear otherwise, we will continue but parse "
                                    "data assuming the data we have from iCloud is non-canonical.");
    hasLoadCompleted = true;
    wasLoadSuccessful = didSucceed;
    auto block = auditTrail.OpenEvent("iCloudStorage.OnLoadCompleted",
                                      [&](Metadata& m) { m["didSucceed"] = BoolText(didSucceed); });
    if (didSucceed) {
        ClearStatusIssues(PersistentStorageServiceIssues::NotAvailable);
    } else {
        SetStatusIssues(PersistentStorageServiceIssues::NotAvailable);
    }
    block->Close();
}

// Follows a deletion made in the cloud: the cached copy goes first, then the handler is told which
// player and device it concerned. The handler is told even when the cached copy could not be
// removed.
void iCloudStorage::OnFileDeleted(const std::string& deletedFilename) {
    auto block = auditTrail.OpenEvent("iCloudStorage.OnFileDeleted",
                                      [&](Metadata& m) { m["filename"] = deletedFilename; });
    Veldra::Debug::Log("File {0} has been deleted from the database.", deletedFilename);
    // The name comes from the cloud: only one the registry takes for a record's file names a file of the cache.
    std::optional<std::string> playerId;
    std::optional<std::string> deviceId;
    IStorableTypeHandler* handler = registry.GetHandlerForFilename(deletedFilename, playerId, deviceId);
    if (handler == nullptr) {
        Veldra::Debug::Log("Unable to determine the file's type from the name; ignoring.");
        block->Close();
        return;
    }
    const std::string path = Join(ActiveCachePath(), deletedFilename);
    const bool uncached = localCache->DeleteFile(path);
    if (!uncached) {
        Veldra::Debug::LogWarning("Failed to delete {0} from the iCloud cache.", deletedFilename);
    }
    auditTrail.RecordEvent("iCloudCache.DeleteFile", [&](Metadata& m) {
        m["filepath"] = path;
        m["didSucceed"] = BoolText(uncached);
    });
    handler->ProcessDeletedStorable(playerId, deviceId);
    ClearStatusIssues(PersistentStorageServiceIssues::NotAvailable);
    block->Close();
}

// An empty key means there is no message any more, and is also taken as a sign that the service is
// available. Listeners hear of the message only when it changes, so the same key twice raises one
// event.
void iCloudStorage::OnUserMessageChanged(const std::string& messageStringKey) {
    Veldra::Debug::Log("Received message {0}.", messageStringKey);
    auto block = auditTrail.OpenEvent("iCloudStorage.OnUserMessageChanged",
                                      [&](Metadata& m) { m["message"] = messageStringKey; });
    if (messageStringKey.empty()) {
        // May raise an event of its own before the one for the removed message, so listeners can
        // be called twice here.
        ClearStatusIssues(PersistentStorageServiceIssues::NotAvailable);
        if (status.hasMessageKey) {
            status.hasMessageKey = false;
            status.messageKey.clear();
            statusChanged.Raise(status);
        }
    } else if (!status.hasMessageKey || messageStringKey != status.messageKey) {
        status.hasMessageKey = true;
        status.messageKey = messageStringKey;
        statusChanged.Raise(status);
    }
    block->Close();
}

// Answers the callbacks that Store put aside under this name. One report serves all of them, also
// when the file was stored several times in between.
void iCloudStorage::OnFileStored(const std::string& filename) {
    Veldra::Debug::Log("File {0} was stored successfully.", filename);
    auto block = auditTrail.OpenEvent("iCloudStorage.OnFileStored", [&](Metadata& m) { m["filename"] = filename; });
    auto waiting = storeCallbacks.find(filename);
    if (waiting != storeCallbacks.end()) {
        // Taken out of the map before the calls, because a callback may store the same file again.
        // That adds a fresh entry, which then waits for its own report.
        std::vector<NamedStoreCompleted> callbacks = std::move(waiting->second);
        storeCallbacks.erase(waiting);
        for (const NamedStoreCompleted& callback : callbacks) {
            callback(filename, StoreOperationResult::Succeeded);
        }
    }
    ClearStatusIssues(PersistentStorageServiceIssues::NotAvailable);
    block->Close();
}

// Adds to the issues already there; setting one that is present changes nothing and raises no
// event.
void iCloudStorage::SetStatusIssues(PersistentStorageServiceIssues issuesToSet) {
    ChangeStatusIssues(status.issues | issuesToSet);
}

// Removes only the given issues: with NotAuthenticated and NotAvailable both set, clearing
// NotAuthenticated leaves NotAvailable.
void iCloudStorage::ClearStatusIssues(PersistentStorageServiceIssues issuesToClear) {
    ChangeStatusIssues(status.issues & ~issuesToClear);
}

// Setting and clearing both end here, so listeners are called only when the combined value really
// differs. The reports that clear NotAvailable again and again therefore stay silent.
void iCloudStorage::ChangeStatusIssues(PersistentStorageServiceIssues newIssues) {
    if (newIssues == status.issues) {
        return;
    }
    Veldra::Debug::Log("Status issues changed from {0} to {1}.", PersistentStorageServiceIssuesText(status.issues),
                       PersistentStorageServiceIssuesText(newIssues));
    // Assigned after the log line, which still needs the old value, and before the event, so that
    // listeners get the new one.
    status.issues = newIssues;
    statusChanged.Raise(status);
}
