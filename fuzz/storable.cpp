// Fuzzes what cloud storage reads from the cloud: the first byte picks the path, the rest is the input.
//   0: a file name the cloud reported, looked up in the registry; a name that is recognised must be safe as one
//      file of a folder and must be the name its handler gives the ids it parsed;
//   1: the bytes of a stored profile, decoded and turned into a profile record;
//   2: the bytes of a stored saved game.
// None of them may crash, hang, allocate without bound or let an exception escape.
#include "FuzzSupport.h"
#include "platform/storage/StorableTypeHandlers.h"
#include "save/CloudRecords.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    if (size == 0) {
        return 0;
    }
    static ProfileCloudRecords records;
    static const StorableTypeHandlerRegistry registry(records, true);
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        const std::string name(reinterpret_cast<const char*>(input.data()), input.size());
        std::optional<std::string> player;
        std::optional<std::string> device;
        if (IStorableTypeHandler* handler = registry.GetHandlerForFilename(name, player, device)) {
            if (!StorableUtilities::IsSafeFilename(name) || !player ||
                handler->GetFilename(*player, device.value_or("")) != name) {
                __builtin_trap();
            }
        } else if (player || device) {
            __builtin_trap();
        }
        break;
    }
    case 1:
        if (std::unique_ptr<StorableRecord> record =
                registry.GetHandlerForType(StorableType::ProfileData)->Load(input)) {
            if (record->Type() != StorableType::ProfileData) {
                __builtin_trap();
            }
        }
        break;
    default:
        registry.GetHandlerForType(StorableType::GameArchive)->Load(input);
        break;
    }
    return 0;
}
