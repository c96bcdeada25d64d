/*
 * Tells whether a stretch of text is one known cluster, checking its length first so the loop
 * stays inside that stretch.
 */
#include "framework/text/Cluster.h"

bool Cluster::MatchesCluster(const char32_t* text, int startIndex, int length) const {
    if (length != static_cast<int>(marks.size()) + 1) {
        return false;
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (static_cast<std::uint32_t>(text[startIndex + 1 + static_cast<int>(i)]) != marks[i]) {
            return false;
        }
    }
    return true;
}
