#pragma once
// Where this build puts the pictures a player shares (an exported replay, a photo of the city) and those a
// developer captures (screenshots, recorded frames): the folder "Pictures" of the data folder, in place of a
// phone's share sheet and a desktop's picture folder. Every name is made here from a fixed word of the caller's
// and a number, never from outside text (a city's or a player's name), so nothing can steer a file out of the
// folder or over another one. Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace SharedPictures {

inline constexpr std::string_view FolderName = "Pictures";
// Numbered names of one stem and kind that a folder holds at most; a full folder takes no more.
inline constexpr int MaxNumbered = 9999;

// The folder's path inside the engine's data folder, made when missing. Nothing when it cannot be made, or
// when it is not a real folder of its own (a link somewhere else).
std::optional<std::string> Folder();

// The relative path (from the data folder) of a free name "Pictures/<stem>-<n>.<extension>", n from 1 up; the
// stem and extension are the caller's own words (letters, digits, '-' and '_' only). Nothing when they are not,
// the folder cannot be made, or every number is taken.
std::optional<std::string> FreePath(std::string_view stem, std::string_view extension);

// Writes `bytes` whole under a free name (through a temporary file, so no half picture is ever left) and
// answers its full path; nothing, with nothing left behind, when it cannot.
std::optional<std::string> Save(std::string_view stem, std::string_view extension, std::span<const std::uint8_t> bytes);

// A folder of the pictures folder for a run of captures, "Pictures/<base>", then "<base>1", "<base>2"... the
// first that does not exist yet, made; its relative path, or nothing.
std::optional<std::string> NewFolder(std::string_view base);

// Whether `word` may stand in a name made here: 1 to 32 letters, digits, '-' or '_'.
bool IsPlainWord(std::string_view word);

} // namespace SharedPictures
