/*
 * Carries reports from the native service's threads to subscribers on the main thread. Each native
 * callback copies its argument into a closure, and Post queues it on the kernel that connected.
 * Update then takes the queue and runs the closures, which record the latest state and raise the
 * matching event. Subscribing replays recorded state for most events, so the order of connecting
 * and subscribing matters little. Where both locks are needed, targetLock is taken before the
 * kernel's own lock.
 */
#include "platform/storage/iCloudKernel.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "native/CloudDocuments.h"

#include <algorithm>

namespace {

// The kernel the native side reports to, and the lock that keeps it from going while a report is queued.
std::mutex targetLock;
// Null while no kernel is connected, and reports are then dropped. A kernel that connects later
// takes the place of an earlier one.
iCloudKernel* target = nullptr;

// Turns a null text into an empty one. The copy is made inside the callback, so the queued report
// does not depend on the native pointer afterwards.
std::string Copy(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

} // namespace

// The kernel is never deleted, so no destructor runs at exit while the service's threads may still
// report.
iCloudKernel& iCloudKernel::Instance() {
    static iCloudKernel* const kernel = new iCloudKernel(
        Native{&quelmirx::iCloudAttemptLogin, &quelmirx::iCloudGetFunctionPointerToNotificationCallback},
        DefaultContainerId);
    return *kernel;
}

iCloudKernel::iCloudKernel(Native nativeCalls, std::string container)
    : native(nativeCalls), containerId(std::move(container)) {}

// Waiting for targetLock lets a Post in progress finish before the members go. Another kernel that
// connected since stays the target.
iCloudKernel::~iCloudKernel() {
    std::lock_guard<std::mutex> guard(targetLock);
    if (target == this) {
        target = nullptr;
    }
}

void iCloudKernel::Connect() {
    if (hasConnected) {
        return;
    }
    hasConnected = true;
    {
        // The target is set before the login, or the first reports would be lost. The lock is
        // released again before the native call: a callback made from within it goes through Post,
        // which takes this same lock.
        std::lock_guard<std::mutex> guard(targetLock);
        target = this;
    }
    if (native.attemptLogin != nullptr) {
        // Every error the service reports reaches the game as a message for the player.
        native.attemptLogin(&OnUserChangedDelegate, &OnFileWriteCompletedDelegate, &OnFilesChangedDelegate,
                            &OnFileDeletedDelegate, &OnLoadCompletedDelegate, &OnLogMessageDelegate,
                            &OnUserMessageDelegate, containerId.c_str());
    }
    // Read after the login call returns, so the time spent inside that call does not count towards
    // TimeSinceConnection.
    connectionStartTime = Engine::Get().Time().RealtimeSinceStartup();
    if (native.notificationCallback != nullptr) {
        (void)native.notificationCallback();
    }
}

// The target is dropped before the queue is cleared; in the other order a report could slip in
// after the clearing and reach the next login.
void iCloudKernel::Disconnect() {
    {
        std::lock_guard<std::mutex> guard(targetLock);
        if (target == this) {
            target = nullptr;
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    reports.clear();
    hasConnected = false;
    connectionStartTime = 0.0;
    haveFilesChanged = false;
    hasLoadCompleted = false;
    wasLoadSuccessful = false;
    userId.clear();
    hasUserChanged = false;
    messageStringKey.clear();
    deletedFiles.clear();
}

float iCloudKernel::TimeSinceConnection() const {
    return static_cast<float>(Engine::Get().Time().RealtimeSinceStartup() - connectionStartTime);
}

// Runs on whichever thread reports. targetLock is held until the report is queued, so the kernel
// cannot be destroyed in between.
void iCloudKernel::Post(std::function<void(iCloudKernel&)> report) {
    std::lock_guard<std::mutex> guard(targetLock);
    if (target == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> queue(target->lock);
    target->reports.push_back(std::move(report));
}

// Swaps the queue out and runs the reports without the lock, so handlers may subscribe or
// unsubscribe and the service may go on reporting. What arrives meanwhile waits for the next call.
void iCloudKernel::Update() {
    std::vector<std::function<void(iCloudKernel&)>> arrived;
    {
        std::lock_guard<std::mutex> guard(lock);
        arrived.swap(reports);
    }
    for (const auto& report : arrived) {
        report(*this);
    }
}

void iCloudKernel::OnUserChangedDelegate(const char* newUserId) {
    Post([id = Copy(newUserId)](iCloudKernel& k) { k.OnUserChanged(id); });
}
void iCloudKernel::OnFilesChangedDelegate() {
    Post([](iCloudKernel& k) { k.OnFilesChanged(); });
}
void iCloudKernel::OnLoadCompletedDelegate(std::int32_t didSucceed) {
    Post([ok = didSucceed != 0](iCloudKernel& k) { k.OnLoadCompleted(ok); });
}
void iCloudKernel::OnFileDeletedDelegate(const char* deletedFilename) {
    Post([name = Copy(deletedFilename)](iCloudKernel& k) { k.OnFileDeleted(name); });
}
void iCloudKernel::OnUserMessageDelegate(const char* key) {
    Post([text = Copy(key)](iCloudKernel& k) { k.OnUserMessage(text); });
}
void iCloudKernel::OnFileWriteCompletedDelegate(const char* filename) {
    Post([name = Copy(filename)](iCloudKernel& k) { k.OnFileStored(name); });
}
// Log lines take the same queue as the other reports and so appear in order with them.
void iCloudKernel::OnLogMessageDelegate(const char* logMessage) {
    Post([text = Copy(logMessage)](iCloudKernel&) { Veldra::Debug::Log(text); });
}

// One counter serves all the lists, so an id alone tells Unsubscribe which entry to drop.
template <typename F> iCloudKernel::Subscription iCloudKernel::Add(Handlers<F>& handlers, F handler) {
    std::lock_guard<std::mutex> guard(lock);
    const Subscription id = nextSubscription++;
    handlers.list.emplace_back(id, std::move(handler));
    return id;
}

// Calls a copy of the list without holding the lock, so a handler may change the subscriptions.
// One removed during the event is still called this time; one added is not.
template <typename F, typename... A> void iCloudKernel::Raise(const Handlers<F>& handlers, const A&... args) {
    std::vector<std::pair<Subscription, F>> list;
    {
        std::lock_guard<std::mutex> guard(lock);
        list = handlers.list;
    }
    for (const auto& entry : list) {
        entry.second(args...);
    }
}

// Replays before adding, inside the subscribing call itself. The flag is needed besides userId,
// because an empty id is a real report too: nobody is signed in.
iCloudKernel::Subscription iCloudKernel::SubscribeUserChanged(std::function<void(const std::string&)> handler) {
    if (hasUserChanged && handler) {
        handler(userId);
    }
    return Add(userChanged, std::move(handler));
}

// Replays at most one call, however many changes were reported before.
iCloudKernel::Subscription iCloudKernel::SubscribeFilesChanged(std::function<void()> handler) {
    if (haveFilesChanged && handler) {
        handler();
    }
    return Add(filesChanged, std::move(handler));
}

iCloudKernel::Subscription iCloudKernel::SubscribeLoadCompleted(std::function<void(bool)> handler) {
    if (hasLoadCompleted && handler) {
        handler(wasLoadSuccessful);
    }
    return Add(loadCompleted, std::move(handler));
}

// Replays every deletion recorded since the last Disconnect, in order and with repeats.
iCloudKernel::Subscription iCloudKernel::SubscribeFileDeleted(std::function<void(const std::string&)> handler) {
    if (handler) {
        const std::vector<std::string> names = deletedFiles; // a handler may not change the list under us
        for (const std::string& name : names) {
            handler(name);
        }
    }
    return Add(fileDeleted, std::move(handler));
}

iCloudKernel::Subscription iCloudKernel::SubscribeUserMessageChanged(std::function<void(const std::string&)> handler) {
    if (!messageStringKey.empty() && handler) {
        handler(messageStringKey);
    }
    return Add(userMessageChanged, std::move(handler));
}

iCloudKernel::Subscription iCloudKernel::SubscribeFileStored(std::function<void(const std::string&)> handler) {
    return Add(fileStored, std::move(handler));
}

// Looks through every list; an id that is not there changes nothing.
void iCloudKernel::Unsubscribe(Subscription subscription) {
    std::lock_guard<std::mutex> guard(lock);
    auto drop = [subscription](auto& handlers) {
        std::erase_if(handlers.list, [subscription](const auto& entry) { return entry.first == subscription; });
    };
    drop(userChanged);
    drop(filesChanged);
    drop(loadCompleted);
    drop(fileDeleted);
    drop(userMessageChanged);
    drop(fileStored);
}

// Drops a repeat of the known user. The first report passes even with an empty id, because
// hasUserChanged is still false then.
void iCloudKernel::OnUserChanged(const std::string& newUserId) {
    if (hasUserChanged && newUserId == userId) {
        return;
    }
    hasUserChanged = true;
    userId = newUserId;
    if (userId.empty()) {
        Veldra::Debug::Log("iCloud user disconnected.");
    } else {
        Veldra::Debug::Log("iCloud user connected with id {0}.", userId);
    }
    Raise(userChanged, userId);
}

void iCloudKernel::OnFilesChanged() {
    Veldra::Debug::Log("Data changed, processing new files.");
    haveFilesChanged = true;
    Raise(filesChanged);
}

// State is recorded before the event is raised. A handler that subscribes another one during the
// event thus has it served by the replay, and not a second time by the event.
void iCloudKernel::OnLoadCompleted(bool didSucceed) {
    Veldra::Debug::Log(didSucceed ? "Load completed with no errors." : "Load completed with errors.");
    hasLoadCompleted = true;
    wasLoadSuccessful = didSucceed;
    Raise(loadCompleted, didSucceed);
}

void iCloudKernel::OnFileDeleted(const std::string& deletedFilename) {
    Veldra::Debug::Log("File {0} has been deleted from the database.", deletedFilename);
    deletedFiles.push_back(deletedFilename);
    Raise(fileDeleted, deletedFilename);
}

// An empty key is recorded as well and leaves nothing to replay to later subscribers.
void iCloudKernel::OnUserMessage(const std::string& key) {
    Veldra::Debug::Log("Received message {0}.", key);
    messageStringKey = key;
    Raise(userMessageChanged, key);
}

void iCloudKernel::OnFileStored(const std::string& filename) {
    Veldra::Debug::Log("File {0} was stored successfully.", filename);
    Raise(fileStored, filename);
}
