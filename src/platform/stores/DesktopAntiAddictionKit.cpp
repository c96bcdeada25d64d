/*
 * Plays the anti-addiction kit with a queue of timed answers and one worker thread. Calls from the
 * game are recorded, change the state under one mutex and queue their answers through Post; Run
 * takes the earliest answer once it is due and passes it to the handler given to init. Play time
 * is not a running counter but a queued answer due when the limit ends, tagged with its login
 * session so that a later login or logout makes it stale. The mutex is not recursive, so it must
 * be released before Post or Record is called, as both lock it themselves.
 */
#include "platform/stores/DesktopAntiAddictionKit.h"

#include <algorithm>

using namespace AntiAddiction::StandAlone;

namespace {

// login and onResume post the limit under this code and onStop searches the queue for it, so the
// three must agree.
constexpr std::int32_t TimeLimitCode = Code(CallbackCode::CALLBACK_CODE_TIME_LIMIT);

} // namespace

DesktopAntiAddictionKit::DesktopAntiAddictionKit() : DesktopAntiAddictionKit(Settings{}) {}

DesktopAntiAddictionKit::DesktopAntiAddictionKit(Settings kitSettings) : settings(std::move(kitSettings)) {
    // Started in the body, when the members that Run uses have all been constructed.
    worker = std::thread([this] { Run(); });
}

DesktopAntiAddictionKit::~DesktopAntiAddictionKit() {
    {
        // Set under the mutex, so the worker cannot miss the change between testing the flag and
        // going to sleep. Answers still queued are dropped. The join waits for a handler call in
        // progress, so the kit must not be destroyed from its own handler.
        std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    wake.notify_all();
    worker.join();
}

void DesktopAntiAddictionKit::init(const AntiAddictionHandler& kitHandler) {
    std::lock_guard<std::mutex> lock(mutex);
    handler = kitHandler;
    calls.push_back("init");
}

void DesktopAntiAddictionKit::resetFunctionConfig(bool, bool, bool useSdkOnlineTimeLimit) {
    std::lock_guard<std::mutex> lock(mutex);
    onlineTimeLimit = useSdkOnlineTimeLimit;
    calls.push_back("resetFunctionConfig");
}

void DesktopAntiAddictionKit::getFunctionConfig(bool useSdkRealName, bool useSdkPaymentLimit,
                                                bool useSdkOnlineTimeLimit, bool showSwitchAccountButton) {
    std::lock_guard<std::mutex> lock(mutex);
    onlineTimeLimit = useSdkOnlineTimeLimit;
    // The flags are logged as four digits in parameter order: true, false, true, true gives
    // "getFunctionConfig 1011". Of the four, only the online time limit changes what the kit does.
    calls.push_back(std::string("getFunctionConfig ") + (useSdkRealName ? "1" : "0") + (useSdkPaymentLimit ? "1" : "0") +
                    (useSdkOnlineTimeLimit ? "1" : "0") + (showSwitchAccountButton ? "1" : "0"));
}

void DesktopAntiAddictionKit::updateUserType(std::int32_t userType) {
    Record("updateUserType " + std::to_string(userType));
    Post(Code(CallbackCode::CALLBACK_CODE_USER_TYPE_CHANGED), "");
}

void DesktopAntiAddictionKit::logout() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("logout");
    loggedInUser.reset();
    pausedRemaining.reset();
    // A limit still queued for the old session stays there until it is due; Run then drops it
    // because the numbers differ.
    ++session;
}

std::int32_t DesktopAntiAddictionKit::getUserType(const std::string& userId) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("getUserType");
    return static_cast<std::int32_t>(registrations.count(userId) ? AntiAddictionUserType::USER_TYPE_ADULT
                                                                  : AntiAddictionUserType::USER_TYPE_UNKNOWN);
}

void DesktopAntiAddictionKit::checkPayLimit(std::int32_t) {
    Record("checkPayLimit");
    Post(Code(CallbackCode::CALLBACK_CODE_PAY_NO_LIMIT), "");
}

void DesktopAntiAddictionKit::paySuccess(std::int32_t) { Record("paySuccess"); }

std::int32_t DesktopAntiAddictionKit::checkCurrentPayLimit(std::int32_t) {
    Record("checkCurrentPayLimit");
    return 0;
}

void DesktopAntiAddictionKit::checkChatLimit() {
    Record("checkChatLimit");
    Post(Code(CallbackCode::CALLBACK_CODE_CHAT_NO_LIMIT), "");
}

void DesktopAntiAddictionKit::openRealName() {
    std::unique_lock<std::mutex> lock(mutex);
    calls.push_back("openRealName");
    // The window has no user argument, so it registers the user of the last checkLogin; with no
    // check made before, it fails whatever the setting says.
    const bool succeeds = settings.realNameSucceeds && checkingUser.has_value();
    if (succeeds) {
        registrations[*checkingUser] = MakeIdentity();
    }
    lock.unlock();
    Post(Code(CallbackCode::CALLBACK_CODE_OPEN_REAL_NAME), "");
    Post(Code(succeeds ? CallbackCode::CALLBACK_CODE_REAL_NAME_SUCCESS : CallbackCode::CALLBACK_CODE_REAL_NAME_FAIL),
         "");
}

void DesktopAntiAddictionKit::onResume() {
    std::unique_lock<std::mutex> lock(mutex);
    calls.push_back("onResume");
    // Nothing is held back unless onStop found a running limit, so a resume without such a stop
    // leaves the queue alone.
    if (!pausedRemaining) {
        return;
    }
    const Clock::duration remaining = *pausedRemaining;
    pausedRemaining.reset();
    // Read under the same lock as the remainder: if a login or logout comes in before the Post
    // below, the limit is already stale and is not delivered.
    const std::uint64_t current = session;
    lock.unlock();
    Post(TimeLimitCode, "", remaining, current);
}

void DesktopAntiAddictionKit::onStop() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back("onStop");
    const auto limit = std::find_if(answers.begin(), answers.end(),
                                    [this](const Answer& a) { return a.code == TimeLimitCode && a.session == session; });
    if (limit != answers.end()) {
        // The limit leaves the queue and only its remainder is kept. With 60 s allowed and a stop
        // after 20 s, 40 s are kept, and onResume queues the answer 40 s from its own time. A
        // limit already due but not yet delivered is kept as zero, not as a negative time.
        pausedRemaining = std::max(Clock::duration::zero(), limit->due - Clock::now());
        answers.erase(limit);
    }
}

void DesktopAntiAddictionKit::login(const std::string& userId, std::int32_t userType, const std::string&) {
    std::unique_lock<std::mutex> lock(mutex);
    calls.push_back("login " + userId + " " + std::to_string(userType));
    loggedInUser = userId;
    pausedRemaining.reset();
    // The new session makes the limit of an earlier login stale, so logging in again starts a full
    // limit instead of leaving two running.
    const std::uint64_t current = ++session;
    const bool limited = onlineTimeLimit && settings.playTimeLimit.has_value();
    const Clock::duration limit = limited ? Clock::duration(*settings.playTimeLimit) : Clock::duration{};
    lock.unlock();
    // Posted before the limit, so that even with a limit of zero the game hears of the login
    // first.
    Post(Code(CallbackCode::CALLBACK_CODE_ENTER_SUCCESS), "");
    if (limited) {
        Post(TimeLimitCode, "", limit, current);
    }
}

void DesktopAntiAddictionKit::checkLogin(const std::string& userId) {
    std::unique_lock<std::mutex> lock(mutex);
    calls.push_back("checkLogin " + userId);
    checkingUser = userId;
    const auto found = registrations.find(userId);
    const std::string pi = found != registrations.end() ? found->second : "";
    const auto type = found != registrations.end() ? AntiAddictionUserType::USER_TYPE_ADULT
                                                   : AntiAddictionUserType::USER_TYPE_UNKNOWN;
    lock.unlock();
    // The message is user id, type and identity code joined by "+". An unregistered user has no
    // code, so the text then ends in "+".
    Post(Code(CallbackCode::CALLBACK_CODE_CHECKLOGIN_REALCHECK),
         userId + "+" + std::to_string(static_cast<int>(type)) + "+" + pi);
}

void DesktopAntiAddictionKit::saveBizIdAndSku(const std::string&, const std::string&) { Record("saveBizIdAndSku"); }

void DesktopAntiAddictionKit::closeCheckID() { Record("closeCheckID"); }

void DesktopAntiAddictionKit::SetRealNameSucceeds(bool value) {
    std::lock_guard<std::mutex> lock(mutex);
    settings.realNameSucceeds = value;
}

void DesktopAntiAddictionKit::SetPlayTimeLimit(std::optional<std::chrono::milliseconds> value) {
    std::lock_guard<std::mutex> lock(mutex);
    // Read only by login: a limit that is already running keeps its old length.
    settings.playTimeLimit = value;
}

void DesktopAntiAddictionKit::Register(const std::string& userId, const std::string& pi) {
    std::lock_guard<std::mutex> lock(mutex);
    registrations[userId] = pi;
}

// Posted without a session, so a login or logout in between does not drop it.
void DesktopAntiAddictionKit::Deliver(std::int32_t code, const std::string& message) { Post(code, message); }

bool DesktopAntiAddictionKit::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    // Answers due later, such as a running time limit, do not count, or each wait during limited
    // play would time out. The delivering count covers the answer that has left the queue but
    // whose handler has not returned.
    return idle.wait_for(lock, limit, [this] {
        const Clock::time_point now = Clock::now();
        return delivering == 0 &&
               std::none_of(answers.begin(), answers.end(), [now](const Answer& a) { return a.due <= now; });
    });
}

std::vector<std::string> DesktopAntiAddictionKit::Calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
}

bool DesktopAntiAddictionKit::IsInitialised() const {
    std::lock_guard<std::mutex> lock(mutex);
    return handler.has_value();
}

std::optional<std::string> DesktopAntiAddictionKit::LoggedInUser() const {
    std::lock_guard<std::mutex> lock(mutex);
    return loggedInUser;
}

bool DesktopAntiAddictionKit::OnlineTimeLimitEnabled() const {
    std::lock_guard<std::mutex> lock(mutex);
    return onlineTimeLimit;
}

void DesktopAntiAddictionKit::Post(std::int32_t code, std::string message, Clock::duration delay,
                                   std::uint64_t answerSession) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        Answer answer{Clock::now() + delay, code, std::move(message), answerSession};
        // upper_bound puts an answer behind those with the same due time, so equal times are
        // delivered in the order they were posted.
        const auto at = std::upper_bound(answers.begin(), answers.end(), answer.due,
                                         [](Clock::time_point due, const Answer& a) { return due < a.due; });
        answers.insert(at, std::move(answer));
    }
    wake.notify_all();
}

void DesktopAntiAddictionKit::Record(std::string call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
}

void DesktopAntiAddictionKit::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!quitting) {
        if (answers.empty()) {
            idle.notify_all();
            wake.wait(lock, [this] { return quitting || !answers.empty(); });
            continue;
        }
        // The wait also ends when Post adds an answer, which may be due sooner than this one, so
        // the loop looks at the front again instead of delivering straight after waking.
        if (answers.front().due > Clock::now()) {
            idle.notify_all();
            wake.wait_until(lock, answers.front().due);
            continue;
        }
        Answer answer = std::move(answers.front());
        answers.erase(answers.begin());
        if (answer.session != 0 && answer.session != session) {
            continue; // a time limit of a login that has ended
        }
        // The answer has left the queue by now, so one that falls due before init is lost and is
        // not kept for later.
        if (!handler) {
            continue; // nothing registered yet: the kit has nobody to tell
        }
        // The handler is copied and called with the mutex released, so it may call back into the
        // kit, for example login from the answer to checkLogin, without a deadlock.
        const AntiAddictionHandler target = *handler;
        ++delivering;
        lock.unlock();
        const KitValue args[] = {answer.code, answer.message};
        target.Invoke(AntiAddictionHandler::ResultMethodName, args);
        lock.lock();
        --delivering;
    }
    idle.notify_all();
}

std::string DesktopAntiAddictionKit::MakeIdentity() {
    // A made-up code of the desktop kit's own, one per registration of the run; never the placeholder device id.
    ++identitiesMade;
    return "desktop-" + std::to_string(identitiesMade);
}
