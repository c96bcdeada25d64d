#pragma once
// Who made the game: one centred column of headings and names that rolls upwards by itself for 60 seconds on
// arrival and then goes back home; the player may drag it meanwhile. The translators stand in a column of their
// own, one block per selectable locale, each block centred as a whole. From the second visit since start-up a
// sigil button shows among the names, which starts a zen game in canberra.
//
// The names, firms, handles, contact numbers and legal notices are content ("Credits/credits"); the headings, the
// number of entries under each and the roles are the screen's. Built once in its constructor; never rebuilt.

#include "base/JSON.h"
#include "engine/Vector2.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "text/LocalizedString.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Label;
class Panel;
class ScrollPanel;
class SigilButton;

class CreditsScreen : public MenuScreen {
public:
    static constexpr float AutoScrollDuration = 60.0f; // seconds
    static constexpr int FirstNoticeYear = 2018;
    static constexpr int MaxTranslatorsPerLocale = 7;
    static const Vector2 SigilPosition;
    static constexpr float SigilRotation = -14.0f; // degrees
    // The locales whose translators are credited, in the order their blocks stand.
    static const std::vector<std::string_view>& TranslationLocaleOrder();

    // One entry of a translators' block.
    class ICredit {
    public:
        virtual ~ICredit() = default;
        virtual bool HasNickname() const = 0;
        // Adds the entry's labels; the answer is the horizontal centre of what it added, in column units.
        virtual float AddToPanel(Panel& panel, bool forceDoubleCredit) = 0;
        virtual void TranslateLabels(float dx) = 0;
    };

    class SingleCredit : public ICredit {
    public:
        explicit SingleCredit(LocalizedString creditName) : name(std::move(creditName)) {}
        bool HasNickname() const override { return false; }
        float AddToPanel(Panel& panel, bool forceDoubleCredit) override;
        void TranslateLabels(float dx) override;
        Label* GetLabel() const { return label; }

    private:
        LocalizedString name;
        Label* label = nullptr; // owned by the panel
    };

    class DoubleCredit : public ICredit {
    public:
        DoubleCredit(LocalizedString creditName, LocalizedString creditNickname)
            : name(std::move(creditName)), nickname(std::move(creditNickname)) {}
        bool HasNickname() const override { return true; }
        float AddToPanel(Panel& panel, bool forceDoubleCredit) override;
        void TranslateLabels(float dx) override;
        const std::vector<Label*>& Labels() const { return labels; }

    private:
        LocalizedString name;
        LocalizedString nickname;
        std::vector<Label*> labels; // owned by the panel: the name, then the nickname
    };

    class TranslationCredits : public ICredit {
    public:
        explicit TranslationCredits(std::string locale) : localeId(std::move(locale)) {}
        bool HasNickname() const override;
        // The locale's name as the block's heading, then the entries, all of them shifted so that the block is
        // centred as a whole; answers 0.
        float AddToPanel(Panel& panel, bool forceDoubleCredit) override;
        void TranslateLabels(float dx) override;

        const std::string& LocaleId() const { return localeId; }
        std::vector<std::unique_ptr<ICredit>>& Credits() { return credits; }
        Label* Heading() const { return heading; }

    private:
        std::string localeId;
        std::vector<std::unique_ptr<ICredit>> credits;
        Label* heading = nullptr; // owned by the panel
    };

    CreditsScreen(Menu& menu, Vector2 homePosition, float homeScale);
    ~CreditsScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    // The translators' blocks of the selectable locales, read from the content's "translators" object.
    static std::vector<std::unique_ptr<TranslationCredits>> GetTranslationCredits(const JSON::Dictionary& content);
    // A legal notice with its closing year: the later of 2018 and `currentYear`.
    static std::string FormatNotice(std::string_view notice, int currentYear);

    void Release() override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void FixedUpdate(const TimeInterval& time) override;
    // The arrow home (east) stands in the top-right corner, clear of the menu city's line and station at the left.
    Vector2 BackPosition() const override;

    void UpdatePosition(Vector2 position, float percentage, bool overThreshold);
    void OnAutoScrollEnd();
    void OnSigil(UI::Button* button, const FTouch* touch);

    // Visits since start-up (tests put it back).
    static int EntryCount() { return entryCount; }
    static void SetEntryCount(int value) { entryCount = value; }

    Panel& CreditsPanel() const { return *credits; }
    Vector2 CreditsOffset() const { return creditsOffset; }
    ScrollPanel& GetScrollPanel() const { return *scrollPanel; }
    SigilButton& GetSigilButton() const { return *sigilButton; }
    const std::vector<std::unique_ptr<TranslationCredits>>& Translations() const { return translations; }
    Panel& TranslationPanel() const { return *translationPanel; }

private:
    void BuildList(const JSON::Dictionary& content);

    std::unique_ptr<Panel> credits;
    std::unique_ptr<Panel> translationPanel;
    std::unique_ptr<Panel> scrollHolder;
    std::vector<std::unique_ptr<TranslationCredits>> translations;
    Vector2 creditsOffset;
    ScrollPanel* scrollPanel = nullptr; // owned by scrollHolder
    SigilButton* sigilButton = nullptr; // owned here, placed in scrollHolder
    std::unique_ptr<SigilButton> ownedSigil;
    bool released = false;
    static int entryCount;
};
