/*
 * Forwards the game's calls to the kit on the caller's thread and brings the kit's answers back
 * through a queue shared by the two sides. A kit callback passes through Invoke, which checks its
 * name and arguments, then through the closure made in init, which appends it under the mutex.
 * DeliverResults later takes the whole batch and runs the game callback with the mutex released.
 */
#include "platform/stores/AntiAddiction.h"

namespace AntiAddiction::StandAlone {

bool AntiAddictionHandler::Invoke(std::string_view methodName, std::span<const KitValue> args) const {
    if (methodName != ResultMethodName || args.size() < 2) {
        return false;
    }
    // get_if matches the exact alternative, so a bool in the first place is refused rather than
    // converted to a code. Arguments after the second are ignored.
    const auto* code = std::get_if<std::int32_t>(&args[0]);
    const auto* message = std::get_if<std::string>(&args[1]);
    if (code == nullptr || message == nullptr || !onAntiAddictionResult) {
        return false;
    }
    onAntiAddictionResult(*code, *message);
    return true;
}

AntiAddiction::AntiAddiction(IAntiAddictionKit& kitToUse)
    : kit(kitToUse), queue(std::make_shared<ResultQueue>()) {}

AntiAddiction::~AntiAddiction() = default;

// A repeated call replaces the callback but keeps the queue, so results still waiting go to the
// new one.
void AntiAddiction::init(ResultCallback resultCallback) {
    sdkInited = true;
    callback = std::move(resultCallback);
    Bind();
    // The handler holds the queue, not the bridge: it only appends, whatever thread the kit calls it on.
    std::weak_ptr<ResultQueue> target = queue;
    kit.init(AntiAddictionHandler([target](std::int32_t code, const std::string& message) {
        // The capture is weak, so after the bridge is destroyed lock() gives null and the result
        // is dropped. While it succeeds, the local shared_ptr keeps the mutex alive until the
        // append is done.
        if (std::shared_ptr<ResultQueue> results = target.lock()) {
            std::lock_guard<std::mutex> lock(results->mutex);
            results->results.push_back({code, message});
        }
    }));
}

void AntiAddiction::fuctionConfig(bool useSdkRealName, bool useSdkPaymentLimit, bool useSdkOnlineTimeLimit) {
    kit.resetFunctionConfig(useSdkRealName, useSdkPaymentLimit, useSdkOnlineTimeLimit);
}

void AntiAddiction::fuctionConfig(const AntiAddictionConfig& config) {
    if (!sdkInited) {
        Bind();
    }
    // Despite its name, this kit call returns nothing; it hands the four options over.
    kit.getFunctionConfig(config.useSdkRealName(), config.useSdkPaymentLimit(), config.useSdkOnlineTimeLimit(),
                          config.showSwitchAccountButton());
}

void AntiAddiction::updateUserType(std::int32_t userType) { kit.updateUserType(userType); }
void AntiAddiction::logout() { kit.logout(); }
std::int32_t AntiAddiction::getUserType(const std::string& userId) { return kit.getUserType(userId); }
void AntiAddiction::checkPayLimit(std::int32_t price) { kit.checkPayLimit(price); }
void AntiAddiction::paySuccess(std::int32_t price) { kit.paySuccess(price); }
std::int32_t AntiAddiction::checkPayLimitSync(std::int32_t price) { return kit.checkCurrentPayLimit(price); }
void AntiAddiction::checkChatLimit() { kit.checkChatLimit(); }
void AntiAddiction::openRealName() { kit.openRealName(); }

// Before init the call is dropped, not kept for later; onStop does the same.
void AntiAddiction::onResume() {
    if (sdkInited) {
        kit.onResume();
    }
}

void AntiAddiction::onStop() {
    if (sdkInited) {
        kit.onStop();
    }
}

void AntiAddiction::login(const std::string& userId, std::int32_t userType, const std::string& pi) {
    kit.login(userId, userType, pi);
}
void AntiAddiction::checkLogin(const std::string& userId) { kit.checkLogin(userId); }
void AntiAddiction::saveBizIdAndSku(const std::string& bizId, const std::string& sku) {
    kit.saveBizIdAndSku(bizId, sku);
}
void AntiAddiction::closeCheckID() { kit.closeCheckID(); }
void AntiAddiction::logCurrentUserInfo() { kit.logCurrentUserInfo(); }

int AntiAddiction::DeliverResults() {
    // If a callback threw last time, the clear at the end was skipped; without this one the swap
    // would put old results back in the queue.
    delivering.clear();
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        if (queue->results.empty()) {
            return 0;
        }
        // Swapping keeps the lock short, and lets a callback make the kit append again without
        // deadlock. With three results queued and a fourth arriving during delivery, this call
        // returns 3 and one stays pending.
        std::swap(delivering, queue->results);
    }
    int delivered = 0;
    for (const ResultQueue::Result& result : delivering) {
        if (callback) {
            callback(result.code, result.message);
        }
        // Counts the result even when the callback is empty and it is discarded.
        ++delivered;
    }
    delivering.clear();
    return delivered;
}

int AntiAddiction::PendingResults() const {
    std::lock_guard<std::mutex> lock(queue->mutex);
    return static_cast<int>(queue->results.size());
}

} // namespace AntiAddiction::StandAlone
