#include "ingame/NewAssetOfferScreen.h"

#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "ingame/AnimatedAssetCircle.h"
#include "ingame/AssetPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/NewAssetButton.h"
#include "ingame/NewAssetPanel.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Frame.h"
#include "ui/Label.h"

NewAssetOfferScreen::NewAssetOfferScreen(Game& owner) : BlurredInGameScreen(owner), offer(owner) {
    const Theme* cityTheme = owner.GetCity().Definition().GetTheme();
    const Scene* scene = Scene::Current();
    const int partition = scene ? scene->MenuDetailPartitionId() : -1;
    if (FontDatabase::Helvetica65Bold && FontDatabase::Helvetica24) {
        title = std::make_unique<Label>(cityTheme, StringKey(StringId::WEEK), FontDatabase::Helvetica65Bold,
                                        UI::Constants::BLACK, TextJustification::Center, PanelWidth, partition, 1);
        title->SetPosition(TextPosition);
        GetFrame().AddChild(title.get());
        blurb = std::make_unique<Label>(cityTheme, StringKey(StringId::NEW_ASSETS_BLURB), FontDatabase::Helvetica24,
                                        UI::Constants::BLACK, TextJustification::Center, PanelWidth, partition, 1);
        blurb->SetPosition(TextPosition + Vector2(0.0f, -60.0f));
        GetFrame().AddChild(blurb.get());
    }
    SetIsVisible(false);
}

NewAssetOfferScreen::~NewAssetOfferScreen() {
    flights.clear();
    ClearRow();
    if (title) {
        title->RemoveFromContainer();
    }
    if (blurb) {
        blurb->RemoveFromContainer();
    }
}

void NewAssetOfferScreen::Release() {
    flights.clear();
    ClearRow();
    BlurredInGameScreen::Release();
}

void NewAssetOfferScreen::ClearRow() {
    if (row) {
        row->RemoveFromContainer();
        row.reset();
    }
}

void NewAssetOfferScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    BlurredInGameScreen::HandleTransitionIn(previousScreen);
    offer.HandleTransitionIn(nullptr);
    SetIsVisible(true);
    Refresh();
}

void NewAssetOfferScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    offer.HandleTransitionOut(nullptr);
    ClearRow();
    BlurredInGameScreen::HandleTransitionOut(nextScreen);
}

void NewAssetOfferScreen::Refresh() {
    const NewAssetScreen::View& view = offer.GetView();
    if (title) {
        title->SetStringKey(view.title);
    }
    if (blurb) {
        blurb->SetStringKey(view.blurb);
    }
    ClearRow();
    if (view.buttons.empty()) {
        return;
    }
    Game& subject = SubjectGame();
    row = std::make_unique<NewAssetPanel>(subject.GetCity().Definition().GetTheme());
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
        Vector2 start = pressed.LocalToGlobal(Vector2());
        if (Scene* scene = Scene::Current()) {
            start = scene->OverlayStage().GlobalToLocal(start);
        }
        flights.push_back(std::make_unique<AnimatedAssetCircle>(subject, hud->GetAssetPanel(), pressed.Type(), start));
    }
    // The rules may close the screen here (the last choice); the row then goes with the transition out.
    offer.Choose(index);
    if (IsVisible() && subject.Screen() == GameScreen::NewAsset) {
        Refresh();
    }
}

void NewAssetOfferScreen::Update(const TimeInterval& time) {
    BlurredInGameScreen::Update(time);
    offer.Update(time);
    const float dt = time.UnsyncedDelta();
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
