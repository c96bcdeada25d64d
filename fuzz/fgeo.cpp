// Fuzzes the binary record reader FGeo::FromStream: any input gives a record or nothing, never a crash,
// and a record read back from what it writes reads again.
#include "framework/FGeo.h"

#include "FuzzSupport.h"
#include "base/BinaryReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    Fuzz::ReadWriteReadBack(data, size, [](BinaryReader& reader) { return FGeo::FromStream(reader); });
    return 0;
}
