/*
 * Shows the upgrade choice that `offer` runs. The rules live in `offer`; this screen forwards
 * transitions, updates and choices to it, and redraws the title, blurb and row of buttons from its
 * view. A press travels from the row's signal to `OnAsset`, which sends a disc flying to the HUD's
 * asset panel, passes the choice on and, if more is on offer, rebuilds the row. Flying discs
 * belong to the screen rather than the row, so they outlive each rebuild.
 */
#include "ingame/NewAssetOfferScreen.h"

#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "ingame/AnimatedAssetCircle.h"
#include "ingame/AssetDescriptor.h"
#include "ingame/AssetPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/NewAssetButton.h"
#include "ingame/NewAssetPanel.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/Panel.h"

#include <algorithm>

NewAssetOfferScreen::NewAssetOfferScreen(Game& owner) : BlurredInGameScreen(owner), offer(owner) {
    const Theme* cityTheme = owner.GetCity().Definition().GetTheme();
    const Scene* scene = Scene::Current();
    const int partition = scene ? scene->MenuDetailPartitionId() : -1;
    // Without both fonts no text is built at all; title, blurb and panel stay null, and
    // `ShowTitle` and `ShowBlurb` then do nothing.
    if (FontDatabase::Helvetica65Bold && FontDatabase::Helvetica24) {
        // The column of the title and the blurb: its top left corner at TextPosition, centred when shown.
        textPanel = std::make_unique<Panel>(cityTheme, PanelWidth, false, nullptr);
        // The week given here only fills the label until `ShowTitle` sets the real title from the
        // view.
        title = std::make_unique<Label>(
            cityTheme, StringKey(StringId::WEEK, MakeStringParameters({{StringParameterId::WEEK, "2"}})),
            FontDatabase::Helvetica65Bold, UI::Constants::BLACK, TextJustification::DontBreak, -1.0f, partition, 1);
        textPanel->AddText(*title, TextHeight::LINE, 10.0f, 10.0f, false);
        blurb = std::make_unique<Label>(cityTheme, LocalizedString(), FontDatabase::Helvetica24, UI::Constants::BLACK,
                                        TextJustification::Left, PanelWidth, partition, 1);
        textPanel->AddText(*blurb, TextHeight::LINE, 4.0f, 4.0f, false);
        if (IsRightToLeft()) {
            // Right-to-left: both hang from the column's right edge.
            for (Label* label : {title.get(), blurb.get()}) {
                label->SetAnchorX(1.0f);
                label->SetX(label->x() + PanelWidth);
            }
        }
        textPanel->Build(0.0f, 1.0f);
        GetFrame().AddPanel(*textPanel, TextPosition);
    }
    SetIsVisible(false);
}

bool NewAssetOfferScreen::IsRightToLeft() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale && locale->TextDirection() != TextDirection::LEFT_TO_RIGHT;
}

NewAssetOfferScreen::~NewAssetOfferScreen() {
    flights.clear();
    ClearRow();
    if (textPanel) {
        textPanel->RemoveFromContainer();
    }
}

void NewAssetOfferScreen::Release() {
    flights.clear();
    ClearRow();
    BlurredInGameScreen::Release();
}

// Detaches the row from its container before destroying it, and does nothing when there is none,
// so it may be called at any stage.
void NewAssetOfferScreen::ClearRow() {
    if (row) {
        row->RemoveFromContainer();
        row.reset();
    }
}

void NewAssetOfferScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    BlurredInGameScreen::HandleTransitionIn(previousScreen);
    // The offer goes first because `Refresh` draws whatever its view holds at that moment.
    offer.HandleTransitionIn(nullptr);
    SetIsVisible(true);
    Refresh();
}

void NewAssetOfferScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    offer.HandleTransitionOut(nullptr);
    // Only the row goes; a disc set flying by the last choice is not dropped here.
    ClearRow();
    BlurredInGameScreen::HandleTransitionOut(nextScreen);
}

void NewAssetOfferScreen::ShowTitle() {
    if (!title || !textPanel) {
        return;
    }
    title->SetStringKey(offer.GetView().title);
    // Centred on the screen: the wider of the title and the column.
    textPanel->SetX(TextPosition.x - 0.5f * std::max(title->textRect().width, PanelWidth));
}

void NewAssetOfferScreen::ShowBlurb(bool withRemaining) {
    if (!blurb) {
        return;
    }
    const NewAssetScreen::View& view = offer.GetView();
    LocalizedString text = Label::Lookup(view.blurb);
    if (withRemaining && view.remaining) {
        text = LocalizedString(text.GetLocale(), text.Text() + " " + Label::Lookup(*view.remaining).Text());
    }
    blurb->SetText(text);
}

void NewAssetOfferScreen::HandleLocaleChanged(const Locale* newLocale) {
    BlurredInGameScreen::HandleLocaleChanged(newLocale);
    ShowTitle();
    if (row && newLocale) {
        for (const auto& button : row->Buttons()) {
            button->Descriptor().HandleLocaleChanged(*newLocale);
        }
    }
    // The blurb alone, without what is left to choose.
    ShowBlurb(false);
}

void NewAssetOfferScreen::Refresh() {
    const NewAssetScreen::View& view = offer.GetView();
    ShowTitle();
    ShowBlurb(true);
    ClearRow();
    if (view.buttons.empty()) {
        return;
    }
    Game& subject = SubjectGame();
    row = std::make_unique<NewAssetPanel>(subject.GetCity().Definition().GetTheme());
    // Buttons are added in the view's order, so a button's place in the row is also the index that
    // `OnAsset` passes to `offer.Choose`. Sorting or skipping entries here would choose the wrong
    // upgrade.
    for (const NewAssetScreen::Button& offered : view.buttons) {
        row->AddButton(subject.GetCity(), offered.type, offered.count, offered.pulsesTip);
    }
    row->Build(0.5f, 0.5f);
    row->SignalAsset.Connect([this](NewAssetButton* pressed) {
        const auto& buttons = row->Buttons();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].get() == pressed) {
                OnAsset(static_cast<int>(i));
                return;
            }
        }
    });
    GetFrame().AddPanel(*row, AssetPosition);
}

void NewAssetOfferScreen::OnAsset(int index) {
    if (!row || index < 0 || index >= static_cast<int>(row->Buttons().size())) {
        return;
    }
    Game& subject = SubjectGame();
    NewAssetButton& pressed = *row->Buttons()[static_cast<std::size_t>(index)];
    if (auto* hud = dynamic_cast<HudScreen*>(subject.Hud())) {
        // The flight starts at the button's origin, the middle of its square, converted from
        // global to overlay coordinates. It is made before the choice is passed on, because
        // afterwards the row and the pressed button may be gone.
        Vector2 start = pressed.LocalToGlobal(Vector2());
        if (Scene* scene = Scene::Current()) {
            start = scene->OverlayStage().GlobalToLocal(start);
        }
        flights.push_back(std::make_unique<AnimatedAssetCircle>(subject, hud->GetAssetPanel(), pressed.Type(), start));
    }
    // The rules may close the screen here (the last choice); the row then goes with the transition out.
    offer.Choose(index);
    // Another round is drawn only while the screen is still up and the view still has something to
    // offer.
    if (IsVisible() && !offer.GetView().buttons.empty()) {
        Refresh();
    }
}

void NewAssetOfferScreen::Update(const TimeInterval& time) {
    BlurredInGameScreen::Update(time);
    offer.Update(time);
    const float dt = time.UnsyncedDelta();
    // A flight whose `Update` returns false has finished and is destroyed; `erase` returns the
    // next one, so the iterator advances only for those that stay.
    for (auto it = flights.begin(); it != flights.end();) {
        if (!(*it)->Update(dt)) {
            it = flights.erase(it);
        } else {
            ++it;
        }
    }
    if (row) {
        row->Update(dt);
    }
}
