// Fuzzes what cloud storage reads of the cloud's documents and of its own cache. The first byte picks the path,
// the second the length of a file name taken from the input, the rest is the file's bytes:
//   0: the document is written to the folder that plays the cloud (names it refuses stay unwritten), read back both
//      ways, and taken in as a changed cloud file;
//   1: a service that reports the document's length as the next four bytes (it may lie) is asked for it;
//   2: the bytes are a file of the cache's folder for no account, taken in by the first load's cache import.
// None may crash, hang, allocate without bound or let an exception escape.
#include "FuzzSupport.h"
#include "native/CloudDocuments.h"
#include "platform/storage/iCloudStorage.h"
#include "save/CloudRecords.h"
#include "save/Profile.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string name;
std::vector<std::uint8_t> bytes;
std::int32_t claimedLength = 0;

bool Read(const char* filename, std::uint8_t* buffer, std::int32_t* count) {
    if (name != filename) {
        return false;
    }
    if (buffer == nullptr) {
        *count = claimedLength;
        return true;
    }
    *count = std::min<std::int32_t>(*count, static_cast<std::int32_t>(bytes.size()));
    std::memcpy(buffer, bytes.data(), static_cast<std::size_t>(*count));
    return true;
}

void Quiet(const char*) {}
void QuietVoid() {}
void QuietBool(std::int32_t) {}

struct Setup {
    Setup() {
        cloud = Fuzz::ScratchFolder() / "cloud";
        quelmirx::cloudDocumentsSetFolder(cloud.string().c_str());
        quelmirx::iCloudAttemptLogin(&Quiet, &Quiet, &QuietVoid, &Quiet, &QuietBool, &Quiet, &Quiet, "fuzz");
    }
    std::filesystem::path cloud;
    ProfileCloudRecords records;
    StorableTypeHandlerRegistry registry{records, true};
    AppleReachability reachability;
    Veldra::Debug::AuditTrail trail;
    iCloudKernel kernel{iCloudKernel::Native{}, "fuzz"};
};

std::unique_ptr<iCloudStorage> Provider(Setup& setup, iCloudStorage::Native native) {
    iCloudStorage::Parts parts;
    parts.kernel = &setup.kernel;
    parts.native = native;
    parts.reachability = &setup.reachability;
    parts.registry = &setup.registry;
    parts.cache = std::make_unique<iCloudFileCache>((Fuzz::ScratchFolder() / "data").string());
    parts.auditTrail = &setup.trail;
    return std::make_unique<iCloudStorage>(std::move(parts));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    if (size < 2) {
        return 0;
    }
    static Setup setup;
    const std::size_t nameLength = std::min<std::size_t>(data[1], size - 2);
    name.assign(reinterpret_cast<const char*>(data + 2), nameLength);
    bytes.assign(data + 2 + nameLength, data + size);
    Profile::Instance().Reset();
    switch (data[0] % 3) {
    case 0: {
        std::unique_ptr<iCloudStorage> storage = Provider(setup, iCloudStorage::Native::Library());
        if (quelmirx::iCloudWriteFile(name.c_str(), bytes.data(), static_cast<std::int32_t>(bytes.size()))) {
            std::int32_t length = -1;
            if (!quelmirx::iCloudReadFile(name.c_str(), nullptr, &length) ||
                length != static_cast<std::int32_t>(bytes.size())) {
                __builtin_trap();
            }
            std::vector<std::uint8_t> back(bytes.size());
            std::int32_t count = length;
            if (!quelmirx::iCloudReadFile(name.c_str(), back.data(), &count) || back != bytes) {
                __builtin_trap();
            }
            storage->OnFileChanged(name);
            quelmirx::iCloudDeleteFile(name.c_str());
        }
        break;
    }
    case 1: {
        if (bytes.size() < 4) {
            return 0;
        }
        std::memcpy(&claimedLength, bytes.data(), 4);
        bytes.erase(bytes.begin(), bytes.begin() + 4);
        iCloudStorage::Native native;
        native.readFile = &Read;
        Provider(setup, native)->OnFileChanged(name);
        break;
    }
    default: {
        if (!StorableUtilities::IsSafeFilename(name)) {
            return 0;
        }
        const std::filesystem::path file = Fuzz::ScratchFolder() / "data" / iCloudStorage::UnsyncedCachePath / name;
        Fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        Provider(setup, iCloudStorage::Native{})->LoadStorableFromCache(iCloudStorage::UnsyncedCachePath, name);
        std::error_code ec;
        std::filesystem::remove(file, ec);
        break;
    }
    }
    return 0;
}
