/*
 * Queues file writes and deletions in memory and hands them to a storage provider from Update,
 * once the provider's first load is done. Store and Delete replace each other's request for a
 * name, so a file is never queued for both. Outcomes come back through OnStoreCompleted, which
 * calls those waiting on that file and remembers them after a failure, so that they hear a later
 * outcome too. Requests, provider calls and status changes are recorded in the audit trail along
 * the way.
 */
#include "platform/storage/PersistentStorageService.h"

#include <execinfo.h>

#include <cstdlib>
#include <utility>

namespace {

// The call stack as text, one frame a line, leaving out the innermost `skip` frames.
std::string StackTrace(int skip) {
    void* frames[64];
    // At most 64 frames are captured, so a deeper stack loses its outermost ones.
    const int count = ::backtrace(frames, 64);
    std::string text;
    // With nothing left after the skip the text is empty; 20 frames and a skip of 4 give 16 lines.
    if (count <= skip) {
        return text;
    }
    char** symbols = ::backtrace_symbols(frames + skip, count - skip);
    if (symbols == nullptr) {
        return text;
    }
    for (int i = 0; i < count - skip; ++i) {
        text += symbols[i];
        text += '\n';
    }
    // backtrace_symbols allocates the array and its strings as one block, so only the array is
    // freed.
    std::free(symbols);
    return text;
}

} // namespace

PersistentStorageService::PersistentStorageService(std::unique_ptr<IPersistentStorageProvider> storageProvider)
    : PersistentStorageService(std::move(storageProvider), Veldra::Debug::StorageAuditTrail::Instance()) {}

PersistentStorageService::PersistentStorageService(std::unique_ptr<IPersistentStorageProvider> storageProvider,
                                                   Veldra::Debug::AuditTrail& trail)
    : provider(std::move(storageProvider)), auditTrail(trail) {
    providerStatus = provider->StatusChanged().Connect(
        [this](PersistentStorageServiceStatus newStatus) { OnStatusChanged(newStatus); });
}

PersistentStorageService::~PersistentStorageService() = default;

// The callback is queued before the provider is asked, so a provider that completes within the
// call still finds it.
void PersistentStorageService::LoadAll(std::function<void()> loadCompletedCallback) {
    if (loadCompletedCallback) {
        loadCallbacks.push_back(std::move(loadCompletedCallback));
    }
    std::shared_ptr<Veldra::Debug::AuditTrail::EventBlock> block = auditTrail.OpenEvent("IPersistentStorageProvider.LoadAll");
    provider->LoadAll([this] { OnLoadCompleted(); });
    // The event spans the request alone; a load that completes later falls outside it.
    block->Close();
}

// Nothing is written here: the bytes wait for Update, and the outcome reaches the callback through
// OnStoreCompleted.
bool PersistentStorageService::Store(const std::string& filename, std::vector<std::uint8_t> data,
                                     StoreCompleted storeCompletedCallback) {
    // The latest bytes win: two stores of one name before an Update cause a single write of the
    // second, and both callbacks wait for its outcome.
    storableDataToWrite[filename] = std::move(data);
    // A later store overrides a deletion still in the queue, which would otherwise be sent as
    // well.
    filenamesToDelete.erase(filename);
    auditTrail.RecordEvent("PersistentStorageService.Store", [&](std::map<std::string, std::string>& metadata) {
        metadata["filename"] = filename;
        metadata["stackTrace"] = StackTrace(4);
    });
    if (storeCompletedCallback) {
        storeCallbacks[filename].push_back(std::move(storeCompletedCallback));
    }
    return true;
}

// True means the deletion is queued; a failure at the provider shows up only as a warning in
// Update.
bool PersistentStorageService::Delete(const std::string& filename) {
    if (filename.empty()) {
        return false;
    }
    auditTrail.RecordEvent("PersistentStorageService.Delete", [&](std::map<std::string, std::string>& metadata) {
        metadata["filename"] = filename;
        metadata["stackTrace"] = StackTrace(4);
    });
    filenamesToDelete.insert(filename);
    storableDataToWrite.erase(filename);
    // A deleted file will not turn up stored later.
    failedStoreCallbacks.erase(filename);
    auto waiting = storeCallbacks.find(filename);
    if (waiting != storeCallbacks.end()) {
        // The callbacks leave the map before they run, so one that calls Store or Delete for the
        // same file cannot disturb the list being walked.
        std::vector<StoreCompleted> callbacks = std::move(waiting->second);
        storeCallbacks.erase(waiting);
        for (const StoreCompleted& callback : callbacks) {
            callback(StoreOperationResult::Cancelled);
        }
    }
    return true;
}

void PersistentStorageService::Update() {
    // Requests made before the first load stay queued and go out in the first Update after it.
    if (hasProviderCompletedInitialLoad) {
        if (!filenamesToDelete.empty()) {
            // The queue is emptied before the provider is called, so a request made during the
            // loop waits for the next Update. It also means a failed deletion is not tried again.
            const std::set<std::string> names = std::exchange(filenamesToDelete, {});
            for (const std::string& name : names) {
                auto block = auditTrail.OpenEvent("IPersistentStorageProvider.Delete",
                                                  [&](std::map<std::string, std::string>& m) { m["filename"] = name; });
                if (!provider->Delete(name)) {
                    Veldra::Debug::LogWarning("Failed to delete {0}. This is being ignored for now but is not ideal.",
                                              name);
                }
                block->Close();
            }
        }
        // Players go before the writes, so data queued for the same player is stored after the
        // removal and not swept away by it.
        if (!playersToDelete.empty()) {
            const std::set<std::string> players = std::exchange(playersToDelete, {});
            for (const std::string& player : players) {
                auto block = auditTrail.OpenEvent("IPersistentStorageProvider.DeletePlayer",
                                                  [&](std::map<std::string, std::string>& m) { m["playerId"] = player; });
                if (!provider->DeletePlayer(player)) {
                    Veldra::Debug::LogWarning(
                        "Failed to delete storables for player {0}. This is being ignored for now but is not ideal.",
                        player);
                }
                block->Close();
            }
        }
        // One write per name, in name order, since the queue is a map.
        if (!storableDataToWrite.empty()) {
            const std::map<std::string, std::vector<std::uint8_t>> writes = std::exchange(storableDataToWrite, {});
            for (const auto& [name, bytes] : writes) {
                const std::string& fileName = name; // clang 14 captures no structured binding
                auto fileNameOf = [&](std::map<std::string, std::string>& m) { m["filename"] = fileName; };
                auto block = auditTrail.OpenEvent("IPersistentStorageProvider.Store", fileNameOf);
                if (!provider->Store(name, bytes, [this](const std::string& filename, StoreOperationResult result) {
                        OnStoreCompleted(filename, result);
                    })) {
                    Veldra::Debug::LogWarning("Failed to store {0}. Data loss may occur.", name);
                }
                block->Close();
            }
        }
    }
    // Outside the load test, so the provider is also driven while its first load is still running.
    provider->Update();
}

void PersistentStorageService::OnLoadCompleted() {
    hasProviderCompletedInitialLoad = true;
    // Taken out before the calls: each callback runs once, and one that calls LoadAll again joins
    // a fresh list.
    std::vector<std::function<void()>> callbacks = std::exchange(loadCallbacks, {});
    for (const std::function<void()>& callback : callbacks) {
        callback();
    }
}

// Tells everyone concerned with the file. For example, if X stores and the result is Failed, X is
// told and kept; if Y then stores the same file and the next outcome is not a failure, X and Y
// both hear it, in that order, and neither is kept.
void PersistentStorageService::OnStoreCompleted(const std::string& filename, StoreOperationResult result) {
    auditTrail.RecordEvent("PersistentStorageService.OnStoreCompleted", [&](std::map<std::string, std::string>& m) {
        m["filename"] = filename;
        m["result"] = StoreOperationResultName(result);
    });
    // Those told of a failure before hear the later outcome too, ahead of those waiting for the first one.
    std::vector<StoreCompleted> callbacks;
    if (auto failed = failedStoreCallbacks.find(filename); failed != failedStoreCallbacks.end()) {
        callbacks = std::move(failed->second);
        failedStoreCallbacks.erase(failed);
    }
    if (auto waiting = storeCallbacks.find(filename); waiting != storeCallbacks.end()) {
        for (StoreCompleted& callback : waiting->second) {
            callbacks.push_back(std::move(callback));
        }
        storeCallbacks.erase(waiting);
    }
    // Both maps have already let go of these callbacks, so a callback may store or delete the same
    // file again.
    for (const StoreCompleted& callback : callbacks) {
        callback(result);
    }
    // Without the empty test, operator[] would leave an entry with no callbacks for the file.
    if (result == StoreOperationResult::Failed && !callbacks.empty()) {
        std::vector<StoreCompleted>& kept = failedStoreCallbacks[filename];
        // Put at the front, so that if a callback led to another failure of this file meanwhile,
        // those told earlier still come first.
        kept.insert(kept.begin(), std::make_move_iterator(callbacks.begin()), std::make_move_iterator(callbacks.end()));
    }
}

// The record holds only what changed, issues and message separately, each as an old and new pair.
void PersistentStorageService::OnStatusChanged(const PersistentStorageServiceStatus& newStatus) {
    auditTrail.RecordEvent("PersistentStorageService.OnStatusChanged", [&](std::map<std::string, std::string>& m) {
        if (status.issues != newStatus.issues) {
            m["oldIssues"] = PersistentStorageServiceIssuesText(status.issues);
            m["newIssues"] = PersistentStorageServiceIssuesText(newStatus.issues);
        }
        if (status.hasMessageKey != newStatus.hasMessageKey || status.messageKey != newStatus.messageKey) {
            m["oldMessage"] = status.messageKey;
            m["newMessage"] = newStatus.messageKey;
        }
    });
    // Assigned after the record, which compares with the old status, and before the signal, so
    // listeners receive the new one.
    status = newStatus;
    statusChanged.Raise(status);
}
