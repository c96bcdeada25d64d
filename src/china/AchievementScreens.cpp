/*
 * Builds and refreshes an overview grid of achievement icons and a detail panel, both drawn from
 * shared view objects. The constructors create the tiles, labels and buttons once; after that,
 * Sync copies the current view state onto them at each update and transition. Taps go the other
 * way: a button calls the view object's click handler, and the result shows at the next Sync. The
 * overview lends V_InfoPanel a callback that switches the menu to the detail panel, and takes it
 * back on release. While moving between the two, the arriving screen opens its own panel first and
 * closes the other one only once the transition has finished.
 */
#include "china/AchievementScreens.h"

#include "base/Debug.h"
#include "china/AchievementController.h"
#include "china/AchievementView.h"
#include "content/CircadianColor.h"
#include "framework/FGeoSprite.h"
#include "framework/FSprite.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "menus/Menu.h"
#include "text/LocalizedString.h"
#include "ui/Frame.h"
#include "ui/HitboxButton.h"
#include "ui/Label.h"
#include "ui/Panel.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

namespace {

// Set by the constructor and cleared by Release, but only while it still points at the screen
// being released, so a screen built later keeps its place.
AchievementSystemScreen* current = nullptr;

constexpr Color32 CardColor{250, 247, 240, 255};
constexpr Color32 BadgeColor{218, 60, 60, 255};
constexpr Color32 Ink{57, 53, 55, 255};

// The detail panel's picture.
const Vector2 PicturePosition(-240.0f, 70.0f);
constexpr float PictureSide = 220.0f;

std::unique_ptr<EditionCanvas::Text> MakeLabel(const std::string& text, Font* font, Color32 color,
                                               TextJustification justify, float width = -1.0f) {
    return std::make_unique<EditionCanvas::Text>(text, font, color, justify, width);
}

} // namespace

std::unique_ptr<FGeoSprite> AchievementCanvas::Tile(Vector2 centre, Vector2 halfSize, Color32 color) {
    return EditionCanvas::Tile(centre, halfSize, color);
}

// Hashes the sprite name with 32-bit FNV-1a and takes the remainder by the palette size, so a name
// keeps its hue from run to run. Adding, removing or reordering palette entries changes the hue of
// existing pictures.
Color32 AchievementCanvas::PictureColor(const std::string& sprite, Color32 tint) {
    // The game's line colours, one per picture by its name.
    static constexpr Color32 Palette[] = {{238, 60, 48, 255},  {0, 122, 201, 255},  {249, 176, 0, 255},
                                          {0, 160, 72, 255},   {143, 80, 162, 255}, {236, 111, 26, 255},
                                          {0, 166, 166, 255},  {170, 120, 80, 255}};
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : sprite) {
        hash = (hash ^ c) * 16777619u;
    }
    Color32 base = Palette[hash % (sizeof Palette / sizeof Palette[0])];
    // Multiplies two channels as fractions of 255, rounding down: a base of 238 under a tint of
    // 128 gives 119, and a tint of 255 leaves the base unchanged. The product is computed as int,
    // so it can't overflow a byte before the division. Alpha comes from the tint alone.
    auto mix = [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a * b / 255); };
    return {mix(base.r, tint.r), mix(base.g, tint.g), mix(base.b, tint.b), tint.a};
}

void AchievementCanvas::LoadAtlases() {
    for (const char* name : {"Ach_IconsAtlas", "Ach_InfoAltas"}) {
        const std::string path = std::string(AchievementView::altasPath) + name;
        if (!EditionCanvas::LoadPictures(path)) {
            Veldra::Debug::LogWarning("AchievementCanvas: No pictures in {0}; plain tiles instead.", path);
        }
    }
}

// ---- AchievementSystemScreen ----

const Vector2 AchievementSystemScreen::ScreenPosition(1000.0f, 550.0f);

std::unique_ptr<MenuScreen> AchievementSystemScreen::Create(Menu& menu, const MenuScreenPlace&) {
    return std::make_unique<AchievementSystemScreen>(menu);
}

AchievementSystemScreen* AchievementSystemScreen::Current() {
    return current;
}

// The order matters. The controller is initialised before Build reads the view's icon list,
// because Build runs once and later icons would get no tile. The atlases are loaded before Build
// asks for pictures, since an icon whose picture comes back null keeps its plain tile for the life
// of the screen. Closing the panel before Sync makes the first drawn state the closed one.
AchievementSystemScreen::AchievementSystemScreen(Menu& menu) : MenuScreen(menu) {
    current = this;
    SetScale(ScreenScale);
    SetRotation(ScreenRotation);
    SetPosition(ScreenPosition);
    SetBackOption(MenuOption::Home, CardinalDirection::SOUTHWEST, KeyCode::Escape);
    if (!AchievementController::IsInitDone()) {
        AchievementController::Instance().InitController();
    }
    // The callback holds a bare pointer to this screen inside an object that is shared and
    // outlives it, so Release has to clear it.
    V_InfoPanel::Instance().moveToInfoPanel = [this] { MoveToInfoPanel(); };
    AchievementCanvas::LoadAtlases();
    Build();
    AchievementView::Instance().ClosePanel();
    Sync();
}

// Covers a screen destroyed without an explicit Release; after an explicit one, the `released`
// flag turns this call into a no-op.
AchievementSystemScreen::~AchievementSystemScreen() {
    Release();
}

void AchievementSystemScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    if (current == this) {
        current = nullptr;
    }
    V_InfoPanel::Instance().moveToInfoPanel = nullptr;
    if (canvas) {
        canvas->Release();
    }
    MenuScreen::Release();
}

// Lays out the canvas around its own centre and creates the parts of each icon. `parts` gets one
// entry per icon, in the view's order, and is not resized afterwards; Sync, IconPosition and
// IconButton rely on that.
void AchievementSystemScreen::Build() {
    const AchievementView& view = AchievementView::Instance();
    const int count = static_cast<int>(view.Icons().size());
    // Rounds up to whole rows: 7 icons in 3 columns give (7 + 2) / 3 = 3. The minimum of 1 keeps a
    // card one row high when there are no icons.
    const int rows = std::max(1, (count + Columns - 1) / Columns);
    const float gridWidth = IconSpacing * Columns;
    const float gridHeight = IconSpacing * static_cast<float>(rows);
    // The margins leave room for the title above the grid and the surpass line below it. With 3
    // rows the grid is 600 high, so top is 410 and bottom is -380; the card is then centred at y =
    // 15 rather than 0.
    const float top = gridHeight / 2.0f + 110.0f;
    const float bottom = -gridHeight / 2.0f - 80.0f;

    canvas = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    canvas->CreateButtonContext();
    card = AchievementCanvas::Tile({0.0f, (top + bottom) / 2.0f}, {gridWidth / 2.0f + 40.0f, (top - bottom) / 2.0f},
                                   CardColor);
    canvas->AddChild(card.get());
    title = MakeLabel("成就", FontDatabase::Helvetica45Bold, Ink, TextJustification::Left);
    title->Get().SetAnchorX(0.0f);
    canvas->AddLabel(title->Get(), {-gridWidth / 2.0f, top - 50.0f});
    completed = MakeLabel("0/0", FontDatabase::Helvetica30Bold, Ink, TextJustification::Right);
    completed->Get().SetAnchorX(1.0f);
    canvas->AddLabel(completed->Get(), {gridWidth / 2.0f, top - 50.0f});
    surpass = MakeLabel("", FontDatabase::Helvetica24, Ink, TextJustification::Center);
    surpass->Get().SetAnchorX(0.5f);
    canvas->AddLabel(surpass->Get(), {0.0f, bottom + 40.0f});

    parts.resize(static_cast<std::size_t>(count));
    const float half = IconSize / 2.0f;
    for (int i = 0; i < count; ++i) {
        IconParts& part = parts[static_cast<std::size_t>(i)];
        part.icon = view.Icons()[static_cast<std::size_t>(i)].get();
        const int column = i % Columns;
        const int row = i / Columns;
        // Cells fill left to right, then downwards, and the 0.5 puts the icon in the middle of its
        // cell. With 3 rows, icon 4 is in column 1, row 1, at x = -300 + 300 = 0 and y = 300 - 300
        // + 20 = 20.
        part.position = Vector2(-gridWidth / 2.0f + IconSpacing * (static_cast<float>(column) + 0.5f),
                                gridHeight / 2.0f - IconSpacing * (static_cast<float>(row) + 0.5f) + 20.0f);
        // The atlas picture, with the plain tile in its place when the atlas is missing.
        const Vector2 pictureAt = part.position + Vector2(0.0f, 22.0f);
        part.picture = AchievementCanvas::Tile(pictureAt, {IconPictureSide / 2.0f, IconPictureSide / 2.0f},
                                               Color32{255, 255, 255, 255});
        canvas->AddChild(part.picture.get());
        part.image = EditionCanvas::Picture(part.icon->achImage, pictureAt, IconPictureSide, part.icon->achImageColor);
        // The tile stays on the canvas under the image, only hidden, so Sync can colour it without
        // asking which of the two is showing.
        if (part.image) {
            part.picture->SetIsVisible(false);
            canvas->AddChild(part.image.get());
        }
        for (std::size_t m = 0; m < part.marks.size(); ++m) {
            // Spreads the five marks evenly about the icon's centre, at offsets -56, -28, 0, 28
            // and 56. Changing the number of marks or their spacing means changing the 19 as well.
            const float x = part.position.x - half + 19.0f + 28.0f * static_cast<float>(m);
            part.marks[m] = AchievementCanvas::Tile({x, part.position.y - half + 2.0f}, {10.0f, 6.0f},
                                                    AchievementColors::UnlitMark);
            canvas->AddChild(part.marks[m].get());
        }
        part.badge = AchievementCanvas::Tile(part.position + Vector2(half - 14.0f, half - 8.0f), {12.0f, 12.0f},
                                             BadgeColor);
        canvas->AddChild(part.badge.get());
        part.label = MakeLabel(part.icon->achId, FontDatabase::Helvetica24Bold, AchievementColors::UnlitLabel,
                               TextJustification::Center);
        part.label->Get().SetAnchorX(0.5f);
        part.label->Get().SetAnchorY(0.5f);
        canvas->AddLabel(part.label->Get(), part.position + Vector2(0.0f, -half + 30.0f));
        // The tap area is 150 wide on a 200 pitch, so neighbouring icons have a 50-unit gap
        // between them and cannot both claim a tap.
        part.button = std::make_unique<HitboxButton>(Rect(-half, -half, IconSize, IconSize), 0.0f,
                                                     canvas->GetButtonContext());
        // The handler captures the view's icon, not the `part` reference, so it doesn't depend on
        // where the parts are stored. The icon must outlive the button.
        V_AchIcon* icon = part.icon;
        part.button->SignalRelease.Connect([icon](UI::Button*, const FTouch*) { icon->OnPointerClick(); });
        canvas->AddElement(*part.button, part.position);
    }
    canvas->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*canvas, Vector2());
}

// Rewrites everything that can change from the view, without tracking what did change. It needs
// the canvas and parts that Build makes, so it can't run earlier.
void AchievementSystemScreen::Sync() {
    const AchievementView& view = AchievementView::Instance();
    view.cg.ApplyTo(*canvas);
    completed->Set(view.achievementGetText.empty() ? "0/0" : view.achievementGetText, Ink);
    surpass->Get().SetIsVisible(view.surpassShown);
    surpass->Set(view.surpassText, Ink);
    for (IconParts& part : parts) {
        const V_AchIcon& icon = *part.icon;
        part.picture->SetColor(AchievementCanvas::PictureColor(icon.achImage, icon.achImageColor));
        if (part.image) {
            part.image->SetColor(icon.achImageColor);
        }
        // The label's text is fixed in Build; handing back the text already shown changes the
        // colour only.
        part.label->Set(part.label->Shown(), icon.achImageTextColor);
        for (std::size_t m = 0; m < part.marks.size(); ++m) {
            part.marks[m]->SetIsVisible(icon.marksShown);
            part.marks[m]->SetColor(icon.markColors[m]);
        }
        part.badge->SetIsVisible(icon.badgeShown);
    }
}

// Polls the controller before Sync, so whatever the poll changes in the view is drawn in the same
// update.
void AchievementSystemScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    if (AchievementController::HasInstance()) {
        AchievementController::Instance().Poll();
    }
    Sync();
}

void AchievementSystemScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    AchievementView::Instance().OpenPanel();
    if (previousScreen) {
        // The previous screen is recognised by its class name: typeid gives the dynamic type,
        // whose name is compiler-dependent, so it is lowercased and searched for "home". Renaming
        // the home screen class so that it loses that word would silently stop the upload, and any
        // other screen class containing it would trigger one.
        std::string name = typeid(*previousScreen).name();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name.find("home") != std::string::npos) {
            AchievementController::Instance().UploadLoacalSurpass();
        }
    }
    Sync();
}

// The detail panel is closed only here, not in HandleTransitionIn, so it isn't closed while the
// move away from it is still running.
void AchievementSystemScreen::HandleTransitionedIn() {
    MenuScreen::HandleTransitionedIn();
    V_InfoPanel::Instance().ClosePanel();
    Sync();
}

void AchievementSystemScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
}

// Reached through the callback the constructor gives to V_InfoPanel.
void AchievementSystemScreen::MoveToInfoPanel() {
    GetMenu().SetOption(MenuOption::AchieveInfoPanel);
}

std::optional<Vector2> AchievementSystemScreen::IconPosition(int index) const {
    if (index < 0 || index >= static_cast<int>(parts.size())) {
        return std::nullopt;
    }
    return parts[static_cast<std::size_t>(index)].position;
}

HitboxButton* AchievementSystemScreen::IconButton(int index) const {
    if (index < 0 || index >= static_cast<int>(parts.size())) {
        return nullptr;
    }
    return parts[static_cast<std::size_t>(index)].button.get();
}

// ---- AchieveInfoPanelScreen ----

const Vector2 AchieveInfoPanelScreen::ScreenPosition(1500.0f, -470.0f);

namespace {
// The card spans x from -380 to 380. The picture covers -350 to -130 and the text column -90 to
// 350, which leaves 40 between them and 30 to the card's right edge. Widening one means checking
// the others.
constexpr float PanelWidth = 760.0f;
constexpr float PanelTop = 230.0f;
constexpr float PanelBottom = -260.0f;
constexpr float TextLeft = -90.0f;
constexpr float TextWidth = 440.0f;
} // namespace

std::unique_ptr<MenuScreen> AchieveInfoPanelScreen::Create(Menu& menu, const MenuScreenPlace&) {
    return std::make_unique<AchieveInfoPanelScreen>(menu);
}

// Creates the labels empty and at height 0, because their texts and heights depend on the selected
// achievement; Sync places them. The panel starts closed and is opened by HandleTransitionIn.
AchieveInfoPanelScreen::AchieveInfoPanelScreen(Menu& menu) : MenuScreen(menu) {
    SetScale(ScreenScale);
    SetPosition(ScreenPosition);
    SetBackOption(MenuOption::AchievementSystem, CardinalDirection::NORTHWEST, KeyCode::Escape);

    canvas = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    canvas->CreateButtonContext();
    card = AchievementCanvas::Tile({0.0f, (PanelTop + PanelBottom) / 2.0f},
                                   {PanelWidth / 2.0f, (PanelTop - PanelBottom) / 2.0f}, CardColor);
    canvas->AddChild(card.get());
    picture = AchievementCanvas::Tile(PicturePosition, {PictureSide / 2.0f, PictureSide / 2.0f},
                                      Color32{255, 255, 255, 255});
    canvas->AddChild(picture.get());

    // Anchors each label at its top left corner, which lets Sync stack them downwards from a
    // single running y.
    auto text = [this](std::unique_ptr<EditionCanvas::Text>& label, Font* font) {
        label = MakeLabel("", font, Ink, TextJustification::Left, TextWidth);
        label->Get().SetAnchorX(0.0f);
        label->Get().SetAnchorY(1.0f);
        canvas->AddLabel(label->Get(), {TextLeft, 0.0f});
    };
    text(titleLabel, FontDatabase::Helvetica38Bold);
    text(conditionTitle, FontDatabase::Helvetica24Bold);
    text(condition, FontDatabase::Helvetica24);
    text(progressTitle, FontDatabase::Helvetica24Bold);
    text(progress, FontDatabase::Helvetica24);
    text(blockTitle, FontDatabase::Helvetica24Bold);
    for (auto& line : blockLines) {
        text(line, FontDatabase::Helvetica24);
    }

    V_InfoPanel& panel = V_InfoPanel::Instance();
    for (std::size_t i = 0; i < selectors.size(); ++i) {
        // Left to right: classic, zen, extreme, sandbox, all (the player reads the modes in the menu's order).
        static constexpr int Column[] = {0, 2, 1, 3, 4};
        // Only the position goes through Column; the arrays keep the panel's own order. Index 1
        // (extreme) therefore stands at x = -190 and index 2 (zen) to its left at -260.
        const Vector2 at(-330.0f + 70.0f * static_cast<float>(Column[i]), -190.0f);
        selectorPositions[i] = at;
        selectors[i] = AchievementCanvas::Tile(at, {24.0f, 24.0f}, AchievementColors::SelectorAtRest);
        canvas->AddChild(selectors[i].get());
        // The tap area reaches 30 from the centre against 24 for the tile, and still leaves 10
        // between neighbours on the 70 pitch.
        selectorButtons[i] = std::make_unique<HitboxButton>(Rect(-30.0f, -30.0f, 60.0f, 60.0f), 0.0f,
                                                            canvas->GetButtonContext());
        V_MiniAch* selector = panel.selectorList[i];
        selectorButtons[i]->SignalRelease.Connect([selector](UI::Button*, const FTouch*) { selector->OnPointerClick(); });
        canvas->AddElement(*selectorButtons[i], at);
    }
    canvas->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*canvas, Vector2());
    panel.OnEnable();
    panel.ClosePanel();
    Sync();
}

AchieveInfoPanelScreen::~AchieveInfoPanelScreen() {
    Release();
}

void AchieveInfoPanelScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    if (canvas) {
        canvas->Release();
    }
    MenuScreen::Release();
}

// Redraws the panel from V_InfoPanel. Colours, texts and positions are set at each call, but the
// atlas picture is looked up only when its name changes.
void AchieveInfoPanelScreen::Sync() {
    V_InfoPanel& panel = V_InfoPanel::Instance();
    panel.cg.ApplyTo(*canvas);
    const AchieveInfoPanelMessage& m = panel.message;
    picture->SetColor(AchievementCanvas::PictureColor(panel.insideIconImage, AchievementColors::LitPicture));
    if (panel.insideIconImage != shownPicture) {
        // A new picture: the atlas's, in place of the tile while the atlas has it.
        shownPicture = panel.insideIconImage;
        if (pictureImage) {
            // The canvas was given a bare pointer, so the old image must leave it before the
            // assignment below destroys that image.
            canvas->RemoveChild(pictureImage.get());
        }
        pictureImage = EditionCanvas::Picture(shownPicture, PicturePosition, PictureSide, AchievementColors::LitPicture);
        if (pictureImage) {
            canvas->AddChild(pictureImage.get());
        }
        picture->SetIsVisible(pictureImage == nullptr);
    }
    card->SetColor(CardColor);
    // The column: title, condition, then the single line or the block, each under the one before.
    float y = PanelTop - 40.0f - panel.rightLayoutTop * 0.5f;
    const float gap = 14.0f + panel.rightLayoutSpacing * 0.25f;
    // Places one label at the running y and moves y below it, so the order of the calls is the
    // order on screen. A hidden label takes no space and keeps its old text and position. The text
    // is set before it is measured, and `height` is only a minimum: taller text pushes the rest
    // down. With both layout values at 0, the title stands at 190 and the next label at 190 - 44 -
    // 14 = 132.
    auto place = [&](EditionCanvas::Text& label, bool visible, const std::string& value, Color32 color, float height) {
        label.Get().SetIsVisible(visible);
        if (!visible) {
            return;
        }
        label.Set(value, color);
        label.Get().SetPosition(TextLeft, y);
        y -= std::max(height, label.Get().textRect().height) + gap;
    };
    place(*titleLabel, true, m.achieveTitleText, Ink, 44.0f);
    place(*conditionTitle, true, m.conditionTitleText, Ink, 28.0f);
    // Reserves 28 for every started 60 bytes or so of text: 150 bytes give 1 + 2 = 3 lines, or 84.
    // size() counts bytes, not characters, so a character stored in several bytes counts several
    // times.
    place(*condition, true, m.conditionText, Ink, 28.0f * static_cast<float>(1 + m.conditionText.size() / 60));
    place(*progressTitle, panel.singleLineShown, m.progressTitleText, Ink, 28.0f);
    place(*progress, panel.singleLineShown, m.progressText, Ink, 28.0f);
    place(*blockTitle, panel.blockShown, m.progressTitleText01, Ink, 28.0f);
    for (std::size_t i = 0; i < blockLines.size(); ++i) {
        // A line needs both the block and its own flag; when one line is hidden, those after it
        // move up.
        place(*blockLines[i], panel.blockShown && panel.blockLineShown[i], m.ProgressLine(static_cast<int>(i)),
              panel.blockLineColor[i], 28.0f);
    }
    for (std::size_t i = 0; i < selectors.size(); ++i) {
        const V_MiniAch& selector = *panel.selectorList[i];
        selectors[i]->SetIsVisible(selector.shown);
        selectorButtons[i]->SetIsVisible(selector.shown);
        // Hiding the button goes together with disabling it, so a selector that isn't shown takes
        // no taps.
        selectorButtons[i]->SetIsEnabled(selector.shown);
        // The tile's scale is its half size, so the selector's factor multiplies the resting 24: a
        // factor of 1.25 gives 30. The tap area does not grow with it.
        selectors[i]->SetScaleX(24.0f * selector.scale);
        selectors[i]->SetScaleY(24.0f * selector.scale);
        selectors[i]->SetColor(selector.color);
    }
}

void AchieveInfoPanelScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    // Advances the panel by a fixed sixtieth of a second per call, whatever `time` holds, and
    // before Sync so that the new step is drawn at once.
    V_InfoPanel::Instance().Update(1.0f / 60.0f);
    Sync();
}

void AchieveInfoPanelScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    V_InfoPanel::Instance().OpenPanel();
    Sync();
}

// The counterpart of the overview's handler: the overview's panel is closed once this screen has
// arrived.
void AchieveInfoPanelScreen::HandleTransitionedIn() {
    MenuScreen::HandleTransitionedIn();
    AchievementView::Instance().ClosePanel();
    Sync();
}

void AchieveInfoPanelScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
}

HitboxButton* AchieveInfoPanelScreen::SelectorButton(int index) const {
    return index >= 0 && index < 5 ? selectorButtons[static_cast<std::size_t>(index)].get() : nullptr;
}

// An index out of range gives a default Vector2, which can't be told from a real position;
// SelectorButton answers null for the same index.
Vector2 AchieveInfoPanelScreen::SelectorPosition(int index) const {
    return index >= 0 && index < 5 ? selectorPositions[static_cast<std::size_t>(index)] : Vector2();
}

// The list repeats the order of the place calls in Sync and must be kept in step with it.
// Visibility has to be checked because hidden labels still hold the text they last showed.
std::vector<std::string> AchieveInfoPanelScreen::ShownTexts() const {
    std::vector<std::string> texts;
    for (const EditionCanvas::Text* label :
         {titleLabel.get(), conditionTitle.get(), condition.get(), progressTitle.get(), progress.get(),
          blockTitle.get(), blockLines[0].get(), blockLines[1].get(), blockLines[2].get(), blockLines[3].get()}) {
        if (label->Get().isVisible()) {
            texts.push_back(label->Shown());
        }
    }
    return texts;
}
