/*
 * Fetches a list of messages, keeps those that suit this player and shows one as a notification.
 * LoadMessages starts the request, PollRequest picks up the reply, and ProcessReply passes each
 * entry through Message::FromJSON. The first menu entry after a game starts a delay, and Update
 * shows the front message when it runs out. Update has to be called regularly, as it drives both
 * the request and the delay.
 */
#include "ingame/MessageSystem.h"

#include "base/Debug.h"
#include "base/JSONTree.h"
#include "engine/HttpClient.h"
#include "ingame/NotificationSystem.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <chrono>

namespace {

// An integer member as 64 bits; `fallback` when absent or not an integer.
std::int64_t Integer64(const JSON::Dictionary& json, std::string_view key, std::int64_t fallback) {
    const JSON::Tree* node = json.Item(key).Raw();
    if (node == nullptr || !node->is_number_integer()) {
        return fallback;
    }
    // Unsigned numbers count as integers too, and one above INT64_MAX would turn negative in the
    // cast, so it gives the fallback.
    if (node->is_number_unsigned()) {
        const auto value = node->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(INT64_MAX) ? fallback : static_cast<std::int64_t>(value);
    }
    return node->get<std::int64_t>();
}

} // namespace

MessageSystem::MessageSystem() {
    LocaleDatabase::Instance().AddLocalizedObject(*this);
    GameEntry::InstallListener(this);
}

MessageSystem::~MessageSystem() {
    // Another listener may have been installed since, and that one must stay.
    if (GameEntry::InstalledListener() == this) {
        GameEntry::InstallListener(nullptr);
    }
}

MessageSystem& MessageSystem::Instance() {
    static MessageSystem system;
    return system;
}

std::optional<MessageSystem::Message> MessageSystem::Message::FromJSON(const JSON::Dictionary& json, std::int64_t now) {
    const std::int64_t id = Integer64(json, "id", -1);
    // The range is tested before the cast to int, so an oversized id cannot wrap round to another
    // message's id. -1 doubles as the mark of a missing id and is refused.
    if (id < INT32_MIN || id > INT32_MAX || id == -1 ||
        Profile::Instance().HasMessageBeenViewed(static_cast<int>(id))) {
        return std::nullopt;
    }
    // Times are in Unix seconds, and -1 leaves that side open. Both ends are inclusive: with start
    // 100 and end 200, 100 and 200 pass while 99 and 201 do not.
    const std::int64_t start = Integer64(json, "start", -1);
    if (start != -1 && now < start) {
        return std::nullopt;
    }
    const std::int64_t end = Integer64(json, "end", -1);
    if (end != -1 && end < now) {
        return std::nullopt;
    }
    // Without a platforms list the message is for all platforms; an empty list matches none.
    if (std::optional<JSON::Array> platforms = json.GetArray("platforms")) {
        const std::string& platformId = Platform::Instance().Id();
        bool named = false;
        for (int i = 0; i < platforms->Count() && !named; ++i) {
            named = platforms->GetString(i) == platformId;
        }
        if (!named) {
            return std::nullopt;
        }
    }
    std::optional<JSON::Dictionary> text = json.GetDictionary("text");
    if (!text) {
        return std::nullopt;
    }
    LocaleDatabase& locales = LocaleDatabase::Instance();
    std::shared_ptr<const Locale> locale;
    // The game's current language comes first and the platform's is the fallback. A message with
    // text in neither is dropped.
    std::optional<std::string> localeId = locales.CurrentLocaleId();
    if (localeId && text->ContainsKey(*localeId)) {
        locale = locales.GetLocale(*localeId);
    } else {
        localeId = Platform::Instance().LocaleId();
        if (localeId->empty() || !text->ContainsKey(*localeId)) {
            return std::nullopt;
        }
        locale = locales.GetLocale(*localeId);
    }
    std::optional<std::string> body = text->GetString(*localeId);
    if (!locale || !body) {
        return std::nullopt;
    }
    Message message;
    message.Id = static_cast<int>(id);
    message.Text = LocalizedString(std::move(locale), std::move(*body));
    message.IsUrgent = json.ContainsKey("urgent") && json.GetBool("urgent");
    message.Link = json.GetString("link").value_or(std::string());
    return message;
}

std::string MessageSystem::Url() const {
    return HttpClient::Endpoint(baseAddress, Path);
}

void MessageSystem::SetTimeouts(long connectMs, long totalMs) {
    connectTimeoutMs = connectMs;
    totalTimeoutMs = totalMs;
}

void MessageSystem::LoadMessages() {
    // The old messages go even when no new fetch starts. During a running fetch no second one is
    // needed after a language change, since FromJSON reads the language only when the reply
    // arrives.
    messages.clear();
    if (baseAddress.empty() || waitingOnFetch) {
        return;
    }
    if (!client) {
        client = std::make_unique<HttpClient>();
    }
    HttpClient::Options options;
    options.connectTimeoutMs = connectTimeoutMs;
    options.totalTimeoutMs = totalTimeoutMs;
    options.maxReplyBytes = MaxReplyBytes;
    waitingOnFetch = true;
    request = client->Get(Url(), options);
    PollRequest();
}

void MessageSystem::PollRequest() {
    if (!request) {
        return;
    }
    if (!request->IsDone()) {
        client->Poll();
        if (!request->IsDone()) {
            return;
        }
    }
    // The request and the flag are cleared before the outcome is looked at, so a failed fetch does
    // not block the next LoadMessages.
    std::shared_ptr<HttpRequest> finished = std::move(request);
    request.reset();
    waitingOnFetch = false;
    if (finished->GetState() != HttpRequest::State::Done) {
        Veldra::Debug::Log("MessageSystem: Could not fetch the messages from {0}: {1}", finished->Url(),
                           finished->Error());
        return;
    }
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (!ProcessReply(finished->Text(), now)) {
        Veldra::Debug::Log("MessageSystem: The reply from {0} holds no list of messages.", finished->Url());
    }
}

// Returns false only when the reply has no messages array. Entries that are malformed or filtered
// out are skipped without failing the rest, and accepted ones are appended in the reply's order.
bool MessageSystem::ProcessReply(std::string_view replyText, std::int64_t now) {
    std::optional<JSON::Dictionary> root = JSON::ToDictionary(JSON::LoadFromStringQuietly(replyText));
    if (!root) {
        return false;
    }
    std::optional<JSON::Array> list = root->GetArray("messages");
    if (!list) {
        return false;
    }
    for (int i = 0; i < list->Count(); ++i) {
        if (std::optional<JSON::Dictionary> element = list->GetDictionary(i)) {
            if (std::optional<Message> message = Message::FromJSON(*element, now)) {
                messages.push_back(std::move(*message));
            }
        }
    }
    return true;
}

void MessageSystem::OnEnterMenu() {
    if (!enteredGame || enteredMenu) {
        return;
    }
    // Set even when no messages are there yet, so a reply that comes after this first return to
    // the menu starts no delay.
    enteredMenu = true;
    if (!messages.empty()) {
        timeTillMessage = MessageDelay;
    }
}

void MessageSystem::Update(float deltaTime) {
    PollRequest();
    if (timeTillMessage <= 0.0f) {
        return;
    }
    timeTillMessage -= deltaTime;
    // A reload during the delay may have emptied the list; the delay is then used up and nothing
    // is shown.
    if (timeTillMessage > 0.0f || messages.empty()) {
        return;
    }
    Message message = std::move(messages.front());
    messages.erase(messages.begin());
    NotificationSystem::Instance().AddNotification(message.Text, NotificationSystem::Position::BOTTOM_LEFT,
                                                   message.Link);
    // Saved as soon as it is shown, so that FromJSON filters this id out of later replies.
    Profile::Instance().MessageViewed(message.Id);
    Profile::Instance().Save();
}

void MessageSystem::HandleLocaleChanged(const Locale&) {
    // Each message keeps its text in one language only, so a change of language needs a new fetch.
    LoadMessages();
}

void MessageSystem::Reset() {
    request.reset();
    client.reset();
    // With an empty address LoadMessages starts no request until another one is set.
    baseAddress.clear();
    connectTimeoutMs = ConnectTimeoutMs;
    totalTimeoutMs = TotalTimeoutMs;
    messages.clear();
    waitingOnFetch = false;
    enteredGame = false;
    enteredMenu = false;
    timeTillMessage = -1.0f;
}
