#pragma once
// The one bridge to the cloud document service of the native library. It starts the service once, keeps the latest
// of its reports (signed-in user, changed files, end of the first load, deleted files, messages for the player) and
// raises each as an event; a late subscriber first gets the state reported so far.
//
// The service reports on threads of its own. Its reports are queued as they arrive and handled on the main thread,
// in arrival order, by Update: the state and every event belong to the main thread.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class iCloudKernel {
public:
    // The entry points of the native service, replaceable for tests.
    struct Native {
        void (*attemptLogin)(void (*userChanged)(const char*), void (*fileWriteCompleted)(const char*),
                             void (*filesChanged)(), void (*fileDeleted)(const char*),
                             void (*loadCompleted)(std::int32_t), void (*log)(const char*),
                             void (*error)(const char*), const char* containerId) = nullptr;
        std::uint64_t (*notificationCallback)() = nullptr;
    };

    // The identifier of the game's cloud container.
    static constexpr const char* DefaultContainerId = "iCloud.com.quelmir.game";

    // The process's kernel over the native library, made on first use.
    static iCloudKernel& Instance();

    iCloudKernel(Native native, std::string containerId);
    ~iCloudKernel();
    iCloudKernel(const iCloudKernel&) = delete;
    iCloudKernel& operator=(const iCloudKernel&) = delete;

    // Starts the service (once): its reports come to this kernel from then on.
    void Connect();
    bool HasConnected() const { return hasConnected; }
    // Forgets the connection, the reports kept and those still queued, so that a new login may follow (tests, after
    // quelmirx::cloudDocumentsShutdown). Subscribers stay.
    void Disconnect();
    // Seconds of real time since the connection started (since the start of the application before Connect).
    float TimeSinceConnection() const;

    // Handles the reports that arrived since the last call, in their order. Main thread, once a frame.
    void Update();

    using Subscription = std::uint64_t;
    Subscription SubscribeUserChanged(std::function<void(const std::string&)> handler);
    Subscription SubscribeFilesChanged(std::function<void()> handler);
    Subscription SubscribeLoadCompleted(std::function<void(bool)> handler);
    Subscription SubscribeFileDeleted(std::function<void(const std::string&)> handler);
    Subscription SubscribeUserMessageChanged(std::function<void(const std::string&)> handler);
    // No replay.
    Subscription SubscribeFileStored(std::function<void(const std::string&)> handler);
    void Unsubscribe(Subscription subscription);

    // Report handlers (main thread).
    void OnUserChanged(const std::string& newUserId);
    void OnFilesChanged();
    void OnLoadCompleted(bool didSucceed);
    void OnFileDeleted(const std::string& deletedFilename);
    void OnUserMessage(const std::string& messageStringKey);
    void OnFileStored(const std::string& filename);

    const std::string& UserId() const { return userId; }
    const std::vector<std::string>& DeletedFiles() const { return deletedFiles; }

private:
    template <typename F> struct Handlers {
        std::vector<std::pair<Subscription, F>> list;
    };

    // The native side's callbacks: each copies its text and queues the report for the kernel that connected.
    static void OnUserChangedDelegate(const char* userId);
    static void OnFilesChangedDelegate();
    static void OnLoadCompletedDelegate(std::int32_t didSucceed);
    static void OnFileDeletedDelegate(const char* deletedFilename);
    static void OnUserMessageDelegate(const char* messageStringKey);
    static void OnFileWriteCompletedDelegate(const char* filename);
    static void OnLogMessageDelegate(const char* logMessage);
    static void Post(std::function<void(iCloudKernel&)> report);

    template <typename F> Subscription Add(Handlers<F>& handlers, F handler);
    template <typename F, typename... A> void Raise(const Handlers<F>& handlers, const A&... args);

    Native native;
    std::string containerId;
    bool hasConnected = false;
    double connectionStartTime = 0.0;
    bool haveFilesChanged = false;
    bool hasLoadCompleted = false;
    bool wasLoadSuccessful = false;
    std::string userId;
    bool hasUserChanged = false;
    std::string messageStringKey;
    std::vector<std::string> deletedFiles;

    mutable std::mutex lock; // guards the subscriber lists and the queue of reports
    Subscription nextSubscription = 1;
    Handlers<std::function<void(const std::string&)>> userChanged;
    Handlers<std::function<void()>> filesChanged;
    Handlers<std::function<void(bool)>> loadCompleted;
    Handlers<std::function<void(const std::string&)>> fileDeleted;
    Handlers<std::function<void(const std::string&)>> userMessageChanged;
    Handlers<std::function<void(const std::string&)>> fileStored;
    std::vector<std::function<void(iCloudKernel&)>> reports;
};
