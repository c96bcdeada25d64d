#pragma once
// Where the locale database asks for the device's language. The platform, which stands above text/, registers
// its reader once; while no platform is installed (tools, tests) the reader answers nothing and the edition's
// default locale is used.

#include <optional>
#include <string>

namespace SystemLocale {

// The edition's default locale.
constexpr const char* EditionDefaultId = "zh_CN";

// Answers the installed platform's locale id, or nothing without one.
using Reader = std::optional<std::string> (*)();
void SetReader(Reader reader);

// The reader's answer, else EditionDefaultId.
std::string Id();

} // namespace SystemLocale
