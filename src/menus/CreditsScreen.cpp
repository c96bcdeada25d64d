/*
 * Builds the credits list once from the loaded content and then scrolls it past the viewer. The
 * constructor calls BuildList, which fills the `credits` panel and sets `creditsOffset`; the
 * scroll range is derived from that offset and the list's final cursor, so the list must be
 * complete first. The scroll panel then drives the list through its position signal into
 * UpdatePosition, and its end signal goes to OnBack. Transition handlers rewind the list, start
 * the timed scroll on arrival and cancel it on leaving, while Release tears everything down once.
 */
#include "menus/CreditsScreen.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "cityview/AppServices.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "framework/FContainer.h"
#include "framework/text/FontDatabase.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/SigilButton.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/TimeInterval.h"
#include "text/DateTime.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/ScrollPanel.h"

#include <algorithm>
#include <limits>

// Static, so the count outlives a screen that is destroyed and created again.
int CreditsScreen::entryCount = 0;
const Vector2 CreditsScreen::SigilPosition(-170.0f, -150.0f);

namespace {

constexpr const char* ContentResource = "Credits/credits";
constexpr const char* ChineseLocaleId = "zh_CN";
constexpr const char* CityOfTheSigil = "canberra";

std::shared_ptr<const Locale> Fallback() {
    return LocaleDatabase::Instance().FallbackLocale();
}

std::shared_ptr<const Locale> Chinese() {
    std::shared_ptr<const Locale> zh = LocaleDatabase::Instance().GetLocale(ChineseLocaleId);
    // Callers pass the result straight to LocalizedString, so a missing Chinese locale is replaced
    // here rather than at each use.
    return zh ? zh : Fallback();
}

// The texts of the content's list `key`, at most `count` of them; a missing or short list leaves entries out.
std::vector<std::string> Texts(const JSON::Dictionary& content, std::string_view key, int count) {
    std::vector<std::string> texts;
    const std::optional<JSON::Array> list = content.GetArray(key);
    const int n = list ? std::min(list->Count(), count) : 0;
    for (int i = 0; i < n; ++i) {
        // An entry that is not a text is skipped and the ones behind it close up, so an index into
        // the result counts the texts found, not the places in the content's list.
        if (std::optional<std::string> text = list->GetString(i)) {
            texts.push_back(std::move(*text));
        }
    }
    // With a `count` of 0 this stays quiet, since nothing was expected.
    if (static_cast<int>(texts.size()) < count) {
        Veldra::Debug::LogWarning("CreditsScreen: The credits list '{0}' has {1} of its {2} entries.", key,
                                  static_cast<int>(texts.size()), count);
    }
    return texts;
}

// Pairs (first, second) of the content's list `key`, each an array of two texts; at most `count`.
std::vector<std::pair<std::string, std::string>> Pairs(const JSON::Dictionary& content, std::string_view key,
                                                       int count) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::optional<JSON::Array> list = content.GetArray(key);
    const int n = list ? std::min(list->Count(), count) : 0;
    for (int i = 0; i < n; ++i) {
        const std::optional<JSON::Array> pair = list->GetArray(i);
        // Anything but an array of exactly two is passed over, and so is a pair with a half that
        // is not a text; the remaining pairs keep their order.
        if (!pair || pair->Count() != 2) {
            continue;
        }
        std::optional<std::string> first = pair->GetString(0);
        std::optional<std::string> second = pair->GetString(1);
        if (first && second) {
            pairs.emplace_back(std::move(*first), std::move(*second));
        }
    }
    if (static_cast<int>(pairs.size()) < count) {
        Veldra::Debug::LogWarning("CreditsScreen: The credits list '{0}' has {1} of its {2} entries.", key,
                                  static_cast<int>(pairs.size()), count);
    }
    return pairs;
}

} // namespace

// ---- Credit entries ----

float CreditsScreen::SingleCredit::AddToPanel(Panel& panel, bool forceDoubleCredit) {
    // Without the force flag the name is a centred single entry, so its offset is 0. With it the
    // name takes the first place of a two-column row, where it reaches leftwards from the column's
    // middle: a name 80 wide covers -80 to 0, and the answer is its centre, -40.
    if (!forceDoubleCredit) {
        label = panel.AddSingleCredit(name);
        return 0.0f;
    }
    label = panel.AddDoubleCredit(name).front();
    return -label->textRect().width / 2.0f;
}

void CreditsScreen::SingleCredit::TranslateLabels(float dx) {
    // The label is null until AddToPanel has run, so a shift before that does nothing.
    if (label) {
        label->SetX(label->x() + dx);
    }
}

float CreditsScreen::DoubleCredit::AddToPanel(Panel& panel, bool) {
    labels = panel.AddDoubleCredit(name, nickname);
    const float nameWidth = labels[0]->textRect().width;
    const float nicknameWidth = labels[1]->textRect().width;
    // The name reaches left from the middle and the nickname right, so the row's centre is half
    // the difference of the widths. A name of 80 and a nickname of 40 cover -80 to 40, which gives
    // (40 - 80) / 2 = -20.
    return (nicknameWidth - nameWidth) / 2.0f;
}

void CreditsScreen::DoubleCredit::TranslateLabels(float dx) {
    for (Label* label : labels) {
        label->SetX(label->x() + dx);
    }
}

bool CreditsScreen::TranslationCredits::HasNickname() const {
    return std::any_of(credits.begin(), credits.end(), [](const auto& credit) { return credit->HasNickname(); });
}

float CreditsScreen::TranslationCredits::AddToPanel(Panel& panel, bool) {
    std::shared_ptr<const Locale> locale = LocaleDatabase::Instance().GetLocale(localeId);
    // A locale that is missing or has no name of its own is headed by its id, so the block still
    // gets a heading.
    const std::string name = locale && locale->Name() ? *locale->Name() : localeId;
    heading = panel.AddCreditSection(LocalizedString(locale ? locale : Fallback(), name));
    // One nickname anywhere in the block puts all its entries in the two-column layout, so that
    // names with and without nicknames line up.
    const bool forceDouble = HasNickname();
    float smallest = std::numeric_limits<float>::max();
    float largest = std::numeric_limits<float>::lowest();
    for (const auto& credit : credits) {
        const float offset = credit->AddToPanel(panel, forceDouble);
        smallest = std::min(smallest, offset);
        largest = std::max(largest, offset);
    }
    if (!credits.empty()) {
        // Moves the entries by one common amount, so their alignment to each other survives, until
        // the outermost row centres lie evenly about the middle. Offsets of -20 and -40 give dx =
        // 30 and end at 10 and -10. In a block without nicknames each offset is 0 and nothing
        // moves. The heading is left alone, being centred already.
        const float dx = -(smallest + largest) / 2.0f;
        for (const auto& credit : credits) {
            credit->TranslateLabels(dx);
        }
    }
    return 0.0f;
}

void CreditsScreen::TranslationCredits::TranslateLabels(float dx) {
    // Unlike the centring in AddToPanel, a shift from outside takes the heading along with the
    // entries.
    if (heading) {
        heading->SetX(heading->x() + dx);
    }
    for (const auto& credit : credits) {
        credit->TranslateLabels(dx);
    }
}

// ---- The screen ----

const std::vector<std::string_view>& CreditsScreen::TranslationLocaleOrder() {
    // The order here is the order of the blocks on screen, and a locale absent from this list gets
    // no block even if it is selectable. The views point at string literals, so they stay valid
    // for the whole run.
    static const std::vector<std::string_view> order = {
        "ar",    "be", "bg", "ca", "cs", "cy",    "da",    "de", "el", "es_ES", "fi",    "fr",
        "hr",    "hu", "id", "it", "ja", "ko",    "mi",    "ms", "nl", "no",    "pl",    "pt_BR",
        "pt_PT", "ru", "sk", "sl", "sr", "sv_SE", "sv_FI", "tr", "uk", "zh_CN", "zh_TW", "zh_HK"};
    return order;
}

std::vector<std::unique_ptr<CreditsScreen::TranslationCredits>>
CreditsScreen::GetTranslationCredits(const JSON::Dictionary& content) {
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    // Content without a "translators" object is treated as an empty one: each selectable locale in
    // the order then yields a block with no entries and a warning.
    const JSON::Dictionary translators = content.GetDictionary("translators").value_or(JSON::Dictionary());
    std::vector<std::unique_ptr<TranslationCredits>> blocks;
    for (std::string_view id : TranslationLocaleOrder()) {
        if (!locales.IsLocaleSelectable(id)) {
            continue;
        }
        auto block = std::make_unique<TranslationCredits>(std::string(id));
        const std::optional<JSON::Array> entries = translators.GetArray(id);
        // The cap applies to the entries read, not to those accepted: with nine entries only the
        // first seven are looked at, even if some of these have no name and are skipped.
        const int n = entries ? std::min(entries->Count(), MaxTranslatorsPerLocale) : 0;
        for (int i = 0; i < n; ++i) {
            const std::optional<JSON::Dictionary> entry = entries->GetDictionary(i);
            const std::optional<std::string> name = entry ? entry->GetString("name") : std::nullopt;
            if (!name) {
                continue;
            }
            // A name in the locale's own script is drawn with that locale's font.
            std::shared_ptr<const Locale> own = entry->GetBool("native") ? locales.GetLocale(id) : nullptr;
            LocalizedString text(own ? own : Fallback(), *name);
            // The nickname's presence alone decides the kind of entry. It uses the fallback locale
            // even where the name beside it uses the locale's own.
            if (std::optional<std::string> nickname = entry->GetString("nickname")) {
                block->Credits().push_back(
                    std::make_unique<DoubleCredit>(std::move(text), LocalizedString(Fallback(), *nickname)));
            } else {
                block->Credits().push_back(std::make_unique<SingleCredit>(std::move(text)));
            }
        }
        if (block->Credits().empty()) {
            Veldra::Debug::LogWarning("CreditsScreen: No translators of {0} in the credits.", id);
        }
        // A block without translators is kept and shows as a heading alone.
        blocks.push_back(std::move(block));
    }
    // A block whose locale went out of the selectable ones meanwhile goes again.
    std::erase_if(blocks, [&](const auto& block) { return !locales.IsLocaleSelectable(block->LocaleId()); });
    return blocks;
}

std::string CreditsScreen::FormatNotice(std::string_view notice, int currentYear) {
    // The lower bound guards against a device clock set too early: a year of 2001 prints 2018,
    // while 2024 prints 2024.
    return Veldra::Format(notice, {std::max(FirstNoticeYear, currentYear)});
}

std::unique_ptr<MenuScreen> CreditsScreen::Create(Menu& menu, const MenuScreenPlace& place) {
    return std::make_unique<CreditsScreen>(menu, place.position, place.scale);
}

CreditsScreen::CreditsScreen(Menu& menu, Vector2 homePosition, float homeScale) : MenuScreen(menu) {
    const JSON::Value loaded = JSON::Load(ContentResource);
    const std::optional<JSON::Dictionary> content = JSON::ToDictionary(loaded);
    if (!content) {
        Veldra::Debug::LogWarning("CreditsScreen: No credits content in '{0}'.", ContentResource);
    }
    // Missing content is not fatal: the list is built from an empty dictionary, so the screen's
    // own headings still appear, with few names under them.
    BuildList(content.value_or(JSON::Dictionary()));
    credits->Build(0.0f, 0.0f);
    GetFrame().AddPanel(*credits, Vector2());

    const float listHeight = credits->Cursor();
    const Vector2 start = -creditsOffset;
    // The end lies at minus the list's full height. With an offset of 300 and a height of 4000, y
    // runs from -300 to -300 - 3700 = -4000, and UpdatePosition flips the sign, so the list climbs
    // from 300 to 4000. HandleTransitionedIn repeats this formula; change both together.
    const Vector2 end = start + Vector2(creditsOffset.x, -(listHeight - creditsOffset.y));
    scrollHolder = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    scrollPanel = scrollHolder->AddScrollPanel(start, end);
    scrollPanel->SignalPosition.Connect(
        [this](Vector2 position, float percentage, bool over) { UpdatePosition(position, percentage, over); });
    scrollPanel->SignalAutoScrollEnd.Connect([this] { OnAutoScrollEnd(); });
    // The context has to exist before the sigil button is constructed with it on the next line.
    scrollHolder->CreateButtonContext();
    ownedSigil = std::make_unique<SigilButton>(theme, scrollHolder->GetButtonContext());
    sigilButton = ownedSigil.get();
    sigilButton->SignalRelease.Connect([this](UI::Button* button, const FTouch* touch) { OnSigil(button, touch); });
    // The holder only places the button; ownership stays with `ownedSigil`, so the button must
    // live as long as the holder uses it.
    scrollHolder->AddElement(*sigilButton, SigilPosition);
    sigilButton->SetRotation(SigilRotation);
    scrollHolder->Build(0.0f, 0.0f);
    GetFrame().AddPanel(*scrollHolder, Vector2());

    SetBackOption(MenuOption::Home, CardinalDirection::EAST, KeyCode::Escape);
    SetScale(homeScale);
    const float screenWidth = MenuLayout::HalfWidth() * 2.0f;
    // Puts the screen to the left of home, which matches the way back being east. The distance
    // grows with the home scale: at scale 1 and a screen width of 100 it is 100 * 2 / 0.67185,
    // about 297.7 units.
    SetPosition(Vector2(homePosition.x + homeScale / -0.67185f * 2.0f * screenWidth, homePosition.y));
}

void CreditsScreen::BuildList(const JSON::Dictionary& content) {
    // The order of the calls below is the order on screen, as each addition goes at the panel's
    // cursor and moves it on. The cursor counts downwards as a positive number, while positions in
    // the panel go negative.
    credits = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    credits->SetTransformElementsLocally(true);
    Panel& list = *credits;
    const std::shared_ptr<const Locale> fallback = Fallback();
    auto text = [&](std::string value) { return LocalizedString(fallback, std::move(value)); };
    auto singles = [&](StringId heading, std::string_view key, int count) {
        // The heading is added before the names are looked up, so it stands even if its list is
        // empty.
        list.AddCreditTitle(heading);
        for (std::string& name : Texts(content, key, count)) {
            list.AddSingleCredit(text(std::move(name)));
        }
    };
    auto doubles = [&](StringId heading, std::string_view key, int count) {
        list.AddCreditTitle(heading);
        for (auto& [name, secondary] : Pairs(content, key, count)) {
            list.AddDoubleCredit(text(std::move(name)), text(std::move(secondary)));
        }
    };
    // Names given with their role: the roles are the screen's, the names the content's.
    auto withRoles = [&](std::string_view key, const std::vector<std::string>& roles,
                         const std::shared_ptr<const Locale>& locale) {
        // Asking for as many names as there are roles keeps `roles[i]` within range. If fewer
        // names are found, the last roles are left out.
        const std::vector<std::string> names = Texts(content, key, static_cast<int>(roles.size()));
        for (std::size_t i = 0; i < names.size(); ++i) {
            list.AddDoubleCredit(LocalizedString(locale, names[i]), LocalizedString(locale, roles[i]));
        }
    };

    singles(StringId::CREDIT_PROGRAMMING, "programming", 7);
    singles(StringId::CREDIT_ART, "art", 4);
    list.AddCreditTitle(StringId::CREDIT_DESIGN);
    const std::vector<std::string> design = Texts(content, "design", 6);
    for (std::size_t i = 0; i < design.size(); ++i) {
        list.AddSingleCredit(text(design[i]));
        if (i == 2) {
            // Taken after the third design name, this is half the height of the list so far, so
            // the opening view is centred on the part from the top to that name. A cursor of 640
            // gives 320, and that part then runs from 320 down to -320. With fewer than three
            // design names the offset keeps its initial value. Adding entries above this point
            // changes both the opening view and the scroll range.
            creditsOffset = Vector2(0.0f, list.Cursor() / 2.0f);
        }
    }
    singles(StringId::AUDIO, "audio", 1);
    singles(StringId::CREDIT_PRODUCTION, "production", 5);
    singles(StringId::CREDIT_QUALITY_ASSURANCE, "qualityAssurance", 1);
    singles(StringId::CREDIT_COMMUNITY_MANAGEMENT, "communityManagement", 2);
    singles(StringId::CREDIT_STUDIO_DIRECTOR, "studioDirector", 1);
    singles(StringId::CREDIT_STUDIO_ASSISTANT, "studioAssistant", 1);
    list.AddCreditBreak();
    doubles(StringId::CREDIT_ADDITIONAL_PROGRAMMING, "additionalProgramming", 6);
    doubles(StringId::CREDIT_ADDITIONAL_AUDIO_DESIGN, "additionalAudioDesign", 4);
    doubles(StringId::CREDIT_ADDITIONAL_COMMUNITY_MANAGEMENT, "additionalCommunityManagement", 3);
    doubles(StringId::CREDIT_CONSULTING, "consulting", 2);
    doubles(StringId::CREDIT_LEGAL, "legal", 2);
    doubles(StringId::CREDIT_ACCOUNTING, "accounting", 1);
    list.AddCreditBreak();

    list.AddCreditSection(text("Brandovix"));
    withRoles("brandovix", {"CEO", "CTO", "Lead Developer Mobile", "Product Manager", "Marketing Manager"}, fallback);
    list.AddCreditBreak();

    const std::shared_ptr<const Locale> zh = Chinese();
    list.AddCreditSection(LocalizedString(zh, content.GetString("publisherHeading").value_or("")));
    // The publisher's roles and contact labels are content too, so that the font baker finds their characters.
    withRoles("publisher", Texts(content, "publisherRoles", 9), zh);
    list.AddCreditBreak();
    const std::vector<std::string> contacts = Texts(content, "contacts", 2);
    const std::vector<std::string> contactLabels = Texts(content, "contactLabels", 2);
    // A contact is shown only with a label, so the shorter of the two lists decides how many rows
    // appear.
    for (std::size_t i = 0; i < contacts.size() && i < contactLabels.size(); ++i) {
        list.AddDoubleCredit(LocalizedString(zh, contactLabels[i]), LocalizedString(zh, contacts[i]));
    }
    list.AddCreditBreak();

    list.AddCreditTitle(StringId::CREDIT_TRANSLATION);
    // The blocks are kept in a member because they hold the entries' label pointers; the labels
    // themselves belong to `translationPanel`.
    translations = GetTranslationCredits(content);
    translationPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    translationPanel->SetTransformElementsLocally(true);
    for (const auto& block : translations) {
        block->AddToPanel(*translationPanel, false);
    }
    // The column's height is read below, so the panel is built only after all blocks are in it and
    // before it is measured.
    translationPanel->Build(0.0f, 0.0f);
    // As a child of the list's body the column scrolls with the list and needs no positioning of
    // its own in UpdatePosition.
    list.Body().AddChild(translationPanel.get());
    // The column starts 10 units below the cursor: at a cursor of 2000 its y is -2010.
    translationPanel->SetPosition(0.0f, -(list.Cursor() + 10.0f));
    // The list does not know of the child added by hand, so the cursor is advanced for it. Without
    // this the entries that follow would be drawn over the translators, and the scroll range,
    // which uses the cursor, would be too short.
    list.SetCursor(list.Cursor() + translationPanel->Dimensions().height);
    list.AddCreditBreak();

    singles(StringId::CREDIT_SPECIAL_THANKS, "specialThanks", 2);
    list.AddCreditBreak();
    singles(StringId::CREDIT_VERY_SPECIAL_THANKS, "verySpecialThanks", 3);
    list.AddCreditBreak();
    list.AddCreditBreak();
    // Read once while building, so all notices show the same year, and it stays as it is for the
    // life of the screen.
    const int year = DateTime::NowLocal().year;
    for (const char* key : {"engineNotices", "gameNotices"}) {
        for (const std::string& notice : Texts(content, key, 3)) {
            list.AddSingleCredit(text(FormatNotice(notice, year)));
        }
        list.AddCreditBreak();
    }
}

Vector2 CreditsScreen::BackPosition() const {
    // The base's top-left place mirrored about the screen's middle.
    Vector2 place = MenuScreen::BackPosition();
    place.x = -place.x;
    return place;
}

CreditsScreen::~CreditsScreen() {
    // Covers a screen that is destroyed without having been released; after an earlier Release the
    // flag makes this call return at once.
    Release();
}

void CreditsScreen::Release() {
    if (released) {
        return;
    }
    // Set before the teardown starts, so a second call during or after it does nothing.
    released = true;
    // The timed scroll is stopped before the panels it moves are released, and the base class
    // comes last, after the parts that belong to this screen.
    scrollPanel->CancelAutoScroll();
    scrollPanel->Release();
    for (Panel* panel : {credits.get(), translationPanel.get(), scrollHolder.get()}) {
        panel->Release();
    }
    MenuScreen::Release();
}

void CreditsScreen::UpdatePosition(Vector2 position, float, bool) {
    // The scroll position runs downwards as negative y, so the sign is flipped to move the list
    // up. Percentage and threshold are not needed.
    credits->SetPosition(position.x, -position.y);
}

void CreditsScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    // Puts the list back at its opening view at once, so a return visit does not slide in showing
    // where the last one stopped.
    UpdatePosition(-creditsOffset, 0.0f, false);
    ++entryCount;
    // The count is raised first: the first visit makes it 1 and hides the sigil, the second makes
    // it 2 and shows it.
    sigilButton->SetIsVisible(entryCount > 1);
}

void CreditsScreen::HandleTransitionedIn() {
    MenuScreen::HandleTransitionedIn();
    const Vector2 start = -creditsOffset;
    const Vector2 end = start + Vector2(creditsOffset.x, -(credits->Cursor() - creditsOffset.y));
    // Range and position are set before the timed scroll begins, so it always starts from the
    // opening view. The scroll then runs to 1, the end of the range, within AutoScrollDuration.
    scrollPanel->SetTouchCoordinates(start, end);
    scrollPanel->SetLocalPosition(start);
    scrollPanel->AutoScroll(1.0f, AutoScrollDuration, 0.0f);
}

void CreditsScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    // A scroll left running could reach its end after the player has gone and trigger OnBack a
    // second time.
    scrollPanel->CancelAutoScroll();
}

void CreditsScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    // The translators' column stands inside the list, where the frame does not reach.
    translationPanel->HandleThemeChanged(newTheme);
    sigilButton->HandleThemeChanged(newTheme);
}

void CreditsScreen::FixedUpdate(const TimeInterval& time) {
    MenuScreen::FixedUpdate(time);
    // Passes the fixed step on to the scroll panel, after the base class has had its update.
    scrollPanel->Update(time);
}

void CreditsScreen::OnAutoScrollEnd() {
    // No press caused this return, hence the null button and touch.
    OnBack(nullptr, nullptr);
}

void CreditsScreen::OnSigil(UI::Button*, const FTouch*) {
    const CityDefinition* definition = CityDatabase::Instance().Item(CityOfTheSigil);
    if (!definition) {
        Veldra::Debug::LogWarning("CreditsScreen: No city '{0}' to start.", CityOfTheSigil);
        return;
    }
    // Zen is preferred; where the app does not support that mode, the game starts as classic.
    const GameMode mode = AppServices::IsModeSupported(GameMode::ZEN) ? GameMode::ZEN : GameMode::CLASSIC;
    auto city = std::make_unique<City>(*definition, nullptr, 0, false);
    // The city is handed to the game and the game to StartGame, so nothing of either is kept here.
    StartGame(std::make_unique<Game>(mode, std::move(city), nullptr, false, AudioSystem::Active()));
}
