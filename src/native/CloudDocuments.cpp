#include "native/CloudDocuments.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace quelmirx {
namespace {

namespace fs = std::filesystem;

struct Callbacks {
    CloudTextCallback userChanged = nullptr;
    CloudTextCallback fileWriteCompleted = nullptr;
    CloudVoidCallback filesChanged = nullptr;
    CloudTextCallback fileDeleted = nullptr;
    CloudBoolCallback loadCompleted = nullptr;
    CloudTextCallback log = nullptr;
    CloudTextCallback error = nullptr;
};

struct Service {
    std::mutex mutex;
    std::condition_variable wake;
    std::string folder;
    bool started = false;
    bool stopping = false;
    std::thread thread;
};

Service& TheService() {
    static Service* service = new Service(); // lives to the end of the process
    return *service;
}

constexpr auto PollInterval = std::chrono::milliseconds(50);
constexpr std::size_t MaxDocuments = 4096;

using Listing = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

// The documents of the cloud folder: regular files only, skipping the temporary files of writes in progress.
bool List(const fs::path& folder, Listing& listing) {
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

void Run(Callbacks callbacks, std::string folder) {
    Service& service = TheService();
    if (folder.empty()) {
        callbacks.userChanged("");
        callbacks.loadCompleted(0);
        return;
    }
    const fs::path root(folder);
    std::error_code ec;
    fs::create_directories(root, ec);
    callbacks.log(("Cloud documents in " + folder).c_str());
    callbacks.userChanged(root.filename().string().c_str());
    Listing known;
    if (!List(root, known)) {
        callbacks.error("ICLOUD_UNAVAILABLE");
        callbacks.loadCompleted(0);
    } else {
        if (!known.empty()) {
            callbacks.filesChanged();
        }
        callbacks.loadCompleted(1);
    }
    std::unique_lock<std::mutex> lock(service.mutex);
    while (!service.stopping) {
        service.wake.wait_for(lock, PollInterval);
        if (service.stopping) {
            break;
        }
        lock.unlock();
        Listing now;
        if (List(root, now)) {
            bool changed = false;
            for (const auto& [name, stamp] : now) {
                auto was = known.find(name);
                changed = changed || was == known.end() || was->second != stamp;
            }
            for (const auto& [name, stamp] : known) {
                if (now.count(name) == 0) {
                    callbacks.fileDeleted(name.c_str());
                }
            }
            if (changed) {
                callbacks.filesChanged();
            }
            known = std::move(now);
        }
        lock.lock();
    }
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
        thread = std::move(service.thread);
    }
    service.wake.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
    std::lock_guard<std::mutex> lock(service.mutex);
    service.started = false;
    service.stopping = false;
}

} // namespace quelmirx
