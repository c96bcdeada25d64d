// Fuzzes the binary record reader ObstacleHull::FromStream: any input gives a record or nothing, never a crash,
// and a record read back from what it writes reads again.
#include "content/ObstacleHull.h"

#include "FuzzSupport.h"
#include "base/BinaryReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    Fuzz::ReadWriteReadBack(data, size, [](BinaryReader& reader) { return ObstacleHull::FromStream(reader); });
    return 0;
}
