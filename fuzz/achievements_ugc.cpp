// Fuzzes the reader of a user-made folder's "achievements.json" (AchievementDatabase::LoadUgc over
// AchievementDefinition::FromUGC and AchievementRestrictionDefinition::FromUGC): the input is the file, read
// against one small user-made city with a permanent line. Nothing may escape it, and what it keeps holds its
// promises: ids and city prefixed with the folder, a goal of at least 1, an icon the interface can draw, and every
// limit of a known type and scope with a bound set.
#include "content/AchievementDatabase.h"

#include "FuzzSupport.h"
#include "content/AssetType.h"
#include "content/CityDatabase.h"
#include "content/IconKind.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr const char* City = R"({"id": "bay", "lineCount": 3, "theme": "tube", "trainDefinition": "default",
    "upgrades": {"initial": ["Line", "Locomotive", "Carriage"], "unlocks": [[{"type": "Carriage"}]]},
    "stationSpawns": {"schedule": [{"types": ["circle"]}]}})";

const std::string& Folder() {
    static const std::string folder = [] {
        const std::filesystem::path path = Fuzz::ScratchFolder() / "mod" / "fuzz";
        Fuzz::WriteFile(path / "city.json", City);
        CityDatabase::Instance().LoadUgc({path.string()});
        return path.string();
    }();
    return folder;
}

bool Drawable(const std::string& icon) {
    if (EnumParse<IconKind>(icon)) {
        return true;
    }
    std::string capitalised = icon;
    for (std::size_t i = 0; i < capitalised.size(); ++i) {
        const auto c = static_cast<unsigned char>(capitalised[i]);
        capitalised[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return EnumParse<AssetType>(capitalised).has_value() && icon != "NONE" && icon != "FERRY" && icon != "COUNT";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    const std::string& folder = Folder();
    Fuzz::WriteFile(std::filesystem::path(folder) / AchievementDatabase::UgcFileName,
                    std::string_view(reinterpret_cast<const char*>(data), size));
    AchievementDatabase& database = AchievementDatabase::Instance();
    database.Clear();
    database.LoadUgc({folder});
    for (int i = 0; i < database.Count(); ++i) {
        const AchievementDefinition& a = *database.Item(i);
        if (!a.IsUgc() || a.Id().rfind("fuzz-", 0) != 0 || a.CityId() != "fuzz-bay" || !Drawable(a.IconId())) {
            std::abort();
        }
        if ((a.Type() == AchievementType::Day && a.Day() < 1) ||
            (a.Type() == AchievementType::Score && a.Score() < 1)) {
            std::abort();
        }
        for (int k = 0; k < a.RestrictionCount(); ++k) {
            const AchievementRestrictionDefinition& r = a.GetRestriction(k);
            if (!EnumIsDefined<RestrictionType>(static_cast<std::int32_t>(r.Type())) ||
                !EnumIsDefined<RestrictionScope>(static_cast<std::int32_t>(r.Scope())) ||
                r.Scope() == RestrictionScope::Train || (r.Minimum() == -1 && r.Maximum() == -1) ||
                r.Minimum() < -1 || r.Maximum() < -1) {
                std::abort();
            }
        }
    }
    return 0;
}
