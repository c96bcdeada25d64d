// The studio screen in a running front end: the newsletter sign-up against a server of the test's own on
// 127.0.0.1 (each outcome told by its notification, the address never logged), addresses refused before anything
// is sent, the sign-up without a web address, the language sent, the social buttons and the right panel rebuilt
// for a new locale.

#include "menus/StudioScreen.h"
#include "ImageCompare.h"
#include "LoopbackHttpServer.h"
#include "NewsletterTestSupport.h"
#include "TextEntryTestSupport.h"
#include "../ui/GlyphCoverage.h"
#include "engine/UrlOpener.h"
#include "ingame/NotificationSystem.h"
#include "menus/Menu.h"
#include "menus/NewsletterSignup.h"
#include "platform/Platform.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/Select.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Mode = LoopbackHttpServer::Mode;

constexpr const char* Address = "player@example.org";

// Looked up in the current locale at the moment of the call, so an expected message follows any
// locale change made earlier in the same test.
std::string Text(StringId id) {
    return LocaleDatabase::Instance().CurrentLocale()->GetString(StringKey(id)).Text();
}

// Fixture for the headless tests: it holds the menu's own studio screen and steps the front end
// one frame at a time. The sign-up and the notifications are singletons that outlive a test, so
// SetUp and TearDown both clear the messages, and a test that sends anything sets the base address
// itself.
class StudioScreenTest : public KeyedMenuTest {
protected:
    void SetUp() override {
        KeyedMenuTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function. Without this check the code
        // below would go on to use a menu that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        studio = dynamic_cast<StudioScreen*>(menu->GetScreen(MenuOption::Studio));
        ASSERT_NE(studio, nullptr) << "the menu builds the studio screen in its slot";
        // The case whose server hangs can only end through these limits, so they decide how long
        // that case keeps stepping frames.
        NewsletterSignup::Instance().SetTimeouts(1000, 400);
        NotificationSystem::Instance().Clear();
    }
    void TearDown() override {
        NotificationSystem::Instance().Clear();
        KeyedMenuTest::TearDown();
    }
    // The reply is picked up while frames run, so the menu is stepped frame by frame until the
    // sign-up has its answer. A failure here leaves only this helper; the calling test carries on
    // with its own checks.
    void FramesUntilAnswered() {
        ASSERT_TRUE(StepUntilAnswered([this] { Frames(1); }));
    }
    // Matches any part of any line logged since the log was last cleared. Passing the bare address
    // therefore finds it wherever it stands in a line.
    bool Logged(const std::string& part) const {
        for (const std::string& line : (*log)->Texts()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    StudioScreen* studio = nullptr;
};

// A platform whose answers are plain fields, so a test can change what is offered or installed
// between two steps without installing another platform.
class SocialPlatform : public Platform {
public:
    bool SupportsSocialMediaLinks() const override { return social; }
    std::vector<std::string> InstalledPackages() const override { return packages; }
    bool social = true;
    std::vector<std::string> packages;
};

// Catches addresses instead of opening them, for as long as the object lives. The handler keeps a
// pointer to this object, so it must stay where it was built; the destructor puts the previous
// handler back before the list of addresses is destroyed.
struct OpenedUrls {
    OpenedUrls() {
        previous = UrlOpener::SetHandler([this](const std::string& url) {
            urls.push_back(url);
            return true;
        });
    }
    ~OpenedUrls() { UrlOpener::SetHandler(std::move(previous)); }
    std::vector<std::string> urls;
    UrlOpener::Handler previous;
};

} // namespace

// Runs one sign-up per row and checks the message, the request and the log. A 300 reply counts as
// a refused address, the 500 and 404 replies as an unknown error, and a server that hangs or does
// not speak HTTP as no connection. The last two rows carry status 0 and an empty body because no
// proper reply comes from them.
TEST_F(StudioScreenTest, EachAnswerOfTheServerIsToldByItsMessage) {
    struct Case {
        const char* name;
        Mode mode;
        int status;
        std::string body;
        StringId message;
    };
    const Case cases[] = {
        {"signed up", Mode::Reply, 200, "{}", StringId::SUBSCRIBE_SUCCESSFUL},
        {"address refused", Mode::Reply, 300, "invalid", StringId::INVALID_EMAIL_ERROR},
        {"server error echoing the address", Mode::Reply, 500, std::string("no list for ") + Address,
         StringId::UNKNOWN_ERROR_OCCURED},
        {"not found", Mode::Reply, 404, "", StringId::UNKNOWN_ERROR_OCCURED},
        {"hangs until the time-out", Mode::Hang, 0, "", StringId::UNCONNECTED_ERROR},
        {"no HTTP at all", Mode::Garbage, 0, "", StringId::UNCONNECTED_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row starts with an empty request list, which lets the check below
        // ask for exactly one request.
        LoopbackHttpServer server(c.mode, c.status, c.body);
        NewsletterSignup::Instance().SetBaseAddress(server.BaseAddress());
        (*log)->Clear();
        studio->PostEmailAddress(Address);
        // Checked before any frame has run: the request has been started, but its answer is not
        // yet handled.
        EXPECT_EQ(NewsletterSignup::Instance().InFlight(), 1u) << "the frame does not wait for the reply";
        FramesUntilAnswered();
        EXPECT_TRUE(NotificationSystem::Instance().IsShowingMessage(Text(c.message)));
        // Adds the waiting messages to the one on display, so a sign-up that reported its outcome
        // twice would give 2 and fail.
        EXPECT_EQ(NotificationSystem::Instance().QueuedCount() + (NotificationSystem::Instance().Current() ? 1 : 0),
                  1u);

        ASSERT_EQ(server.Requests().size(), 1u);
        const std::string request = server.Requests()[0];
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the request begins with the expected request line.
        EXPECT_EQ(request.rfind("POST /1/newsletter/quelmir/signup/ HTTP/1.1\r\n", 0), 0u);
        // The select stands on its first entry: English.
        EXPECT_EQ(LoopbackHttpServer::FormFields(request),
                  (std::map<std::string, std::string>{{"email", Address}, {"language", "en_US"}}));

        // Works in both directions: a failure must log the error line, and a success must not.
        EXPECT_EQ(Logged("SocialMediaScreen: Subscribe error: "), c.message != StringId::SUBSCRIBE_SUCCESSFUL);
        EXPECT_FALSE(Logged(Address)) << "the address is never logged";
        if (c.status == 500) {
            EXPECT_TRUE(Logged("code: 500, message text: no list for [address].")) << (*log)->Texts().back();
        }
        // A message left over here would raise the next row's count from 1 to 2.
        NotificationSystem::Instance().Clear();
    }
}

// The refused texts cover a display name, a space at either end, two addresses, a comment in
// brackets, a text without an @ and an empty one. One server stands ready throughout, so a request
// that slipped out would be recorded.
TEST_F(StudioScreenTest, AddressesThatAreNotOneBareAddressAreRefusedBeforeAnythingIsSent) {
    LoopbackHttpServer server(Mode::Reply, 200, "{}");
    NewsletterSignup::Instance().SetBaseAddress(server.BaseAddress());
    for (const char* text : {"Player <player@example.org>", "player@example.org ", " player@example.org",
                             "player@example.org, other@example.org", "player(me)@example.org", "player", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(StudioScreen::IsValidEmail(text));
        studio->PostEmailAddress(text);
        EXPECT_EQ(NewsletterSignup::Instance().InFlight(), 0u);
        EXPECT_TRUE(NotificationSystem::Instance().IsShowingMessage(Text(StringId::INVALID_EMAIL_ERROR)));
        NotificationSystem::Instance().Clear();
    }
    // These are only validated, not posted, so the request list must still be empty at the end. A
    // quoted local part with a space and an IP address in square brackets both count as bare
    // addresses.
    for (const char* text : {"player@example.org", "\"first last\"@example.org", "p+tag@[127.0.0.1]"}) {
        EXPECT_TRUE(StudioScreen::IsValidEmail(text)) << text;
    }
    // Gives a request sent by mistake time to arrive; checked at once, the list could be empty
    // merely because nothing had reached the server yet.
    Frames(30);
    EXPECT_TRUE(server.Requests().empty());
}

// An empty base address gives an empty post address, and the player sees the same message as for a
// server that cannot be reached, without a frame having to pass.
TEST_F(StudioScreenTest, WithoutAWebAddressTheSignUpSaysSoAtOnce) {
    NewsletterSignup::Instance().SetBaseAddress("");
    EXPECT_EQ(StudioScreen::EmailPostUrl(), "");
    studio->PostEmailAddress(Address);
    EXPECT_EQ(NewsletterSignup::Instance().InFlight(), 0u) << "nothing waits";
    EXPECT_TRUE(NotificationSystem::Instance().IsShowingMessage(Text(StringId::UNCONNECTED_ERROR)));
    EXPECT_TRUE(Logged("StudioScreen: No web API host is set"));
    EXPECT_FALSE(Logged(Address));

    // Only the address is put together here and nothing is sent. The base ends in a slash, and the
    // result has a single slash before the path.
    NewsletterSignup::Instance().SetBaseAddress("http://127.0.0.1:9/");
    EXPECT_EQ(StudioScreen::EmailPostUrl(), "http://127.0.0.1:9/1/newsletter/quelmir/signup/");
}

TEST_F(StudioScreenTest, TheLanguageOfTheCurrentLocaleIsSelectedAndSent) {
    ASSERT_NE(studio->LanguageSelect(), nullptr) << "a phone signs up natively";
    ASSERT_NE(studio->EmailPrompt(), nullptr);
    const std::vector<StudioScreen::NewsletterLanguage>& languages = StudioScreen::Languages();
    ASSERT_EQ(languages.size(), 4u);
    ASSERT_EQ(studio->LanguageSelect()->OptionCount(), 4);
    const char* names[] = {"English", "Deutsch", "Fran\u00e7ais", "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87"};
    // The languages and the options of the select share one order, so an index in the select is
    // also an index in the list: 0 is English and 3 the Chinese entry.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The override, the locale's own name, or the id of a locale this build does not load (incomplete ones).
        EXPECT_EQ(languages[static_cast<std::size_t>(i)].Name(), names[i]);
        EXPECT_EQ(studio->LanguageSelect()->Option(i).GetLabel().GetText(), names[i]);
    }
    // The current locale is already Chinese at this point, so building the screen does not choose
    // the language; showing it does.
    EXPECT_EQ(studio->LanguageSelect()->SelectionIndex(), 0) << "the first option until the screen is shown";

    // Shown in the edition's locale, the Chinese newsletter is chosen and sent.
    ASSERT_EQ(LocaleDatabase::Instance().CurrentLocaleId(), "zh_CN");
    menu->SetOption(MenuOption::Studio, false, true);
    EXPECT_EQ(studio->LanguageSelect()->SelectionIndex(), 3);
    LoopbackHttpServer server(Mode::Reply, 200, "{}");
    NewsletterSignup::Instance().SetBaseAddress(server.BaseAddress());
    studio->UploadAddress(Address);
    FramesUntilAnswered();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(LoopbackHttpServer::FormFields(server.Requests()[0]).at("language"), "zh_CN");

    // The way back: with English current and the transition run again by hand, the earlier choice
    // of 3 gives way to 0.
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
    studio->HandleTransitionIn(nullptr);
    EXPECT_EQ(studio->LanguageSelect()->SelectionIndex(), 0);
}

TEST_F(StudioScreenTest, ALocaleChangeRebuildsTheRightPanelOnce) {
    // This pointer is used again after the locale change, so the test also requires the panel
    // object to survive while its contents are renewed.
    Panel* right = studio->RightPanel();
    ASSERT_NE(right, nullptr);
    const std::vector<Panel*> before = studio->GetFrame().Panels();
    // A copy of the text, so it can still be compared once the labels have been rebuilt.
    const std::string blurb = right->Labels().at(0)->GetLocalizedString().Text();
    // Picks a locale that is sure to differ from the current one: from zh_CN it goes to en_US, and
    // from en_US to de. Setting the same locale again would leave the blurb unchanged and prove
    // nothing.
    LocaleDatabase::Instance().SetCurrentLocaleId(LocaleDatabase::Instance().CurrentLocaleId() == "en_US" ? "de"
                                                                                                          : "en_US");
    const std::vector<Panel*> after = studio->GetFrame().Panels();
    EXPECT_EQ(after.size(), before.size());
    // The equal panel count alone would miss a panel added twice in place of another; this
    // requires the right panel to be there exactly once.
    EXPECT_EQ(std::count(after.begin(), after.end(), right), 1);
    EXPECT_NE(right->Labels().at(0)->GetLocalizedString().Text(), blurb);
    EXPECT_EQ(right->Labels().at(0)->GetLocalizedString().Text(), Text(StringId::STUDIO_BLURB));
    ASSERT_NE(studio->LanguageSelect(), nullptr);
    EXPECT_EQ(studio->LanguageSelect()->OptionCount(), 4);
}

TEST_F(StudioScreenTest, TheSocialButtonsShowWhereThePlatformOffersThemAndOpenTheirPages) {
    OpenedUrls opened;
    SocialPlatform platform;
    // Declared after the platform, so it is destroyed first and the installed platform never
    // dangles.
    Platform::ScopedInstall installed{platform};
    {
        // Whether the social panel exists is settled for each screen as it is built, so the flag
        // is set before each of the two screens. The logo and the right panel do not depend on it.
        platform.social = false;
        StudioScreen plain(*menu);
        EXPECT_EQ(plain.SocialPanel(), nullptr);
        EXPECT_TRUE(plain.SocialMediaButtons().empty());
        EXPECT_NE(plain.RightPanel(), nullptr);
        EXPECT_NE(plain.Logo(), nullptr);
    }
    platform.social = true;
    StudioScreen shown(*menu);
    ASSERT_NE(shown.SocialPanel(), nullptr);
    ASSERT_EQ(shown.SocialMediaButtons().size(), 2u);
    // Spaced by 1.4 button widths, sharing one row.
    const float w = shown.SocialMediaButtons()[1]->Dimensions().width;
    EXPECT_FLOAT_EQ(shown.SocialMediaButtons()[1]->GetPosition().x - shown.SocialMediaButtons()[0]->GetPosition().x,
                    1.4f * w);
    EXPECT_FLOAT_EQ(shown.SocialMediaButtons()[1]->GetPosition().y, shown.SocialMediaButtons()[0]->GetPosition().y);

    // The three Facebook clicks differ in one condition each: app not installed, app installed,
    // and app installed with an https address set for it. Only the last opens the app's address.
    shown.OnFacebook();
    platform.packages = {"com.example.other", StudioScreen::FacebookPackage};
    shown.OnFacebook(); // the app's own address is no https one: the page on the web
    {
        ScopedEnvironment app("QUELMIR_FACEBOOK_APP_URL", "https://app.example.org/page");
        shown.OnFacebook();
    }
    shown.OnTwitter();
    shown.OnTWCCommunity();
    const StudioScreen::Links links = StudioScreen::GetLinks();
    // Comparing the whole list also fixes the order and shows that each click opened exactly one
    // address.
    EXPECT_EQ(opened.urls, (std::vector<std::string>{links.facebookPage, links.facebookPage,
                                                     "https://app.example.org/page", links.twitterPage,
                                                     links.forumPage}));
    shown.Release();
}

TEST_F(StudioScreenTest, ThePageAddressesAreSettingsWithBuiltInDefaults) {
    // The guards take both settings away only while the links are read, so a value in the tester's
    // own environment cannot pass for a built-in default.
    const StudioScreen::Links builtIn = [] {
        ScopedEnvironment forum("QUELMIR_FORUM_URL", nullptr);
        ScopedEnvironment social("QUELMIR_FACEBOOK_URL", nullptr);
        return StudioScreen::GetLinks();
    }();
    EXPECT_EQ(builtIn.forumPage.rfind("https://", 0), 0u);
    EXPECT_EQ(builtIn.facebookPage.rfind("https://", 0), 0u);

    OpenedUrls opened;
    SocialPlatform platform;
    platform.social = true;
    Platform::ScopedInstall installed{platform};
    // Built before the settings below are made, yet its clicks follow them: the addresses are read
    // at the click and not when the screen is built. Once the block ends, the forum button goes
    // back to the built-in page.
    StudioScreen shown(*menu);
    {
        ScopedEnvironment forum("QUELMIR_FORUM_URL", "https://forum.test/board");
        ScopedEnvironment social("QUELMIR_FACEBOOK_URL", "");
        shown.OnTWCCommunity();
        shown.OnFacebook(); // an empty setting counts as unset
    }
    shown.OnTWCCommunity();
    EXPECT_EQ(opened.urls,
              (std::vector<std::string>{"https://forum.test/board", builtIn.facebookPage, builtIn.forumPage}));
    shown.Release();
}

namespace {

class StudioScreenImageTest : public DrawnMenuTest {
protected:
    // The studio screen shown and taking touches (no button of the menus leads there: the slot is set).
    void ToStudio() {
        StartMenu(true);
        // A skip or a fatal failure inside StartMenu returns only from that function, so it is
        // checked here, and again by the test after ToStudio.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Menu& shown = *GetMenu();
        // The studio is asked for only once the home screen is current and unlocked, which keeps
        // the start of the front end from overlapping with the change of screen.
        ASSERT_TRUE(FramesUntil(
            [&] { return shown.Option() == MenuOption::Home && !shown.HomeScreen()->GetFrame().IsLocked(); }, 1200));
        shown.SetOption(MenuOption::Studio);
        studio = dynamic_cast<StudioScreen*>(shown.CurrentScreen());
        ASSERT_NE(studio, nullptr);
        ASSERT_TRUE(FramesUntil([&] { return !studio->GetFrame().IsLocked(); }, 1200));
        Frames(30);
    }
    StudioScreen* studio = nullptr;
};

} // namespace

TEST_F(StudioScreenImageTest, TheScreenAndARefusedAddressAsTheStoredImages) {
    ToStudio();
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const PngImage screen = Draw();
    // Every character the screen draws is on its font's sheet (the language list names each language in its own).
    const GlyphCoverage glyphs = CheckGlyphs(studio->GetFrame());
    // Guards the next check: a frame in which no labels were found would also report no missing
    // characters.
    EXPECT_GT(glyphs.labels, 5);
    EXPECT_EQ(glyphs.missing, "");
    // Needs no server, because a text that is no address is refused before anything is sent.
    studio->PostEmailAddress("not an address");
    Frames(90); // the message fades in over a second
    const PngImage refused = Draw();
    NotificationSystem::Instance().Clear();
    // Each picture on its own, so that rewriting them (which skips) writes both.
    [&] { EXPECT_MATCHES_STORED_IMAGE(screen, "menu_studio"); }();
    // The lambda confines an early return from the comparison, so the test function itself runs to
    // its end.
    [&] { EXPECT_MATCHES_STORED_IMAGE(refused, "menu_studio_invalid_email"); }();
}
