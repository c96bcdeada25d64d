/*
 * Drives the anti-addiction kit for the China edition and turns its answers into the sub-profile
 * signals of Platform. Start registers the handler and configures the kit; afterwards Update
 * delivers the answers to onAntiAddictionHandler. A sub-profile login begins with checkLogin,
 * whose answer reaches HandleLoginCheck; that logs in with the identity received, moves to another
 * saved sub-profile, or asks for the real name. A later enter-success result then decides between
 * created, edited and logged in. The reachedTimeLimit flag links these steps: while it is set,
 * login check answers are dropped, until the next login request clears it.
 */
#include "platform/stores/GameCenterChinaPlatform.h"

#include "base/Debug.h"

#include <chrono>
#include <cctype>
#include <ctime>
#include <random>

using namespace AntiAddiction::StandAlone;

namespace {

// True for an empty text as well, so a missing code and one made of spaces are treated alike. The
// cast matters because isspace is undefined for negative char values, which the bytes of UTF-8
// text can be.
bool IsBlank(const std::string& text) {
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Accepts an optional sign and decimal digits, nothing else: no spaces and no lone sign. Eleven
// characters are enough for "-2147483648", and that cap also keeps the 64-bit sum from
// overflowing, so the range check can come last. "2147483648" passes the loop and is then refused
// by that check.
std::optional<std::int32_t> ParseInt32(const std::string& text) {
    if (text.empty() || text.size() > 11) {
        return std::nullopt;
    }
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') {
        i = 1;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string LocalDateTime() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The format yields 19 characters for a four-digit year, well within the buffer; strftime
    // returns the length without the terminator, which is what the string constructor needs.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

// The kit the platform falls back on when none is given: it answers nothing, as the Android library does for
// the login check.
class SilentKit final : public IAntiAddictionKit {
public:
    void init(const AntiAddictionHandler&) override {}
    void resetFunctionConfig(bool, bool, bool) override {}
    void getFunctionConfig(bool, bool, bool, bool) override {}
    void updateUserType(std::int32_t) override {}
    void logout() override {}
    std::int32_t getUserType(const std::string&) override { return 0; }
    void checkPayLimit(std::int32_t) override {}
    void paySuccess(std::int32_t) override {}
    std::int32_t checkCurrentPayLimit(std::int32_t) override { return 0; }
    void checkChatLimit() override {}
    void openRealName() override {}
    void onResume() override {}
    void onStop() override {}
};

// The fallback is one static object shared by every platform without a kit. That works because it
// holds no state, and it keeps the returned reference valid after the call.
IAntiAddictionKit& KitOf(const GameCenterChinaPlatform::ChinaOptions& china) {
    static SilentKit silent;
    return china.kit != nullptr ? *china.kit : silent;
}

} // namespace

// KitOf reads the member china, since chinaOptions has already been moved from. This depends on
// china being declared before antiAddiction in the class: members are initialised in declaration
// order, whatever the order written here.
GameCenterChinaPlatform::GameCenterChinaPlatform(Options platformOptions, Device phone, StoreServices storeServices,
                                                 ChinaOptions chinaOptions)
    : GameCenterPlatform(std::move(platformOptions), std::move(phone), std::move(storeServices)),
      china(std::move(chinaOptions)), antiAddiction(KitOf(china)) {}

GameCenterChinaPlatform::~GameCenterChinaPlatform() = default;

// The kit is bound and configured before the base start, and stays so even if that returns false;
// the result is the base's alone. The handler captures this, so it must not be called once the
// platform is gone.
bool GameCenterChinaPlatform::Start() {
    onAntiAddictionResult = [this](std::int32_t code, const std::string& msg) { onAntiAddictionHandler(code, msg); };
    antiAddiction.init(onAntiAddictionResult);
    antiAddiction.saveBizIdAndSku(china.businessId, china.sku);
    config = AntiAddictionConfig::Builder()
                 .UseSdkRealName(true)
                 .UseSdkPaymentLimit(true)
                 .UseSdkOnlineTimeLimit(true)
                 .ShowSwitchAccountButton(false)
                 .Build();
    antiAddiction.fuctionConfig(*config);
    antiAddiction.closeCheckID();
    return GameCenterPlatform::Start();
}

void GameCenterChinaPlatform::Update() {
    GameCenterPlatform::Update();
    // Delivered from here and not from the base update, which returns early while the store is not
    // started; the kit's results are therefore handled even when Game Center is unavailable.
    antiAddiction.DeliverResults();
}

void GameCenterChinaPlatform::OnActiveChange(bool isActive) {
    Platform::OnActiveChange(isActive);
    if (isActive) {
        antiAddiction.onResume();
    } else {
        antiAddiction.onStop();
    }
}

// Clears the time limit first, because HandleLoginCheck drops answers while it is set and the new
// login would get nowhere. The start signal goes out before the request, so it precedes the end
// signal that the answer brings.
void GameCenterChinaPlatform::OnAntiAddictionProfileLogin(const std::string& aaProfileId) {
    reachedTimeLimit = false;
    OnAaAsyncFunctionStart();
    antiAddiction.checkLogin(aaProfileId);
}

void GameCenterChinaPlatform::AntiAddictionLogout() { antiAddiction.logout(); }

void GameCenterChinaPlatform::AttemptCreateNewProfile() {
    if (aaProfiles == nullptr) {
        Veldra::Debug::LogWarning("GameCenterChinaPlatform: No sub-profiles to create one in.");
        return;
    }
    aaProfiles->CreateAndSelect(NewGuid());
}

std::string GameCenterChinaPlatform::NewGuid() {
    // A version-4 GUID in its 36-character text form.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uint8_t bytes[16];
    // Two 64-bit draws fill the 16 bytes, eight from each, lowest byte first.
    for (int i = 0; i < 16; i += 8) {
        const std::uint64_t value = generator();
        for (int b = 0; b < 8; ++b) {
            bytes[i + b] = static_cast<std::uint8_t>(value >> (b * 8));
        }
    }
    // Byte 6 gets the version digit 4 in its high half and byte 8 the variant bits 10 at its top;
    // the other bits stay random. For example 0xd7 in byte 6 becomes 0x47, and 0x5c in byte 8
    // becomes 0x9c.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits: 32 digits and 4
        // hyphens make the 36 characters reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += Hex[bytes[i] >> 4];
        text += Hex[bytes[i] & 0x0f];
    }
    return text;
}

// Most codes just record a status text for CallbackStatus. Entering the game and both real-name
// results also end the asynchronous wait, and the time limit raises its own signal. A login check
// leaves callbackStatus alone and is passed to HandleLoginCheck.
void GameCenterChinaPlatform::onAntiAddictionHandler(std::int32_t resultCode, const std::string& msg) {
    // The message of a login check holds the player's real-name identity: only the code goes to the log.
    Veldra::Debug::Log("GameCenterChinaPlatform: The anti-addiction kit answered {0}.", resultCode);
    const std::optional<IAaProfiles::Entry> active = aaProfiles ? aaProfiles->Active() : std::nullopt;
    auto status = [&](const char* text) { callbackStatus = std::string(text) + " msg: " + msg; };
    switch (static_cast<CallbackCode>(resultCode)) {
    case CallbackCode::CALLBACK_CODE_ENTER_SUCCESS:
        status("Successfully Entered Game");
        if (!active) {
            Veldra::Debug::LogWarning("GameCenterChinaPlatform: The kit let a player in with no sub-profile active.");
        } else if (!active->isSaved) {
            OnAaProfileCreated();
        } else if (active->isEditing) {
            OnAaProfileEdit();
        } else {
            OnAaProfileLogin();
        }
        // Ends the wait even with no sub-profile active, so that the screen does not stay blocked.
        OnAaAsyncFunctionEnd();
        return;
    case CallbackCode::CALLBACK_CODE_SWITCH_ACCOUNT:
        status("Click to Switch Account");
        return;
    case CallbackCode::CALLBACK_CODE_REAL_NAME_SUCCESS:
        status("Real Name Success");
        // An unsaved sub-profile is logged out and in again under the same id, so that a new login
        // check runs now that the real name has been given. A saved one needs no second round.
        if (active && !active->isSaved) {
            const std::string profileId = active->id;
            AntiAddictionLogout();
            OnAntiAddictionProfileLogin(profileId);
        }
        OnAaAsyncFunctionEnd();
        return;
    case CallbackCode::CALLBACK_CODE_REAL_NAME_FAIL:
        status("Real Name Fail");
        OnAaAsyncFunctionEnd();
        return;
    case CallbackCode::CALLBACK_CODE_PAY_NO_LIMIT:
        status("Unlimited Payment");
        return;
    case CallbackCode::CALLBACK_CODE_PAY_LIMIT:
        status("Restricted Payment");
        return;
    case CallbackCode::CALLBACK_CODE_TIME_LIMIT:
        status("Time Limit Reached");
        // Set before the signal goes out, so that a listener asking ReachedTimeLimit already gets
        // true.
        reachedTimeLimit = true;
        OnAaTimeLimitReached();
        return;
    case CallbackCode::CALLBACK_CODE_OPEN_REAL_NAME:
        status("Open Real Name Window");
        return;
    case CallbackCode::CALLBACK_CODE_CHAT_NO_LIMIT:
        status("Unlimited Chat");
        return;
    case CallbackCode::CALLBACK_CODE_USER_TYPE_CHANGED:
        status("User Type Changed");
        return;
    case CallbackCode::CALLBACK_CODE_AAT_WINDOW_SHOWN:
        status("SDK Window Shown");
        return;
    case CallbackCode::CALLBACK_CODE_AAK_WINDOW_DISMISS:
        status("SDK Window Dismissed");
        return;
    case CallbackCode::CALLBACK_CODE_CHECKLOGIN_REALCHECK:
        HandleLoginCheck(msg);
        return;
    default:
        callbackStatus = "Unknown result code: " + std::to_string(resultCode) + " msg: " + msg;
        return;
    }
}

void GameCenterChinaPlatform::HandleLoginCheck(const std::string& msg) {
    if (reachedTimeLimit) {
        return;
    }
    const std::optional<IAaProfiles::Entry> active = aaProfiles ? aaProfiles->Active() : std::nullopt;
    if (!active) {
        Veldra::Debug::LogWarning("GameCenterChinaPlatform: A login check came with no sub-profile active; ignored.");
        return;
    }
    // "userId+userType+pi"; a message without its three fields or with a user type that is no integer is
    // refused, and the wait it was part of ends so that the screen is usable again.
    const std::size_t first = msg.find('+');
    // Only the first two plus signs separate fields; later ones stay in the last field. In
    // "u17+2+ab" they are at 3 and 5, so the user type is the one character from 4, "2", and the
    // rest from 6 is "ab". "u17+2" has no second sign and is refused, while "u17+2+" passes with
    // an empty code.
    const std::size_t second = first == std::string::npos ? std::string::npos : msg.find('+', first + 1);
    const std::optional<std::int32_t> userType =
        second == std::string::npos ? std::nullopt : ParseInt32(msg.substr(first + 1, second - first - 1));
    if (!userType) {
        Veldra::Debug::LogWarning("GameCenterChinaPlatform: A login check answer is not in the kit's form; ignored.");
        OnAaAsyncFunctionEnd();
        return;
    }
    last3001Msg = LocalDateTime() + ": " + msg;
    const std::string userId = msg.substr(0, first);
    const std::string pi = msg.substr(second + 1);
    // A blank code names nobody: it never moves the login to a sub-profile stored without one.
    for (const IAaProfiles::Entry& saved : IsBlank(pi) ? std::vector<IAaProfiles::Entry>{} : aaProfiles->Saved()) {
        // The active sub-profile is skipped, so a saved one that meets its own code goes on to the
        // login below instead of being selected again.
        if (saved.id != active->id && saved.realNameId && *saved.realNameId == pi) {
            aaProfiles->Select(saved.id);
            // The identity belongs to the sub-profile just selected, so this answer must not also
            // log the former one in.
            return;
        }
    }
    // A blank code is enough for a saved sub-profile, which logs in with it. An unsaved one needs
    // a code, which is stored on it before the login; without one the real-name window opens
    // instead. A saved sub-profile keeps the code it has.
    if (!IsBlank(pi) || active->isSaved) {
        if (!active->isSaved) {
            aaProfiles->SetActiveRealNameId(pi);
        }
        antiAddiction.login(userId, *userType, pi);
    } else {
        antiAddiction.openRealName();
    }
}
