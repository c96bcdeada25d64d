#pragma once
// Every achievement definition of the run, in order: the built-in ones first, then those of user-made content
// folders. The readers of the achievement files fill it once at start-up and it is only read afterwards; this
// edition's content carries no achievement definitions yet, so in the game it stays empty and nothing is tied to
// an achievement. The database owns the definitions for the whole run. Main thread only.

#include "content/AchievementDefinition.h"

#include <memory>
#include <string_view>
#include <vector>

class AchievementDatabase {
public:
    static AchievementDatabase& Instance();

    int Count() const { return static_cast<int>(achievements.size()); }
    // The definition at `index`; null (asserted) outside 0..Count-1.
    const AchievementDefinition* Item(int index) const;
    // The first definition of that id, or null.
    const AchievementDefinition* Item(std::string_view id) const;
    bool ContainsAchievement(std::string_view id) const { return Item(id) != nullptr; }

    // Appends a definition read from a file (or made by a test).
    void Add(AchievementDefinition definition);
    // Drops every definition (tests).
    void Clear() { achievements.clear(); }

private:
    // Pointers handed out stay valid while the list grows.
    std::vector<std::unique_ptr<AchievementDefinition>> achievements;
};
