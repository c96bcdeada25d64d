#include "china/PellwickTool.h"

#include "base/Debug.h"
#include "engine/Engine.h"

namespace {
std::optional<std::map<std::string, std::string>> oldToNew;
std::optional<std::map<std::string, std::string>> enToCh;

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}
} // namespace

std::map<std::string, std::string> PellwickTool::ParseTable(std::string_view text) {
    std::map<std::string, std::string> table;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::size_t comma = line.find(',');
        if (comma != std::string_view::npos) {
            std::string_view key = TrimView(line.substr(0, comma));
            std::string_view value = TrimView(line.substr(comma + 1));
            if (!key.empty()) {
                table.emplace(std::string(key), std::string(value));
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return table;
}

const std::map<std::string, std::string>& PellwickTool::Load(const char* resource,
                                                             std::optional<std::map<std::string, std::string>>& cache) {
    if (!cache) {
        auto text = Engine::Get().GetResources().LoadText(resource);
        if (!text) {
            Veldra::Debug::LogWarning("PellwickTool: Missing resource {0}.", resource);
            cache.emplace();
        } else {
            cache = ParseTable(*text);
        }
    }
    return *cache;
}

const std::map<std::string, std::string>& PellwickTool::GetAchievementIdOldToNewTranslate() {
    return Load("AchievementIdOldToNew", oldToNew);
}

const std::map<std::string, std::string>& PellwickTool::GetAchievementIdEnToChTranslate() {
    return Load("AchievementIdEnToCh", enToCh);
}

std::optional<std::string> PellwickTool::GetAchievementIdChToEn(const std::string& chineseId) {
    for (const auto& [en, ch] : GetAchievementIdEnToChTranslate()) {
        if (ch == chineseId) {
            return en;
        }
    }
    return std::nullopt;
}

void PellwickTool::Reset() {
    oldToNew.reset();
    enToCh.reset();
}
