// Fuzzes the reader of the built-in achievement definitions (AchievementDefinition::FromJSON), which must never
// throw: the input is one definition object, or a file whose "achievements" array holds several. A definition that
// reads keeps its promises: the edition's two lists side by side and every restriction of a known type and scope.
#include "content/AchievementDefinition.h"

#include "FuzzSupport.h"

#include <cstdlib>

namespace {

void Check(const AchievementDefinition& definition) {
    if (definition.Type() == AchievementType::ScoreLimit &&
        definition.CityIdList().size() != definition.ScoreList().size()) {
        std::abort();
    }
    for (int i = 0; i < definition.RestrictionCount(); ++i) {
        const AchievementRestrictionDefinition& r = definition.GetRestriction(i);
        if (!EnumIsDefined<RestrictionType>(static_cast<std::int32_t>(r.Type())) ||
            !EnumIsDefined<RestrictionScope>(static_cast<std::int32_t>(r.Scope()))) {
            std::abort();
        }
    }
    (void)definition.Description();
    (void)definition.GetIdForPlatform("play");
}

void Read(const JSON::Dictionary& json) {
    if (std::unique_ptr<AchievementDefinition> definition =
            AchievementDefinition::FromJSON(json, [](const std::string& id) { return id + "!"; })) {
        Check(*definition);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(Fuzz::ParseJson(data, size));
    if (!json) {
        return 0;
    }
    Read(*json);
    if (std::optional<JSON::Array> list = json->GetArray("achievements")) {
        for (int i = 0; i < list->Count(); ++i) {
            if (std::optional<JSON::Dictionary> element = list->GetDictionary(i)) {
                Read(*element);
            }
        }
    }
    return 0;
}
