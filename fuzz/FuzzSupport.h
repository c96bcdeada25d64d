#pragma once
// Shared by the fuzzing harnesses (one program per reader, fuzz/<name>.cpp): a quiet engine over the build's
// resources and a scratch data folder, set up once per process, and a splitter of one input into parts.

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/JSON.h"
#include "content/ContentError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CityDefinition;

namespace Fuzz {

// Engine with a silent log, the build's resource root and a scratch data folder; when `content` is set, also the
// built-in themes and locales that city and train readers look names up in. Safe to call on every input.
void Init(bool content = false);

// A plain city made in code (id "fuzzcity", seven lines, start area 200 x 200 about the origin) for harnesses
// that restore records against stations of their own.
const CityDefinition& SmallCity();

// This process's scratch folder (removed at exit).
const std::filesystem::path& ScratchFolder();

// The input cut at each occurrence of `separator` (at most `maxParts` parts; the last keeps the rest).
std::vector<std::string_view> Split(const std::uint8_t* data, std::size_t size, std::string_view separator,
                                    std::size_t maxParts);

// Writes `text` to `path`, creating folders.
void WriteFile(const std::filesystem::path& path, std::string_view text);

// The input parsed as JSON text (a null value when it does not parse).
inline JSON::Value ParseJson(const std::uint8_t* data, std::size_t size) {
    return JSON::LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
}

// Runs a reader of built-in content, which reports bad content by raising the errors its loader catches; any
// other exception escapes and ends the run as a finding.
template <typename Read> void RunContentReader(Read read) {
    try {
        read();
    } catch (const JSON::Error&) {
    } catch (const ContentError&) {
    }
}

// Reads one record from the input with `read` (a reader to an optional or a pointer: a record or nothing). When a
// record comes back, writes it and reads that again: a record that cannot be written (geometry it cannot have) is
// no fault of the reader, but one whose written bytes do not read back ends the run as a finding.
template <typename Read> void ReadWriteReadBack(const std::uint8_t* data, std::size_t size, Read read) {
    BinaryReader reader(data, size);
    auto value = read(reader);
    if (!value || !reader.Ok()) {
        return;
    }
    BinaryWriter writer(size);
    if (!value->ToStream(writer)) {
        return;
    }
    BinaryReader again(writer.Bytes());
    if (!read(again) || !again.Ok()) {
        std::abort();
    }
}

} // namespace Fuzz
