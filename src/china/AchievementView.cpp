/*
 * Holds what the achievement grid and its detail panel show. `InitView` loads two tables of sprite
 * names and then makes one icon per definition, in that order because an icon settles its picture
 * name once, when it is made. A click on an icon hands its message to the panel and binds the five
 * mode selectors to that icon's id. A later click on a selector finds the icon again by id and
 * loads that mode's message and picture into the panel. View and panel are each made on first use
 * and kept until their `ResetInstance`.
 */
#include "china/AchievementView.h"

#include "base/Debug.h"
#include "base/JSON.h"
#include "china/AchievementController.h"
#include "china/InteractiveManager.h"
#include "content/AchievementDatabase.h"

#include <stdexcept>

namespace {

// Holds a pointer rather than the view itself, so that `ResetInstance` can empty it and the next
// `Instance` call makes a fresh view.
std::unique_ptr<AchievementView>& StoredView() {
    static std::unique_ptr<AchievementView> view;
    return view;
}

std::unique_ptr<V_InfoPanel>& StoredPanel() {
    static std::unique_ptr<V_InfoPanel> panel;
    return panel;
}

// Starts out empty, which `InitView` takes as "read the resource table".
AchievementView::AtlasLoader& InstalledAtlasLoader() {
    static AchievementView::AtlasLoader loader;
    return loader;
}

// An atlas's element table among the resources: a JSON object whose "sprites" array names its sprites.
std::optional<AchievementAtlas> LoadAtlasResource(const std::string& path) {
    // Stays empty when loading or converting throws `JSON::Error`, so an unreadable table and one
    // without a "sprites" array both end as `nullopt`.
    std::optional<JSON::Dictionary> json;
    try {
        json = JSON::ToDictionary(JSON::Load(path));
    } catch (const JSON::Error&) {
    }
    std::optional<JSON::Array> sprites = json ? json->GetArray("sprites") : std::nullopt;
    if (!sprites) {
        return std::nullopt;
    }
    AchievementAtlas atlas{path, {}};
    for (int i = 0; i < sprites->Count(); ++i) {
        // An entry that gives no string is skipped and the rest still count; the set folds
        // repeated names into one.
        if (std::optional<std::string> name = JSON::ToString(sprites->Item(i))) {
            atlas.sprites.insert(*name);
        }
    }
    return atlas;
}

void TriggerStatistic(StatisticEnum title, const std::string& key, const std::string& value) {
    // Statistics must not break a click: a standard exception from the bridge ends here as a
    // warning, and the caller carries on.
    try {
        InteractiveManager::Instance().TriggerStatistic(EnumName(title), key, value);
    } catch (const std::exception& error) {
        Veldra::Debug::LogWarning("AchievementView: No publisher bridge for analytics: {0}", error.what());
    }
}

// The index follows the order of `markColors` and the slots of `Handlers`. Whatever has no case of
// its own, FAQ included, gives 4, so the result stays within the five marks.
constexpr int MarkIndex(GameMode mode) {
    switch (mode) {
    case GameMode::CLASSIC: return 0;
    case GameMode::ZEN: return 1;
    case GameMode::EXTREME: return 2;
    case GameMode::SANDBOX: return 3;
    default: return 4;
    }
}

} // namespace

Color32 AchievementColors::OfMode(GameMode mode) {
    switch (mode) {
    case GameMode::CLASSIC: return Classic;
    case GameMode::ZEN: return Zen;
    case GameMode::EXTREME: return Extreme;
    case GameMode::SANDBOX: return Sandbox;
    default: return AllModes;
    }
}

// ---- V_MiniAch ----

void V_MiniAch::Rest() {
    scale = 1.0f;
    // A time below 0 also stops a growth under way; otherwise the next `Update` would enlarge the
    // selector again.
    tweenTime = -1.0f;
    color = AchievementColors::SelectorAtRest;
}

void V_MiniAch::OnPointerClick() {
    V_InfoPanel& panel = V_InfoPanel::Instance();
    for (V_MiniAch* selector : panel.selectorList) {
        selector->Rest();
    }
    // The loop has just put the panel's selectors back to 1.0, this one included, so a second
    // click on a grown selector plays the growth again from 1.0.
    tweenFrom = scale;
    tweenTime = 0.0f;
    // `Rest` has turned this selector grey. Its mode colour comes back through the handler
    // (`RunHandler`), so an unbound selector grows but stays grey.
    if (OnThisSelector) {
        // The handler may rebind this selector: run a copy.
        std::function<void()> handler = OnThisSelector;
        handler();
    }
}

void V_MiniAch::Update(float deltaTime) {
    if (tweenTime < 0.0f) {
        return;
    }
    constexpr float Duration = 0.2f;
    tweenTime += deltaTime;
    // Capped at 1 so that a long frame cannot carry the scale past 1.2.
    const float t = tweenTime >= Duration ? 1.0f : tweenTime / Duration;
    // The tween's default ease: out quadratic.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    // Halfway, at 0.1 s from scale 1.0: t is 0.5, eased is 0.75, and the scale is 1.0 + 0.2 * 0.75
    // = 1.15.
    scale = tweenFrom + (1.2f - tweenFrom) * eased;
    if (t >= 1.0f) {
        tweenTime = -1.0f;
    }
}

// ---- V_AchIcon ----

const std::array<V_AchIcon::ModeHandler, 5> V_AchIcon::Handlers = {{
    {0, GameMode::CLASSIC, "04", "zhengchang", "成就信息切换为正常模式"},
    {1, GameMode::ZEN, "03", "kaifang", "成就信息切换为开放模式"},
    {2, GameMode::EXTREME, "02", "jixian", "成就信息切换为极限模式"},
    {3, GameMode::SANDBOX, "01", "chuangyi", "成就信息切换为创意模式"},
    {4, GameMode::FAQ, "05", "all", "成就信息切换为全模式"},
}};

void V_AchIcon::InitAchIcon(const std::string& id) {
    // Looks the panel up at the click instead of keeping a reference, so the icon still works
    // after the panel has been reset and made anew.
    OnIconPressed = [](const AchieveInfoPanelMessage& message) { V_InfoPanel::Instance().OpenPanel(message); };
    achId = id;
    achImage = AchievementView::Instance().LoadSprite(id);
    achImageColor = AchievementColors::UnlitPicture;
    achImageTextColor = AchievementColors::UnlitLabel;
    msg = AchievementModel::Instance().GetDeepCopyAchMsg(id);
    // Only counted achievements have per-mode marks, and one title among them is excepted.
    // `LoadMessageFromModel` shows the selectors by the same test, so change both together.
    if (msg.type == "UNLOCKCOUNT" && msg.achieveTitleText != "铁路学徒") {
        markColors.fill(AchievementColors::UnlitMark);
        marksShown = true;
    } else {
        marksShown = false;
    }
}

// Lights the picture and label whatever the model holds, but the mode's mark only if the model
// knows the id. The message kept is the CLASSIC one for any `mode`, which fits a panel that opens
// with classic selected. For EXTREME, `markColors[2]` takes the extreme colour while `msg` becomes
// the CLASSIC message.
void V_AchIcon::UpdateAchIcon(GameMode mode) {
    achImageColor = AchievementColors::LitPicture;
    achImageTextColor = AchievementColors::LitLabel;
    if (const AchieveInfoPanelMessage* classic =
            AchievementModel::Instance().FindModeMessage(achId, 0, GameMode::CLASSIC)) {
        msg = *classic;
        markColors[static_cast<std::size_t>(MarkIndex(mode))] = AchievementColors::OfMode(mode);
    } else if (AchievementModel::Instance().AchieveMessageDic01().count(achId) != 0) {
        // Per-mode tables without a CLASSIC one (a definition without a CLASSIC count): the mark still lights.
        markColors[static_cast<std::size_t>(MarkIndex(mode))] = AchievementColors::OfMode(mode);
    }
}

// Renews the message alone; colours and marks stay. Without a CLASSIC message the icon keeps the
// one it has.
void V_AchIcon::UpdateAchIcon() {
    if (const AchieveInfoPanelMessage* classic =
            AchievementModel::Instance().FindModeMessage(achId, 0, GameMode::CLASSIC)) {
        msg = *classic;
    }
}

// Shows one mode of this icon in the panel, driven by a row of `Handlers`. The picture suffixes do
// not follow the slots (slot 0 has "04", slot 3 has "01"), so take them from the row and never
// compute them.
void V_AchIcon::RunHandler(const ModeHandler& handler) {
    V_InfoPanel& panel = V_InfoPanel::Instance();
    const AchievementModel& model = AchievementModel::Instance();
    // A mode without a table (its definition gives no count there) leaves the panel's texts as they are.
    if (const AchieveInfoPanelMessage* message = model.FindModeMessage(achId, handler.slot, handler.mode)) {
        panel.LoadMessageFromModel(*message);
    }
    // Runs even if the mode had no message. For zen the name is the id followed by "03"; if
    // neither atlas has it, the fallback sprite is shown.
    panel.insideIconImage = AchievementView::Instance().LoadSprite(achId + handler.pictureSuffix);
    if (V_MiniAch* selector = panel.SelectorOf(handler.mode)) {
        selector->color = AchievementColors::OfMode(handler.mode);
    }
    TriggerStatistic(StatisticEnum::achieveInfo_mode_click, handler.analyticsKey, handler.analyticsValue);
}

void V_AchIcon::OnPointerClick() {
    badgeShown = false;
    // This flag belongs to the controller, not the icon: a click on any icon clears it, while the
    // other icons keep their badges.
    AchievementController::Instance().hasNewAchiveComplete = false;
    if (OnIconPressed) {
        OnIconPressed(msg);
    }
    V_InfoPanel& panel = V_InfoPanel::Instance();
    // The selectors act on the icon clicked last. The icons live as long as the view, which outlives the panel's
    // use of them; an icon that went is found by id, so a stale binding does nothing.
    const std::string id = achId;
    // The outer lambda may hold `panel` by reference because it ends with this call. The stored
    // inner one outlives it and therefore copies the id and the handler. Each binding replaces
    // that of the icon clicked before.
    auto bind = [&panel, id](GameMode mode, void (V_AchIcon::*handler)()) {
        if (V_MiniAch* selector = panel.SelectorOf(mode)) {
            selector->OnThisSelector = [id, handler]() {
                if (V_AchIcon* icon = AchievementView::Instance().FindIcon(id)) {
                    (icon->*handler)();
                }
            };
        }
    };
    bind(GameMode::CLASSIC, &V_AchIcon::classic);
    bind(GameMode::ZEN, &V_AchIcon::zen);
    bind(GameMode::EXTREME, &V_AchIcon::extreme);
    bind(GameMode::SANDBOX, &V_AchIcon::sandbox);
    bind(GameMode::FAQ, &V_AchIcon::all);
    TriggerStatistic(StatisticEnum::achieveInfo_click, "infoPanelClick", "点击查看成就详情");
}

// ---- AchievementView ----

AchievementView& AchievementView::Instance() {
    // A new view has no atlases and no icons until `InitView` runs; up to then `LoadSprite`
    // answers with the fallback.
    std::unique_ptr<AchievementView>& view = StoredView();
    if (!view) {
        view.reset(new AchievementView());
        Veldra::Debug::Log("AchievementView: created.");
    }
    return *view;
}

// Destroys the icons too, so references to the view and pointers from `FindIcon` must not be kept
// across this call.
void AchievementView::ResetInstance() {
    StoredView().reset();
}

// Gives back the loader that was in place, so a caller can restore it afterwards. Atlases already
// loaded stay as they are until the next `InitView`.
AchievementView::AtlasLoader AchievementView::InstallAtlasLoader(AtlasLoader loader) {
    AtlasLoader previous = std::move(InstalledAtlasLoader());
    InstalledAtlasLoader() = std::move(loader);
    return previous;
}

void AchievementView::InitView() {
    const AtlasLoader& installed = InstalledAtlasLoader();
    auto load = [&installed](const std::string& path) {
        std::optional<AchievementAtlas> atlas = installed ? installed(path) : LoadAtlasResource(path);
        // A missing atlas becomes an empty one: `Has` then answers false and pictures fall back,
        // instead of the build failing.
        if (!atlas) {
            Veldra::Debug::LogWarning("AchievementView: No atlas {0}.", path);
            return AchievementAtlas{path, {}};
        }
        return *atlas;
    };
    iconAltas = load(std::string(altasPath) + "Ach_IconsAtlas");
    infoAltas = load(std::string(altasPath) + "Ach_InfoAltas");
    CreateAchIconObject();
}

void AchievementView::CreateAchIconObject() {
    // Icons and the id map go together, since the map holds plain pointers into `icons`. A rebuild
    // makes every `V_AchIcon` pointer taken earlier invalid.
    icons.clear();
    AchScriptDic.clear();
    const AchievementDatabase& database = AchievementDatabase::Instance();
    // The order of these lists, and of the definitions within each, is the order of the grid.
    for (const auto* list : {&database.ScoreLimitAchievements(), &database.FinishMessionAchievements(),
                             &database.UnlockCityAchievements(), &database.UnlockAllCityAllModeAchievements(),
                             &database.UnlockAllCityAnyModeAchievements(),
                             &database.UnlockAnyCityAllModeAchievements()}) {
        for (const AchievementDefinition* definition : *list) {
            // An id found in several lists gets a single icon, at its first place.
            if (AchScriptDic.count(definition->Id()) != 0) {
                continue;
            }
            auto icon = std::make_unique<V_AchIcon>();
            icon->InitAchIcon(definition->Id());
            // Taken before the move below empties `icon`. The pointer stays good while the vector
            // grows, because growing moves the owning pointers and not the icons.
            AchScriptDic[definition->Id()] = icon.get();
            icons.push_back(std::move(icon));
        }
    }
    built = true;
}

// Gives null for an unknown id; the update methods below rely on this and then do nothing.
V_AchIcon* AchievementView::FindIcon(const std::string& id) const {
    auto found = AchScriptDic.find(id);
    return found == AchScriptDic.end() ? nullptr : found->second;
}

void AchievementView::UpdateViewByMode(const std::string& id, GameMode mode) {
    if (V_AchIcon* icon = FindIcon(id)) {
        icon->UpdateAchIcon(mode);
    }
}

void AchievementView::UpdateViewByMsg(const std::string& id) {
    if (V_AchIcon* icon = FindIcon(id)) {
        icon->UpdateAchIcon();
    }
}

// Replaces the icon's message only. A panel already showing this icon has its own copy and changes
// at the next load.
void AchievementView::UpdateViewByPassMsg(const std::string& id, const AchieveInfoPanelMessage& message) {
    if (V_AchIcon* icon = FindIcon(id)) {
        icon->msg = message;
    }
}

void AchievementView::UpdateViewOnlyIcon(const std::string& id, bool shown) {
    if (V_AchIcon* icon = FindIcon(id)) {
        icon->UpdateNewUnlockIcon(shown);
    }
}

// The figure goes in as given and the percent sign is added here, so pass "75" and not "75%".
void AchievementView::UpdateSurpass(const std::string& figure) {
    surpassText = "恭喜您超越" + figure + "%的玩家，继续加油！";
}

// Returns a name, not an image. The fallback name is returned without asking whether an atlas has
// it.
std::string AchievementView::LoadSprite(const std::string& name) const {
    if (infoAltas.Has(name) || iconAltas.Has(name)) {
        return name;
    }
    return FallbackSprite;
}

// ---- V_InfoPanel ----

V_InfoPanel& V_InfoPanel::Instance() {
    std::unique_ptr<V_InfoPanel>& panel = StoredPanel();
    if (!panel) {
        panel.reset(new V_InfoPanel());
    }
    return *panel;
}

void V_InfoPanel::ResetInstance() {
    StoredPanel().reset();
}

V_InfoPanel::V_InfoPanel() {
    Veldra::Debug::Log("V_InfoPanel: created.");
    // These are addresses of the panel's own members, so a copied panel would still point at the
    // selectors of the first. The order differs from `Handlers` (extreme comes before zen); find a
    // selector by its mode, not by a slot.
    selectorList = {&classicModeSelector, &extremeModeSelector, &zenModeSelector, &sandboxModeSelector,
                    &allModeSelector};
}

V_MiniAch* V_InfoPanel::SelectorOf(GameMode mode) {
    for (V_MiniAch* selector : selectorList) {
        if (selector->Mode() == mode) {
            return selector;
        }
    }
    return nullptr;
}

// Resting comes first because it resets colour and scale, classic's too. Classic is then set to
// its full size at once, without a tween.
void V_InfoPanel::OnEnable() {
    for (V_MiniAch* selector : selectorList) {
        selector->Rest();
    }
    classicModeSelector.color = AchievementColors::Classic;
    classicModeSelector.scale = 1.2f;
}

void V_InfoPanel::Update(float deltaTime) {
    for (V_MiniAch* selector : selectorList) {
        selector->Update(deltaTime);
    }
}

// Copies the message and picks one of two layouts by its type: a block of up to four progress
// lines, or a single line. A type in neither group changes the message but leaves the layout of
// the one before.
void V_InfoPanel::LoadMessageFromModel(const AchieveInfoPanelMessage& shown) {
    message = shown;
    const std::string& kind = shown.type;
    auto showSelectors = [this](bool value) {
        for (V_MiniAch* selector : selectorList) {
            selector->shown = value;
        }
    };
    if (kind == "UnlockAnyCityAllMode" || kind == "UnlockAllCityAllMode" || kind == "ScoreLimit" ||
        kind == "UnlockAllCityAnyMode") {
        rightLayoutTop = 80.0f;
        rightLayoutSpacing = 60.0f;
        panelColor = AchievementColors::PanelOther;
        showSelectors(false);
        singleLineShown = false;
        blockShown = true;
        for (int line = 0; line < 4; ++line) {
            const auto i = static_cast<std::size_t>(line);
            // A line without text is hidden: with three texts, the first three entries are true
            // and the last is false. The colour is set either way.
            blockLineShown[i] = !shown.ProgressLine(line).empty();
            blockLineColor[i] = shown.ProgressImage(line) ? AchievementColors::LineReached : AchievementColors::LineOpen;
        }
    } else if (kind == "UNLOCKCOUNT" || kind == "FinishMession") {
        rightLayoutTop = 0.0f;
        rightLayoutSpacing = 20.0f;
        const bool counted = kind == "UNLOCKCOUNT";
        panelColor = counted ? AchievementColors::PanelUnlockCount : AchievementColors::PanelOther;
        // The excepted title counts as UNLOCKCOUNT for the panel colour, yet shows no selectors.
        showSelectors(counted && shown.achieveTitleText != "铁路学徒");
        blockShown = false;
        singleLineShown = true;
    }
}

void V_InfoPanel::OpenPanel(const AchieveInfoPanelMessage& shown) {
    if (moveToInfoPanel) {
        moveToInfoPanel();
    }
    LoadMessageFromModel(shown);
    const AchievementView& view = AchievementView::Instance();
    const std::string& title = shown.achieveTitleText;
    if (shown.type == "UNLOCKCOUNT") {
        // "04" is the suffix of the classic handler, so the panel opens on the classic picture.
        // The name is built from the title here, but from the id in `RunHandler`.
        insideIconImage = view.LoadSprite(title == "铁路学徒" ? title : title + "04");
    } else if (shown.type == "UnlockAnyCityAllMode") {
        insideIconImage = view.LoadSprite("规划师");
    } else {
        insideIconImage = view.LoadSprite(title);
    }
}
