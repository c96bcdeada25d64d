#pragma once
// The completion and status types that cloud storage and the platforms calling it share.

#include <cstdint>
#include <functional>
#include <string>

enum class StoreOperationResult : std::int32_t { Failed = 0, Cancelled = 1, Succeeded = 2 };

const char* StoreOperationResultName(StoreOperationResult result);

// What a caller of PersistentStorageService::Store is told. A store may report more than once (a failed attempt,
// then a successful retry): callers must take the latest outcome as the one that holds.
using StoreCompleted = std::function<void(StoreOperationResult result)>;
// What a storage provider reports per file: one callback serves every file, so it names the file.
using NamedStoreCompleted = std::function<void(const std::string& filename, StoreOperationResult result)>;

// A set of flags.
enum class PersistentStorageServiceIssues : std::int32_t { None = 0, NotAuthenticated = 2, NotAvailable = 4 };

constexpr PersistentStorageServiceIssues operator|(PersistentStorageServiceIssues a, PersistentStorageServiceIssues b) {
    return static_cast<PersistentStorageServiceIssues>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr PersistentStorageServiceIssues operator&(PersistentStorageServiceIssues a, PersistentStorageServiceIssues b) {
    return static_cast<PersistentStorageServiceIssues>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr PersistentStorageServiceIssues operator~(PersistentStorageServiceIssues a) {
    return static_cast<PersistentStorageServiceIssues>(~static_cast<std::int32_t>(a) & 6);
}
constexpr bool HasIssue(PersistentStorageServiceIssues set, PersistentStorageServiceIssues flag) {
    return (set & flag) == flag && flag != PersistentStorageServiceIssues::None;
}

// The flags as text: "None", "NotAuthenticated", "NotAvailable" or "NotAuthenticated, NotAvailable".
std::string PersistentStorageServiceIssuesText(PersistentStorageServiceIssues issues);

struct PersistentStorageServiceStatus {
    PersistentStorageServiceIssues issues = PersistentStorageServiceIssues::None;
    // The key of a message text for the player that the cloud service sent; empty when none.
    std::string messageKey;
    bool hasMessageKey = false; // false: the key is null (none was sent)

    bool operator==(const PersistentStorageServiceStatus&) const = default;
};
