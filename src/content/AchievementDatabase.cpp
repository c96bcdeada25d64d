#include "content/AchievementDatabase.h"

#include "base/Debug.h"

AchievementDatabase& AchievementDatabase::Instance() {
    static AchievementDatabase database;
    return database;
}

const AchievementDefinition* AchievementDatabase::Item(int index) const {
    if (index < 0 || index >= Count()) {
        Veldra::Debug::Assert(false, "AchievementDatabase: No achievement at {0}; {1} are known.", index, Count());
        return nullptr;
    }
    return achievements[static_cast<std::size_t>(index)].get();
}

const AchievementDefinition* AchievementDatabase::Item(std::string_view id) const {
    for (const auto& definition : achievements) {
        if (definition->Id() == id) {
            return definition.get();
        }
    }
    return nullptr;
}

void AchievementDatabase::Add(AchievementDefinition definition) {
    achievements.push_back(std::make_unique<AchievementDefinition>(std::move(definition)));
}
