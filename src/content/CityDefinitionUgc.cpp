// The user-made city reader: city.json of a content folder into a CityDefinition, forgiving, one log line per
// problem, null only where a map cannot be played.

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "content/TrainDatabase.h"
#include "content/TrainDefinition.h"
#include "engine/BoundedFile.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
#include <filesystem>

namespace {

// Put in front of each message that goes through Log below, so the reader's lines can be found
// among the rest of the log.
constexpr std::string_view Prefix = "CityDefinition.FromUGC: ";

// Joins the prefix and the message into one format string and passes the arguments on for its {0},
// {1} placeholders. The prefix itself holds no placeholder, so the numbering in a message starts
// at {0} as usual.
template <typename... A> void Log(std::string_view message, const A&... args) {
    Veldra::Debug::Log(std::string(Prefix) + std::string(message), args...);
}

// A fatal problem: logged by the thrower, caught by FromUGC, which then gives null.
struct Fatal {};

// Tries the enum name first, then a plain decimal number, and gives nullopt when neither fits,
// which leaves the logging to the caller. It accepts every valid asset type; callers that allow
// fewer kinds must filter the result, as ReadInitialUpgrades does with IsEditableAsset.
std::optional<AssetType> ParseAsset(const std::string& text) {
    if (std::optional<AssetType> value = EnumParse<AssetType>(text)) {
        return value;
    }
    // A decimal value is accepted too.
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
        text.size() < 4) {
        // The checks above make this conversion unable to throw: the text is not empty, holds only
        // the digits 0 to 9 and has at most three of them, so the largest value is 999. "12" gives
        // 12 and is then tested against the enum, while "-1", "1a" and "1000" never get here.
        int raw = std::stoi(text);
        if (IsValidAssetType(raw)) {
            return static_cast<AssetType>(raw);
        }
    }
    return std::nullopt;
}

// The kinds a map may list as initial upgrades or as allowed assets of a line. The log messages of
// both readers spell out the same seven names, so a kind added here has to be added to those texts
// too.
bool IsEditableAsset(AssetType type) {
    switch (type) {
    case AssetType::Line:
    case AssetType::Locomotive:
    case AssetType::Shinkansen:
    case AssetType::Tram:
    case AssetType::Carriage:
    case AssetType::Interchange:
    case AssetType::Crossing:
        return true;
    default:
        return false;
    }
}

// Looks the locale up and gives the database's fallback locale when the id is unknown, so the
// localized texts of the city are built from one of the two.
std::shared_ptr<const Locale> LocaleOr(const std::string& localeId) {
    std::shared_ptr<const Locale> locale = LocaleDatabase::Instance().GetLocale(localeId);
    return locale ? locale : LocaleDatabase::Instance().FallbackLocale();
}

// Reads a number that must be above 0, with two different substitutes: fallback stands in for a
// missing key, replacement for a value that is present but not positive. For the start zoom these
// are 1.2 and 1.0, so leaving "start" out gives 1.2 while "start": -3 logs the message and gives
// 1.0.
float ZoomValue(const JSON::Dictionary& zoom, std::string_view key, float fallback, float replacement,
                std::string_view message) {
    float value = zoom.GetFloat(key, fallback);
    // Written as a negated comparison so that NaN is rejected as well; value <= 0.0f would let it
    // through.
    if (!(value > 0.0f)) {
        Log(message);
        return replacement;
    }
    return value;
}

} // namespace

// Holds no state of its own: each step writes straight into the CityDefinition it is given and
// relies on what earlier steps left there. A step reports a problem by logging and substituting a
// value or dropping an entry, and gives the whole city up by throwing, which
// CityDefinition::FromUGC turns into null.
struct CityUgcReader {
    static std::unique_ptr<CityDefinition> Read(const JSON::Dictionary& d, const std::string& ugcId, bool fromSteam,
                                                const std::string& ugcPath, const std::string& hash);
    // The steps of Read, in order.
    static void ReadIdentityAndTheme(CityDefinition& c, const JSON::Dictionary& d, const std::string& ugcId,
                                     const std::string& hash);
    static void ReadLineCountAndLayout(CityDefinition& c, const JSON::Dictionary& d);
    static void ReadUpgrades(CityDefinition& c, const JSON::Dictionary& d);
    static void ReadStationsAndLines(CityDefinition& c, const JSON::Dictionary& d);
    static void ReadTrainsCapacitiesAndTransitions(CityDefinition& c, const JSON::Dictionary& d,
                                                   const std::string& ugcId);
    static void ReadStationSpawns(CityDefinition& c, const JSON::Dictionary& d);
    static void ReadObstaclesAreasAudioAndPreview(CityDefinition& c, const JSON::Dictionary& d, bool fromSteam);
    static void ReadObstacleOptionsAndAssetNames(CityDefinition& c, const JSON::Dictionary& d);
    static void ReadPublishingData(CityDefinition& c, const JSON::Dictionary& d, const std::string& ugcId,
                                   bool fromSteam, const std::string& ugcPath);
    // From here down come the helpers of the steps above, which Read does not call itself.
    // ReadLineCountAndLayout calls this one, ReadUpgrades the next two,
    // ReadTrainsCapacitiesAndTransitions calls ReadTransitions, ReadStationsAndLines calls
    // ReadLines, and ReadObstaclesAreasAudioAndPreview calls ReadPreview.
    static void ReadZoomAndFade(CityDefinition& c, const JSON::Dictionary& d);
    static void ReadInitialUpgrades(CityDefinition& c, const JSON::Dictionary& upgrades);
    static void ReadUpgradeOffers(CityDefinition& c, const JSON::Dictionary& upgrades);
    static void ReadTransitions(CityDefinition& c, const JSON::Dictionary& d);
    static void ReadLines(CityDefinition& c, const JSON::Array& lines);
    static void ReadPreview(CityDefinition& c, const JSON::Dictionary& preview);
};

namespace {

// Used for a line with no usable list of its own. It holds all three kinds of train and Crossing,
// so a line that falls back to it passes the train check in ReadLines and needs no crossing added
// when it is permanent.
const std::vector<AssetType> DefaultAllowedAssets = {AssetType::Locomotive, AssetType::Shinkansen, AssetType::Tram,
                                                     AssetType::Carriage, AssetType::Crossing};

// Keeps the valid entries in their JSON order, repeats included, and drops the others with a log
// line each. The result can be empty, for an empty array as well as for one with nothing valid in
// it; ReadLines then puts the defaults in its place.
std::vector<AssetType> ReadAllowedAssets(const JSON::Array& list) {
    std::vector<AssetType> result;
    for (int i = 0; i < list.Count(); ++i) {
        std::optional<std::string> name = list.GetString(i);
        if (!name) {
            Log("An allowed asset on a line is missing a type.");
            continue;
        }
        std::optional<AssetType> type = ParseAsset(*name);
        if (!type) {
            Log("{0} is not a valid type of allowed asset.", *name);
        } else if (!IsEditableAsset(*type)) {
            Log("{0} is not a valid type of allowed asset. Valid types are \"Line\", \"Locomotive\", \"Shinkansen\", "
                "\"Tram\", \"Carriage\", \"Interchange\", and \"Crossing\".",
                *name);
        } else {
            result.push_back(*type);
        }
    }
    return result;
}

bool Has(const std::vector<AssetType>& list, AssetType type) {
    return std::find(list.begin(), list.end(), type) != list.end();
}

} // namespace

// Fills the per-line settings, one round for each playable line rather than for each JSON entry.
// The count must already be clamped, the stations read and the initial upgrades set, because the
// loop uses the first two and appends to the third.
void CityUgcReader::ReadLines(CityDefinition& c, const JSON::Array& lines) {
    // Gives each of these fields an empty list to fill. This happens only when the city has a
    // "lines" array; without one ReadLines is not called and the fields stay as they were.
    c.maxLocomotivesPerLine.emplace();
    c.allowedTrains.emplace();
    c.permanentLineDefinitions.emplace();
    c.permanentLineAssets.emplace();
    c.canEditLines.emplace();
    c.canEditTrains.emplace();
    if (lines.Count() > c.lineCount) {
        Log("City \"lineCount\" is {0} but you have {1} entries in \"lines\" array. Some lines in the array will not "
            "be playable unless lineCount increases.",
            c.lineCount, lines.Count());
    } else if (lines.Count() < c.lineCount) {
        Log("City \"lineCount\" is {0} but you have {1} entries in \"lines\" array. Some lines will use default "
            "settings. Please add more line dictionaries to the array.",
            c.lineCount, lines.Count());
    }
    for (int i = 0; i < c.lineCount; ++i) {
        // An index past the end of the array and an entry that is not a dictionary both end up as
        // nullopt, so one default path below serves both.
        std::optional<JSON::Dictionary> entry = i < lines.Count() ? lines.GetDictionary(i) : std::nullopt;
        std::vector<AssetType> allowed;
        if (entry) {
            // "allowedTrains" wins when both keys are present; "allowedAssets" is looked at only
            // if the first gives no array. The two names mean the same list.
            std::optional<JSON::Array> list = entry->GetArray("allowedTrains");
            if (!list) {
                list = entry->GetArray("allowedAssets");
            }
            allowed = list ? ReadAllowedAssets(*list) : DefaultAllowedAssets;
        } else {
            Log("Failed to parse line dictionary for line {0}. Defaults will be used.", i);
            allowed = DefaultAllowedAssets;
        }
        // Catches a list that was given but held nothing valid; a list that was not given at all
        // has already received the defaults above.
        if (allowed.empty()) {
            Log("Found no allowed assets on line {0}. Added defaults.", i);
            allowed = DefaultAllowedAssets;
        }
        // Only a warning: the line keeps its list, so a map may have a line on which no train can
        // be placed.
        if (!Has(allowed, AssetType::Locomotive) && !Has(allowed, AssetType::Shinkansen) &&
            !Has(allowed, AssetType::Tram)) {
            Log("Found no allowed trains on line {0}.This line must include \"Locomotive\", \"Tram\", or "
                "\"Shinkansen\" in the allowed assets, or the player will not be able to run trains on it.",
                i);
        }
        // The more lines a city has, the fewer trains each gets by default: 3 lines give 8 trains
        // per line, 7 lines give 4. From 11 lines on the result is 0 or less, and the max with 1
        // in the next statement lifts it to 1, as it does for a "maxTrains" of 0.
        int defaultMax = 11 - c.lineCount;
        c.maxLocomotivesPerLine->push_back(std::max(entry ? entry->GetInt("maxTrains", defaultMax) : defaultMax, 1));
        bool permanent = false;
        // The presence of "links" is what makes a line permanent. If its definition does not load,
        // the flag stays false and the line goes on as an ordinary one, with the editing defaults
        // of an ordinary line.
        if (entry && entry->ContainsKey("links")) {
            std::optional<LineDefinition> line = LineDefinition::FromUGC(i, *entry, c.stations, c.lineCount, false);
            if (!line) {
                Log("Failed to load permanent line definition for line {0}.", i);
            } else {
                permanent = true;
                // Has to happen before the list is copied into allowedTrains further down, or the
                // added crossing would be lost.
                if (!Has(allowed, AssetType::Crossing)) {
                    Log("Permanent lines must allow crossings. Added \"Crossing\" to allowed assets on line {0}.", i);
                    allowed.push_back(AssetType::Crossing);
                }
                if (i > static_cast<int>(c.permanentLineDefinitions->size())) {
                    throw std::out_of_range("a permanent line follows a line that is not permanent");
                }
                c.permanentLineDefinitions->insert(c.permanentLineDefinitions->begin() + i, std::move(*line));
                // The line itself and, below, each accepted start asset are added to the player's
                // initial upgrades. These entries come on top of what ReadInitialUpgrades has put
                // there, which is why that step must run first: its default set is assigned, not
                // appended, and would wipe them out.
                c.initialUpgrades.push_back(AssetType::Line);
                std::vector<AssetType> startAssets;
                // Start assets pass three tests in turn: a known type, one of the four kinds that
                // can run on a line, and a kind this line allows. A "Tram" on a line whose list
                // holds only "Locomotive" is dropped with a message, and the map still loads.
                if (std::optional<JSON::Array> start = entry->GetArray("startAssets")) {
                    for (int k = 0; k < start->Count(); ++k) {
                        std::optional<std::string> name = start->GetString(k);
                        if (!name) {
                            Log("A permanent line start asset is missing a type.");
                            continue;
                        }
                        std::optional<AssetType> type = ParseAsset(*name);
                        if (!type) {
                            Log("{0} is not a valid type of asset for a permanent line.", *name);
                        } else if (*type != AssetType::Locomotive && *type != AssetType::Shinkansen &&
                                   *type != AssetType::Tram && *type != AssetType::Carriage) {
                            Log("{0} is not a valid type of initial asset for a permanent line. Valid types are, "
                                "\"Locomotive\", \"Shinkansen\", \"Tram\", and \"Carriage\".",
                                *name);
                        } else if (!Has(allowed, *type)) {
                            Log("Attempt to add {0} as an initial asset on permanent line {1}, but asset is not in "
                                "\"allowedAssets\" list.",
                                *name, i);
                        } else {
                            startAssets.push_back(*type);
                            c.initialUpgrades.push_back(*type);
                        }
                    }
                }
                // Not fatal: an empty list is stored all the same, so permanentLineAssets keeps
                // one entry for each permanent line.
                if (startAssets.empty()) {
                    Log("Could not find any start assets for permanent line {0}.", i);
                }
                // Both permanent lists grow by one in the same round, so their sizes match here
                // and the index fits whenever it fitted the first list. Keep the two insertions
                // together if this block is changed.
                if (i > static_cast<int>(c.permanentLineAssets->size())) {
                    throw std::out_of_range("a permanent line follows a line that is not permanent");
                }
                c.permanentLineAssets->insert(c.permanentLineAssets->begin() + i, std::move(startAssets));
            }
        }
        c.allowedTrains->push_back(allowed);
        // Ordinary lines are editable by default and permanent ones are not; the keys of the entry
        // then override this. "canEdit" and "canEditLine" both set the line flag, and the later
        // one wins: "canEdit": true with "canEditLine": false gives false. The train flag listens
        // to "canEditTrains" alone.
        bool canEditLine = !permanent;
        bool canEditTrain = !permanent;
        if (entry) {
            if (entry->ContainsKey("canEdit")) {
                canEditLine = entry->GetBool("canEdit");
            }
            if (entry->ContainsKey("canEditLine")) {
                canEditLine = entry->GetBool("canEditLine");
            }
            if (entry->ContainsKey("canEditTrains")) {
                canEditTrain = entry->GetBool("canEditTrains");
            }
        }
        // The three warnings point out unusual combinations and change nothing. They number lines
        // from 1, whereas the earlier messages of this loop number them from 0.
        if (permanent && canEditLine) {
            Log("Warning: Permanent line {0} is editable.", i + 1);
        }
        if (!permanent && !canEditLine) {
            Log("Warning: Non-permanent line {0} is not editable.", i + 1);
        }
        if (!permanent && !canEditTrain) {
            Log("Warning: Trains on non-permanent line {0} are not editable.", i + 1);
        }
        c.canEditLines->push_back(canEditLine);
        c.canEditTrains->push_back(canEditTrain);
    }
}

// The preview window, stations and lines. The preview's drawn geometry needs a live preview city, which the
// city-selection screen builds from these records.
void CityUgcReader::ReadPreview(CityDefinition& c, const JSON::Dictionary& preview) {
    // Can only switch the flag on. A value set from the top level of city.json by
    // ReadLineCountAndLayout therefore survives a preview that says false or nothing.
    if (preview.GetBool("hidePermanentLines") || preview.GetBool("hidepermanentlines")) {
        c.hidePermanentLines = true;
    }
    // Without a window the custom preview is abandoned here: hasCustomPreview is not set and the
    // preview's stations and lines are not read. The flag set just above is kept.
    std::optional<JSON::Dictionary> window = preview.GetDictionary("window");
    if (!window) {
        Log("Preview is missing \"window\" dictionary.");
        return;
    }
    Vector2 corner;
    std::optional<JSON::Array> position = window->GetArray("position");
    if (position && position->Count() >= 2) {
        corner = Vector2(position->GetFloat(0), position->GetFloat(1));
    } else {
        Log("Preview window could not be parsed. Ensure the \"preview.window.position\" array exists and has two "
            "points for x and y.");
    }
    // The window is always a square with one side length. "size" may be a number or an array, of
    // which only the first element counts, so 300 and [300, 200] both give 300 by 300; without the
    // key it is 500.
    float size = 500.0f;
    if (std::optional<JSON::Array> sizeArray = window->GetArray("size")) {
        size = sizeArray->GetFloat(0, 0.0f);
    } else {
        size = window->GetFloat("size", 500.0f);
    }
    if (!(size > 0.0f)) {
        Log("Preview size must be greater than 0.");
    }
    c.previewWindow = Rect(corner.x, corner.y, size, size);
    c.hasCustomPreview = true;
    // The stations must be read before the lines, since each preview line is built against
    // previewStations. A station entry that is not a dictionary leaves no gap: the entry after it
    // moves up one place in the list.
    if (std::optional<JSON::Array> stations = preview.GetArray("stations")) {
        for (int i = 0; i < stations->Count(); ++i) {
            std::optional<JSON::Dictionary> entry = stations->GetDictionary(i);
            if (!entry) {
                Log("Preview station dictionary {0} could not be parsed.", i);
                continue;
            }
            c.previewStations.push_back(StationDefinition::FromUGC(*entry));
        }
    }
    if (std::optional<JSON::Array> lines = preview.GetArray("lines")) {
        for (int i = 0; i < lines->Count(); ++i) {
            std::optional<JSON::Dictionary> entry = lines->GetDictionary(i);
            if (!entry) {
                Log("Preview line dictionary {0} could not be parsed.", i);
                continue;
            }
            std::optional<LineDefinition> line =
                LineDefinition::FromUGC(i, *entry, c.previewStations, c.lineCount, true);
            if (!line) {
                Log("Preview line dictionary {0} failed to load.", i);
                continue;
            }
            // A line index may appear only once and the first line to claim it stays. The
            // comparison uses the index the loaded line reports, not the position i in the array.
            bool repeated = std::any_of(c.previewLines.begin(), c.previewLines.end(), [&](const LineDefinition& other) {
                return other.LineIndex() == line->LineIndex();
            });
            if (repeated) {
                Log("Failed to load preview line with index {0}. Cannot be initialized twice.", line->LineIndex());
                continue;
            }
            c.previewLines.push_back(std::move(*line));
        }
    }
}

// The boundary that keeps a bad map from disturbing its caller: Fatal and anything derived from
// std::exception end as null here. Read owns the city through a unique_ptr, so a half-filled one
// is freed as the exception leaves it.
std::unique_ptr<CityDefinition> CityDefinition::FromUGC(const std::optional<JSON::Dictionary>& dictionary,
                                                        const std::string& ugcId, bool fromSteam,
                                                        const std::string& ugcPath,
                                                        const std::string& leaderboardHash) {
    if (!dictionary) {
        return nullptr;
    }
    try {
        // Fatal does not derive from std::exception and needs its own handler. It stays silent
        // because the thrower has already logged the reason, while other exceptions are logged in
        // the handler below.
        return CityUgcReader::Read(*dictionary, ugcId, fromSteam, ugcPath, leaderboardHash);
    } catch (const Fatal&) {
        return nullptr;
    } catch (const std::exception& error) {
        Log("Encountered an unexpected error loading UGC city:");
        Veldra::Debug::Log(error.what());
        Veldra::Debug::Log("(no stack trace)");
        return nullptr;
    }
}

// Builds the city in steps whose order matters. The theme must be known before the line count is
// checked against its colours, the clamped line count before lines and preview lines, the initial
// upgrades before the permanent lines add to them, and the stations before the lines that refer to
// them.
std::unique_ptr<CityDefinition> CityUgcReader::Read(const JSON::Dictionary& d, const std::string& ugcId, bool fromSteam,
                                                    const std::string& ugcPath, const std::string& hash) {
    auto city = std::make_unique<CityDefinition>();
    CityDefinition& c = *city;
    c.isUgc = true;
    c.fromSteam = fromSteam;
    ReadIdentityAndTheme(c, d, ugcId, hash);
    ReadLineCountAndLayout(c, d);
    ReadUpgrades(c, d);
    ReadStationsAndLines(c, d);
    ReadTrainsCapacitiesAndTransitions(c, d, ugcId);
    ReadStationSpawns(c, d);
    ReadObstaclesAreasAudioAndPreview(c, d, fromSteam);
    ReadObstacleOptionsAndAssetNames(c, d);
    ReadPublishingData(c, d, ugcId, fromSteam, ugcPath);
    // Called last, when all the steps have filled their fields. A city that failed in a step never
    // gets here.
    c.OnLoad();
    return city;
}

// The id, the texts and their locales, the fixed values and the theme.
void CityUgcReader::ReadIdentityAndTheme(CityDefinition& c, const JSON::Dictionary& d, const std::string& ugcId,
                                         const std::string& hash) {
    // The folder's id in front keeps apart maps that use the same "id" in their own json: folder
    // "abc" with id "rome" gives "abc-rome". A missing id is tolerated and leaves "abc-".
    c.id = ugcId + "-" + d.GetString("id").value_or("");
    // An unknown locale id is replaced by "en_US" instead of being kept, so c.localeId holds
    // either an id the database knows or "en_US".
    std::string localeId = d.GetString("localeId").value_or("en_US");
    if (!LocaleDatabase::Instance().GetLocale(localeId)) {
        localeId = "en_US";
    }
    c.localeId = localeId;
    c.customName = LocalizedString(LocaleOr(localeId), d.GetString("customName").value_or("My Map"));
    // The local name may have a locale of its own and takes the map's locale when none is given.
    // An id that is given but unknown goes to "en_US", not back to the map's locale.
    std::string localNameLocale = d.GetString("customLocalNameLocale").value_or(localeId);
    if (!LocaleDatabase::Instance().GetLocale(localNameLocale)) {
        localNameLocale = "en_US";
    }
    // Without a local name the whole customName is reused, together with its locale, so
    // customLocalNameLocale then has no effect.
    if (std::optional<std::string> localName = d.GetString("customLocalName")) {
        c.customLocalName = LocalizedString(LocaleOr(localNameLocale), *localName);
    } else {
        c.customLocalName = c.customName;
    }
    c.customDescription = LocalizedString(LocaleOr(localeId), d.GetString("customDescription").value_or("A new map."));
    const ThemeDatabase& themes = ThemeDatabase::Instance();
    if (std::optional<std::string> themeName = d.GetString("theme")) {
        // Tried as written first, then with the folder's id in front, so "night" in folder "abc"
        // is looked up as "night" and then as "abc-night". A theme registered under the plain name
        // therefore wins over the folder's own. The menu theme is the last resort and may still
        // have too few colours, which the next step checks.
        c.theme = themes.Item(*themeName);
        if (!c.theme) {
            c.theme = themes.Item(ugcId + "-" + *themeName);
        }
        if (!c.theme) {
            Log("Failed to find a theme named {0}. Using default theme.", *themeName);
            c.theme = themes.MenuTheme();
        }
    } else {
        Log("No \"theme\" field found. Using default theme.");
        c.theme = themes.MenuTheme();
    }
    c.nameId = StringId::UGC_DEFAULT;
    c.countryId = StringId::UGC_DEFAULT;
    c.descriptionId = StringId::UGC_DEFAULT;
    // Made of the folder's id and the hash the caller passes, so the same map with another hash
    // gets another leaderboard name.
    c.leaderboardName = "ugc-" + ugcId + "-" + hash;
    c.order = 0;
    c.isDisabled = false;
    Veldra::Debug::Log("CityDefinition.FromUGC: Loading " + c.id + " from JSON.");
}

// The line count (a theme without colours for every line fails the city), the crossing style, the origin, the
// start area, the zoom and the fade.
void CityUgcReader::ReadLineCountAndLayout(CityDefinition& c, const JSON::Dictionary& d) {
    // A missing count fails the city, while one out of range is clamped to 1 to 20. The explicit
    // key check is needed because the default of 0 in the read below would otherwise quietly
    // become 1.
    if (!d.ContainsKey("lineCount")) {
        Log("Failed to find \"lineCount\".");
        throw Fatal{};
    }
    c.lineCount = d.GetInt("lineCount", 0);
    if (c.lineCount < 1) {
        Log("\"lineCount\" cannot be below 1.");
        c.lineCount = 1;
    } else if (c.lineCount > 20) {
        Log("\"lineCount\" cannot be higher than 20.");
        c.lineCount = 20;
    }
    // Tested after the clamp: a map that asks for 30 lines is treated as one of 20 and needs a
    // theme with at least 20 line colours. This check also guards against a null theme.
    if (!c.theme || c.theme->LineCount() < c.lineCount) {
        Log("Failed to find enough line colours for city {0} in theme {1}.", c.id,
            c.theme ? c.theme->Name() : std::string());
        throw Fatal{};
    }
    c.hidePermanentLines = d.GetBool("hidePermanentLines") || d.GetBool("hidepermanentlines");
    // Only the exact text "Bridge" selects bridges; a missing key, another spelling or another
    // case gives tunnels.
    c.crossingStyle = d.GetString("crossingStyle") == std::optional<std::string>("Bridge") ? ::CrossingStyle::Bridge
                                                                                           : ::CrossingStyle::Tunnel;
    // An origin with fewer than two elements is ignored and the field keeps its value. The
    // coordinates are read as whole numbers and then stored as floats.
    if (std::optional<JSON::Array> originArray = d.GetArray("origin"); originArray && originArray->Count() >= 2) {
        c.origin = Vector2(static_cast<float>(originArray->GetInt(0)), static_cast<float>(originArray->GetInt(1)));
    }
    if (std::optional<JSON::Dictionary> area = d.GetDictionary("startArea")) {
        std::optional<JSON::Array> rb = area->GetArray("rightBottom");
        std::optional<JSON::Array> lt = area->GetArray("leftTop");
        if (rb && lt && rb->Count() >= 2 && lt->Count() >= 2) {
            c.startArea = Rect(rb->GetFloat(0), rb->GetFloat(1), lt->GetFloat(0), lt->GetFloat(1));
        }
    }
    ReadZoomAndFade(c, d);
}

// How the camera zooms out over the game and how the city fades in; values not above 0 fall back with a line.
void CityUgcReader::ReadZoomAndFade(CityDefinition& c, const JSON::Dictionary& d) {
    // Set before the dictionary is looked for, so a city without "zoom" has these values. The same
    // numbers are passed as fallbacks below, for a dictionary that leaves out single keys; change
    // both places together.
    c.startZoom = 1.2f;
    c.endZoom = 0.8f;
    c.earlyZoomCoefficient = 1.0f;
    c.lateZoomCoefficient = 1.0f;
    c.zoomDelay = 1;
    c.zoomDuration = 69;
    if (std::optional<JSON::Dictionary> zoom = d.GetDictionary("zoom")) {
        c.startZoom = ZoomValue(*zoom, "start", 1.2f, 1.0f, "Start zoom value cannot be less than or equal to 0.");
        c.endZoom = ZoomValue(*zoom, "end", 0.8f, 1.0f, "End zoom value cannot be less than or equal to 0.");
        c.earlyZoomCoefficient =
            ZoomValue(*zoom, "earlyZoom", 1.0f, 1.0f, "Early zoom coefficient cannot be less than or equal to 0.");
        c.lateZoomCoefficient =
            ZoomValue(*zoom, "lateZoom", 1.0f, 1.0f, "Late zoom coefficient cannot be less than or equal to 0.");
        // Delay and duration have different lower limits: a delay of 0 is allowed, a duration must
        // be at least 1. Values below the limit are raised to it, not reset to the defaults of 1
        // and 69.
        c.zoomDelay = zoom->GetInt("delay", 1);
        if (c.zoomDelay < 0) {
            Log("Zoom delay cannot be less than 0.");
            c.zoomDelay = 0;
        }
        c.zoomDuration = zoom->GetInt("duration", 69);
        if (c.zoomDuration < 1) {
            Log("Zoom duration cannot be less than 1.");
            c.zoomDuration = 1;
        }
    }
    c.fadeOffset = 0.25f;
    c.fadeDuration = 0.25f;
    if (std::optional<JSON::Dictionary> fade = d.GetDictionary("fade")) {
        // The fade shares the helper of the zoom and so its two substitutes: a missing "offset"
        // gives 0.25, an offset of 0 gives 1.0 and a log line.
        c.fadeOffset = ZoomValue(*fade, "offset", 0.25f, 1.0f, "Fade offset cannot be less than or equal to 0.");
        c.fadeDuration = ZoomValue(*fade, "duration", 0.25f, 1.0f, "Fade duration cannot be less than or equal to 0.");
    }
}

// The upgrades (a city without them fails).
void CityUgcReader::ReadUpgrades(CityDefinition& c, const JSON::Dictionary& d) {
    std::optional<JSON::Dictionary> upgrades = d.GetDictionary("upgrades");
    if (!upgrades) {
        Log("Failed to find \"upgrades\" dictionary in city.json");
        throw Fatal{};
    }
    ReadInitialUpgrades(c, *upgrades);
    ReadUpgradeOffers(c, *upgrades);
}

// The upgrades the player starts with: the listed editable kinds, or the default set when none are listed.
void CityUgcReader::ReadInitialUpgrades(CityDefinition& c, const JSON::Dictionary& upgrades) {
    // The default set depends on the array being absent, not on its content. An "initial" array
    // that is empty or holds only invalid names adds nothing and does not bring in the defaults.
    if (std::optional<JSON::Array> initial = upgrades.GetArray("initial")) {
        for (int i = 0; i < initial->Count(); ++i) {
            std::optional<std::string> name = initial->GetString(i);
            if (!name) {
                Log("An initial upgrade is missing a type.Valid types are \"Line\", \"Locomotive\", \"Shinkansen\", "
                    "\"Tram\", \"Carriage\", \"Interchange\", and \"Crossing\".");
                continue;
            }
            std::optional<AssetType> type = ParseAsset(*name);
            if (!type || !IsEditableAsset(*type)) {
                Log("{0} is not a valid type of initial upgrade. Valid types are \"Line\", \"Locomotive\", "
                    "\"Shinkansen\", \"Tram\", \"Carriage\", \"Interchange\", and \"Crossing\".",
                    *name);
                continue;
            }
            c.initialUpgrades.push_back(*type);
        }
    } else {
        Log("Failed to find \"upgrades\".\"initial\" dictionary. Using default initial upgrades.");
        c.initialUpgrades = {AssetType::Line,       AssetType::Line,       AssetType::Line,
                             AssetType::Locomotive, AssetType::Locomotive, AssetType::Locomotive,
                             AssetType::Bridge,     AssetType::Bridge,     AssetType::Bridge};
    }
}

// The groups of upgrades offered week by week, each with the number of options shown; a city with an empty group
// or none fails.
void CityUgcReader::ReadUpgradeOffers(CityDefinition& c, const JSON::Dictionary& upgrades) {
    std::optional<JSON::Array> unlocks = upgrades.GetArray("unlocks");
    if (!unlocks) {
        Log("Failed to find \"upgrades\".\"unlocks\" dictionary.");
        throw Fatal{};
    }
    std::optional<JSON::Array> numOptions = upgrades.GetArray("numOptions");
    // These two lists grow in step, one entry each per group that is kept, so the same index finds
    // a group and its number of options. An entry that is not an array is skipped before either
    // list is touched, and an empty group throws.
    c.numberUpgradeOptions.emplace();
    c.customUpgradeDefinitions.emplace();
    for (int i = 0; i < unlocks->Count(); ++i) {
        std::optional<JSON::Array> groupJson = unlocks->GetArray(i);
        if (!groupJson) {
            continue;
        }
        // The number is taken from "numOptions" at the same JSON position, raised to at least 1,
        // and is 2 where that array is missing or too short. Three groups with "numOptions": [3]
        // get 3, 2 and 2.
        c.numberUpgradeOptions->push_back(numOptions && i < numOptions->Count() ? std::max(1, numOptions->GetInt(i, 1))
                                                                                : 2);
        std::vector<UpgradeDefinition> group;
        for (int k = 0; k < groupJson->Count(); ++k) {
            std::optional<JSON::Dictionary> entry = groupJson->GetDictionary(k);
            if (!entry) {
                continue;
            }
            std::optional<UpgradeDefinition> upgrade = UpgradeDefinition::FromUGC(*entry);
            if (!upgrade) {
                continue;
            }
            group.push_back(*upgrade);
            // unlockableUpgrades has a fixed number of groups, so upgrades of later groups are
            // left out of it. customUpgradeDefinitions below takes every group.
            if (i < CityDefinition::UpgradeGroupCount) {
                c.unlockableUpgrades[static_cast<std::size_t>(i)].push_back(*upgrade);
            }
        }
        // Single invalid upgrades are dropped quietly, but a group left with none fails the whole
        // city, so no stored group is empty.
        if (group.empty()) {
            Log("Failed to find any valid upgrades in unlock array {0}.", i);
            throw Fatal{};
        }
        c.customUpgradeDefinitions->push_back(std::move(group));
    }
    // Reached with an empty list when "unlocks" is empty or has no array among its entries; the
    // check inside the loop cannot notice either case.
    if (c.customUpgradeDefinitions->empty()) {
        Log("Failed to find any valid valid upgrades");
        throw Fatal{};
    }
}

// The predefined stations and lines.
void CityUgcReader::ReadStationsAndLines(CityDefinition& c, const JSON::Dictionary& d) {
    if (std::optional<JSON::Array> stations = d.GetArray("stations")) {
        for (int i = 0; i < stations->Count(); ++i) {
            std::optional<JSON::Dictionary> entry = stations->GetDictionary(i);
            if (!entry) {
                // Unlike a bad upgrade or transition entry, a bad station entry is not skipped:
                // the exception fails the city. The lines read next are built against this list.
                throw std::runtime_error("a station entry is not an object");
            }
            c.stations.push_back(StationDefinition::FromUGC(*entry));
        }
    }
    if (std::optional<JSON::Array> lines = d.GetArray("lines")) {
        ReadLines(c, *lines);
    }
}

// The train set, the station capacities, the spacing and spawn scales, and the transitions.
void CityUgcReader::ReadTrainsCapacitiesAndTransitions(CityDefinition& c, const JSON::Dictionary& d,
                                                       const std::string& ugcId) {
    std::optional<std::string> trains = d.GetString("trainDefinition");
    if (!trains) {
        throw std::runtime_error("\"trainDefinition\" is missing");
    }
    // The set is kept by id, found as named, else as the folder's own, else the default one.
    const TrainDatabase& trainDatabase = TrainDatabase::Instance();
    // Same order of lookup as for the theme: the name as written, then the folder's own, then
    // "default". If even that is not registered, the name from the json is stored unresolved.
    const TrainDefinition* trainSet = trainDatabase.Item(*trains);
    if (!trainSet) {
        trainSet = trainDatabase.Item(ugcId + "-" + *trains);
    }
    if (!trainSet) {
        trainSet = trainDatabase.Item("default");
    }
    c.trainDefinitionId = trainSet ? trainSet->Id() : *trains;
    c.stationCapacity = d.GetInt("stationCapacity", 6);
    // A capacity below 1 returns to its default, 6 here and 18 for interchanges, instead of being
    // raised to 1.
    if (c.stationCapacity < 1) {
        Log("Station capacity cannot be less than or equal to 0.");
        c.stationCapacity = 6;
    }
    c.interchangeCapacity = d.GetInt("interchangeCapacity", 18);
    if (c.interchangeCapacity < 1) {
        Log("Interchange capacity cannot be less than or equal to 0.");
        // The comparison with the station capacity only warns and both numbers stay. A
        // "stationCapacity" of 20 with no "interchangeCapacity" gives 20 and 18 and triggers it.
        c.interchangeCapacity = 18;
    } else if (c.interchangeCapacity <= c.stationCapacity) {
        Log("Interchange capacity should not be lower than or equal to station capacity.");
    }
    c.stationSeparationScale = d.GetFloat("stationSeparationScale", 1.0f);
    // As in ZoomValue, the negated comparison also turns NaN away; the same form is used for the
    // passenger scale below.
    if (!(c.stationSeparationScale > 0.0f)) {
        Log("StationSeparationScale cannot be less than or equal to 0.");
        c.stationSeparationScale = 1.0f;
    }
    c.isEmbarkingQuick = d.GetBool("quickEmbark");
    c.passengerSpawnScale = d.GetFloat("passengerSpawnScale", 1.0f);
    if (!(c.passengerSpawnScale > 0.0f)) {
        Log("PassengerSpawnScale cannot be less than or equal to 0.");
        c.passengerSpawnScale = 1.0f;
    }
    ReadTransitions(c, d);
}

// The transitions by id; entries without an id or that do not read are left out.
void CityUgcReader::ReadTransitions(CityDefinition& c, const JSON::Dictionary& d) {
    // Called whether or not the json lists transitions, before the array is looked for.
    auto& table = c.MakeTransitions();
    if (std::optional<JSON::Array> transitions = d.GetArray("transitions")) {
        for (int i = 0; i < transitions->Count(); ++i) {
            std::optional<JSON::Dictionary> entry = transitions->GetDictionary(i);
            std::optional<std::string> transitionId = entry ? entry->GetString("id") : std::nullopt;
            if (!transitionId) {
                continue;
            }
            if (std::unique_ptr<TransitionDefinition> path = TransitionDefinition::FromUGC(*entry)) {
                // Assigned by id, so when two entries share one the later replaces the earlier,
                // which is destroyed.
                table[*transitionId] = std::move(path);
            }
        }
    }
}

// The station spawn schedule (a city without one fails), the special shapes and the cooldown.
void CityUgcReader::ReadStationSpawns(CityDefinition& c, const JSON::Dictionary& d) {
    // The default for a city that gives no "cooldown". A given value below 0 becomes 0 further
    // down, not 6.
    c.stationSpawnCooldown = 6;
    // A missing "stationSpawns" is not reported on its own; the schedule list then stays empty and
    // the check at the end fails the city.
    if (std::optional<JSON::Dictionary> spawns = d.GetDictionary("stationSpawns")) {
        std::optional<JSON::Array> schedule = spawns->GetArray("schedule");
        if (!schedule) {
            Log("Failed to find \"stationSpawns\".\"schedule\" dictionary.");
            throw Fatal{};
        }
        for (int i = 0; i < schedule->Count(); ++i) {
            if (std::optional<JSON::Dictionary> step = schedule->GetDictionary(i)) {
                if (std::optional<ScheduleDefinition> definition = ScheduleDefinition::FromUGC(*step)) {
                    c.stationSpawnSchedules.push_back(std::move(*definition));
                }
            }
        }
        if (std::optional<JSON::Array> special = spawns->GetArray("special")) {
            for (int i = 0; i < special->Count(); ++i) {
                std::optional<std::string> text = special->GetString(i);
                // An entry that is not a string becomes NONE, which the test below rejects, so it
                // is handled like a wrong name.
                StationType type = text ? StationTypes::Parse(*text) : StationType::NONE;
                bool valid = type == StationType::CROSS || type == StationType::DIAMOND || type == StationType::EGG ||
                             type == StationType::GEM || type == StationType::PENTAGON || type == StationType::STAR ||
                             type == StationType::WEDGE;
                if (!valid) {
                    Log("{0} is not a valid type of special station. Defaulted to \"PENTAGON\". Valid types are "
                        "\"PENTAGON\", \"DIAMOND\", \"STAR\", \"CROSS\", \"EGG\", \"GEM\", and \"WEDGE\".",
                        text.value_or(""));
                    // A wrong shape is replaced, not dropped, so the list keeps the length and
                    // order of the json array. ["STAR", "CIRCLE", "GEM"] gives star, pentagon,
                    // gem, and the list ends up empty only when the array is.
                    type = StationType::PENTAGON;
                }
                c.specialStationSpawns.push_back(type);
            }
            if (c.specialStationSpawns.empty()) {
                Log("Did not load any \"special\" station types.");
            }
        } else {
            Log("Could not find \"stationSpawns\".\"special\" dictionary.");
        }
        if (spawns->ContainsKey("cooldown")) {
            c.stationSpawnCooldown = spawns->GetInt("cooldown", 6);
            if (c.stationSpawnCooldown < 0) {
                Log("Station spawn cooldown cannot be less than 0.");
                c.stationSpawnCooldown = 0;
            }
        }
    }
    // Covers all the ways to end up without a schedule: no "stationSpawns", an empty array, or
    // steps that do not load. A single bad step among good ones is simply left out.
    if (c.stationSpawnSchedules.empty()) {
        Log("Failed to load any valid schedules.");
        throw Fatal{};
    }
}

// Obstacles and their hull, the city areas, the audio loadout and the preview.
void CityUgcReader::ReadObstaclesAreasAudioAndPreview(CityDefinition& c, const JSON::Dictionary& d, bool fromSteam) {
    if (std::optional<JSON::Array> obstacles = d.GetArray("obstacles")) {
        for (int i = 0; i < obstacles->Count(); ++i) {
            std::optional<JSON::Dictionary> entry = obstacles->GetDictionary(i);
            if (!entry) {
                continue;
            }
            // The obstacle is given a pointer to the city while that is still being filled. The
            // city lives on the heap from the start of Read, so its address stays the same when
            // the unique_ptr is handed to the caller.
            if (std::unique_ptr<ObstacleDefinition> obstacle = ObstacleDefinition::FromUGC(&c, *entry)) {
                c.obstacles.push_back(std::move(obstacle));
            }
        }
        // Built from the json array itself, not from the obstacles that loaded above, and before
        // any debug decorations are added to c.obstacles below.
        c.obstacleHull = ObstacleHull::FromUGC(*obstacles);
    }
    if (std::optional<JSON::Array> areas = d.GetArray("cityAreas")) {
        // One budget for every area: the candidate grids of the whole city are bounded together.
        CityAreaDefinition::GridBudget gridBudget;
        for (int i = 0; i < areas->Count(); ++i) {
            std::optional<JSON::Dictionary> entry = areas->GetDictionary(i);
            if (!entry) {
                continue;
            }
            if (std::unique_ptr<CityAreaDefinition> area = CityAreaDefinition::FromUGC(*entry, gridBudget)) {
                // The index is the position in c.cityAreas, not in the json. If the second of
                // three areas fails to load, the other two get 0 and 1, without a gap.
                area->SetIndex(static_cast<int>(c.cityAreas.size()));
                c.cityAreas.push_back(std::move(area));
            }
            // Shows the areas as extra obstacles for a local map; a map from Steam ignores the
            // key. It works from the json entry, so it is also tried for an area that did not
            // load.
            if (d.GetBool("debugShowCityAreas") && !fromSteam) {
                for (auto& decoration : ObstacleDefinition::FromCityArea(&c, *entry)) {
                    c.obstacles.push_back(std::move(decoration));
                }
            }
        }
    }
    // Only a warning: the city still loads, because missing areas are not among the problems that
    // fail it.
    if (c.cityAreas.empty()) {
        Log("Failed to load any valid city areas. Stations will not be able to spawn.");
    }
    c.audioLoadoutId = d.GetString("audioLoadoutId").value_or("london");
    if (std::optional<JSON::Dictionary> preview = d.GetDictionary("preview")) {
        ReadPreview(c, *preview);
    }
}

// The obstacle options and the custom names of assets.
void CityUgcReader::ReadObstacleOptionsAndAssetNames(CityDefinition& c, const JSON::Dictionary& d) {
    if (std::optional<JSON::Dictionary> options = d.GetDictionary("obstacleOptions")) {
        // Several spellings of one option are accepted and combined with or: one true among them
        // is enough, and a false under another spelling does not undo it.
        for (const char* key :
             {"requireTunnelInsideObstacle", "RequireTunnelInsideObstacle", "requireCrossingInsideObstacle",
              "RequireCrossingInsideObstacle", "requireTunnelInObstacle", "RequireTunnelInObstacle",
              "requireCrossingInObstacle", "RequireCrossingInObstacle"}) {
            c.requireTunnelsInsideObstacles = c.requireTunnelsInsideObstacles || options->GetBool(key);
        }
        for (const char* key : {"creativeStationsInsideObstacle", "CreativeStationsInsideObstacle",
                                "creativeStationsInObstacle", "CreativeStationsInObstacle"}) {
            c.allowCreativeStationsInsideObstacles = c.allowCreativeStationsInsideObstacles || options->GetBool(key);
        }
    }
    if (std::optional<JSON::Array> names = d.GetArray("assetNames")) {
        for (int i = 0; i < names->Count(); ++i) {
            std::optional<JSON::Dictionary> entry = names->GetDictionary(i);
            if (!entry) {
                continue;
            }
            std::optional<std::string> assetName = entry->GetString("asset");
            if (!assetName) {
                Log("A custom asset name is missing a type.");
                continue;
            }
            // No IsEditableAsset test here: any valid asset type can be renamed, including kinds a
            // map may not list as upgrades.
            std::optional<AssetType> type = ParseAsset(*assetName);
            if (!type) {
                Log("{0} is not a valid type of asset to rename.", *assetName);
                continue;
            }
            // Title, description and the force flag are independent, so an entry may set just one
            // of them. When two entries name the same asset, the later title or description
            // replaces the earlier.
            if (std::optional<std::string> title = entry->GetString("title")) {
                c.customAssetTitles[*type] = *title;
            }
            if (std::optional<std::string> description = entry->GetString("description")) {
                c.customAssetDescriptions[*type] = *description;
            }
            if (entry->GetBool("forceDescription")) {
                c.customAssetForceDescription.push_back(*type);
            }
        }
    }
}

// What publishing the map needs: the published item's id, or the folder, texts and steam.json entries of a local map.
void CityUgcReader::ReadPublishingData(CityDefinition& c, const JSON::Dictionary& d, const std::string& ugcId,
                                       bool fromSteam, const std::string& ugcPath) {
    c.steamItemInfo.clear();
    if (fromSteam) {
        // For a published map the item's id is the only entry; its folder and texts are not
        // recorded and no steam.json is read.
        c.steamItemInfo["publishFieldId"] = ugcId;
    } else {
        c.steamItemInfo["itemContent"] = ugcPath;
        // Taken straight from the json, without the "My Map" and "A new map." defaults that the
        // texts shown in the game have.
        c.steamItemInfo["itemTitle"] = d.GetString("customName");
        c.steamItemInfo["itemDescription"] = d.GetString("customDescription");
        std::filesystem::path steamFile = std::filesystem::path(ugcPath) / "steam.json";
        std::error_code error;
        std::optional<std::string> text;
        // The error_code form does not throw, so a folder without steam.json, or a path that
        // cannot be examined, just leaves the text unset. The file is optional and its absence is
        // not logged.
        if (std::filesystem::is_regular_file(steamFile, error)) {
            text = BoundedFile::ReadText(steamFile.string(), FileKind::UgcSteam, "CityDefinition.FromUGC");
        }
        if (text) {
            std::optional<JSON::Dictionary> steam = JSON::ToDictionary(JSON::LoadFromString(*text));
            if (steam) {
                // Runs after the entries from city.json are set, so steam.json has the last word:
                // its "itemTitle" replaces the map's customName. A key that is missing there
                // leaves the earlier value alone.
                for (const char* key :
                     {"itemTitle", "itemDescription", "itemTags", "itemPreview", "itemChangelog", "publishFieldId"}) {
                    if (std::optional<std::string> value = steam->GetString(key)) {
                        c.steamItemInfo[key] = *value;
                    }
                }
            } else if (text->size() > 2) {
                Log("Failed to read steam.json file. Check that your JSON is formatted correctly.");
            }
        }
    }
}
