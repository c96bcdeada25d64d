/*
 * Keeps weak references grouped by type and prunes the expired ones; a type's entry stays even
 * when its list becomes empty.
 */
#include "framework/KQProfiler.h"

KQProfiler::InstanceMap& KQProfiler::InstancesByType() {
    static InstanceMap instancesByType;
    return instancesByType;
}

void KQProfiler::CheckInstanceCounts() {
    for (auto& [type, list] : InstancesByType()) {
        // Walking backwards means an erase shifts only elements already visited.
        for (std::size_t i = list.size(); i-- > 0;) {
            if (list[i].expired()) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}
