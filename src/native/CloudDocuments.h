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

// The documents themselves. Names are single file names of the cloud folder: one with a separator, NUL or "..", one
// that begins with "." or one that holds ".tmp" is refused (false). Every call works on the folder of the running
// login; without one (no login, or no folder) each gives false.
//
// The most bytes one document may hold; a longer one is neither written nor read.
inline constexpr std::int32_t MaxCloudDocumentBytes = 16 * 1024 * 1024;

// Writes the document whole (a write cut short leaves the previous one); the service confirms it later through
// the file-write-completed callback, on its own thread. False when the write was not done.
bool iCloudWriteFile(const char* filename, const std::uint8_t* data, std::int32_t count);
// Without a buffer: sets *count to the document's length. With one: fills at most *count bytes and sets *count to
// the bytes read. False for a missing or unreadable document, or one longer than MaxCloudDocumentBytes.
bool iCloudReadFile(const char* filename, std::uint8_t* buffer, std::int32_t* count);
// Deletes the document; false when there was none or it could not be removed.
bool iCloudDeleteFile(const char* filename);
// Calls `callback` once for every document (at most 4096), before it returns; the count reported.
std::int32_t iCloudForEachFile(CloudTextCallback callback);
// The same for the documents whose present version has not been marked downloaded on this device.
std::int32_t iCloudForEachChangedFile(CloudTextCallback callback);
// Marks the present version of the document as downloaded: it is no longer reported as changed.
bool iCloudMarkCurrentVersionAsDownloaded(const char* filename);

// Stops the reporting thread and forgets the login, so that a new login may start (tests).
void cloudDocumentsShutdown();

} // namespace quelmirx
