/*
 * Builds the four radial menus of the station editor, passes their presses on to it and redraws
 * them from its state. Presses travel from a button's signal to a method of the editor; state
 * comes back in Refresh, which reads the editor and finds the buttons by their position in the
 * panel. The order in which Build adds options is therefore a contract with Refresh. The class at
 * the end of the unnamed namespace ties one editor to one set of menus, and Factory hands it out.
 */
#include "ingame/StationEditorMenus.h"

#include "content/CityDefinition.h"
#include "content/StationType.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/radial/RadialOption.h"
#include "ingame/radial/RadialPanel.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"
#include "ui/IconTogglebox.h"

#include <utility>
#include <vector>

namespace {

using Menu = StationEditor::Menu;

constexpr float OptionScale = RadialOption::OPTION_DEFAULT_SCALE;

// Shapes drawn off their centre are nudged (icon units) and sized so that they look centred on the button.
struct ShapeNudge {
    StationType type;
    float x;
    float y;
    float scale;
};
constexpr ShapeNudge ShapeNudges[] = {
    {StationType::CIRCLE, 0.0f, 0.0f, 1.0f},     {StationType::TRIANGLE, 0.01f, 0.1f, 1.0f},
    {StationType::SQUARE, 0.0f, -0.06f, 0.92f},  {StationType::CROSS, 0.0f, -0.03f, 1.0f},
    {StationType::DIAMOND, 0.05f, -0.03f, 1.0f}, {StationType::EGG, 0.0f, 0.0f, 0.95f},
    {StationType::GEM, 0.06f, -0.07f, 0.94f},    {StationType::PENTAGON, 0.0f, 0.0f, 1.0f},
    {StationType::STAR, 0.0f, 0.0f, 1.0f},       {StationType::WEDGE, -0.02f, 0.02f, 1.0f},
};

ShapeNudge NudgeOf(StationType type) {
    // A shape missing from the table is drawn without a nudge at scale 1, so a new station type
    // works before it has an entry.
    for (const ShapeNudge& n : ShapeNudges) {
        if (n.type == type) {
            return n;
        }
    }
    return {type, 0.0f, 0.0f, 1.0f};
}

std::unique_ptr<UI::Button> ShapeButton(const Theme* theme, StationType type, ButtonContext& context) {
    const ShapeNudge nudge = NudgeOf(type);
    auto icon = std::make_unique<Icon>(theme, type, UI::Constants::PERSISTENT_BLACK, nudge.scale, 0);
    icon->SetPosition(nudge.x, nudge.y);
    return std::make_unique<IconButton>(std::move(icon), 0.0f, &context);
}

std::unique_ptr<Icon> TypeIcon(const Theme* theme, Icon::Type type, float size = 1.0f) {
    return std::make_unique<Icon>(theme, type, UI::Constants::PERSISTENT_BLACK, false, size, 0);
}

// The game's editor, holding its menus for as long as it lives.
class EditorWithMenus : public StationEditor {
public:
    explicit EditorWithMenus(Game& owner)
        : StationEditor(owner), menus(*this, owner.GetCity().Definition().GetTheme()) {
        SetMenuView(&menus);
    }
    // The menus are destroyed after this body but before the base editor, so the editor must let
    // go of them here.
    ~EditorWithMenus() override { SetMenuView(nullptr); }
    void Update(float deltaTime) override {
        // The buttons of all four menus share this context, so one update per frame serves them
        // all.
        menus.Context().Update();
        StationEditor::Update(deltaTime);
    }

private:
    StationEditorMenus menus;
};

} // namespace

StationEditorMenus::StationEditorMenus(StationEditor& owner, const Theme* theme) : editor(owner) {
    // Without a theme the ring is mixed from white, and the grey used for the current shape falls
    // back to black.
    const Color32 background = theme ? theme->BackgroundColor().Resolve() : Color32(255, 255, 255, 255);
    ringColor = CircadianColor(background, false);
    // Half background, half sandbox colour, so the ring suits the city's theme. The colour must be
    // ready before Build, whose panels are given its address.
    ringColor.LerpInto(UI::Constants::SANDBOX_MODE_RADIAL_COLOR, 0.5f);
    grey = theme ? theme->UiGreyColor() : UI::Constants::PERSISTENT_BLACK;
    Build(theme);
}

StationEditorMenus::~StationEditorMenus() {
    for (auto& panel : panels) {
        if (panel) {
            // The panels hang on the scene's overlay stage, which must not keep them once they are
            // freed.
            panel->RemoveFromContainer();
        }
    }
}

void StationEditorMenus::Build(const Theme* theme) {
    for (auto& panel : panels) {
        // The panel gets a pointer to ringColor, so the colour has to stay at this address as long
        // as the panels live.
        panel = std::make_unique<RadialPanel>(StationEditor::RADIAL_SIZE, RING_HALF_WIDTH, &ringColor);
        // Without a scene the panels still exist and can be filled, but are on no stage.
        if (Scene* scene = Scene::Current()) {
            scene->OverlayStage().AddChild(panel.get());
        }
    }

    // Edit: spawn rate, change of shape, deletion.
    RadialPanel& edit = Panel(Menu::Edit);
    std::vector<std::unique_ptr<Icon>> levels;
    for (Icon::Type t : {Icon::Type::PASSENGER_LEVEL_1, Icon::Type::PASSENGER_LEVEL_2, Icon::Type::PASSENGER_LEVEL_3}) {
        levels.push_back(TypeIcon(theme, t, 1.5f));
    }
    auto spawn = std::make_unique<IconTogglebox>(theme, std::move(levels), 1, &context, true);
    // Signals are connected before the button is moved into the panel, since the local pointer is
    // empty afterwards. The handlers capture this object, which owns the panels.
    spawn->SignalChange.Connect([this](Togglebox*) { editor.PressSpawnRate(); });
    // Must remain the first option: Refresh looks for the spawn rate toggle at index 0.
    edit.AddOption(std::move(spawn), OptionScale);
    auto mutate = std::make_unique<IconButton>(TypeIcon(theme, Icon::Type::MUTATE_STATION), 0.0f, &context);
    mutate->SignalRelease.Connect([this](UI::Button*, const FTouch*) { editor.PressMutate(); });
    edit.AddOption(std::move(mutate), OptionScale);
    auto remove = std::make_unique<IconButton>(TypeIcon(theme, Icon::Type::DELETE_CROSS), 0.0f, &context);
    remove->SignalRelease.Connect([this](UI::Button*, const FTouch*) { editor.PressDeleteStation(); });
    edit.AddOption(std::move(remove), OptionScale);

    // Mutate and create: one button per shape.
    for (StationType type : StationTypes::Enumerator()) {
        auto change = ShapeButton(theme, type, context);
        change->SignalRelease.Connect([this, type](UI::Button*, const FTouch*) { editor.ChooseMutateShape(type); });
        Panel(Menu::Mutate).AddOption(std::move(change), OptionScale);
        auto create = ShapeButton(theme, type, context);
        create->SignalRelease.Connect([this, type](UI::Button*, const FTouch*) { editor.ChooseCreateShape(type); });
        Panel(Menu::Create).AddOption(std::move(create), OptionScale);
    }

    // Line: a colour per line slot, then deletion of the line and removal of its trains.
    RadialPanel& line = Panel(Menu::Line);
    const int slots = editor.LineSlotCount();
    for (int c = 0; c < slots; ++c) {
        const Color32 color = theme ? theme->GetLineColor(c, true) : Color32(0, 0, 0, 255);
        auto icon = std::make_unique<Icon>(theme, Icon::Type::CIRCLE, CircadianColor(color, color), false, 1.0f, 0);
        auto button = std::make_unique<IconButton>(std::move(icon), 0.0f, &context);
        // The slot number is captured by value, so each button keeps its own after the loop has
        // moved on.
        button->SignalRelease.Connect([this, c](UI::Button*, const FTouch*) { editor.ChooseLineColor(c); });
        line.AddOption(std::move(button), OptionScale);
    }
    // The two toggles follow the colours, the line first and the trains second. With 7 slots they
    // stand at 7 and 8, where Refresh expects them.
    for (Icon::Type first : {Icon::Type::LINE_BUTTON, Icon::Type::TRAIN_BUTTON}) {
        std::vector<std::unique_ptr<Icon>> icons;
        icons.push_back(TypeIcon(theme, first));
        icons.push_back(TypeIcon(theme, Icon::Type::DELETE_CROSS));
        // Each toggle switches between its own picture and the delete cross.
        auto toggle = std::make_unique<IconTogglebox>(theme, std::move(icons), 0, &context, true);
        const bool isLine = first == Icon::Type::LINE_BUTTON;
        toggle->SignalChange.Connect([this, isLine](Togglebox*) {
            if (isLine) {
                editor.PressLineDelete();
            } else {
                editor.PressTrainRemoval();
            }
        });
        line.AddOption(std::move(toggle), OptionScale);
    }
}

void StationEditorMenus::Show(Menu menu, Vector2 screenPosition, float delay) {
    RadialPanel& panel = Panel(menu);
    // Opened again while it still folds away (a quick second tap): the fold ends now, or the panel would ignore
    // the opening and stay closed while the editor counts it open.
    panel.FinishHiding();
    // Placed before it opens, so that the panel does not unfold at the spot of its last use.
    panel.SetPosition(screenPosition);
    panel.Show(delay);
}

void StationEditorMenus::Hide(Menu menu) {
    Panel(menu).Hide();
}

void StationEditorMenus::Place(Menu menu, Vector2 screenPosition) {
    // Moves the panel without opening or closing it.
    Panel(menu).SetPosition(screenPosition);
}

void StationEditorMenus::Refresh() {
    RadialPanel& edit = Panel(Menu::Edit);
    // The state is set only where it differs, so a refresh with nothing new leaves the toggle
    // alone. The cast skips the step if the first option is of another kind.
    if (auto* spawn = dynamic_cast<Togglebox*>(&edit[0]); spawn && spawn->State() != editor.SpawnRateState()) {
        spawn->SetState(editor.SpawnRateState());
    }
    // The mutate menu greys the station's own shape.
    const Station* station = editor.CurrentStation();
    int k = 0;
    for (StationType type : StationTypes::Enumerator()) {
        if (auto* button = dynamic_cast<IconButton*>(&Panel(Menu::Mutate)[k])) {
            // With no current station every shape is black. The others are set back too, as the
            // greyed one changes when the station takes another shape.
            button->SetColor(station && station->Type() == type ? grey : UI::Constants::PERSISTENT_BLACK);
        }
        ++k;
    }
    // The line menu: the line's own colour small, the toggles as the editor has them.
    RadialPanel& line = Panel(Menu::Line);
    // Taken from the panel and not from the editor: what is left after the two toggles are the
    // colours, so 9 options mean 7 slots.
    const int slots = line.Count() - 2;
    const int own = editor.CurrentLineColor();
    for (int c = 0; c < slots; ++c) {
        // An own colour outside the slots, such as -1, matches no button and leaves all at full
        // size.
        line[c].SetScale(c == own ? 0.5f : 1.0f);
    }
    // Fewer than two options would make slots negative; from 0 up, both toggle positions exist.
    if (slots >= 0) {
        if (auto* del = dynamic_cast<Togglebox*>(&line[slots])) {
            del->SetState(editor.LineDeleteState());
        }
        if (auto* trains = dynamic_cast<Togglebox*>(&line[slots + 1])) {
            trains->SetState(editor.TrainRemovalState());
        }
    }
}

StationEditing::Factory StationEditorMenus::Factory() {
    // The function captures nothing, so it stays usable without any menus object. Each call makes
    // a new editor with menus of its own, and the caller owns it.
    return [](Game& game) -> std::unique_ptr<IStationEditor> { return std::make_unique<EditorWithMenus>(game); };
}
