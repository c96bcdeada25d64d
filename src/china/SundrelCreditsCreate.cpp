/*
 * Builds the rolling publisher credits as a list of positioned text lines, scrolls and drags them,
 * and draws them. InitCreator loads the names, asks the publisher bridge for the channel, lays the
 * lines out once from top to bottom and keeps the one shared panel. Each added line or gap moves
 * the cursor tragetYPos down and resizes the touch area to match. From then on Update, Press and
 * Drag change just localPosition and a few flags. SundrelCreditsView makes its labels from the
 * finished lines, so the layout must come first, and shows later changes of position, visibility
 * and colour when Sync is called.
 */
#include "china/SundrelCreditsCreate.h"

#include "base/Debug.h"
#include "base/JSON.h"
#include "china/InteractiveManager.h"
#include "content/CircadianColor.h"
#include "content/UIConstants.h"
#include "framework/FContainer.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "text/LocalizedString.h"
#include "ui/EditionCanvas.h"
#include "ui/Label.h"

#include <cmath>
#include <exception>

namespace {

// Returns exactly `count` entries, so callers can index the result without checking. A missing
// list, a short one or an item that gives no text leaves an empty string and logs a warning: with
// 7 staff names, entries 7 and 8 are empty. Items past `count` are ignored.
std::vector<std::string> Texts(const std::optional<JSON::Dictionary>& content, std::string_view key, int count) {
    std::vector<std::string> texts(static_cast<std::size_t>(count));
    std::optional<JSON::Array> list = content ? content->GetArray(key) : std::nullopt;
    for (int i = 0; i < count; ++i) {
        std::optional<std::string> text = list && i < list->Count() ? JSON::ToString(list->Item(i)) : std::nullopt;
        if (!text) {
            Veldra::Debug::LogWarning("SundrelCreditsCreate: No {0} {1} in the credits.", std::string(key), i);
        }
        texts[static_cast<std::size_t>(i)] = text.value_or(std::string());
    }
    return texts;
}

// A function-local static, created on first use and empty until InitCreator fills it.
std::unique_ptr<SundrelCreditsCreate>& StoredPanel() {
    static std::unique_ptr<SundrelCreditsCreate> panel;
    return panel;
}

} // namespace

// Repeated calls return the panel already built, without reading the names or the channel again.
SundrelCreditsCreate& SundrelCreditsCreate::InitCreator() {
    std::unique_ptr<SundrelCreditsCreate>& stored = StoredPanel();
    if (stored) {
        return *stored;
    }
    std::string channel;
    try {
        // A failing bridge is not fatal: the channel stays empty, which matches none of the
        // channels excluded in InitCredits, so the contact block is shown.
        channel = InteractiveManager::Instance().GetChannel();
    } catch (const std::exception& error) {
        Veldra::Debug::LogWarning("SundrelCreditsCreate: No publisher bridge for the channel: {0}", error.what());
    }
    stored = std::make_unique<SundrelCreditsCreate>(Names::Load());
    stored->InitCredits(channel);
    stored->HanderOut();
    return *stored;
}

// Null before the first InitCreator and after ResetInstance.
SundrelCreditsCreate* SundrelCreditsCreate::Instance() {
    return StoredPanel().get();
}

// Destroys the panel, so references and pointers obtained earlier must no longer be used. The next
// InitCreator builds a new one with freshly loaded names.
void SundrelCreditsCreate::ResetInstance() {
    StoredPanel().reset();
}

SundrelCreditsCreate::Names SundrelCreditsCreate::Names::Load() {
    std::optional<JSON::Dictionary> content;
    try {
        // A JSON error leaves `content` empty and loading goes on with blank names. That gives one
        // general warning here and 18 more from Texts, for 9 staff, 5 contacts and 4 thanks.
        content = JSON::ToDictionary(JSON::Load("Credits/publisher"));
    } catch (const JSON::Error&) {
    }
    if (!content) {
        Veldra::Debug::LogWarning("SundrelCreditsCreate: No publisher credits.");
    }
    Names names;
    names.publisher = content ? content->GetString("publisher").value_or(std::string()) : std::string();
    names.staff = Texts(content, "staff", 9);
    names.contacts = Texts(content, "contacts", 5);
    names.thanks = Texts(content, "thanks", 4);
    return names;
}

SundrelCreditsCreate::SundrelCreditsCreate(Names creditNames) : names(std::move(creditNames)) {
    // InitCredits indexes these lists with fixed bounds, so names passed in directly are padded
    // with empty strings or cut to the same lengths that Load produces.
    names.staff.resize(9);
    names.contacts.resize(5);
    names.thanks.resize(4);
}

// Line heights follow the character sizes: 4.3 for a normal line, 4.3 * 1.3 = 5.59 for a title and
// 4.3 * 1.5 = 6.45 for a selection line.
float SundrelCreditsCreate::Advance(ContentType type) {
    switch (type) {
    case ContentType::TitleFont: return 5.59f;
    case ContentType::Selection: return 6.45f;
    default: return 4.3f;
    }
}

// Appends to the existing lines and cursor, so a second call on the same panel would repeat the
// credits below the first set.
void SundrelCreditsCreate::InitCredits(const std::string& channel) {
    AddSignalContent(names.publisher, ContentType::Selection);
    AddEmptyBreak(1.2f);
    AddSignalContent("发行", ContentType::TitleFont);
    AddEmptyBreak(1.4f);
    static const char* const Roles[] = {"制作人", "技术", "技术", "美术", "运营", "运营", "QA", "QA", "QA"};
    for (std::size_t i = 0; i < 9; ++i) {
        AddDoubleContent(names.staff[i], Roles[i], ContentType::normal);
    }
    // These three channels get no customer-service block. It takes 1.4 + 5.59 + 5 * 4.3 = 28.49
    // units, so the whole list moves the cursor down 125.66 units with it and 97.17 without.
    if (channel != "xm" && channel != "huawei" && channel != "bilibili") {
        AddEmptyBreak(1.4f);
        AddSignalContent("客服信息", ContentType::TitleFont);
        static const char* const Labels[] = {"客服电话", "客服邮箱", "客服微信", "客服微信", "客服QQ"};
        for (std::size_t i = 0; i < 5; ++i) {
            AddDoubleContent(names.contacts[i], Labels[i], ContentType::normal);
        }
    }
    AddEmptyBreak(1.4f);
    AddSignalContent("鸣谢", ContentType::TitleFont);
    for (const std::string& name : names.thanks) {
        AddSignalContent(name, ContentType::normal);
    }
    AddEmptyBreak(4.0f);
    AddSignalContent("Tarnwhistle", ContentType::Selection);
    AddEmptyBreak(1.2f);
    AddSignalContent("出品", ContentType::TitleFont);
    AddEmptyBreak(2.4f);
}

void SundrelCreditsCreate::AddSignalContent(const std::string& text, ContentType type) {
    const float size = type == ContentType::TitleFont ? 1.3f
                       : type == ContentType::Selection ? 1.5f
                                                        : NormalCharacterSize;
    // The line takes the cursor's present position; the cursor then moves down by this line's
    // height, ready for the next one.
    lines.push_back({text, type, Vector2(0.0f, tragetYPos), Align::Center, size});
    tragetYPos -= Advance(type);
    UpdataCollider();
}

void SundrelCreditsCreate::AddDoubleContent(const std::string& left, const std::string& right, ContentType type) {
    const float size = type == ContentType::TitleFont ? 1.3f : type == ContentType::Selection ? 1.5f : 1.0f;
    // Both halves share one y and the cursor advances once, so they form a single row. The left
    // text ends at -0.5 and the right one starts at 0.5, leaving a gap of one unit around the
    // centre.
    lines.push_back({left, type, Vector2(-0.5f, tragetYPos), Align::Right, size});
    lines.push_back({right, type, Vector2(0.5f, tragetYPos), Align::Left, size});
    tragetYPos -= Advance(type);
    UpdataCollider();
}

void SundrelCreditsCreate::AddEmptyBreak(float height) {
    tragetYPos -= height;
    UpdataCollider();
}

// The height is the distance the cursor has gone below zero. At tragetYPos = -100 the area is 100
// high with its centre at -47.5, so it reaches from 2.5 down to -97.5 in the panel's own space.
void SundrelCreditsCreate::UpdataCollider() {
    colliderSize = Vector2(60.0f, std::fabs(tragetYPos));
    colliderOffset = Vector2(0.0f, (tragetYPos + 5.0f) * 0.5f);
}

bool SundrelCreditsCreate::ColliderContains(Vector2 pointer) const {
    // The collider in the panel's space, then scaled into the parent's.
    const Vector2 centre(localPosition.x + colliderOffset.x * PanelScale, localPosition.y + colliderOffset.y * PanelScale);
    // Half the scaled size, to compare with the distance from the centre; a pointer exactly on the
    // edge counts as inside.
    const Vector2 half = colliderSize * (0.5f * PanelScale);
    return std::fabs(pointer.x - centre.x) <= half.x && std::fabs(pointer.y - centre.y) <= half.y;
}

// No value takes the colour that Resolve gives; true forces the night colour and false the day
// colour. Labels change at the view's next Sync.
void SundrelCreditsCreate::RefreshThem(std::optional<bool> dark) {
    const CircadianColor& black = UI::Constants::BLACK;
    color = !dark ? black.Resolve() : *dark ? black.NightColor() : black.DayColor();
}

// Starts the roll from the default position each time, and turns scrolling back on after a drag
// has stopped it.
void SundrelCreditsCreate::HanderIn() {
    localPosition = panelDefaultPos;
    shown = true;
    isMove = true;
}

void SundrelCreditsCreate::Update(float deltaTime) {
    if (!isMove) {
        return;
    }
    // Along the panel's up direction, in world units (the panel's scale not applied).
    localPosition.y += moveSpeed * deltaTime;
    // tragetYPos is negative, so the minus sign gives the height of the credits: a longer list
    // rolls further before it restarts. The restart is at y = -140, not at the default height used
    // by HanderIn.
    if (localPosition.y > panelDefaultPos.y + PanelScale * -tragetYPos + 30.0f) {
        localPosition = Vector3(panelDefaultPos.x, -140.0f, 0.0f);
    }
}

// Records where the pointer and the panel were, for Drag to measure from. The roll is not stopped
// yet; the first Drag does that.
bool SundrelCreditsCreate::Press(Vector2 pointer) {
    if (!shown || !ColliderContains(pointer)) {
        return false;
    }
    posClickStart = Vector3(pointer.x, pointer.y, 0.0f);
    isClcking = true;
    posLocalPos = localPosition;
    return true;
}

void SundrelCreditsCreate::Drag(Vector2 pointer) {
    if (!isClcking) {
        return;
    }
    isMove = false;
    // Measured from the press, not from the last call, so repeated calls do not add up: pressed at
    // y 10 with the panel at -50, a pointer at 25 puts it at -35. The x stays fixed, and no limit
    // applies to y.
    localPosition = Vector3(posLocalPos.x, posLocalPos.y + pointer.y - posClickStart.y, posLocalPos.z);
}

// ---- drawing ----

SundrelCreditsView::SundrelCreditsView(const SundrelCreditsCreate& shownPanel, FContainer& parent, float pointsPerUnit)
    : panel(shownPanel), root(std::make_unique<FContainer>()), unit(pointsPerUnit) {
    parent.AddChild(root.get());
    Scene* scene = Scene::Current();
    const int partition = scene ? scene->MenuDetailPartitionId() : 0;
    for (const SundrelCreditsCreate::Line& line : panel.Lines()) {
        const bool heading = line.type != SundrelCreditsCreate::ContentType::normal;
        // The sizes keep the lines' character sizes: 1.5 and 1.3 of a name's.
        Font* font = line.type == SundrelCreditsCreate::ContentType::Selection ? FontDatabase::Helvetica28
                     : heading                                                 ? FontDatabase::Helvetica24Bold
                                                                               : FontDatabase::Helvetica18;
        const TextJustification justify = line.align == SundrelCreditsCreate::Align::Center ? TextJustification::Center
                                          : line.align == SundrelCreditsCreate::Align::Right ? TextJustification::Right
                                                                                              : TextJustification::Left;
        // The same colour is given twice, so the panel's own choice of day or night decides what
        // is shown.
        auto label = std::make_unique<Label>(nullptr, EditionCanvas::Chinese(line.text), font,
                                             CircadianColor(panel.color, panel.color), justify, -1.0f, partition, 1);
        label->SetAnchorX(line.align == SundrelCreditsCreate::Align::Center  ? 0.5f
                          : line.align == SundrelCreditsCreate::Align::Right ? 1.0f
                                                                              : 0.0f);
        label->SetAnchorY(1.0f);
        // The panel's scale is applied here to each label and not to the root, which is why Sync
        // moves the root in unscaled units, as Update does.
        label->SetPosition(line.position.x * SundrelCreditsCreate::PanelScale * unit,
                           line.position.y * SundrelCreditsCreate::PanelScale * unit);
        root->AddChild(label.get());
        labels.push_back(std::move(label));
    }
    Sync();
}

SundrelCreditsView::~SundrelCreditsView() {
    // The containers were given raw pointers while this view owns the labels and the root, so all
    // are detached before their memory is released.
    for (auto& label : labels) {
        label->RemoveFromContainer();
    }
    root->RemoveFromContainer();
}

void SundrelCreditsView::Sync() {
    root->SetIsVisible(panel.shown);
    // Only x is taken relative to the default position; y is passed on whole, so the root sits at
    // x = 0 while the panel is in its usual column.
    root->SetPosition((panel.localPosition.x - SundrelCreditsCreate::panelDefaultPos.x) * unit,
                      panel.localPosition.y * unit);
    for (auto& label : labels) {
        label->SetTextColor(CircadianColor(panel.color, panel.color));
    }
}
