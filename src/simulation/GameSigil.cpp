// The hidden figure of canberra: drawn with the city's tagged stations, it opens the sigil screen once a game.

#include "content/CityDefinition.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using TagPair = std::pair<const char*, const char*>;

// The figure's runs, each to be found on one line, in the order they are checked.
constexpr std::array<TagPair, 5> OuterRun{{{"outer.8", "outer.7"},
                                           {"outer.7", "outer.4"},
                                           {"outer.4", "outer.5"},
                                           {"outer.4", "outer.3"},
                                           {"outer.3", "outer.2"}}};
// As in OuterRun, pairs need not form a chain: inner.3 occurs in three of them, so the line that
// carries this run must branch or return through that station.
constexpr std::array<TagPair, 6> InnerRun{{{"inner.5", "inner.4"},
                                           {"inner.4", "inner.3"},
                                           {"inner.3", "inner.6"},
                                           {"inner.3", "inner.2"},
                                           {"inner.2", "inner.1"},
                                           {"inner.1", "inner.0"}}};
constexpr std::array<TagPair, 6> CentreRun{
    {{"c.1", "c.2"}, {"c.2", "c.3"}, {"c.3", "c.4"}, {"c.4", "c.5"}, {"c.5", "c.6"}, {"c.6", "c.7"}}};
// Each loop names its first station again in its last pair, so three sides are not enough. The
// loops are checked one by one, and different loops may lie on different lines.
constexpr std::array<std::array<TagPair, 4>, 4> Loops{{
    {{{"loop0.0", "loop0.1"}, {"loop0.1", "loop0.2"}, {"loop0.2", "loop0.3"}, {"loop0.3", "loop0.0"}}},
    {{{"loop1.0", "loop1.1"}, {"loop1.1", "loop1.2"}, {"loop1.2", "loop1.3"}, {"loop1.3", "loop1.0"}}},
    {{{"loop2.0", "loop2.1"}, {"loop2.1", "loop2.2"}, {"loop2.2", "loop2.3"}, {"loop2.3", "loop2.0"}}},
    {{{"loop3.0", "loop3.1"}, {"loop3.1", "loop3.2"}, {"loop3.2", "loop3.3"}, {"loop3.3", "loop3.0"}}},
}};
// 5 + 6 + 6 + 16 = 33 links. It only sizes the id buffer; completeness is decided by the searches
// in IsSigilComplete.
constexpr std::size_t FigureLinkCount = OuterRun.size() + InnerRun.size() + CentreRun.size() + 4 * 4;

bool IsTagged(const Station* station, const char* tag) {
    return station && station->Tag() == tag;
}

// Every pair of the run on one and the same line.
template <std::size_t N>
bool IsOnOneLine(const Game& game, const std::array<TagPair, N>& run, std::vector<int>& linkIds) {
    // -1 until the first pair is found; from then on every pair has to give the same index. Ids
    // collected before a failure stay in linkIds, so the caller has to clear the list before a new
    // check.
    int line = -1;
    for (const TagPair& pair : run) {
        const int found = game.GetLineId(pair.first, pair.second, linkIds);
        if (found < 0 || (line >= 0 && found != line)) {
            return false;
        }
        line = found;
    }
    return true;
}

} // namespace

// Returns the line's index in the city, not a Link id, or -1 when no line joins the two stations.
// The first match in line order wins, and its link's id is appended to linkIds as a side effect.
int Game::GetLineId(const std::string& station0Tag, const std::string& station1Tag, std::vector<int>& linkIds) const {
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line* line = city->GetLine(i);
        for (int j = 0; j < line->Count(); ++j) {
            const Link* link = line->GetItem(j);
            const Station* a = link->Start().GetStation();
            const Station* b = link->End().GetStation();
            if (!a || !b) {
                continue;
            }
            // A link counts in either direction, since the player may have drawn the line from
            // either end.
            if ((IsTagged(a, station0Tag.c_str()) && IsTagged(b, station1Tag.c_str())) ||
                (IsTagged(a, station1Tag.c_str()) && IsTagged(b, station0Tag.c_str()))) {
                linkIds.push_back(link->Id());
                return i;
            }
        }
    }
    return -1;
}

bool Game::IsSigilComplete() const {
    // The member buffer is refilled on every call, even though the method is const. After a failed
    // check it holds only part of the figure.
    std::vector<int>& ids = sigilLinkIds;
    ids.clear();
    ids.reserve(FigureLinkCount);
    if (!IsOnOneLine(*this, OuterRun, ids) || !IsOnOneLine(*this, InnerRun, ids) ||
        !IsOnOneLine(*this, CentreRun, ids)) {
        return false;
    }
    for (const auto& loop : Loops) {
        if (!IsOnOneLine(*this, loop, ids)) {
            return false;
        }
    }
    // Nothing else is drawn: every link of every line is one of the figure's.
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line* line = city->GetLine(i);
        for (int j = 0; j < line->Count(); ++j) {
            if (std::find(ids.begin(), ids.end(), line->GetItem(j)->Id()) == ids.end()) {
                return false;
            }
        }
    }
    return true;
}

void Game::CheckSigil() {
    // The cheap tests come first, so the search through all links runs only in the right city and
    // before the screen has been shown. A locked game returns without setting shownSigil, so a
    // later call can still open the screen.
    if (shownSigil || isLocked || city->Definition().Id() != "canberra" || !IsSigilComplete()) {
        return;
    }
    SetScreen(GameScreen::Sigil);
    shownSigil = true;
}
