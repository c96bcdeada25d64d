#include "ingame/MessageSystem.h"

#include "base/Debug.h"
#include "base/JSONTree.h"
#include "ingame/NotificationSystem.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

namespace {

// An integer member as 64 bits; `fallback` when absent or not an integer.
std::int64_t Integer64(const JSON::Dictionary& json, std::string_view key, std::int64_t fallback) {
    const JSON::Tree* node = json.Item(key).Raw();
    if (node == nullptr || !node->is_number_integer()) {
        return fallback;
    }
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
    if (id < INT32_MIN || id > INT32_MAX || id == -1 ||
        Profile::Instance().HasMessageBeenViewed(static_cast<int>(id))) {
        return std::nullopt;
    }
    const std::int64_t start = Integer64(json, "start", -1);
    if (start != -1 && now < start) {
        return std::nullopt;
    }
    const std::int64_t end = Integer64(json, "end", -1);
    if (end != -1 && end < now) {
        return std::nullopt;
    }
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

void MessageSystem::LoadMessages() {
    messages.clear();
}

void MessageSystem::ProcessReply(std::string_view replyText, std::int64_t now) {
    std::optional<JSON::Dictionary> root = JSON::ToDictionary(JSON::LoadFromString(replyText));
    if (!root) {
        return;
    }
    std::optional<JSON::Array> list = root->GetArray("messages");
    if (!list) {
        return;
    }
    for (int i = 0; i < list->Count(); ++i) {
        if (std::optional<JSON::Dictionary> element = list->GetDictionary(i)) {
            if (std::optional<Message> message = Message::FromJSON(*element, now)) {
                messages.push_back(std::move(*message));
            }
        }
    }
}

void MessageSystem::OnEnterMenu() {
    if (!enteredGame || enteredMenu) {
        return;
    }
    enteredMenu = true;
    if (!messages.empty()) {
        timeTillMessage = MessageDelay;
    }
}

void MessageSystem::Update(float deltaTime) {
    if (timeTillMessage <= 0.0f) {
        return;
    }
    timeTillMessage -= deltaTime;
    if (timeTillMessage > 0.0f || messages.empty()) {
        return;
    }
    Message message = std::move(messages.front());
    messages.erase(messages.begin());
    NotificationSystem::Instance().AddNotification(message.Text, NotificationSystem::Position::BOTTOM_LEFT,
                                                   message.Link);
    Profile::Instance().MessageViewed(message.Id);
    Profile::Instance().Save();
}

void MessageSystem::HandleLocaleChanged(const Locale&) {
    LoadMessages();
}

void MessageSystem::Reset() {
    api = nullptr;
    messages.clear();
    waitingOnFetch = false;
    enteredGame = false;
    enteredMenu = false;
    timeTillMessage = -1.0f;
}
