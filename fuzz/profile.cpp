// Fuzzes the profile readers: the first byte picks the path, the rest is the input.
//   0: a stored profile.json (hexadecimal text) read at start-up, merged and saved again;
//   1: the JSON text of profile.json, enciphered and read, and its written form read again, which must write the
//      same text (a record's file form is stable);
//   2: the JSON text of localProfile.json, enciphered, read and saved again;
//   3: a cloud copy (UTF-16 bytes) merged into the profile.
// None of them may crash, hang, allocate without bound or let an exception escape.
#include "save/Profile.h"
#include "base/JSONTree.h"
#include "engine/Engine.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void Init() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    Engine::Get().SetLog(std::make_shared<NullLog>());
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quelmir-fuzz-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Engine::Get().GetStorage().SetFolder(folder.string());
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
}

std::string Dump(const ProfileData& record) {
    return record.ToDictionary().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Init();
    if (size == 0) {
        return 0;
    }
    Profile& profile = Profile::Instance();
    profile.Reset();
    Storage& storage = Engine::Get().GetStorage();
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        storage.WriteAtomic(Profile::RoamingFileName, input);
        profile.LoadRoaming();
        profile.Save();
        break;
    case 1: {
        storage.WriteAtomic(Profile::RoamingFileName, profile.Encipher(input));
        if (std::optional<JSON::Dictionary> json = profile.LoadJSONDictionary(Profile::RoamingFileName)) {
            const std::string first = Dump(*ProfileData::FromJSON(*json));
            std::optional<JSON::Dictionary> again = JSON::ToDictionary(JSON::LoadFromStringQuietly(first));
            if (!again || Dump(*ProfileData::FromJSON(*again)) != first) {
                __builtin_trap();
            }
        }
        break;
    }
    case 2:
        storage.WriteAtomic(Profile::LocalFileName, profile.Encipher(input));
        profile.LoadLocal();
        profile.SaveLocal();
        break;
    default:
        if (std::unique_ptr<ProfileData> cloud =
                ProfileData::FromJSON(std::span<const std::uint8_t>(data + 1, size - 1))) {
            profile.LoadRoaming();
            profile.MergeCloudProfile(*cloud);
        }
        break;
    }
    profile.Reset();
    return 0;
}
