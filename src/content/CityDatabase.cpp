/*
 * Builds and serves the run's list of cities from two sources, built-in files and user-made
 * folders. Each source fills an owning list plus a list of raw pointers into it, so lookups by
 * position use the pointers while lookups by id walk the owning list. Built-in cities go through
 * AddCity, which keeps the pointers in display order, and are linked to their base cities once the
 * whole list is in. User-made cities keep the order of their folders and carry a fingerprint of
 * their texts, which GenerateLeaderboardHash can compute again from the same folder.
 */
#include "content/CityDatabase.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "base/JSON.h"
#include "base/SharedReadOnly.h"
#include "engine/BoundedFile.h"
#include "engine/Engine.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>

namespace {

// Hands out the owning pointer itself, so that ReleaseInstance can empty it and Instance can fill
// it again. The static local is built on first use, which makes it independent of the order in
// which other files' globals are initialised.
std::unique_ptr<CityDatabase>& Holder() {
    static std::unique_ptr<CityDatabase> instance;
    return instance;
}

// Each group of three bytes becomes four characters of six bits. Sixteen bytes make five full
// groups and one of a single byte, so the result has 24 characters and ends in "==".
std::string Base64(const std::array<std::uint8_t, 16>& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t chunk = static_cast<std::uint32_t>(bytes[i]) << 16;
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        if (n > 1) {
            chunk |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        }
        if (n > 2) {
            chunk |= bytes[i + 2];
        }
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += n > 1 ? alphabet[(chunk >> 6) & 63] : '=';
        out += n > 2 ? alphabet[chunk & 63] : '=';
    }
    return out;
}

// Adds the UTF-16 code units of UTF-8 text (a byte-order mark skipped) into the running sums.
void SumCharacters(const std::string& text, std::array<std::uint8_t, 16>& sums, std::size_t& position) {
    std::size_t i = 0;
    // The casts matter where char is signed: there a byte of 0xEF would be negative and the
    // comparison would fail.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        i = 3;
    }
    // Only the low byte of a unit is added, wrapping at 256, and the target slot moves on by one,
    // returning to 0 after slot 15. The caller holds the position, so a second text continues
    // where the first stopped: after 20 units it starts at slot 4.
    auto add = [&](std::uint32_t unit) {
        sums[position] = static_cast<std::uint8_t>(sums[position] + (unit & 0xFF));
        position = (position + 1) % sums.size();
    };
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte that starts no sequence, or whose sequence would run past the end of the text,
        // counts as U+FFFD and consumes one byte, so the loop advances on any input.
        std::uint32_t codePoint = 0xFFFD;
        std::size_t length = 1;
        // The leading bits give the sequence length, and the size check comes before the following
        // bytes are read. For example, C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        if (c < 0x80) {
            codePoint = c;
        } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
            codePoint = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            length = 2;
        } else if ((c >> 4) == 0xE && i + 2 < text.size()) {
            codePoint = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                        (static_cast<unsigned char>(text[i + 2]) & 0x3F);
            length = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < text.size()) {
            codePoint = ((c & 0x07) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 12) |
                        ((static_cast<unsigned char>(text[i + 2]) & 0x3F) << 6) |
                        (static_cast<unsigned char>(text[i + 3]) & 0x3F);
            length = 4;
        }
        i += length;
        // Code points above the 16-bit range count as two units, a surrogate pair. U+1F600 leaves
        // 0xF600 after the subtraction and gives D83D and DE00, so the slots receive 3D and 00.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            add(0xD800 + (codePoint >> 10));
            add(0xDC00 + (codePoint & 0x3FF));
        } else {
            add(codePoint);
        }
    }
}

// The fingerprint of a folder's texts: the city file's characters, then the train file's, one running sum.
std::string Fingerprint(const std::string& cityText, const std::optional<std::string>& trainsText) {
    std::array<std::uint8_t, 16> sums{};
    std::size_t position = 0;
    SumCharacters(cityText, sums, position);
    if (trainsText) {
        SumCharacters(*trainsText, sums, position);
    }
    return Base64(sums);
}

} // namespace

// After ReleaseInstance this creates a new, empty database whose Load reads the files again.
CityDatabase& CityDatabase::Instance() {
    if (!Holder()) {
        Holder() = std::make_unique<CityDatabase>();
    }
    return *Holder();
}

// Destroys the definitions as well, so pointers and references obtained from the database before
// this call must no longer be used.
void CityDatabase::ReleaseInstance() {
    SharedReadOnly::AssertWritable("the city database");
    SharedReadOnly::AssertWritable("the city database");
    Holder().reset();
}

std::vector<std::string> CityDatabase::BuiltInFileNames(bool mobile) {
    std::vector<std::string> names = {"london", mobile ? "menu-phone" : "menu-desktop"};
    for (const char* name :
         {"tutorial",     "auckland", "barcelona", "berlin",    "cairo",     "guangzhou",    "hongkong", "istanbul",
          "melbourne",    "montreal", "mumbai",    "nyc",       "nyc1972",   "osaka",        "paris",    "paris1937",
          "sanfrancisco", "seoul",    "shanghai",  "singapore", "stockholm", "stpetersburg", "saopaulo", "washingtondc",
          "london1960",   "canberra", "faq",       "chicago",   "chongqing"}) {
        names.emplace_back(name);
    }
    return names;
}

bool CityDatabase::Load(bool /*loadCache*/) {
    if (builtInLoaded) {
        // Read once a run: games and saved games point at these definitions, so they are never read again.
        Veldra::Debug::Log("CityDatabase: Built-in cities are already loaded.");
        return true;
    }
    SharedReadOnly::AssertWritable("the city database");
    SharedReadOnly::AssertWritable("the city database");
    // Set before the loop, so a city that fails here is not tried again by a later call.
    builtInLoaded = true;
    double start = Engine::Get().Time().RealtimeSinceStartup();
    for (const std::string& name : BuiltInFileNames(BuildFlags::IsMobile)) {
        std::unique_ptr<CityDefinition> city = CityDefinition::Load(name, false);
        if (!city) {
            Veldra::Debug::LogWarning("CityDatabase: Failed to load {0}.", name);
            continue;
        }
        AddCity(std::move(city));
    }
    // Runs after the loop because an alternate city may come earlier in the list than its base.
    LinkAlternateCities();
    Veldra::Debug::Log("CityDatabase: Loaded cities in {0}s.",
                       static_cast<float>(Engine::Get().Time().RealtimeSinceStartup() - start));
    return true;
}

void CityDatabase::AddCity(std::unique_ptr<CityDefinition> city) {
    SharedReadOnly::AssertWritable("the city database");
    SharedReadOnly::AssertWritable("the city database");
    // Taken before the move, which leaves `city` null. The definition stays at its heap address
    // when the vector grows, so the pointer remains valid.
    CityDefinition* added = city.get();
    cities.push_back(std::move(city));
    // A negative order keeps a city out of the playable list, yet Item still finds it by id.
    if (added->Order() < 0) {
        return;
    }
    // Inserts before the first city of equal or higher order. With orders 1, 3, 5 already present,
    // a new 3 goes to position 1, ahead of the older 3.
    auto at = std::find_if(playableCities.begin(), playableCities.end(),
                           [added](const CityDefinition* other) { return other->Order() >= added->Order(); });
    playableCities.insert(at, added);
}

void CityDatabase::LinkAlternateCities() {
    SharedReadOnly::AssertWritable("the city database");
    SharedReadOnly::AssertWritable("the city database");
    for (const auto& city : cities) {
        if (!city->BaseCityId()) {
            continue;
        }
        if (CityDefinition* base = Item(*city->BaseCityId())) {
            base->SetAlternateCity(city.get());
        } else {
            Veldra::Debug::LogWarning("CityDatabase: Unable to find base city {0} for alternate city {1}.",
                                      *city->BaseCityId(), city->Id());
        }
    }
}

CityDefinition* CityDatabase::Item(std::string_view id) const {
    for (const auto& city : cities) {
        if (city->Id() == id) {
            return city.get();
        }
    }
    return GetUgcCity(id);
}

CityDefinition* CityDatabase::GetUgcCity(std::string_view id) const {
    for (const auto& city : ugcCities) {
        if (city->Id() == id) {
            return city.get();
        }
    }
    return nullptr;
}

// Reads both files afresh and needs no loaded city. It shares Fingerprint with LoadUgc, so
// unchanged files give the same value in both places.
std::string CityDatabase::GenerateLeaderboardHash(const std::string& ugcPath) {
    std::filesystem::path folder(ugcPath);
    std::optional<std::string> cityText =
        BoundedFile::ReadText((folder / "city.json").string(), FileKind::UgcCity, "CityDatabase");
    std::optional<std::string> trainsText =
        BoundedFile::ReadText((folder / "trains.json").string(), FileKind::UgcTrains, "CityDatabase");
    return Fingerprint(cityText.value_or(std::string()), trainsText);
}

bool CityDatabase::LoadUgc(const std::vector<std::string>& ugcPaths) {
    SharedReadOnly::AssertWritable("the city database");
    SharedReadOnly::AssertWritable("the city database");
    double start = Engine::Get().Time().RealtimeSinceStartup();
    for (const std::string& path : ugcPaths) {
        std::filesystem::path folder(path);
        // A trailing separator leaves the path without a file name. Unless it is dropped,
        // "mod/abc/" would give an empty id, and its parent would be "mod/abc" rather than "mod",
        // so the folder would not count as local.
        if (!folder.has_filename()) {
            folder = folder.parent_path();
        }
        std::string ugcId = folder.filename().string();
        if (std::find(ugcFoldersLoaded.begin(), ugcFoldersLoaded.end(), folder.string()) != ugcFoldersLoaded.end()) {
            continue; // loaded by an earlier call (an earlier start of the application): one city a folder
        }
        bool isLocal = folder.parent_path().filename() == "mod";
        std::filesystem::path file = folder / "city.json";
        // With an error code, a failing file query yields false instead of throwing, and the
        // folder is skipped.
        std::error_code error;
        // The callback is tested before it is called, since calling an empty std::function throws.
        // Without one, only folders directly under "mod" pass.
        if (!std::filesystem::is_regular_file(file, error) ||
            (!isLocal && !(subscribedToUgc && subscribedToUgc(ugcId)))) {
            Veldra::Debug::Log("CityDatabase: Couldn't find a city.json file in {0}.", ugcId);
            continue;
        }
        // The city file is read once, bounded, and both parsed and fingerprinted from that one text. A file
        // refused by the reader (too large, unreadable) has logged why and fails like one that does not parse.
        std::unique_ptr<CityDefinition> city;
        if (std::optional<std::string> text = BoundedFile::ReadText(file.string(), FileKind::UgcCity, "CityDatabase")) {
            std::optional<std::string> trainsText =
                BoundedFile::ReadText((folder / "trains.json").string(), FileKind::UgcTrains, "CityDatabase");
            // Whatever escapes the reader fails this one city, never the whole start-up.
            try {
                std::optional<JSON::Dictionary> root = JSON::ToDictionary(JSON::LoadFromString(*text));
                city = CityDefinition::FromUGC(root, ugcId, !isLocal, path, Fingerprint(*text, trainsText));
            } catch (const std::exception& e) {
                Veldra::Debug::LogWarning("CityDatabase: Reading {0} failed: {1}", ugcId, std::string(e.what()));
                city.reset();
            }
        }
        if (!city) {
            Veldra::Debug::Log("CityDatabase: Failed to parse UGC city.json file in {0}.", ugcId);
            // The player hears of it too: the notice, installed by the application, posts the in-game
            // notification naming the folder.
            if (failureNotice) {
                failureNotice(ugcId);
            }
            continue;
        }
        // The raw pointer must be stored before the next line moves the city away. The folder is
        // recorded only on success, so one that failed is tried again by a later call.
        ugcPlayableCities.push_back(city.get());
        ugcCities.push_back(std::move(city));
        ugcFoldersLoaded.push_back(folder.string());
    }
    Veldra::Debug::Log("CityDatabase: Loaded mod cities in {0}s.",
                       static_cast<float>(Engine::Get().Time().RealtimeSinceStartup() - start));
    return true;
}
