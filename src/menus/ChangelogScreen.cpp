/*
 * Lays out a menu screen with a welcome text, a list of changes, a play button, link buttons and a
 * version and platform status. The texts come from a JSON resource and the link addresses from a
 * Links value. The constructor stacks the middle panels by their built heights, pins two more
 * towards the edges, and then subscribes to platform status changes, which rewrite one label. The
 * transitions fade the background blur in and out, and Release ends the subscription and lets go
 * of the panels.
 */
#include "menus/ChangelogScreen.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "base/JSON.h"
#include "base/Version.h"
#include "content/UIConstants.h"
#include "engine/UrlOpener.h"
#include "framework/PostFx.h"
#include "framework/text/FontDatabase.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/MenuServices.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "text/LocaleDatabase.h"
#include "ui/Icon.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace {

constexpr float ScreenScale = 0.7f;
const Vector2 ScreenPosition(440.0f, 480.0f);
constexpr float BlurDuration = 1.0f; // seconds

LocalizedString FallbackText(std::string text) {
    // Wraps plain text, which has no string id, as a string of the fallback locale so that labels
    // accept it.
    return LocalizedString(LocaleDatabase::Instance().FallbackLocale(), std::move(text));
}

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    // Unset and empty therefore look the same to callers.
    return value ? std::string(value) : std::string();
}

bool IsHttps(const std::string& url) {
    // The decision is left to UrlOpener, which also does the opening, so a button's visibility and
    // its click go by the same class.
    return UrlOpener::IsOpenable(url);
}

// The platform object's class name, as the status line names it before any status arrives.
std::string PlatformTypeName() {
    if (!Platform::HasInstance()) {
        return "none";
    }
    const Platform& platform = Platform::Instance();
    std::string name = typeid(platform).name();
    // The mangled name of a class in the global namespace is its length followed by the name.
    std::size_t digits = 0;
    // Strips the length prefix: "8Platform" becomes "Platform". A name without leading digits is
    // returned whole.
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') {
        ++digits;
    }
    return name.substr(digits);
}

} // namespace

// Missing content is not fatal: without the resource the defaults are returned after a warning. A
// missing welcome or heading becomes empty, while a missing bullet keeps its default.
ChangelogScreen::Texts ChangelogScreen::Texts::Load() {
    Texts loaded;
    const std::optional<JSON::Dictionary> content = JSON::ToDictionary(JSON::Load("Changelog/changelog"));
    if (!content) {
        Veldra::Debug::LogWarning("ChangelogScreen: No changelog content.");
        return loaded;
    }
    loaded.welcome = content->GetString("welcome").value_or("");
    loaded.heading = content->GetString("heading").value_or("");
    loaded.bullet = content->GetString("bullet").value_or(loaded.bullet);
    if (const std::optional<JSON::Array> changes = content->GetArray("changes")) {
        // The cap counts entries before they are checked, so one that is not a string is skipped
        // but still uses up a place.
        const int n = std::min(changes->Count(), MaxChanges);
        for (int i = 0; i < n; ++i) {
            if (std::optional<std::string> change = changes->GetString(i)) {
                loaded.changes.push_back(std::move(*change));
            }
        }
    }
    return loaded;
}

std::string ChangelogScreen::ChangesParagraph(const Texts& texts) {
    std::string text;
    for (const std::string& change : texts.changes) {
        // Puts the line break between entries, with none at either end. With the bullet "- ", the
        // changes A and B become "- A" and "- B" on two lines.
        if (!text.empty()) {
            text += "\n";
        }
        text += texts.bullet + change;
    }
    return text;
}

ChangelogScreen::Links ChangelogScreen::Links::FromEnvironment() {
    // Filled by position, so this order must match the fields of Links: support, community, store
    // community, roadmap.
    return {Setting("QUELMIR_SUPPORT_URL"), Setting("QUELMIR_COMMUNITY_URL"), Setting("QUELMIR_STORE_COMMUNITY_URL"),
            Setting("QUELMIR_ROADMAP_URL")};
}

std::unique_ptr<MenuScreen> ChangelogScreen::Create(Menu& menu, const MenuScreenPlace& place) {
    return std::make_unique<ChangelogScreen>(menu, place.position);
}

// The position argument is unnamed and ignored; the screen places itself at ScreenPosition. Later
// coordinates depend on earlier panels, so the order of the blocks below matters.
ChangelogScreen::ChangelogScreen(Menu& menu, Vector2, Links addresses)
    : MenuScreen(menu), links(std::move(addresses)), texts(Texts::Load()) {
    welcomePanel = std::make_unique<Panel>(theme, PanelWidth, false, nullptr);
    welcomeLabel = welcomePanel->AddText(FallbackText(texts.welcome), FontDatabase::Helvetica18, UI::Constants::BLACK,
                                         TextHeight::LINE, 4.0f, 4.0f, true, TextJustification::Left);
    welcomePanel->Build(0.5f, 0.0f);
    GetFrame().AddPanel(*welcomePanel, Vector2(0.0f, 250.0f));
    // Read after Build, because the next panel hangs from this height. With h1 = 100 and h2 = 200,
    // the changes start at y = 135 and the play button at -95.
    const float h1 = welcomePanel->Dimensions().height;

    changesPanel = std::make_unique<Panel>(theme, PanelWidth, false, nullptr);
    changesPanel->AddText(FallbackText(texts.heading), FontDatabase::Helvetica22, UI::Constants::BLACK,
                          TextHeight::LINE, 0.0f, 0.0f, true, TextJustification::DontBreak);
    changesLabel =
        changesPanel->AddText(FallbackText(ChangesParagraph(texts)), FontDatabase::Helvetica18, UI::Constants::BLACK,
                              TextHeight::LINE, 0.0f, 0.0f, true, TextJustification::Left);
    changesPanel->Build(0.0f, 0.0f);
    const float y2 = 250.0f - h1 - 15.0f;
    // Built with a horizontal anchor of 0 instead of 0.5, so x is the left edge, and half the
    // width to the left centres the panel.
    GetFrame().AddPanel(*changesPanel, Vector2(-PanelWidth / 2.0f, y2));
    const float h2 = changesPanel->Dimensions().height;

    // Makes a fresh icon on each call, as every button takes ownership of its own.
    auto arrow = [this] {
        return std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 1);
    };
    playPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    playButton = playPanel->AddButton(
        StringId::PLAY, ButtonFlags::DEFAULT, arrow(), [this](UI::Button*, const FTouch*) { OnPlay(); }, 0.0f,
        KeyCode::Return, 1, true);
    // Return and Escape both leave the screen through OnPlay.
    playButton->SetAlternateShortcutKey(KeyCode::Escape);
    playPanel->Build(0.5f, 0.0f);
    GetFrame().AddPanel(*playPanel, Vector2(0.0f, y2 - h2 - 30.0f));

    const ButtonFlags linkFlags = ButtonFlags::SECONDARY | ButtonFlags::TINY;
    linksPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    // The click handler copies this and the member pointer, because the locals that addLink
    // captures by reference are gone once the constructor returns.
    auto addLink = [&](StringId text, void (ChangelogScreen::*handler)(), const std::string& url) {
        LabelButton* button = linksPanel->AddButton(
            text, linkFlags, arrow(), [this, handler](UI::Button*, const FTouch*) { (this->*handler)(); }, 1.0f,
            KeyCode::None, 1, true);
        // A button whose page is not set leads nowhere.
        button->SetIsVisible(IsHttps(url));
        return button;
    };
    supportButton = addLink(StringId::TWC_SUPPORT, &ChangelogScreen::OnSupport, links.support);
    communityButton = addLink(StringId::TWC_COMMUNITY, &ChangelogScreen::OnTWCCommunity, links.community);
    storeCommunityButton = addLink(StringId::STEAM_COMMUNITY, &ChangelogScreen::OnSteamCommunity, links.storeCommunity);
    linksPanel->Build(0.5f, 0.5f);
    const float s = MenuLayout::AspectScale();
    const float halfWidth = MenuLayout::HalfWidth();
    const float halfHeight = MenuLayout::HalfHeight();
    // The panel is anchored at its middle, so half its width and the margin come off the half
    // screen before dividing by the scale. A half width of 800, a panel 200 wide, a margin of 20
    // and s = 2 give 340. The status panel uses the negated form for the opposite side.
    const float linksX = (halfWidth - linksPanel->Width() / 2.0f - UI::Screen::MARGIN) / s;
    const float linksY = (halfHeight - linksPanel->Dimensions().height / 2.0f - UI::Screen::MARGIN) / s;
    GetFrame().AddPanel(*linksPanel, Vector2(linksX, linksY));

    statusPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    versionLabel =
        statusPanel->AddText(FallbackText(Veldra::Format("version: {0} ({1})", {Version::Timestamp, Version::Name})),
                             FontDatabase::Helvetica18, UI::Constants::BLACK, TextHeight::LINE, 0.0f, 0.0f, true,
                             TextJustification::DontBreak);
    // Shows the class name until SetPlatformStatus receives a value that differs from the stored
    // one.
    platformStatusLabel = statusPanel->AddText(FallbackText(Veldra::Format("platform: {0}", {PlatformTypeName()})),
                                               FontDatabase::Helvetica18, UI::Constants::BLACK, TextHeight::LINE, 0.0f,
                                               0.0f, true, TextJustification::DontBreak);
    statusPanel->Build(0.5f, 0.5f);
    const float statusX = -(halfWidth - statusPanel->Width() / 2.0f - UI::Screen::MARGIN) / s;
    const float statusY = (halfHeight - statusPanel->Dimensions().height / 2.0f - UI::Screen::MARGIN) / s;
    GetFrame().AddPanel(*statusPanel, Vector2(statusX, statusY));

    if (Platform::HasInstance()) {
        Platform& platform = Platform::Instance();
        // The current message is fetched by hand, since the signal reports later changes. Both
        // this call and the handler write platformStatusLabel, so they have to come after the
        // label is created.
        SetPlatformStatus(platform.StatusMessage());
        statusConnection = platform.SignalStatusChange.Connect(
            [this](Platform& from, const std::optional<std::string>& status) { OnPlatformStatusChange(from, status); });
    }

    SetScale(ScreenScale);
    SetPosition(ScreenPosition);
}

ChangelogScreen::~ChangelogScreen() {
    Release();
}

void ChangelogScreen::Release() {
    // Release can be called directly and runs again from the destructor; the flag keeps the panels
    // and the base class from being released twice.
    if (released) {
        return;
    }
    released = true;
    for (Panel* panel :
         {welcomePanel.get(), changesPanel.get(), playPanel.get(), linksPanel.get(), statusPanel.get()}) {
        panel->Release();
    }
    MenuScreen::Release();
    // The connected handler captures this, so the connection must not outlive the screen.
    statusConnection.Disconnect();
}

void ChangelogScreen::SetPlatformStatus(const std::optional<std::string>& value) {
    // An equal value leaves the label's text alone. When a status is withdrawn later, the label
    // keeps its "platform: " prefix with nothing after it.
    if (value == platformStatus) {
        return;
    }
    platformStatus = value;
    platformStatusLabel->SetText(FallbackText(Veldra::Format("platform: {0}", {value.value_or("")})));
}

void ChangelogScreen::OnPlatformStatusChange(Platform&, const std::optional<std::string>& status) {
    SetPlatformStatus(status);
}

void ChangelogScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    if (PostFx* effects = MenuServices::Effects()) {
        // The conditional applies to the whole "or": the blur appears at once when there is no
        // previous screen or when the profile skips transitions, and otherwise takes BlurDuration.
        const float duration = !previousScreen || Profile::Instance().IsSkippingTransitions() ? 0.0f : BlurDuration;
        effects->ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 1.0f, duration, 0.0f);
    }
}

void ChangelogScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    // Effects() may be null, in which case the screen changes without a blur.
    if (PostFx* effects = MenuServices::Effects()) {
        const float duration = Profile::Instance().IsSkippingTransitions() ? 0.0f : BlurDuration;
        // Counterpart of the call in HandleTransitionIn: the first argument goes back from 1 to 0,
        // and the mask state is retained rather than disabled.
        effects->ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, duration, 0.0f);
    }
}

void ChangelogScreen::OnPlay() {
    GetMenu().SetOption(MenuOption::Home);
}

bool ChangelogScreen::OpenURL(const std::string& url) {
    // Reports whether the opener accepted the address; the link handlers drop the result, so the
    // screen stays as it is either way.
    return UrlOpener::Open(url);
}

void ChangelogScreen::OnSupport() {
    // The address is read from links at the click, not captured when the button is made. The
    // handlers share one signature so that addLink can take any of them as a member pointer.
    OpenURL(links.support);
}

void ChangelogScreen::OnTWCCommunity() {
    OpenURL(links.community);
}

void ChangelogScreen::OnSteamCommunity() {
    OpenURL(links.storeCommunity);
}

void ChangelogScreen::OnTrello() {
    OpenURL(links.roadmap);
}
