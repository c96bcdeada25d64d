#pragma once
// The welcome page of a new version: a thank-you line, the list of recent changes, a Play button back home, three
// buttons to the maker's support and community pages, and a corner that names the build and the platform's state,
// following the platform's status as it changes. The scene behind it is blurred while it is shown.
//
// The menu builds no screen for its slot; a test or a variant that wants one makes it through its factory.

#include "engine/Signal.h"
#include "engine/Vector2.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Label;
class LabelButton;
class Panel;
class Platform;

class ChangelogScreen : public MenuScreen {
public:
    // The web addresses the link buttons open, each a setting: QUELMIR_SUPPORT_URL, QUELMIR_COMMUNITY_URL,
    // QUELMIR_STORE_COMMUNITY_URL and QUELMIR_ROADMAP_URL. Only https addresses are taken; a button whose
    // address is not set is hidden.
    struct Links {
        std::string support;
        std::string community;
        std::string storeCommunity;
        std::string roadmap;
        static Links FromEnvironment();
    };

    // The page's texts, content of their own ("Changelog/changelog"): the welcome, the heading and the changes.
    struct Texts {
        std::string welcome;
        std::string heading;
        std::string bullet = " \u2022 "; // before each change
        std::vector<std::string> changes;
        // Read from the resource; at most MaxChanges changes. A missing or malformed resource gives empty texts
        // (logged).
        static Texts Load();
    };
    static constexpr int MaxChanges = 32;
    static constexpr float PanelWidth = 700.0f;

    ChangelogScreen(Menu& menu, Vector2 homePosition, Links links = Links::FromEnvironment());
    ~ChangelogScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    void Release() override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;

    const std::optional<std::string>& PlatformStatus() const { return platformStatus; }
    void SetPlatformStatus(const std::optional<std::string>& value);
    void OnPlatformStatusChange(Platform& platform, const std::optional<std::string>& status);

    void OnPlay();
    void OnSupport();
    void OnTWCCommunity();
    void OnSteamCommunity();
    void OnTrello();
    // Opens an https address in the browser; anything else is refused with a log line. Whether it was opened.
    static bool OpenURL(const std::string& url);

    // The changes as one paragraph, each after the bullet and one a line.
    static std::string ChangesParagraph(const Texts& texts);
    const Texts& GetTexts() const { return texts; }

    Label* WelcomeLabel() const { return welcomeLabel; }
    Label* ChangesLabel() const { return changesLabel; }
    Label* VersionLabel() const { return versionLabel; }
    Label* PlatformStatusLabel() const { return platformStatusLabel; }
    LabelButton* PlayButton() const { return playButton; }
    LabelButton* SupportButton() const { return supportButton; }
    LabelButton* CommunityButton() const { return communityButton; }
    LabelButton* StoreCommunityButton() const { return storeCommunityButton; }

private:
    Links links;
    Texts texts;
    std::unique_ptr<Panel> welcomePanel;
    std::unique_ptr<Panel> changesPanel;
    std::unique_ptr<Panel> playPanel;
    std::unique_ptr<Panel> linksPanel;
    std::unique_ptr<Panel> statusPanel;
    Label* welcomeLabel = nullptr; // the panels own the widgets
    Label* changesLabel = nullptr;
    Label* versionLabel = nullptr;
    Label* platformStatusLabel = nullptr;
    LabelButton* playButton = nullptr;
    LabelButton* supportButton = nullptr;
    LabelButton* communityButton = nullptr;
    LabelButton* storeCommunityButton = nullptr;
    std::optional<std::string> platformStatus;
    ScopedConnection statusConnection;
    bool released = false;
};
