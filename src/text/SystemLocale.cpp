/*
 * Keeps one process-wide reader callback and asks it anew on each Id() call, caching no answer.
 */
#include "text/SystemLocale.h"

namespace SystemLocale {

namespace {
Reader reader = nullptr;
} // namespace

void SetReader(Reader value) {
    reader = value;
}

std::string Id() {
    if (reader) {
        if (std::optional<std::string> id = reader()) {
            return *id;
        }
    }
    return EditionDefaultId;
}

} // namespace SystemLocale
