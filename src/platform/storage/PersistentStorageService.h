#pragma once
// The front of cloud storage that a platform owns: requests to store and delete files by name are collected, held
// until the storage provider has finished its first load, and handed to it from the per-frame Update; the
// provider's completions, the end of its first load and its status are passed on to the callers.

#include "base/Debug.h"
#include "engine/Signal.h"
#include "platform/storage/StorageTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// What stands behind the service: the cloud store with its local cache.
class IPersistentStorageProvider {
public:
    virtual ~IPersistentStorageProvider() = default;
    // Starts the first load; `loadCompleted` is called (from Update) once it has ended.
    virtual void LoadAll(std::function<void()> loadCompleted) = 0;
    // False when the request could not be started; otherwise `completed` reports its outcome later.
    virtual bool Store(const std::string& filename, const std::vector<std::uint8_t>& data,
                       NamedStoreCompleted completed) = 0;
    virtual bool Delete(const std::string& filename) = 0;
    virtual bool DeletePlayer(const std::string& playerId) = 0;
    virtual void Update() = 0;
    virtual Signal<PersistentStorageServiceStatus>& StatusChanged() = 0;
};

class PersistentStorageService {
public:
    // Takes the provider and subscribes to its status. The audit trail records each step while it is recording.
    explicit PersistentStorageService(std::unique_ptr<IPersistentStorageProvider> provider);
    PersistentStorageService(std::unique_ptr<IPersistentStorageProvider> provider, Veldra::Debug::AuditTrail& trail);
    ~PersistentStorageService();
    PersistentStorageService(const PersistentStorageService&) = delete;
    PersistentStorageService& operator=(const PersistentStorageService&) = delete;

    // Queues the callback (unless empty) for the end of the provider's first load and asks the provider to load.
    void LoadAll(std::function<void()> loadCompletedCallback);
    // Queues a write of `data` under `filename`, replacing bytes queued before for it and a queued deletion of it;
    // always true. The callback hears the outcome (more than once when the provider reports a failure and then a
    // success for the file: the latest holds), or Cancelled when the file is deleted first.
    bool Store(const std::string& filename, std::vector<std::uint8_t> data, StoreCompleted storeCompletedCallback);
    // Queues a deletion, dropping a queued write of the file (its callbacks hear Cancelled); false for an empty name.
    bool Delete(const std::string& filename);

    const PersistentStorageServiceStatus& Status() const { return status; }
    Signal<PersistentStorageServiceStatus>& StatusChanged() { return statusChanged; }
    bool HasProviderCompletedInitialLoad() const { return hasProviderCompletedInitialLoad; }

    // Once a frame: after the first load, sends what accumulated (deletions, player deletions, then writes); always
    // updates the provider.
    void Update();

    // The provider's reports.
    void OnLoadCompleted();
    void OnStoreCompleted(const std::string& filename, StoreOperationResult result);
    void OnStatusChanged(const PersistentStorageServiceStatus& newStatus);

private:
    PersistentStorageServiceStatus status;
    bool hasProviderCompletedInitialLoad = false;
    std::vector<std::function<void()>> loadCallbacks;
    std::map<std::string, std::vector<std::uint8_t>> storableDataToWrite;
    std::map<std::string, std::vector<StoreCompleted>> storeCallbacks;
    // Callers told that their store failed, kept to hear a later outcome of the same file.
    std::map<std::string, std::vector<StoreCompleted>> failedStoreCallbacks;
    std::set<std::string> filenamesToDelete;
    std::set<std::string> playersToDelete; // nothing queues player deletions yet
    Signal<PersistentStorageServiceStatus> statusChanged;
    std::unique_ptr<IPersistentStorageProvider> provider;
    Veldra::Debug::AuditTrail& auditTrail;
    ScopedConnection providerStatus;
};
