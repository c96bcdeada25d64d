#pragma once
// The publisher's own credits panel: a column of lines (section titles, single names and name/role pairs) that
// scrolls upwards by itself, starts again from below once it has passed, and can be dragged up and down. The lines
// are laid once from a fixed list whose names come from the edition's content ("Credits/publisher"); the
// customer-service block is left out on the channels "xm", "huawei" and "bilibili". Positions are in the units
// of the panel's parent (the city stage's innermost container), the panel's own lines in its own units (scaled
// by 2.5). Main thread only.

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FContainer;
class Label;

class SundrelCreditsCreate {
public:
    enum class ContentType { TitleFont = 0, Selection = 1, normal = 2 };
    enum class Align { Center, Right, Left };

    struct Line {
        std::string text;
        ContentType type;
        Vector2 position; // in the panel's space, at the line's upper anchor
        Align align;
        float characterSize;
    };

    // The edition's names: its data, not the panel's.
    struct Names {
        std::string publisher;
        std::vector<std::string> staff;    // nine, for the roles in order
        std::vector<std::string> contacts; // five: telephone, e-mail, two messenger accounts, chat number
        std::vector<std::string> thanks;   // four
        // "Credits/publisher"; missing names read empty (logged).
        static Names Load();
    };

    static inline const Vector3 panelDefaultPos{-1066.7f, 90.98f, 0.0f};
    static constexpr float PanelScale = 2.5f;
    static constexpr float NormalCharacterSize = 1.0f; // the template's

    explicit SundrelCreditsCreate(Names names);

    // The process's panel: made on the first call from the edition's names ("Credits/publisher") and the publisher
    // bridge's channel, its lines laid, then hidden; later calls return it. `Instance` is null before.
    static SundrelCreditsCreate& InitCreator();
    static SundrelCreditsCreate* Instance();
    // Drops the panel (the application's end, tests).
    static void ResetInstance();

    // Lays the lines for `channel` (the publisher bridge's).
    void InitCredits(const std::string& channel);
    // The colour of the lines: the palette's black, its night colour when `dark`, its day colour otherwise, its
    // plain value without a theme.
    void RefreshThem(std::optional<bool> dark);
    void HanderIn();
    void HanderOut() { shown = false; }
    // The scroll step of a frame (seconds).
    void Update(float deltaTime);
    // The drag: pointer positions in the parent's space.
    bool Press(Vector2 pointer);
    void Drag(Vector2 pointer);
    void Release() { isClcking = false; }

    void AddSignalContent(const std::string& text, ContentType type);
    void AddDoubleContent(const std::string& left, const std::string& right, ContentType type);
    void AddEmptyBreak(float height);
    void UpdataCollider();

    const std::vector<Line>& Lines() const { return lines; }
    Color32 color{1, 1, 1, 1};
    bool isMove = true;
    float moveSpeed = 16.0f;
    bool isClcking = false;
    float tragetYPos = 0.0f;
    Vector3 localPosition = panelDefaultPos;
    bool shown = false;
    Vector2 colliderSize;
    Vector2 colliderOffset;
    // Whether a point of the parent's space lies on the collider.
    bool ColliderContains(Vector2 pointer) const;

private:
    static float Advance(ContentType type);
    Names names;
    std::vector<Line> lines;
    Vector3 posClickStart;
    Vector3 posLocalPos;
};

// Draws a credits panel under a container: one label per line, moved and recoloured from the panel each frame.
class SundrelCreditsView {
public:
    // `unit`: screen points per unit of the panel's parent.
    SundrelCreditsView(const SundrelCreditsCreate& panel, FContainer& parent, float unit);
    ~SundrelCreditsView();
    void Sync();
    FContainer& Root() { return *root; }

private:
    const SundrelCreditsCreate& panel;
    std::unique_ptr<FContainer> root;
    std::vector<std::unique_ptr<Label>> labels;
    float unit;
};
