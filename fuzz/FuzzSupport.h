#pragma once
// Shared by the fuzzing harnesses (one program per reader, fuzz/<name>.cpp): a quiet engine over the build's
// resources and a scratch data folder, set up once per process, and a splitter of one input into parts.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Fuzz {

// Engine with a silent log, the build's resource root and a scratch data folder; when `content` is set, also the
// built-in themes and locales that city and train readers look names up in. Safe to call on every input.
void Init(bool content = false);

// This process's scratch folder (removed at exit).
const std::filesystem::path& ScratchFolder();

// The input cut at each occurrence of `separator` (at most `maxParts` parts; the last keeps the rest).
std::vector<std::string_view> Split(const std::uint8_t* data, std::size_t size, std::string_view separator,
                                    std::size_t maxParts);

// Writes `text` to `path`, creating folders.
void WriteFile(const std::filesystem::path& path, std::string_view text);

} // namespace Fuzz
