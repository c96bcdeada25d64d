#pragma once
// The cloud document service of the native library, played by a folder of our own: every data folder that names
// the same cloud folder sees the same documents, as two devices signed in to one account would. The service
// reports on a thread of its own: the signed-in user, the end of the first load, changed and deleted documents.

#include <cstdint>

namespace quelmirx {

using CloudTextCallback = void (*)(const char* text);
using CloudVoidCallback = void (*)();
using CloudBoolCallback = void (*)(std::int32_t value);

// The folder that plays the cloud; an empty or null path means no account is signed in. Read at login.
void cloudDocumentsSetFolder(const char* path);

// Starts the service once per process (later calls are ignored until cloudDocumentsShutdown). On its own thread it
// reports the user (the cloud folder's name; empty when there is none), then the documents found (files changed,
// load completed with success), and afterwards, polling the folder, each change and deletion. Problems arrive
// through `errorCallback` as message keys. `containerId` is copied during the call.
void iCloudAttemptLogin(CloudTextCallback userChangedCallback, CloudTextCallback fileWriteCompletedCallback,
                        CloudVoidCallback filesChangedCallback, CloudTextCallback fileDeletedCallback,
                        CloudBoolCallback loadCompletedCallback, CloudTextCallback logCallback,
                        CloudTextCallback errorCallback, const char* containerId);

// The address of the service's notification callback (its argument is ignored).
std::uint64_t iCloudGetFunctionPointerToNotificationCallback();

// Stops the reporting thread and forgets the login, so that a new login may start (tests).
void cloudDocumentsShutdown();

} // namespace quelmirx
