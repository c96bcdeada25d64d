// Fuzzes the binary record reader ObstacleDefinition::FromStream: any input gives a record or nothing, never a crash,
// and a record read back from what it writes reads again.
#include "content/ObstacleDefinition.h"

#include "FuzzSupport.h"
#include "base/BinaryReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    Fuzz::ReadWriteReadBack(data, size,
                            [](BinaryReader& reader) { return ObstacleDefinition::FromStream(reader, nullptr); });
    return 0;
}
