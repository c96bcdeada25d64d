/*
 * Turns store outcomes and status flags into fixed English text.
 */
#include "platform/storage/StorageTypes.h"

const char* StoreOperationResultName(StoreOperationResult result) {
    switch (result) {
    case StoreOperationResult::Failed:
        return "Failed";
    case StoreOperationResult::Cancelled:
        return "Cancelled";
    case StoreOperationResult::Succeeded:
        return "Succeeded";
    }
    // Reached only by a value cast from a number outside the enumerators.
    return "Unknown";
}

std::string PersistentStorageServiceIssuesText(PersistentStorageServiceIssues issues) {
    std::string text;
    if (HasIssue(issues, PersistentStorageServiceIssues::NotAuthenticated)) {
        text = "NotAuthenticated";
    }
    if (HasIssue(issues, PersistentStorageServiceIssues::NotAvailable)) {
        // The separator is added only after an earlier name, so a single flag stands alone.
        text += text.empty() ? "NotAvailable" : ", NotAvailable";
    }
    // Bits outside the two flags are ignored and also read as "None".
    return text.empty() ? "None" : text;
}
