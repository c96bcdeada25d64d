#pragma once
// The screen about the studio that makes the game: its logo, two social-network buttons (where the platform
// offers such links), a short text about the studio and the newsletter sign-up. On a phone the sign-up asks for
// the address through the keyboard prompt, with the newsletter's language picked beside it, checks the address
// with the mailbox parser and posts it through NewsletterSignup; every outcome is told by a notification at the
// top of the screen. Elsewhere the sign-up button opens the newsletter's web page.
//
// The address is never logged or kept; a sign-up goes on after the player leaves the screen, and its outcome is
// still told (the messages need nothing of the screen).

#include "engine/Vector2.h"
#include "menus/MenuScreen.h"
#include "text/ILocalized.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FInstancedGeoSprite;
class LabelButton;
class Locale;
class Panel;
class Select;
class TouchKeyboardPromptScreen;

class StudioScreen : public MenuScreen, public ILocalized {
public:
    // A language the newsletter is written in: a locale of the database by id, and the name to show for it when
    // the locale's own name will not do.
    class NewsletterLanguage {
    public:
        NewsletterLanguage(std::string localeId, std::optional<std::string> nameOverride);
        const std::string& Id() const { return localeId; }
        // The override, else the locale's own name, else its id (a locale the database lacks).
        std::string Name() const;
        // The database's locale of this id; null when it has none.
        std::shared_ptr<const Locale> GetLocale() const;

    private:
        std::string localeId;
        std::optional<std::string> nameOverride;
    };

    // Addresses of the studio's pages: settings read from the environment when a button is pressed
    // (QUELMIR_NEWSLETTER_URL, QUELMIR_FACEBOOK_URL, QUELMIR_FACEBOOK_APP_URL, QUELMIR_TWITTER_URL,
    // QUELMIR_FORUM_URL), each with a built-in address when unset.
    struct Links {
        std::string newsletterPage;
        std::string facebookPage;
        std::string facebookApp; // the social app's deep link to the same page
        std::string twitterPage;
        std::string forumPage;
    };
    static Links GetLinks();

    // The package whose presence lets the deep link open in the social app.
    static constexpr const char* FacebookPackage = "com.facebook.katana";
    static constexpr float SocialSpacingFew = 1.4f;  // for up to two buttons
    static constexpr float SocialSpacingMany = 1.1f; // for more
    static constexpr float RightPanelWidth = 480.0f;
    static constexpr float LanguageSelectWidth = 180.0f;

    // The newsletter's languages, in order; made once, on first need.
    static const std::vector<NewsletterLanguage>& Languages();
    // The sign-up's address: the web API's base address and the sign-up path; empty while no base address is set.
    static std::string EmailPostUrl();
    // 1 / lerp(clamp(interface scale, 0.7, 1.3), 1, 0.5).
    static float AspectScale();

    explicit StudioScreen(Menu& menu);
    ~StudioScreen() override;

    void Release() override;
    // Builds the texts, the language select and the sign-up button again, in the current locale.
    void BuildRightPanel();
    // Selects the newsletter language of the current locale (the first one when none matches).
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    using MenuScreen::HandleLocaleChanged;
    void HandleLocaleChanged(const Locale& newLocale) override;
    // Dismisses the notifications showing, then goes back.
    void OnBack(UI::Button* button, const FTouch* touch) override;

    void OnFacebook();
    void OnTwitter();
    void OnNewsletter();
    void OnLanguage() {}
    void OnTWCCommunity();
    static bool OpenURL(const std::string& url);
    // Whether the social app is installed (the platform's package list holds it).
    bool CanOpenFacebookLinks() const;

    // The prompt's answer: a valid address is posted, anything else is refused with a message.
    void PostEmailAddress(const std::string& address);
    // The text is exactly one bare address: the mailbox parser reads it, and the address it reads out is the
    // whole text (no display name, brackets, comments, surrounding white space or list).
    static bool IsValidEmail(std::string_view text);
    // Posts the address with the selected language; without a web address the player is told at once.
    void UploadAddress(const std::string& address);
    // The message for a failed sign-up's HTTP status: 0 (no reply) unconnected, 300 an invalid address, any
    // other status an unknown error.
    static void HandleSubscribeError(long code);
    static void ShowInvalidEmailError();
    static void ShowUnconnectedError();
    static void ShowUnknownError();
    static void ShowSuccessMessage();

    bool IsNativeNewsletterSignupSupported() const { return isNativeNewsletterSignupSupported; }
    Panel* RightPanel() const { return rightPanel.get(); }
    Panel* SocialPanel() const { return socialPanel.get(); }
    Select* LanguageSelect() const { return languageSelect; }
    LabelButton* SignUpButton() const { return signUpButton; }
    const std::vector<LabelButton*>& SocialMediaButtons() const { return socialMediaButtons; }
    TouchKeyboardPromptScreen* EmailPrompt() const { return emailPopupPrompt.get(); }
    FInstancedGeoSprite* Logo() const { return logo.get(); }

private:
    void HidePrompt();

    std::unique_ptr<FInstancedGeoSprite> logo;
    std::unique_ptr<Panel> socialPanel;
    std::unique_ptr<Panel> rightPanel;
    Select* languageSelect = nullptr; // owned by the right panel
    LabelButton* signUpButton = nullptr;
    std::vector<LabelButton*> socialMediaButtons; // owned by the social panel
    bool isNativeNewsletterSignupSupported = false;
    std::unique_ptr<TouchKeyboardPromptScreen> emailPopupPrompt;
    bool released = false;
};
