/*
 * Reads comma-separated tables from resources and uses two of them to translate achievement ids.
 * Loading parses a whole table first and replaces the shared one only on success, so a bad
 * resource leaves the previous translations working. Ids then go from old to new and from there to
 * the Chinese form, and StoredRecordId reverses the second step. An id without an entry passes
 * through unchanged, so lookups also work while the tables are still empty.
 */
#include "china/PellwickTool.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "engine/Engine.h"

namespace {

PellwickTable& OldToNew() {
    static PellwickTable table;
    return table;
}

PellwickTable& EnToCh() {
    static PellwickTable table;
    return table;
}

// Compares ASCII characters only, so the bytes of multi-byte UTF-8 text are never trimmed.
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsWhiteSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsWhiteSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

// --- PellwickTable ----------------------------------------------------------------------------------------------

bool PellwickTable::Add(std::string key, std::string value) {
    // The first value of a key wins; a repeat changes nothing and is reported by false.
    if (index.find(key) != index.end()) {
        return false;
    }
    // The index stores the position that the entry is about to take, so this must come before the
    // entry is appended, and before the key is moved away.
    index.emplace(key, entries.size());
    entries.emplace_back(std::move(key), std::move(value));
    return true;
}

// The pointer refers into the entries, so adding to the table or replacing it can invalidate it.
const std::string* PellwickTable::Find(std::string_view key) const {
    auto found = index.find(std::string(key));
    return found == index.end() ? nullptr : &entries[found->second].second;
}

// Goes through the entries in insertion order, so when several keys share a value the earliest one
// is returned.
const std::string* PellwickTable::FirstKeyOf(std::string_view value) const {
    for (const Entry& entry : entries) {
        if (entry.second == value) {
            return &entry.first;
        }
    }
    return nullptr;
}

// --- PellwickTool -----------------------------------------------------------------------------------------------

std::optional<PellwickTable> PellwickTool::ParseTable(std::string_view text, std::string* problem) {
    PellwickTable table;
    const std::string_view body = Trim(text);
    std::size_t start = 0;
    int lineNumber = 0;
    for (;;) {
        ++lineNumber;
        const std::size_t end = body.find('\n', start);
        const std::string_view line =
            Trim(body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) {
            if (problem) {
                *problem = Veldra::FormatV("line {0} has no comma", lineNumber);
            }
            return std::nullopt;
        }
        const std::string_view key = Trim(line.substr(0, comma));
        std::string_view rest = line.substr(comma + 1);
        // Anything after a second comma is ignored: "a, b ,c" gives the key "a" and the value "b".
        // The trims also remove the carriage return of Windows line endings.
        const std::string_view value = Trim(rest.substr(0, rest.find(',')));
        if (!table.Add(std::string(key), std::string(value))) {
            if (problem) {
                *problem = Veldra::FormatV("line {0} repeats the key '{1}'", lineNumber, std::string(key));
            }
            return std::nullopt;
        }
        // No further line break means this was the last line.
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return table;
}

// Both failures are logged and give nullopt, which tells the callers to keep the table they have.
std::optional<PellwickTable> PellwickTool::LoadTable(const char* resource) {
    std::optional<std::string> text = Engine::Get().GetResources().LoadText(resource);
    if (!text) {
        Veldra::Debug::LogWarning("PellwickTool: Missing resource {0}; the table is left as it was.", resource);
        return std::nullopt;
    }
    std::string problem;
    std::optional<PellwickTable> table = ParseTable(*text, &problem);
    if (!table) {
        Veldra::Debug::LogWarning("PellwickTool: Resource {0}: {1}; the table is left as it was.", resource, problem);
    }
    return table;
}

std::optional<PellwickTable> PellwickTool::LoadLocalNameDic() {
    return LoadTable(CityNameResource);
}

bool PellwickTool::GetAchievementIdOldToNewTranslate() {
    std::optional<PellwickTable> table = LoadTable(AchievementOldToNewResource);
    if (!table) {
        return false;
    }
    OldToNew() = std::move(*table);
    return true;
}

bool PellwickTool::GetAchievementIdEnToChTranslate() {
    std::optional<PellwickTable> table = LoadTable(AchievementEnToChResource);
    if (!table) {
        return false;
    }
    EnToCh() = std::move(*table);
    return true;
}

const PellwickTable& PellwickTool::AchievementTransOldToNewDic() {
    return OldToNew();
}

// Replaces the contents of the shared table, so a reference from the getter stays valid and sees
// the new entries, while pointers from Find do not survive.
void PellwickTool::SetAchievementTransOldToNewDic(PellwickTable value) {
    OldToNew() = std::move(value);
}

const PellwickTable& PellwickTool::AchievementEnToChDic() {
    return EnToCh();
}

void PellwickTool::SetAchievementEnToChDic(PellwickTable value) {
    EnToCh() = std::move(value);
}

std::string PellwickTool::TranslateDefinitionId(const std::string& readId) {
    const std::string* chinese = EnToCh().Find(readId);
    return chinese ? *chinese : readId;
}

// With a to b in the first table and b to c in the second, "a" becomes "b" and then "c". An id
// that is not in the first table is looked up in the second as it stands.
std::string PellwickTool::TranslateRecordId(const std::string& storedId) {
    const std::string* current = OldToNew().Find(storedId);
    return TranslateDefinitionId(current ? *current : storedId);
}

// Undoes only the second step: "c" goes back to "b", never to the old "a". If several ids
// translate to the same text, the one listed first is stored.
std::string PellwickTool::StoredRecordId(const std::string& id) {
    const std::string* english = EnToCh().FirstKeyOf(id);
    return english ? *english : id;
}
