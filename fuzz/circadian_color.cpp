// Fuzzes the binary record reader CircadianColor::FromStream: any input gives a record or nothing, never a crash,
// and a record read back from what it writes reads again.
#include "content/CircadianColor.h"

#include "FuzzSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    BinaryReader reader(data, size);
    auto value = CircadianColor::FromStream(reader);
    if (!value || !reader.Ok()) {
        return 0;
    }
    BinaryWriter writer(size);
    CircadianColor::ToStream(writer, value);
    BinaryReader again(writer.Bytes());
    if (!CircadianColor::FromStream(again) || !again.Ok()) {
        std::abort(); // what the writer wrote does not read back
    }
    return 0;
}
