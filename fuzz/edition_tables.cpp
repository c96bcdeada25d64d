// Fuzzes the reader of the edition's lookup tables (PellwickTool::ParseTable): any text gives a whole table or
// none. A table that comes back holds each key once, every key and value trimmed, and finds every key again.
#include "china/PellwickTool.h"

#include "FuzzSupport.h"

#include <cstdlib>

namespace {

bool IsTrimmed(const std::string& s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    return s.empty() || (!blank(s.front()) && !blank(s.back()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    std::optional<PellwickTable> table = PellwickTool::ParseTable(text, &problem);
    if (!table) {
        if (problem.empty()) {
            std::abort(); // a refused table always says why
        }
        return 0;
    }
    for (const PellwickTable::Entry& entry : table->Entries()) {
        const std::string* found = table->Find(entry.first);
        if (!found || *found != entry.second || !IsTrimmed(entry.first) || !IsTrimmed(entry.second) ||
            entry.first.find('\n') != std::string::npos || entry.second.find(',') != std::string::npos) {
            std::abort();
        }
        if (!table->FirstKeyOf(entry.second)) {
            std::abort();
        }
    }
    return 0;
}
