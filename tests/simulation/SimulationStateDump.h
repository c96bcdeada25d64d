#pragma once
// The simulation state of a game written out as text, one line per station, passenger, train and car, with
// every value the simulation reads (not its drawing): two games that dump the same lines play on the same. Made
// to compare a resumed game with the uninterrupted one at the same frame; DumpDifferences names what differs.

#include <string>
#include <vector>

class Game;

namespace SimTest {

std::vector<std::string> DumpSimulationState(const Game& game);

// The lines of `a` and `b` that differ, as "- line" (only in `a`) and "+ line" (only in `b`), at most `limit`.
std::string DumpDifferences(const std::vector<std::string>& a, const std::vector<std::string>& b, int limit = 40);

} // namespace SimTest
