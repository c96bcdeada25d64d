/*
 * Plays a cloud document store with a local folder and a polling thread. A login copies the folder
 * into the shared Service and starts Run, which compares successive listings of the folder and
 * reports the differences through the callbacks. The read, write, delete and mark calls work
 * directly on the folder from the caller's thread and update the same records, so that this
 * device's own changes are not reported as foreign ones. Two mutexes divide the state: one for the
 * life of the thread, one for the documents. The folder has to be set before the login, and a
 * second login needs a shutdown first.
 */
#include "native/CloudDocuments.h"

#include "engine/BoundedFile.h"
#include "engine/Storage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace quelmirx {
namespace {

namespace fs = std::filesystem;

// Run calls these on the service thread without a null check, which is why the login refuses a
// null one. The login fills the struct by position, so the order of the fields matters.
struct Callbacks {
    CloudTextCallback userChanged = nullptr;
    CloudTextCallback fileWriteCompleted = nullptr;
    CloudVoidCallback filesChanged = nullptr;
    CloudTextCallback fileDeleted = nullptr;
    CloudBoolCallback loadCompleted = nullptr;
    CloudTextCallback log = nullptr;
    CloudTextCallback error = nullptr;
};

using Stamp = std::pair<std::uintmax_t, fs::file_time_type>;
using Listing = std::map<std::string, Stamp>;

// `mutex` guards folder, started, stopping and thread; `files` guards the fields below it. Code
// that needs both takes `mutex` first, and keeping that order prevents a deadlock.
struct Service {
    std::mutex mutex;
    std::condition_variable wake;
    std::string folder;
    // Stays true from an accepted login until a shutdown has joined the thread, even if Run has
    // already returned because no folder was set.
    bool started = false;
    bool stopping = false;
    std::thread thread;

    // The documents, as the reporting thread and the calls of the game see them.
    std::mutex files;
    std::string root;      // the folder of the running login; empty: none
    Listing known;         // as last listed (or written by this device)
    Listing downloaded;    // the version of each document this device has taken in
    std::vector<std::string> stored; // writes to confirm
};

Service& TheService() {
    // Never deleted: destroying a std::thread that is still joinable at exit would terminate the
    // process, and the thread might still be using the mutexes.
    static Service* service = new Service(); // lives to the end of the process
    return *service;
}

constexpr auto PollInterval = std::chrono::milliseconds(50);
constexpr std::size_t MaxDocuments = 4096;

// Keeps a name inside the folder and clear of the files List skips. The tests look for substrings,
// so "a..b" and "x.tmp1" are refused as well.
bool IsDocumentName(const char* filename) {
    if (filename == nullptr || *filename == '\0' || *filename == '.') {
        return false;
    }
    const std::string_view name(filename);
    return name.find_first_of("/\\") == std::string_view::npos && name.find("..") == std::string_view::npos &&
           name.find(".tmp") == std::string_view::npos;
}

// Size and write time together stand for a version; the content is not compared. A missing file, a
// directory or a failed query gives no stamp.
std::optional<Stamp> StampOf(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        return std::nullopt;
    }
    const fs::file_time_type time = fs::last_write_time(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return Stamp{size, time};
}

// The documents of the cloud folder: regular files only, skipping the temporary files of writes in progress.
bool List(const fs::path& folder, Listing& listing) {
    // Cleared before the folder is opened, so a failure leaves an empty listing along with the
    // false result.
    listing.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return false;
    }
    for (const fs::directory_entry& entry : it) {
        if (listing.size() >= MaxDocuments) {
            break;
        }
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || name.find(".tmp") != std::string::npos) {
            continue;
        }
        const std::uintmax_t size = entry.file_size(entryError);
        const fs::file_time_type time = entry.last_write_time(entryError);
        listing[name] = {size, time};
    }
    return true;
}

// Body of the service thread. Its arguments are copies, so a later cloudDocumentsSetFolder does
// not affect it. No lock is held during a callback, which lets the callback use the document
// calls.
void Run(Callbacks callbacks, std::string folder) {
    Service& service = TheService();
    if (folder.empty()) {
        callbacks.userChanged("");
        callbacks.loadCompleted(0);
        return;
    }
    const fs::path root(folder);
    callbacks.log(("Cloud documents in " + folder).c_str());
    callbacks.userChanged(root.filename().string().c_str());
    bool listed = false;
    bool any = false;
    {
        std::lock_guard<std::mutex> files(service.files);
        // This first listing is the baseline for the polls, so documents already present are
        // announced once below and not again as changes.
        listed = List(root, service.known);
        any = !service.known.empty();
    }
    if (!listed) {
        // The thread goes on polling after this error; `known` is empty then, so documents that
        // turn up later count as changed.
        callbacks.error("ICLOUD_UNAVAILABLE");
        callbacks.loadCompleted(0);
    } else {
        if (any) {
            callbacks.filesChanged();
        }
        callbacks.loadCompleted(1);
    }
    std::unique_lock<std::mutex> lock(service.mutex);
    while (!service.stopping) {
        // No predicate is needed: an early or spurious wake only brings the next poll forward, and
        // a missed notification costs at most one interval of 50 ms.
        service.wake.wait_for(lock, PollInterval);
        if (service.stopping) {
            break;
        }
        lock.unlock();
        std::vector<std::string> deleted;
        std::vector<std::string> stored;
        bool changed = false;
        {
            std::lock_guard<std::mutex> files(service.files);
            // Swapped out even if the listing below fails, so confirmations of writes do not
            // depend on it. Two writes of one name give two confirmations.
            stored.swap(service.stored);
            Listing now;
            // When the listing fails, `known` is kept; otherwise a folder briefly out of reach
            // would look like the deletion of every document.
            if (List(root, now)) {
                for (const auto& [name, stamp] : now) {
                    auto was = service.known.find(name);
                    // New and altered documents only set one flag: three changes in a poll lead to
                    // a single filesChanged call, and the receiver finds out which with
                    // iCloudForEachChangedFile.
                    changed = changed || was == service.known.end() || was->second != stamp;
                }
                for (const auto& [name, stamp] : service.known) {
                    if (now.count(name) == 0) {
                        deleted.push_back(name);
                        // Forgotten so that a document that comes back under this name counts as
                        // changed, even with the same stamp.
                        service.downloaded.erase(name);
                    }
                }
                service.known = std::move(now);
            }
        }
        for (const std::string& name : stored) {
            callbacks.fileWriteCompleted(name.c_str());
        }
        for (const std::string& name : deleted) {
            callbacks.fileDeleted(name.c_str());
        }
        if (changed) {
            callbacks.filesChanged();
        }
        lock.lock();
    }
}

// The path of a document of the running login; none without one or for a refused name.
std::optional<fs::path> DocumentPath(Service& service, const char* filename) {
    // Reads `root`, so the caller must hold `files`.
    if (service.root.empty() || !IsDocumentName(filename)) {
        return std::nullopt;
    }
    return fs::path(service.root) / filename;
}

void NotificationCallback(void*) {}

} // namespace

void cloudDocumentsSetFolder(const char* path) {
    Service& service = TheService();
    std::lock_guard<std::mutex> lock(service.mutex);
    service.folder = path != nullptr ? path : "";
}

void iCloudAttemptLogin(CloudTextCallback userChangedCallback, CloudTextCallback fileWriteCompletedCallback,
                        CloudVoidCallback filesChangedCallback, CloudTextCallback fileDeletedCallback,
                        CloudBoolCallback loadCompletedCallback, CloudTextCallback logCallback,
                        CloudTextCallback errorCallback, const char* containerId) {
    Service& service = TheService();
    std::lock_guard<std::mutex> lock(service.mutex);
    if (service.started || userChangedCallback == nullptr || fileWriteCompletedCallback == nullptr ||
        filesChangedCallback == nullptr || fileDeletedCallback == nullptr || loadCompletedCallback == nullptr ||
        logCallback == nullptr || errorCallback == nullptr) {
        return;
    }
    (void)containerId; // one container: the folder set for this process
    service.started = true;
    service.stopping = false;
    {
        std::lock_guard<std::mutex> files(service.files);
        service.root = service.folder;
        service.known.clear();
        service.downloaded.clear();
        service.stored.clear();
        if (!service.root.empty()) {
            std::error_code ec;
            // An error is not reported here; if the folder is still missing, the first listing in
            // Run fails and reports it.
            fs::create_directories(service.root, ec);
        }
    }
    Callbacks callbacks{userChangedCallback, fileWriteCompletedCallback, filesChangedCallback, fileDeletedCallback,
                        loadCompletedCallback, logCallback, errorCallback};
    service.thread = std::thread(Run, callbacks, service.folder);
}

std::uint64_t iCloudGetFunctionPointerToNotificationCallback() {
    return reinterpret_cast<std::uint64_t>(&NotificationCallback);
}

void cloudDocumentsShutdown() {
    Service& service = TheService();
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(service.mutex);
        service.stopping = true;
        // Moved out so that the join below runs without `mutex`, which Run must take again before
        // it can see `stopping`. Calling this from a callback would make the thread join itself.
        thread = std::move(service.thread);
    }
    service.wake.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
    std::lock_guard<std::mutex> lock(service.mutex);
    // Reset only after the join, so a login attempted meanwhile is ignored and two threads never
    // run at once.
    service.started = false;
    service.stopping = false;
    std::lock_guard<std::mutex> files(service.files);
    service.root.clear();
    service.known.clear();
    service.downloaded.clear();
    service.stored.clear();
}

bool iCloudWriteFile(const char* filename, const std::uint8_t* data, std::int32_t count) {
    Service& service = TheService();
    // A count of 0 is valid even with null data and writes an empty document.
    if (count < 0 || count > MaxCloudDocumentBytes || (count > 0 && data == nullptr)) {
        return false;
    }
    {
        // Held from the write until the stamps are stored; a poll in between would report this
        // device's own write as a change.
        std::lock_guard<std::mutex> files(service.files);
        const std::optional<fs::path> path = DocumentPath(service, filename);
        if (!path || !WriteFileAtomic(path->string(), data, static_cast<std::size_t>(count))) {
            return false;
        }
        // This device's own write is no change to take in.
        if (const std::optional<Stamp> stamp = StampOf(*path)) {
            service.known[filename] = *stamp;
            service.downloaded[filename] = *stamp;
        }
        service.stored.emplace_back(filename);
    }
    service.wake.notify_all();
    return true;
}

bool iCloudReadFile(const char* filename, std::uint8_t* buffer, std::int32_t* count) {
    Service& service = TheService();
    // The incoming *count matters only with a buffer; for a length query it may hold anything.
    if (count == nullptr || (buffer != nullptr && *count < 0)) {
        return false;
    }
    std::lock_guard<std::mutex> files(service.files);
    const std::optional<fs::path> path = DocumentPath(service, filename);
    if (!path) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (BoundedFile::Read(path->string(), MaxCloudDocumentBytes, bytes) != FileReadStatus::Read) {
        return false;
    }
    const std::int32_t length = static_cast<std::int32_t>(bytes.size());
    if (buffer == nullptr) {
        *count = length;
        return true;
    }
    // With a document of 25 bytes, a *count of 10 copies 10 bytes and stays 10, while a *count of
    // 100 copies 25 and becomes 25.
    const std::int32_t taken = std::min(*count, length);
    std::copy(bytes.begin(), bytes.begin() + taken, buffer);
    *count = taken;
    return true;
}

bool iCloudDeleteFile(const char* filename) {
    Service& service = TheService();
    std::lock_guard<std::mutex> files(service.files);
    const std::optional<fs::path> path = DocumentPath(service, filename);
    if (!path) {
        return false;
    }
    std::error_code ec;
    // remove gives false without an error when the file does not exist, so both results are
    // tested.
    if (!fs::remove(*path, ec) || ec) {
        return false;
    }
    // This device's own deletion is not reported back to it.
    service.known.erase(filename);
    service.downloaded.erase(filename);
    return true;
}

namespace {

// Lists the folder afresh instead of using `known`, so it does not wait for the next poll. The
// names are collected first, so a document may be gone by the time its callback runs.
std::int32_t ForEach(CloudTextCallback callback, bool changedOnly) {
    Service& service = TheService();
    if (callback == nullptr) {
        return 0;
    }
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> files(service.files);
        if (service.root.empty()) {
            return 0;
        }
        Listing now;
        if (!List(service.root, now)) {
            return 0;
        }
        for (const auto& [name, stamp] : now) {
            auto taken = service.downloaded.find(name);
            // Any difference counts, even an older write time. `downloaded` starts empty at login,
            // so each document counts as changed until it is marked or written here.
            if (!changedOnly || taken == service.downloaded.end() || taken->second != stamp) {
                names.push_back(name);
            }
        }
    }
    // The callback reads the documents: the lock is not held while it runs.
    for (const std::string& name : names) {
        callback(name.c_str());
    }
    return static_cast<std::int32_t>(names.size());
}

} // namespace

std::int32_t iCloudForEachFile(CloudTextCallback callback) {
    return ForEach(callback, false);
}

std::int32_t iCloudForEachChangedFile(CloudTextCallback callback) {
    return ForEach(callback, true);
}

bool iCloudMarkCurrentVersionAsDownloaded(const char* filename) {
    Service& service = TheService();
    std::lock_guard<std::mutex> files(service.files);
    const std::optional<fs::path> path = DocumentPath(service, filename);
    if (!path) {
        return false;
    }
    // The stamp is taken from the disk at the moment of this call.
    const std::optional<Stamp> stamp = StampOf(*path);
    if (!stamp) {
        return false;
    }
    service.downloaded[filename] = *stamp;
    return true;
}

} // namespace quelmirx
