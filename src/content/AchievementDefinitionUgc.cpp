// The achievements of user-made content folders: each entry of a folder's "achievements.json" is read and checked
// against the user-made city it names. Entries that cannot work with that city are refused, risky ones are kept
// with a warning; every problem is one log line addressed to the file's author.

#include "content/AchievementDatabase.h"
#include "content/AchievementDefinition.h"
#include "content/AchievementRestrictionUgc.h"

#include "base/Debug.h"
#include "content/AssetType.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/IconKind.h"
#include "content/LineDefinition.h"
#include "content/StationDefinition.h"
#include "engine/BoundedFile.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// FromUGC copies this into a std::string before use, because two string literals cannot be joined
// with +.
constexpr const char* AchievementReader = "AchievementDefinition.FromUGC: ";

// Takes its argument by value, so the caller's text stays as written and can still be quoted in a
// log line. The cast to unsigned char matters: std::toupper is undefined for negative values,
// which a plain char holding a non-ASCII byte can have.
std::string UpperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Gives the spelling under which FromUGC looks an icon up among the AssetType names: "CARRIAGE"
// becomes "Carriage". Empty text comes back empty.
std::string Capitalised(const std::string& text) {
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        out[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return out;
}

// The integer at `key`, or `defaultValue` when the value is no integer of 32 bits.
int IntOr(const JSON::Dictionary& d, std::string_view key, int defaultValue) {
    // A JSON::Error stops here and becomes the default, so one badly typed number costs its own
    // value and not the whole entry.
    try {
        return d.GetInt(key, defaultValue);
    } catch (const JSON::Error&) {
        return defaultValue;
    }
}

// Lets FromUGC tell a value that was read from a fallback: 7 gives 7 == 7 and passes, while a
// missing key gives 0 == 1 and fails.
bool IsInteger(const JSON::Dictionary& d, std::string_view key) {
    // Two different defaults give the same answer only when the value itself was read.
    return IntOr(d, key, 0) == IntOr(d, key, 1);
}

// The message is a format whose {0}, {1} are filled from args. Callers join only fixed words into
// the message and pass what they read from the author's file as arguments, so braces in that text
// are not taken for placeholders.
template <typename... A> void Warn(std::string_view message, const A&... args) {
    Veldra::Debug::LogWarning(message, args...);
}

// Counts by IsLocomotiveKind, so several kinds of train add up to one figure, whereas AssetCount
// matches a single kind exactly.
int TrainCount(const std::vector<AssetType>& assets) {
    int n = 0;
    for (AssetType asset : assets) {
        n += IsLocomotiveKind(asset) ? 1 : 0;
    }
    return n;
}

int AssetCount(const std::vector<AssetType>& assets, AssetType kind) {
    int n = 0;
    for (AssetType asset : assets) {
        n += asset == kind ? 1 : 0;
    }
    return n;
}

// A permanent line of the city with its index, the assets it starts with and whether the player may edit its
// trains and its route (an entry the city leaves out: editable, no assets).
struct PermanentLine {
    int index;
    const LineDefinition* line;
    const std::vector<AssetType>* assets;
    bool canEditTrains;
    bool canEditRoute;
};

// Merges the city's parallel lists into one record per line. The records hold pointers into the
// city's own data, so they may be used only while the city exists. A city without permanent lines
// gives an empty vector.
std::vector<PermanentLine> PermanentLines(const CityDefinition& city) {
    // Static because records keep its address after the function has returned; a local vector
    // would leave them dangling.
    static const std::vector<AssetType> none;
    std::vector<PermanentLine> out;
    const auto* lines = city.PermanentLineDefinitions();
    if (!lines) {
        return out;
    }
    const auto* assets = city.PermanentLineAssets();
    const auto* editTrains = city.CanEditTrains();
    const auto* editLines = city.CanEditLines();
    for (std::size_t i = 0; i < lines->size(); ++i) {
        // An empty slot is skipped but still uses up its index: with slots line, empty, line the
        // records carry indexes 0 and 2, so logged indexes match the author's list, while the
        // count is 2.
        if (!(*lines)[i]) {
            continue;
        }
        // Each companion list may be absent or shorter than the list of lines, so its size is
        // tested before it is indexed.
        out.push_back({static_cast<int>(i), &*(*lines)[i], assets && i < assets->size() ? &(*assets)[i] : &none,
                       !editTrains || i >= editTrains->size() || (*editTrains)[i],
                       !editLines || i >= editLines->size() || (*editLines)[i]});
    }
    return out;
}

// What a user-made restriction is checked against: its city, the city's permanent lines and the limits read.
// Each check logs what it finds and answers whether the restriction may load.
struct RestrictionCheck {
    // Must not be null: the checks dereference it without a test, and FromUGC has returned before
    // building this struct when the city is not found.
    const CityDefinition* city;
    std::string id;
    std::vector<PermanentLine> permanent;
    // Counts the filled slots only, so it can be lower than the highest index in the records plus
    // one.
    int permanentCount;
    // True when the city has permanent lines and is not FromSteam. It switches on reminders about
    // crossings, which these checks do not count on the lines themselves.
    bool checkPermanent;
    // Must hold a value, since CheckTrains dereferences it without a test.
    std::optional<RestrictionType> type;
    RestrictionScope scope;
    // Either limit is -1 when unset, so a check has to consult hasMinimum or hasMaximum before
    // comparing. FromUGC makes sure that at least one of the two is set.
    int minimum;
    int maximum;
    bool hasMinimum;
    bool hasMaximum;

    bool CheckLine() const;
    bool CheckTrains() const;
    bool CheckCrossing() const;
    bool CheckLoop() const;
    bool CheckHub() const;
    bool CheckStation() const;
};

// The only check that the Square and Crossing scopes reach. Global and Square can refuse when the
// permanent lines already exceed the maximum; the Crossing scope only warns.
bool RestrictionCheck::CheckLine() const {
    if (scope == RestrictionScope::Line) {
        Warn("Restriction Type \"Line\" cannot appear with Scope \"Line\".");
        return false;
    }
    const int lines = city->InitialUpgradeCount(AssetType::Line);
    if (hasMinimum && lines < minimum) {
        Warn("Warning: City {0} has fewer initial lines ({1}) than restriction minimum ({2}).", id, lines,
             minimum);
    }
    // Permanent lines use up the allowance from the start. With a maximum of 2, three of them
    // refuse the restriction, two load it with a warning that no line can be added, and one passes
    // silently.
    if (scope == RestrictionScope::Global && hasMaximum) {
        if (permanentCount > maximum) {
            Warn("Restriction failed to load, city {0} has more permanent lines ({1}) than this restriction allows "
                 "maximum lines ({2}).",
                 id, permanentCount, maximum);
            return false;
        }
        if (permanentCount == maximum) {
            Warn("Warning: City {0} has as many permanent lines ({1}) than this restriction allows maximum lines "
                 "({2}).The player will not be able to place new lines with this achievement.",
                 id, permanentCount, maximum);
        }
    }
    if (scope == RestrictionScope::Square) {
        if (hasMaximum && permanentCount > 0) {
            // Counts lines, not squares: the break leaves a line's stops at its first square, so
            // two lines with two squares each give 2 and not 4. A tag that finds no station is
            // passed over.
            int withSquare = 0;
            for (const PermanentLine& p : permanent) {
                for (const LinkStopDefinition& stop : p.line->Links()) {
                    const StationDefinition* station = city->GetStationByTag(stop.Tag());
                    if (station && station->Type() == StationType::SQUARE) {
                        ++withSquare;
                        break;
                    }
                }
            }
            if (withSquare > maximum) {
                Warn("Restriction failed to load. There are more permanent lines with Square stations connected "
                     "({0}) than allowed maximum ({1}).",
                     withSquare, maximum);
                return false;
            }
        }
        // This alone does not refuse the restriction; the author is only advised to add a square.
        if (hasMinimum && city->StationTypeCount(StationType::SQUARE) == 0) {
            Warn("Warning: City has no initial Square stations to fulfill this restriction.Consider adding an "
                 "initial Square type station so that at least {0} lines can connect to squares.",
                 minimum);
        }
    }
    // The crossings of the permanent lines are not worked out here, so the author is asked to
    // compare them with the limits by hand.
    if (scope == RestrictionScope::Crossing && checkPermanent) {
        if (hasMinimum) {
            Warn("Warning: There are permanent lines in this city. Make sure to check that each line does not use "
                 "fewer crossings than restriction minimum per line ({0}).",
                 minimum);
        }
        if (hasMaximum) {
            Warn("Warning: There are permanent lines in this city. Make sure to check that each line does not use "
                 "more crossings than restriction maximum per line ({0}).",
                 maximum);
        }
    }
    return true;
}

// Serves both Locomotive and Carriage; the trains flag picks the figures and the words for the
// messages. The two scopes differ in strictness: too few initial upgrades only warn under Global,
// but refuse under Line.
bool RestrictionCheck::CheckTrains() const {
    const bool trains = *type == RestrictionType::Locomotive;
    // Three upgrade kinds count together as trains: one Locomotive, one Shinkansen and one Tram
    // make 3. Carriages are a single kind.
    const int initial = trains ? city->InitialUpgradeCount(AssetType::Locomotive) +
                                     city->InitialUpgradeCount(AssetType::Shinkansen) +
                                     city->InitialUpgradeCount(AssetType::Tram)
                               : city->InitialUpgradeCount(AssetType::Carriage);
    const std::string noun = trains ? "trains" : "carriages";
    const std::string upgrades = trains ? "train" : "carriage";
    if (scope == RestrictionScope::Global) {
        // What the player starts with counts against a global maximum, so a higher start refuses
        // the restriction, and an equal one leaves no room to place more.
        if (hasMaximum && initial > maximum) {
            Warn("Restriction failed to load, city {0} has more initial " + noun +
                     " ({1}) than this restriction allows maximum " + noun + " ({2}).",
                 id, initial, maximum);
            return false;
        }
        if (hasMaximum && initial == maximum) {
            Warn("Warning: City {0} has as many initial " + noun + " ({1}) than this restriction allows maximum " +
                     noun + " ({2}).The player will not be able to place new " + noun + " with this achievement.",
                 id, initial, maximum);
        }
        if (hasMinimum && initial < minimum) {
            Warn("Warning: City {0} has fewer initial " + upgrades + " upgrades ({1}) than restriction minimum ({2}).",
                 id, initial, minimum);
        }
    } else if (scope == RestrictionScope::Line) {
        // Here the minimum applies to each line. With a minimum of 3 and 2 initial upgrades, the
        // starting stock could not satisfy even one line, so the restriction is refused.
        if (hasMinimum && initial < minimum) {
            Warn("Restriction failed to load. City {0} has fewer initial " + upgrades +
                     " upgrades ({1}) than restriction minimum ({2}).",
                 id, initial, minimum);
            return false;
        }
        for (const PermanentLine& p : permanent) {
            // Where trains can be edited, the player can still bring the line within the limits.
            // Only a locked line's starting assets are final: with a minimum of 2, a locked line
            // holding 1 refuses the restriction, while an editable one passes.
            if (p.canEditTrains) {
                continue;
            }
            const int n = trains ? TrainCount(*p.assets) : AssetCount(*p.assets, AssetType::Carriage);
            if (hasMaximum && n > maximum) {
                Warn("Restriction failed to load. Permanent line with index {0} has more initial " + noun +
                         " than allowed maximum ({1}).",
                     p.index, maximum);
                return false;
            }
            if (hasMinimum && n < minimum) {
                Warn("Restriction failed to load. Permanent line with index {0} has fewer initial " + noun +
                         " than allowed minimum ({1}).",
                     p.index, minimum);
                return false;
            }
        }
    }
    return true;
}

// Never refuses: every path ends in true, and what it finds is only logged. FromUGC has already
// turned away the Square and Crossing scopes for this type.
bool RestrictionCheck::CheckCrossing() const {
    if (scope == RestrictionScope::Global) {
        if (checkPermanent && hasMaximum) {
            Warn("Warning: There are permanent lines in this city. Make sure to check that they do not use more "
                 "total crossings than restriction maximum ({0}).",
                 maximum);
        }
        const int crossings = city->InitialUpgradeCount(AssetType::Crossing);
        if (hasMinimum && crossings < minimum) {
            Warn("Warning: City {0} has fewer initial crossing upgrades ({1}) than restriction minimum ({2}).", id,
                 crossings, minimum);
        }
    } else if (scope == RestrictionScope::Line && checkPermanent && hasMaximum) {
        Warn("Warning: There are permanent lines in this city. Make sure to check that each line does not use "
             "more crossings than restriction maximum per line ({0}).",
             maximum);
    }
    return true;
}

// Under Global the limits count loops, and problems only warn. Under Line the limit is a yes or no
// question for each line, so just two forms pass: minimum 1 alone (each line a loop) or maximum 0
// alone (no loops).
bool RestrictionCheck::CheckLoop() const {
    if (scope == RestrictionScope::Global) {
        if (hasMinimum) {
            Warn("Warning: Requiring a Minimum number of Global loops may cause issues.");
            const int lines = city->InitialUpgradeCount(AssetType::Line);
            // Each loop takes a line of its own, so 2 initial lines cannot yet meet a minimum of 3
            // loops.
            if (lines < minimum) {
                Warn("Warning: Player starts with fewer lines ({0}) than required number of loops ({1}).", lines,
                     minimum);
            }
        }
    } else if (scope == RestrictionScope::Line) {
        // Must come first: the two tests below each assume that a single limit is set.
        if (hasMinimum && hasMaximum) {
            Warn("Restriction failed to load. Type \"Loop\" per Scope \"Line\" restrictions cannot have both "
                 "aMinimum and Maximum set. Please set Minimum to 1, to require all lines to to be loops, "
                 "orMaximum to 0, to require that the player use no loops.");
            return false;
        }
        if (hasMinimum && minimum != 1) {
            Warn("Restriction failed to load. Type \"Loop\" per Scope \"Line\" restrictions may only have a "
                 "Minimum value of 1.Please set Minimum to 1, to require all lines to to be loops, or Maximum to "
                 "0, to require that the player use no loops.");
            return false;
        }
        // With no minimum there must be a maximum, because FromUGC refuses a restriction that has
        // neither; that is why hasMaximum is not tested again.
        if (!hasMinimum && maximum != 0) {
            Warn("Restriction failed to load. Type \"Loop\" per Scope \"Line\" restrictions may only have a "
                 "Maximum value of 0.Please set Minimum to 1, to require all lines to to be loops, or Maximum to "
                 "0, to require that the player use no loops.");
            return false;
        }
    }
    return true;
}

// Refuses on scope alone. The numbers of the limits are not compared with the city here.
bool RestrictionCheck::CheckHub() const {
    if (scope != RestrictionScope::Global) {
        Warn("Type \"Hub\" restrictions may only have \"Global\" scope, for a minimum or maximum number of "
             "stations connect to all lines");
        return false;
    }
    // Tests for more than one line instead of using checkPermanent, which is already true for one:
    // a single permanent line has no other permanent line it would need to meet at a hub.
    if (!city->FromSteam() && permanentCount > 1) {
        Warn("Warning: If there are multiple permanent lines in this city, make sure that they do not cause this "
             "restriction to fail. Hubs are defined as stations where all existing lines connect to, and "
             "permanent linesare counted in this calculation.");
    }
    return true;
}

// Compares the limits only with permanent lines whose route is locked, as their stations are fixed
// by the city. The first line outside the limits refuses the restriction and ends the search.
bool RestrictionCheck::CheckStation() const {
    if (scope != RestrictionScope::Line) {
        Warn("Restriction type \"Station\" must appear with a restriction scope \"Line\".");
        return false;
    }
    for (const PermanentLine& p : permanent) {
        // The player can lengthen or shorten an editable route, so its present length proves
        // nothing.
        if (p.canEditRoute) {
            continue;
        }
        // A loop counts one station fewer than it has links, so 4 links make 3 stations. The test
        // for stops above 0 keeps a loop without links at 0 instead of -1.
        int stops = static_cast<int>(p.line->Links().size());
        if (p.line->IsLoop() && stops > 0) {
            --stops;
        }
        if (hasMaximum && stops > maximum) {
            Warn("Restriction failed to load. Permanent lines with index {0} has more stations ({1}) than allowed "
                 "maximum ({2}).",
                 p.index, stops, maximum);
            return false;
        }
        if (hasMinimum && stops < minimum) {
            Warn("Restriction failed to load. Permanent lines with index {0} has fewer stations ({1}) than allowed "
                 "minimum ({2}).",
                 p.index, stops, minimum);
            return false;
        }
    }
    return true;
}

} // namespace

// Reads type, scope and limits, tests how they combine, then hands over to the RestrictionCheck
// method for the type. An empty result drops this one restriction; the calling FromUGC logs its
// index and keeps the achievement.
std::optional<AchievementRestrictionDefinition> AchievementRestrictionUgc::FromUGC(const JSON::Dictionary* dictionary,
                                                                                 const std::string& cityId) {
    if (!dictionary) {
        return std::nullopt;
    }
    const JSON::Dictionary& d = *dictionary;
    const CityDefinition* city = CityDatabase::Instance().GetUgcCity(cityId);
    if (!city) {
        return std::nullopt; // the achievement's reader has found the city before it asks
    }
    const std::optional<std::string> typeName = d.GetString("type");
    if (!typeName) {
        Warn("AchievementDefinition.FromUGC: Could not find restriction type. Valid types are \"Carriage\", "
             "\"Crossing\", \"Hub\", \"Line\", \"Locomotive\", \"Loop\", and \"Station\".");
        return std::nullopt;
    }
    const std::optional<RestrictionType> type = EnumParse<RestrictionType>(*typeName);
    // "COUNT" is turned away in any mix of cases, even if the parser knows it, because it is not
    // among the types an author may use.
    if (!type || UpperCase(*typeName) == "COUNT") {
        Warn("{0} is not a valid restriction type. Valid types are \"Carriage\", \"Crossing\", \"Hub\", \"Line\", "
             "\"Locomotive\", \"Loop\", and \"Station\".",
             *typeName);
        return std::nullopt;
    }
    // A missing scope and a wrong one are treated differently: the first falls back to Global with
    // a warning, the second refuses the restriction.
    RestrictionScope scope = RestrictionScope::Global;
    if (const std::optional<std::string> scopeName = d.GetString("scope")) {
        const std::optional<RestrictionScope> parsed = EnumParse<RestrictionScope>(*scopeName);
        const std::string upper = UpperCase(*scopeName);
        if (!parsed || upper == "COUNT" || upper == "TRAIN") {
            Warn("{0} is not a valid restriction scope. Valid types are \"Global\", \"Line\", \"Square\", and "
                 "\"Crossing\".",
                 *scopeName);
            return std::nullopt;
        }
        scope = *parsed;
    } else {
        Warn("AchievementDefinition.FromUGC: Could not find restriction scope. Defaulted to Global. Valid types are "
             "\"Global\", \"Line\", \"Square\", and \"Crossing\".");
    }
    // A missing "min" means no minimum, but one that is present and no integer reads as 0, which
    // counts as a minimum that is set. Values below -1 become -1 with a warning.
    int minimum = d.ContainsKey("min") ? IntOr(d, "min", 0) : -1;
    if (minimum < -1) {
        minimum = -1;
        Warn("Minimums must be greater than or equal to 0, or -1 to set no minimum. Defaulting to -1.");
    }
    // Unlike "min", a "max" that is no integer falls back to -1 and so sets no maximum.
    int maximum = d.ContainsKey("max") ? IntOr(d, "max", -1) : -1;
    if (maximum < -1) {
        maximum = -1;
        Warn("Maximums must be greater than or equal to 0, or -1 to set no maximum. Defaulting to -1.");
    }
    const bool hasMinimum = minimum != -1;
    const bool hasMaximum = maximum != -1;
    if (!hasMinimum && !hasMaximum) {
        Warn("Restriction failed to load, Minimum and Maximum are both -1 or missing. Either a Minimum or a Maximum "
             "value must be set.");
        return std::nullopt;
    }
    // hasMaximum has to be tested, or a minimum of 3 without a maximum would be refused because -1
    // is below 3. An unset minimum needs no such test, as -1 is below every maximum that is set.
    // Equal limits are allowed.
    if (hasMaximum && maximum < minimum) {
        Warn("Restriction failed to load, Minimum {0} cannot be higher than Maximum {1}.", minimum, maximum);
        return std::nullopt;
    }
    // Keeps the Square and Crossing scopes away from every check but CheckLine, which is why the
    // others do not handle them.
    if ((scope == RestrictionScope::Square || scope == RestrictionScope::Crossing) && *type != RestrictionType::Line) {
        Warn("Restriction Scope \"Square\" and \"Crossing\" must appear with a restriction Type \"Line\".");
        return std::nullopt;
    }

    const std::vector<PermanentLine> permanent = PermanentLines(*city);
    const int permanentCount = static_cast<int>(permanent.size());
    const bool checkPermanent = !city->FromSteam() && permanentCount > 0;
    // Filled by position, so this list must follow the order of the struct's fields. Swapping
    // minimum with maximum, or their two flags, would still compile.
    const RestrictionCheck check{city,           city->Id(), permanent, permanentCount, checkPermanent, type, scope,
                                 minimum,        maximum,    hasMinimum, hasMaximum};
    bool loads = true;
    // There is no default, and loads starts as true: a type added to the enum without a case here
    // would load unchecked.
    switch (*type) {
    case RestrictionType::Line:
        loads = check.CheckLine();
        break;
    case RestrictionType::Locomotive:
    case RestrictionType::Carriage:
        loads = check.CheckTrains();
        break;
    case RestrictionType::Crossing:
        loads = check.CheckCrossing();
        break;
    case RestrictionType::Loop:
        loads = check.CheckLoop();
        break;
    case RestrictionType::Hub:
        loads = check.CheckHub();
        break;
    case RestrictionType::Station:
        loads = check.CheckStation();
        break;
    }
    if (!loads) {
        return std::nullopt;
    }
    // Unset limits are handed on as -1.
    return AchievementRestrictionDefinition(*type, scope, minimum, maximum);
}

// Builds the entry step by step and returns null as soon as a required part is missing. The order
// matters: the city must be found before the restrictions are read, since their reader looks it up
// again and gives up silently without it, and the goal must be final before the description is
// made from it.
std::unique_ptr<AchievementDefinition> AchievementDefinition::FromUGC(const JSON::Dictionary* dictionary,
                                                                      const std::string& ugcId, int count) {
    if (!dictionary) {
        return nullptr;
    }
    const JSON::Dictionary& d = *dictionary;
    const std::string prefix = AchievementReader;

    const std::optional<std::string> typeName = d.GetString("type");
    if (!typeName) {
        Warn(prefix + "Could not find achievement type. Valid types are \"Score\" and \"Day\".");
        return nullptr;
    }
    const std::optional<AchievementType> type = EnumParse<AchievementType>(*typeName);
    // Only unknown names and "CUSTOM", in any case, are refused here. Other known types pass on
    // and are next sorted out where the description is made.
    if (!type || UpperCase(*typeName) == "CUSTOM") {
        Warn(prefix + "{0} is not a valid achievement type. Valid types are \"Score\" and \"Day\".", *typeName);
        return nullptr;
    }
    // Uses new because the default constructor is private, which std::make_unique could not call.
    std::unique_ptr<AchievementDefinition> a(new AchievementDefinition());
    a->isUgc = true;
    a->type = *type;

    const std::optional<std::string> id = d.GetString("id");
    if (!id) {
        Warn(prefix + "Could not find achievement id value.");
        return nullptr;
    }
    // The folder's name keeps equal ids from different folders apart: "first" in folder "park"
    // becomes "park-first".
    a->id = ugcId + "-" + *id;

    const std::optional<std::string> city = d.GetString("city");
    if (!city) {
        Warn(prefix + "Could not find \"city\" id value.");
        return nullptr;
    }
    // Gets the same prefix as the id, so an entry can name only a city stored under its own
    // folder's name. This is also the key given to the restriction reader below.
    a->cityId = ugcId + "-" + *city;
    if (!CityDatabase::Instance().GetUgcCity(a->cityId)) {
        Warn(prefix + "Failed to find city with id {0}.", a->cityId);
        return nullptr;
    }

    // A missing or unsuitable icon never refuses the entry; it is replaced by "ACHIEVEMENT" with a
    // warning.
    std::string icon = "ACHIEVEMENT";
    if (const std::optional<std::string> iconName = d.GetString("icon")) {
        icon = UpperCase(*iconName);
    } else {
        Warn(prefix + "Could not find icon type. Using default. Valid types include \"ACHIEVEMENT\" and "
                      "\"PASSENGER\".");
    }
    // Two spellings are tried: the upper-case one among the IconKind names, the capitalised one
    // among the AssetType names. "carriage" is thus looked up as "CARRIAGE" and then as
    // "Carriage".
    const bool known = EnumParse<IconKind>(icon).has_value() || EnumParse<AssetType>(Capitalised(icon)).has_value();
    if (!known || icon == "NONE" || icon == "FERRY" || icon == "COUNT") {
        Warn(prefix + "{0} is not a valid achievement icon type. Valid types include \"ACHIEVEMENT\" and "
                      "\"PASSENGER\".",
             icon);
        icon = "ACHIEVEMENT";
    }
    a->iconId = icon;

    // Falls back to the entry's position in the file, counted from 0, so the third entry gets 2
    // when it gives no integer of its own.
    a->difficultyPriority = IsInteger(d, "difficultyPriority") ? IntOr(d, "difficultyPriority", count) : count;

    if (a->type == AchievementType::Day) {
        // "day" wins when both keys are present; "score" is accepted as a substitute. With
        // neither, the entry is refused.
        const char* key = d.ContainsKey("day") ? "day" : d.ContainsKey("score") ? "score" : nullptr;
        if (!key) {
            Veldra::Debug::Log(prefix + "Failed to find \"day\" in achievement {0}.", a->id);
            return nullptr;
        }
        // The key exists at this point, so 35 applies only to a value that is no integer.
        a->dayGoal = IntOr(d, key, 35);
        // A goal below 1 is logged and raised, not refused: -3 becomes 1.
        if (a->dayGoal < 1) {
            Veldra::Debug::Log(prefix + "Achievement {0} completion day must be greater than 0.", a->id);
            a->dayGoal = 1;
        }
    } else if (a->type == AchievementType::Score) {
        // A Score entry has no substitute key: "day" is not looked at.
        if (!d.ContainsKey("score")) {
            Veldra::Debug::Log(prefix + "Failed to find \"score\" in achievement {0}.", a->id);
            return nullptr;
        }
        // As with the day, 100 stands in only for a value that is no integer.
        a->scoreGoal = IntOr(d, "score", 100);
        if (a->scoreGoal < 1) {
            Veldra::Debug::Log(prefix + "Achievement {0} completion score must be greater than 0.", a->id);
            a->scoreGoal = 1;
        }
    }

    std::shared_ptr<const Locale> locale = LocaleDatabase::Instance().CurrentLocale();
    // The author's own text comes first. Otherwise the sentence uses the corrected goal, so a day
    // of -3 reads "Reach day 1."
    if (const std::optional<std::string> description = d.GetString("customDescription")) {
        a->customDescription = LocalizedString(locale, *description);
    } else if (a->type == AchievementType::Day) {
        a->customDescription = LocalizedString(locale, "Reach day " + std::to_string(a->dayGoal) + ".");
    } else if (a->type == AchievementType::Score) {
        a->customDescription = LocalizedString(locale, "Score " + std::to_string(a->scoreGoal) + " points.");
    } else {
        // Other types have no goal to make a sentence from, so they are refused unless the file
        // brings a "customDescription". LoadUgc logs the refusal.
        return nullptr;
    }

    // Without this list the achievement simply has no limits. An element that fails is logged with
    // its index and skipped, and the rest are still read.
    if (const std::optional<JSON::Array> restrictions = d.GetArray("restrictions")) {
        for (int i = 0; i < restrictions->Count(); ++i) {
            const std::optional<JSON::Dictionary> element = restrictions->GetDictionary(i);
            if (!element) {
                Veldra::Debug::Log(prefix + "Failed to parse dictionary for restriction {0} in achievement {1}.", i,
                                   a->id);
                continue;
            }
            std::optional<AchievementRestrictionDefinition> restriction =
                AchievementRestrictionUgc::FromUGC(&*element, a->cityId);
            if (!restriction) {
                Veldra::Debug::Log(prefix + "Failed to load restriction {0} in achievement {1}.", i, a->id);
                continue;
            }
            a->restrictions.push_back(*restriction);
        }
    }
    // No key for this text is read from the folder's file, so RestrictionDescription() gives none
    // for these achievements.
    a->restrictionDescription = std::nullopt;
    return a;
}

// Appends each folder's achievements to those already held. A problem in one folder or entry is
// logged and the loop goes on, so the result is true even when nothing was loaded.
bool AchievementDatabase::LoadUgc(const std::vector<std::string>& ugcPaths) {
    for (const std::string& path : ugcPaths) {
        std::filesystem::path folder(path);
        // A path ending in a slash has no filename: "mods/park/" is first cut to "mods/park",
        // which then gives "park". Otherwise ugcId would be empty and the ids would lose their
        // folder prefix.
        if (!folder.has_filename()) {
            folder = folder.parent_path();
        }
        const std::string ugcId = folder.filename().string();
        if (std::find(ugcFoldersLoaded.begin(), ugcFoldersLoaded.end(), path) != ugcFoldersLoaded.end()) {
            continue;
        }
        // Recorded before the file is read, so a folder whose file is missing or does not parse is
        // not tried again by a later call.
        ugcFoldersLoaded.push_back(path);
        const std::string file = path + "/" + UgcFileName;
        // The file is read bounded like the folder's other files; one refused (too large, no regular file) has
        // logged why and fails like one that does not parse.
        std::vector<std::uint8_t> bytes;
        const FileReadStatus status = BoundedFile::Read(file, UgcFileMaxBytes, bytes);
        // A folder need not have achievements, so a missing file is passed over without a log
        // line.
        if (status == FileReadStatus::Missing) {
            continue;
        }
        // The loop is not left here: root stays empty, so the parse failure below is logged too
        // and ends this folder's turn. The line goes in as an argument, so braces in the path are
        // not read as placeholders.
        if (status != FileReadStatus::Read) {
            Veldra::Debug::Log("{0}", BoundedFile::RefusalLine("AchievementDatabase", file, status, UgcFileMaxBytes));
        }
        std::optional<JSON::Dictionary> root;
        if (status == FileReadStatus::Read) {
            try {
                // The view does not copy, so bytes must stay alive and unchanged while the text is
                // parsed.
                root = JSON::ToDictionary(JSON::LoadFromString(
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
            } catch (const JSON::Error&) {
                root.reset();
            }
        }
        if (!root) {
            Veldra::Debug::Log("AchievementDatabase: Failed to parse UGC achievements JSON in {0}.", ugcId);
            continue;
        }
        const std::optional<JSON::Array> list = root->GetArray("achievements");
        if (!list || list->Count() == 0) {
            continue;
        }
        // An element that is no dictionary is passed as null, for which FromUGC returns null, so
        // both kinds of failure end in the one warning below. The index i also serves as the
        // fallback for the difficulty priority.
        for (int i = 0; i < list->Count(); ++i) {
            const std::optional<JSON::Dictionary> element = list->GetDictionary(i);
            std::unique_ptr<AchievementDefinition> definition =
                AchievementDefinition::FromUGC(element ? &*element : nullptr, ugcId, i);
            if (!definition) {
                Veldra::Debug::LogWarning("AchievementDatabase: Failed to load achievement {0}.", i);
                continue;
            }
            achievements.push_back(std::move(definition));
        }
    }
    return true;
}
