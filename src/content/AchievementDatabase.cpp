/*
 * Reads achievement definitions from a JSON resource, keeps them in one owning list and sorts
 * pointers to them into a list per kind. Load passes each entry to AchievementDefinition::FromJSON
 * with the installed id translation, then rebuilds the kind lists from the whole main list. The
 * translation therefore has to be installed before Load.
 */
#include "content/AchievementDatabase.h"

#include "base/Debug.h"

namespace {

// A local static is built on first use, so it is ready whichever source file asks first. Until a
// table is installed it is an empty function.
AchievementDefinition::IdMap& Translation() {
    static AchievementDefinition::IdMap translate;
    return translate;
}

} // namespace

AchievementDatabase& AchievementDatabase::Instance() {
    static AchievementDatabase database;
    return database;
}

// Ids already read keep their spelling; only later loads use the new table.
void AchievementDatabase::SetIdTranslation(AchievementDefinition::IdMap translate) {
    Translation() = std::move(translate);
}

bool AchievementDatabase::HasIdTranslation() {
    return static_cast<bool>(Translation());
}

bool AchievementDatabase::Load(std::string_view resource) {
    Veldra::Debug::Log("AchievementDatabase: Loading achievements {0}.", std::string(resource));
    JSON::Value root;
    try {
        root = JSON::Load(resource);
    } catch (const JSON::Error& error) {
        Veldra::Debug::LogWarning("AchievementDatabase: {0}", error.what());
    }
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(root);
    // This leaves before the kind lists are touched, so they keep what an earlier load put there.
    if (!json) {
        Veldra::Debug::LogWarning("AchievementDatabase: Failed to parse JSON.");
        return true;
    }
    if (std::optional<JSON::Array> list = json->GetArray("achievements")) {
        for (int i = 0; i < list->Count(); ++i) {
            std::optional<JSON::Dictionary> element = list->GetDictionary(i);
            std::unique_ptr<AchievementDefinition> definition =
                element ? AchievementDefinition::FromJSON(*element, Translation()) : nullptr;
            // Null stands both for an element that is no dictionary and for one FromJSON refused.
            if (!definition) {
                Veldra::Debug::LogWarning("AchievementDatabase: Failed to load achievement {0}.", i);
                continue;
            }
            achievements.push_back(std::move(definition));
        }
    }
    // The loop below walks the whole main list, earlier loads included, so without clearing a
    // second Load would list the same definitions twice.
    unlockCity.clear();
    unlockAnyCityAllMode.clear();
    unlockAllCityAnyMode.clear();
    unlockAllCityAllMode.clear();
    finishMession.clear();
    scoreLimit.clear();
    for (const auto& definition : achievements) {
        if (definition->IsUgc()) {
            continue;
        }
        switch (definition->Type()) {
        case AchievementType::UNLOCKCOUNT:
            unlockCity.push_back(definition.get());
            break;
        case AchievementType::UnlockAllCityAnyMode:
            unlockAllCityAnyMode.push_back(definition.get());
            break;
        case AchievementType::UnlockAllCityAllMode:
            unlockAllCityAllMode.push_back(definition.get());
            break;
        case AchievementType::UnlockAnyCityAllMode:
            unlockAnyCityAllMode.push_back(definition.get());
            break;
        case AchievementType::FinishMession:
            finishMession.push_back(definition.get());
            break;
        case AchievementType::ScoreLimit:
            scoreLimit.push_back(definition.get());
            break;
        default:
            break;
        }
    }
    return true;
}

const AchievementDefinition* AchievementDatabase::Item(int index) const {
    // Checked while still signed: a negative index cast to size_t would become a huge one.
    if (index < 0 || index >= Count()) {
        Veldra::Debug::Assert(false, "AchievementDatabase: No achievement at {0}; {1} are known.", index, Count());
        return nullptr;
    }
    return achievements[static_cast<std::size_t>(index)].get();
}

// Compares with the stored id, which for a loaded definition is the translated one, and the match
// is exact in case.
const AchievementDefinition* AchievementDatabase::Item(std::string_view id) const {
    for (const auto& definition : achievements) {
        if (definition->Id() == id) {
            return definition.get();
        }
    }
    return nullptr;
}

void AchievementDatabase::ClearLoggedFailures() const {
    for (const auto& definition : achievements) {
        definition->SetHasLoggedFailure(false);
    }
}

// The definition joins the main list only; the kind lists take it up at the next Load that gets as
// far as sorting.
void AchievementDatabase::Add(AchievementDefinition definition) {
    achievements.push_back(std::make_unique<AchievementDefinition>(std::move(definition)));
}

// The kind lists point into the main list without owning anything, so they must be emptied with
// it. Pointers handed out earlier dangle after this.
void AchievementDatabase::Clear() {
    achievements.clear();
    ugcFoldersLoaded.clear();
    unlockCity.clear();
    unlockAnyCityAllMode.clear();
    unlockAllCityAnyMode.clear();
    unlockAllCityAllMode.clear();
    finishMession.clear();
    scoreLimit.clear();
}
