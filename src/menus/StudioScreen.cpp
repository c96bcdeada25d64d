/*
 * Builds a menu page with a logo and social links on the left and studio text with a newsletter
 * sign-up on the right, and carries out the sign-up. On mobile builds the sign-up button opens a
 * prompt, whose address is checked, posted with the chosen language and answered by a
 * notification; elsewhere the button opens a web page. A locale change rebuilds the right panel,
 * so pointers into it last only until then. The notification helpers use no screen state, which
 * lets a late reply report its outcome after the screen is gone.
 */
#include "menus/StudioScreen.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "base/EmailAddress.h"
#include "content/UIConstants.h"
#include "engine/UrlOpener.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/text/FontDatabase.h"
#include "geometry/IconFactory.h"
#include "ingame/NotificationSystem.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/MenuServices.h"
#include "menus/NewsletterSignup.h"
#include "menus/TouchKeyboardPromptScreen.h"
#include "platform/Platform.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"
#include "ui/Icon.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/Select.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The engine's text input stands for the device keyboard wherever the game runs.
constexpr bool TouchKeyboardSupported = true;

// The longest part of a failed reply's body that is logged.
constexpr std::size_t LoggedBodyBytes = 512;

// The current locale's text of a key (the fallback locale's, then the key's name, when it has none).
LocalizedString Text(StringId id) {
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    // The shared pointer keeps the locale alive for the lookup, and either database answer may be
    // null, hence the test on the next line.
    std::shared_ptr<const Locale> locale = locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale();
    return locale ? locale->GetString(StringKey(id)) : LocalizedString(nullptr, std::string(StringIdName(id)));
}

void Notify(StringId id) {
    NotificationSystem::Instance().AddNotification(Text(id), NotificationSystem::Position::TOP_CENTRE);
}

bool SameLetters(char a, char b) {
    // The casts matter: tolower is undefined for negative values, which plain char yields for
    // non-ASCII bytes on many platforms.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// A reply's body as it may be logged: cut short, on one line, with the address (which a server may echo) put
// out of sight in any letter case.
std::string LoggableBody(const std::string& body, const std::string& address) {
    // The address is replaced before the text is cut, since cutting first could leave part of an
    // address at the end that no longer matches.
    std::string text = body;
    if (!address.empty()) {
        // Each pass searches again from the start because replace invalidates the iterators. The
        // loop ends because the replacement contains no at sign, so it can never form a new match
        // for an email address. An empty address would match everywhere and is kept out by the
        // test above.
        for (auto at = std::search(text.begin(), text.end(), address.begin(), address.end(), SameLetters);
             at != text.end();
             at = std::search(text.begin(), text.end(), address.begin(), address.end(), SameLetters)) {
            const auto offset = at - text.begin();
            text.replace(static_cast<std::size_t>(offset), address.size(), "[address]");
        }
    }
    if (text.size() > LoggedBodyBytes) {
        // A body of 600 bytes becomes 512 bytes plus the three dots, 515 in all; one of exactly
        // 512 is left whole.
        text.resize(LoggedBodyBytes);
        text += "...";
    }
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    return text;
}

} // namespace

// ---- Languages and links ----

StudioScreen::NewsletterLanguage::NewsletterLanguage(std::string id, std::optional<std::string> name)
    : localeId(std::move(id)), nameOverride(std::move(name)) {}

// Looked up afresh on each call, so a reloaded database is followed; callers must expect null for
// a locale that is not loaded.
std::shared_ptr<const Locale> StudioScreen::NewsletterLanguage::GetLocale() const {
    return LocaleDatabase::Instance().GetLocale(localeId);
}

std::string StudioScreen::NewsletterLanguage::Name() const {
    // The order is the fixed name, then the name the locale gives itself, then the bare id, so a
    // language always has some text to show.
    if (nameOverride) {
        return *nameOverride;
    }
    std::shared_ptr<const Locale> locale = GetLocale();
    return locale && locale->Name() ? *locale->Name() : localeId;
}

// The order of this list is a contract: the select's options are added in the same order, and its
// selection index is used directly as an index here. The first entry is also the choice when the
// current locale is not listed.
const std::vector<StudioScreen::NewsletterLanguage>& StudioScreen::Languages() {
    // The list holds ids, not locales, so that it outlives any reload of the database.
    static const std::vector<NewsletterLanguage> languages{
        {"en_US", std::string("English")},
        {"de", std::nullopt},
        {"fr", std::nullopt},
        {"zh_CN", std::nullopt},
    };
    return languages;
}

namespace {

// A page address the environment may set; the built-in address when the variable is absent or empty.
std::string PageSetting(const char* variable, const char* builtIn) {
    // getenv may return null, so that is tested before the first character is read.
    const char* configured = std::getenv(variable);
    return configured != nullptr && *configured != '\0' ? std::string(configured) : std::string(builtIn);
}

} // namespace

// The variables are read at every call, so nothing is cached between one tap and the next.
StudioScreen::Links StudioScreen::GetLinks() {
    return Links{
        PageSetting("QUELMIR_NEWSLETTER_URL", "https://quelmir.example/newsletter/"),
        PageSetting("QUELMIR_FACEBOOK_URL", "https://www.facebook.com/quelmirgame"),
        PageSetting("QUELMIR_FACEBOOK_APP_URL", "fb://page/quelmirgame"),
        PageSetting("QUELMIR_TWITTER_URL", "https://twitter.com/quelmirgame"),
        PageSetting("QUELMIR_FORUM_URL", "https://quelmir.example/community/"),
    };
}

std::string StudioScreen::EmailPostUrl() {
    return NewsletterSignup::Instance().Url();
}

float StudioScreen::AspectScale() {
    // The menu's aspect scale is held to 0.7 to 1.3, moved halfway towards 1 and inverted. So 0.7
    // gives 1 / 0.85, about 1.18, 1.0 gives 1, and 1.3 or more gives 1 / 1.15, about 0.87.
    const float clamped = std::clamp(MenuLayout::AspectScale(), 0.7f, 1.3f);
    return 1.0f / (clamped + (1.0f - clamped) * 0.5f);
}

// ---- Building ----

StudioScreen::StudioScreen(Menu& menu) : MenuScreen(menu) {
    // Must be set before BuildRightPanel, which decides by it whether to add the language select,
    // and before the prompt is created further down.
    isNativeNewsletterSignupSupported = BuildFlags::IsMobile && TouchKeyboardSupported;
    const float a = AspectScale();

    logo = IconFactory::Instance().GetTWC(384.0f, UI::Constants::TWC_RED.Resolve(), 0);
    if (logo) {
        logo->SetPosition(-280.0f * a, 35.0f);
        GetFrame().AddChild(logo.get());
    }

    // Without a platform, or on one without social links, socialPanel stays null and the list of
    // buttons empty, so later code has to test the panel.
    if (Platform::HasInstance() && Platform::Instance().SupportsSocialMediaLinks()) {
        socialPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
        // Each button calls its handler through a member pointer on this screen, so the buttons
        // must not be used after the screen is destroyed.
        auto add = [this](Icon::Type type, void (StudioScreen::*handler)()) {
            auto icon = std::make_unique<Icon>(theme, type, UI::Constants::PERSISTENT_WHITE, false, 0.0f, 1);
            LabelButton* button = socialPanel->AddButton(
                std::move(icon), ButtonFlags::MEDIUM, nullptr,
                [this, handler](UI::Button*, const FTouch*) { (this->*handler)(); }, 0.5f, 1);
            socialMediaButtons.push_back(button);
        };
        add(Icon::Type::FACEBOOK, &StudioScreen::OnFacebook);
        socialPanel->SetCursor(0.0f); // the next button shares the row
        add(Icon::Type::TWITTER, &StudioScreen::OnTwitter);
        const float n = static_cast<float>(socialMediaButtons.size());
        const float w = socialMediaButtons.back()->Dimensions().width;
        const float b = socialMediaButtons.size() <= 2 ? SocialSpacingFew : SocialSpacingMany;
        for (std::size_t i = 0; i < socialMediaButtons.size(); ++i) {
            // The positions average w * b whatever the count: two buttons stand at 0.5 and 1.5
            // times w * b, three would stand at 0, 1 and 2 times. The panel is therefore placed
            // 1.1 button widths further left below, to bring the row back towards the logo's x.
            socialMediaButtons[i]->SetX(w * b * (static_cast<float>(i) + 1.0f - (n - 1.0f) * 0.5f));
        }
        socialPanel->Build(0.0f, 0.0f);
        GetFrame().AddPanel(*socialPanel, Vector2(-280.0f * a - 1.1f * w, -157.0f));
    }

    BuildRightPanel();

    if (isNativeNewsletterSignupSupported) {
        // The prompt hands the entered address to PostEmailAddress, which checks it before
        // anything is sent. The callback holds this screen, which owns the prompt.
        emailPopupPrompt = std::make_unique<TouchKeyboardPromptScreen>(
            menu, Scale(), StringId::ENTER_EMAIL_PROMPT,
            [this](const std::string& address) { PostEmailAddress(address); });
    }

    SetBackOption(MenuOption::Home, CardinalDirection::SOUTHWEST, KeyCode::Escape);
    SetScale(0.7f);
    SetPosition(Vector2(600.0f, 640.0f));
    // Registered last, because a locale change calls BuildRightPanel, which relies on the members
    // set above.
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

StudioScreen::~StudioScreen() {
    Release();
}

void StudioScreen::Release() {
    // Release can be called directly and again from the destructor; the flag makes the second call
    // do nothing.
    if (released) {
        return;
    }
    released = true;
    // Unregistered first, so that no locale change can rebuild the right panel while it is being
    // released.
    LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    if (emailPopupPrompt) {
        emailPopupPrompt->Hide();
        emailPopupPrompt->Release();
    }
    // Either panel may be null here: the social one is built only where the platform supports the
    // links.
    for (Panel* panel : {socialPanel.get(), rightPanel.get()}) {
        if (panel) {
            panel->Release();
        }
    }
    MenuScreen::Release();
}

void StudioScreen::BuildRightPanel() {
    // The first call creates the panel. Later calls detach it from the frame and empty it, then
    // fill the same object again, so it is not added to the frame twice.
    if (rightPanel) {
        GetFrame().RemovePanel(*rightPanel, true);
        rightPanel->Clear();
    } else {
        rightPanel = std::make_unique<Panel>(theme, RightPanelWidth, false, nullptr);
    }
    // These pointed into the contents just cleared. languageSelect stays null where the sign-up is
    // not native, and HandleTransitionIn and UploadAddress rely on that null.
    languageSelect = nullptr;
    signUpButton = nullptr;
    const float middle = RightPanelWidth * 0.5f;
    Font* font = MenuServices::IsTablet() ? FontDatabase::Helvetica22 : FontDatabase::Helvetica28;

    Label* studio =
        rightPanel->AddParagraph(StringKey(StringId::STUDIO_BLURB), font, TextJustification::Center, 4.0f, 4.0f);
    studio->SetAnchorX(0.5f);
    studio->SetX(middle);
    rightPanel->AddWhitespace(25.0f);
    Label* newsletter =
        rightPanel->AddParagraph(StringKey(StringId::NEWSLETTER_BLURB), font, TextJustification::Center, 4.0f, 4.0f);
    newsletter->SetAnchorX(0.5f);
    newsletter->SetX(middle);
    rightPanel->AddWhitespace(35.0f);

    if (isNativeNewsletterSignupSupported) {
        languageSelect = rightPanel->AddSelect(
            StringId::NONE, [this](Select*) { OnLanguage(); }, true, true, 1, LanguageSelectWidth, false);
        bool first = true;
        for (const NewsletterLanguage& language : Languages()) {
            // The distance from the start of the static list is the language's index, for example
            // 2 for "fr"; it is valid because Languages() returns the same vector each time.
            const auto index = static_cast<int>(&language - Languages().data());
            // A language whose locale this build does not load is named by its id, set in the fallback locale.
            std::shared_ptr<const Locale> locale = language.GetLocale();
            if (!locale) {
                locale = LocaleDatabase::Instance().FallbackLocale();
            }
            // Each name is paired with its own language's locale rather than the current one, so
            // it is set as that language needs.
            languageSelect->AddOption(LocalizedString(std::move(locale), language.Name()), SelectData(index), first);
            first = false;
        }
        languageSelect->SetX(middle);
    }

    // The cursor is saved before the button is added and put back afterwards, so the panel's
    // layout goes on as if the button were not there.
    const float cursor = rightPanel->Cursor();
    signUpButton = rightPanel->AddButton(
        StringKey(StringId::NEWSLETTER_SIGN_UP), ButtonFlags::SMALL, nullptr,
        [this](UI::Button*, const FTouch*) { OnNewsletter(); }, 0.5f, KeyCode::None, 1, true);
    signUpButton->SetX(middle);
    rightPanel->SetCursor(cursor); // the button takes no height

    rightPanel->Build(0.5f, 0.5f);
    // The offset is worked out again on each rebuild, so it follows the aspect scale of that
    // moment.
    GetFrame().AddPanel(*rightPanel, Vector2(180.0f * AspectScale(), 0.0f));
}

// ---- Screen events ----

void StudioScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    if (!languageSelect) {
        return;
    }
    // The select starts at the game's own language at every entrance, replacing an earlier choice.
    // A current locale of "de" gives index 1; no current locale, or one not in the list, leaves
    // index 0.
    const std::optional<std::string> current = LocaleDatabase::Instance().CurrentLocaleId();
    int index = 0;
    for (std::size_t i = 0; current && i < Languages().size(); ++i) {
        if (Languages()[i].Id() == *current) {
            index = static_cast<int>(i);
            break;
        }
    }
    languageSelect->SetSelectionIndex(index);
}

void StudioScreen::HandleLocaleChanged(const Locale&) {
    // The new locale is not needed as an argument because the panel's texts are given by key;
    // rebuilding also lays them out again for their new lengths.
    BuildRightPanel();
}

void StudioScreen::OnBack(UI::Button* button, const FTouch* touch) {
    // Messages about a sign-up belong to this page, so they are cleared before the base class
    // leaves it.
    NotificationSystem::Instance().DismissNotifications();
    MenuScreen::OnBack(button, touch);
}

// ---- Links ----

bool StudioScreen::OpenURL(const std::string& url) {
    return UrlOpener::Open(url);
}

void StudioScreen::HidePrompt() {
    // There is no prompt where the sign-up is not native, so the link handlers can call this on
    // every platform.
    if (emailPopupPrompt) {
        emailPopupPrompt->Hide();
    }
}

bool StudioScreen::CanOpenFacebookLinks() const {
    Veldra::Debug::Log("canOpenFacebookLinks");
    if (!Platform::HasInstance()) {
        return false;
    }
    const std::vector<std::string> packages = Platform::Instance().InstalledPackages();
    // The answer depends on the installed package alone; whether the app's address can be opened
    // is a separate test in OnFacebook.
    return std::find(packages.begin(), packages.end(), FacebookPackage) != packages.end();
}

void StudioScreen::OnFacebook() {
    HidePrompt();
    // The opener takes https addresses only: an app's own scheme ("fb://") gives way to the page on the web.
    const Links links = GetLinks();
    OpenURL(CanOpenFacebookLinks() && UrlOpener::IsOpenable(links.facebookApp) ? links.facebookApp
                                                                              : links.facebookPage);
}

void StudioScreen::OnTwitter() {
    HidePrompt();
    OpenURL(GetLinks().twitterPage);
}

void StudioScreen::OnTWCCommunity() {
    OpenURL(GetLinks().forumPage);
}

// ---- The sign-up ----

void StudioScreen::OnNewsletter() {
    // Without a native prompt the whole sign-up is left to the web page, and nothing is posted
    // from here.
    if (!isNativeNewsletterSignupSupported || !emailPopupPrompt) {
        OpenURL(GetLinks().newsletterPage);
        return;
    }
    // Clears the outcome of an earlier attempt, so it is not taken for the answer to the next one.
    NotificationSystem::Instance().DismissNotifications();
    emailPopupPrompt->Show();
}

bool StudioScreen::IsValidEmail(std::string_view text) {
    const std::optional<EmailAddress> mailbox = EmailAddress::Parse(text);
    // Parsing alone is not enough: the parsed address must equal the whole text, so input that
    // holds anything besides the bare address is refused. The text is not trimmed first, and the
    // user sees the invalid address message.
    return mailbox && mailbox->Address() == text;
}

void StudioScreen::PostEmailAddress(const std::string& address) {
    if (!IsValidEmail(address)) {
        ShowInvalidEmailError();
        return;
    }
    UploadAddress(address);
}

void StudioScreen::UploadAddress(const std::string& address) {
    // Stays empty when there is no select or its index is outside the list; the address is posted
    // all the same.
    std::string languageId;
    if (languageSelect) {
        const int index = languageSelect->SelectionIndex();
        if (index >= 0 && index < static_cast<int>(Languages().size())) {
            languageId = Languages()[static_cast<std::size_t>(index)].Id();
        }
    }
    // The handler needs nothing of the screen: a reply that comes after the menu went is still told.
    const bool sent =
        NewsletterSignup::Instance().Post(address, languageId, [address](const NewsletterSignup::Result& result) {
            if (result.succeeded) {
                ShowSuccessMessage();
                return;
            }
            Veldra::Debug::Log("SocialMediaScreen: Subscribe error: {0}, code: {1}, message text: {2}.", result.error,
                               result.status, LoggableBody(result.body, address));
            HandleSubscribeError(result.status);
        });
    // A false return means the request never started, so the user is told here.
    if (!sent) {
        Veldra::Debug::Log("StudioScreen: No web API host is set (QUELMIR_API_HOST); the sign-up was not sent.");
        ShowUnconnectedError();
    }
}

void StudioScreen::HandleSubscribeError(long code) {
    // Status 0 is shown as a connection failure and 300 as an invalid address; any other status,
    // such as 500, gives the unknown error message. Successful replies are handled before this is
    // called.
    if (code == 0) {
        ShowUnconnectedError();
    } else if (code == 300) {
        ShowInvalidEmailError();
    } else {
        ShowUnknownError();
    }
}

void StudioScreen::ShowInvalidEmailError() {
    Notify(StringId::INVALID_EMAIL_ERROR);
}

void StudioScreen::ShowUnconnectedError() {
    Notify(StringId::UNCONNECTED_ERROR);
}

void StudioScreen::ShowUnknownError() {
    Notify(StringId::UNKNOWN_ERROR_OCCURED);
}

void StudioScreen::ShowSuccessMessage() {
    Notify(StringId::SUBSCRIBE_SUCCESSFUL);
}
