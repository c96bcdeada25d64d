#pragma once
// The game's thin bridge to the anti-addiction kit, the publisher's library that applies the rules for minors:
// real-name registration, a limit on online play time, limits on payments and chat, and its own windows for
// all of these. `AntiAddiction` forwards each operation to the kit (IAntiAddictionKit, below); the kit answers
// through one result callback, (int code, string message), with the codes of `CallbackCode`.
//
// The kit calls back on a thread of its own. The bridge never runs game code there: `AntiAddictionHandler`
// only appends each result to a locked queue, and `DeliverResults`, called once a frame on the main thread,
// hands them to the game callback in the order they came.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace AntiAddiction::StandAlone {

enum class AntiAddictionUserType : std::int32_t {
    USER_TYPE_UNKNOWN = 0,
    USER_TYPE_CHILD = 1,
    USER_TYPE_TEEN = 2,
    USER_TYPE_YOUNG = 3,
    USER_TYPE_ADULT = 4
};

// The result codes the kit delivers.
enum class CallbackCode : std::int32_t {
    CALLBACK_CODE_ENTER_SUCCESS = 500,
    CALLBACK_CODE_SWITCH_ACCOUNT = 1000,
    CALLBACK_CODE_REAL_NAME_SUCCESS = 1010,
    CALLBACK_CODE_REAL_NAME_FAIL = 1015,
    CALLBACK_CODE_PAY_NO_LIMIT = 1020,
    CALLBACK_CODE_PAY_LIMIT = 1025,
    CALLBACK_CODE_TIME_LIMIT = 1030,
    CALLBACK_CODE_OPEN_REAL_NAME = 1060,
    CALLBACK_CODE_CHAT_NO_LIMIT = 1080,
    CALLBACK_CODE_CHAT_LIMIT = 1090,
    CALLBACK_CODE_USER_TYPE_CHANGED = 1500,
    CALLBACK_CODE_AAT_WINDOW_SHOWN = 2000,
    CALLBACK_CODE_AAK_WINDOW_DISMISS = 2500,
    // The message is "userId+userType+pi", pi being the player's real-name identity code (blank when none).
    CALLBACK_CODE_CHECKLOGIN_REALCHECK = 3001
};

constexpr std::int32_t Code(CallbackCode code) { return static_cast<std::int32_t>(code); }

using ResultCallback = std::function<void(std::int32_t code, const std::string& message)>;

// The kit's four function options; made only by its builder.
class AntiAddictionConfig {
public:
    class Builder {
    public:
        Builder& UseSdkRealName(bool value) {
            useSdkRealName = value;
            return *this;
        }
        Builder& UseSdkPaymentLimit(bool value) {
            useSdkPaymentLimit = value;
            return *this;
        }
        Builder& UseSdkOnlineTimeLimit(bool value) {
            useSdkOnlineTimeLimit = value;
            return *this;
        }
        Builder& ShowSwitchAccountButton(bool value) {
            showSwitchAccountButton = value;
            return *this;
        }
        AntiAddictionConfig Build() const { return AntiAddictionConfig(*this); }

    private:
        friend class AntiAddictionConfig;
        bool useSdkRealName = false;
        bool useSdkPaymentLimit = false;
        bool useSdkOnlineTimeLimit = false;
        bool showSwitchAccountButton = false;
    };

    bool useSdkRealName() const { return realName; }
    bool useSdkPaymentLimit() const { return paymentLimit; }
    bool useSdkOnlineTimeLimit() const { return onlineTimeLimit; }
    bool showSwitchAccountButton() const { return switchAccountButton; }

private:
    explicit AntiAddictionConfig(const Builder& builder)
        : realName(builder.useSdkRealName), paymentLimit(builder.useSdkPaymentLimit),
          onlineTimeLimit(builder.useSdkOnlineTimeLimit), switchAccountButton(builder.showSwitchAccountButton) {}

    bool realName;
    bool paymentLimit;
    bool onlineTimeLimit;
    bool switchAccountButton;
};

// A value passed to or from the kit's proxy.
using KitValue = std::variant<std::int32_t, bool, std::string>;

// The proxy the kit calls back: under "onAntiAddictionResult"(int code, String message) it hands the pair on;
// any other call (or one whose arguments are not an int and a string) is answered with nothing and ignored.
// May be called on any thread; `onAntiAddictionResult` must be safe there.
class AntiAddictionHandler {
public:
    static constexpr const char* InterfaceName = "com.antiaddiction.sdk.AntiAddictionKit$AntiAddictionCallback";
    static constexpr const char* ResultMethodName = "onAntiAddictionResult";

    explicit AntiAddictionHandler(ResultCallback callback) : onAntiAddictionResult(std::move(callback)) {}

    // True when the call was the result method and reached the callback.
    bool Invoke(std::string_view methodName, std::span<const KitValue> args) const;

private:
    ResultCallback onAntiAddictionResult;
};

// The kit itself. The operations named after the kit's Android class methods are the ones the Android library
// answers; the last group (login check, login, business ids, id check, user info) is answered only by the
// kit's native plug-in, and does nothing by default, as the Android library does. A kit may call the handler
// from any thread, at any time after `init`.
class IAntiAddictionKit {
public:
    static constexpr const char* AndroidClassName = "com.antiaddiction.sdk.AntiAddictionKit";

    virtual ~IAntiAddictionKit() = default;

    // The kit keeps its own copy of the handler.
    virtual void init(const AntiAddictionHandler& handler) = 0;
    virtual void resetFunctionConfig(bool useSdkRealName, bool useSdkPaymentLimit, bool useSdkOnlineTimeLimit) = 0;
    // The kit's option object, set one option after the other in this order.
    virtual void getFunctionConfig(bool useSdkRealName, bool useSdkPaymentLimit, bool useSdkOnlineTimeLimit,
                                   bool showSwitchAccountButton) = 0;
    virtual void updateUserType(std::int32_t userType) = 0;
    virtual void logout() = 0;
    virtual std::int32_t getUserType(const std::string& userId) = 0;
    virtual void checkPayLimit(std::int32_t price) = 0;
    virtual void paySuccess(std::int32_t price) = 0;
    virtual std::int32_t checkCurrentPayLimit(std::int32_t price) = 0;
    virtual void checkChatLimit() = 0;
    virtual void openRealName() = 0;
    virtual void onResume() = 0;
    virtual void onStop() = 0;

    virtual void login(const std::string& userId, std::int32_t userType, const std::string& pi) {
        (void)userId, (void)userType, (void)pi;
    }
    virtual void checkLogin(const std::string& userId) { (void)userId; }
    virtual void saveBizIdAndSku(const std::string& bizId, const std::string& sku) { (void)bizId, (void)sku; }
    virtual void closeCheckID() {}
    virtual void logCurrentUserInfo() {}
};

// The bridge. One per platform object; main thread only, except for the handler it gives the kit.
class AntiAddiction {
public:
    // The kit's fixed placeholder device id. It is the same on every device: never an identity.
    static constexpr const char* PlaceholderDeviceId = "123456";

    // `kit` is not owned and outlives the bridge; it is given the handler only by `init`.
    explicit AntiAddiction(IAntiAddictionKit& kit);
    ~AntiAddiction();
    AntiAddiction(const AntiAddiction&) = delete;
    AntiAddiction& operator=(const AntiAddiction&) = delete;

    // Registers the proxy with the kit; `callback` hears every result, on the main thread, in DeliverResults.
    void init(ResultCallback callback);
    void fuctionConfig(bool useSdkRealName, bool useSdkPaymentLimit, bool useSdkOnlineTimeLimit);
    void fuctionConfig(const AntiAddictionConfig& config);
    void updateUserType(std::int32_t userType);
    void logout();
    std::int32_t getUserType(const std::string& userId);
    void checkPayLimit(std::int32_t price);
    void paySuccess(std::int32_t price);
    std::int32_t checkPayLimitSync(std::int32_t price);
    void checkChatLimit();
    void openRealName();
    // Only once `init` has run.
    void onResume();
    void onStop();
    // Answered only by a kit with the native plug-in.
    void login(const std::string& userId, std::int32_t userType, const std::string& pi);
    void checkLogin(const std::string& userId);
    void saveBizIdAndSku(const std::string& bizId, const std::string& sku);
    void closeCheckID();
    void logCurrentUserInfo();
    static std::string getDeviceId() { return PlaceholderDeviceId; }

    bool SdkInited() const { return sdkInited; }
    // Whether the kit's class has been bound (by init, or by the option object's configuration).
    bool HasClassHandle() const { return hasClassHandle; }

    // Main thread, once a frame: hands the results that arrived since the last call to the callback, oldest
    // first. Results that arrive while it runs wait for the next call. Answers how many were handed on.
    int DeliverResults();
    int PendingResults() const;

private:
    // Shared with the handler the kit holds, so that a late call from the kit after the bridge is gone is
    // harmless.
    struct ResultQueue {
        struct Result {
            std::int32_t code;
            std::string message;
        };
        std::mutex mutex;
        std::vector<Result> results; // guarded by mutex; filled on the kit's thread
    };
    void Bind() { hasClassHandle = true; }

    IAntiAddictionKit& kit;
    bool sdkInited = false;
    bool hasClassHandle = false;
    ResultCallback callback;
    std::shared_ptr<ResultQueue> queue;
    std::vector<ResultQueue::Result> delivering; // main thread only; swapped with the queue's results
};

} // namespace AntiAddiction::StandAlone
