#pragma once
// The simulation state of a game written out as text, one line per station, passenger, train and car, with
// every value the simulation reads (not its drawing): two games that dump the same lines play on the same. Made
// to compare a resumed game with the uninterrupted one at the same frame; DumpDifferences names what differs.
// Lines: "station ID type ..." (the station, its rates and coming spawns), "station ID slot S peep ..." (a waiting
// passenger), "... peep ID route ..." (what its last route search found), "line L train ID ..." (a train), and
// "line L train ID car ID ..." (a car and its riders).

#include <string>
#include <vector>

class Game;

namespace SimTest {

std::vector<std::string> DumpSimulationState(const Game& game);

// The lines of `a` and `b` that differ, as "- line" (only in `a`) and "+ line" (only in `b`), at most `limit`.
std::string DumpDifferences(const std::vector<std::string>& a, const std::vector<std::string>& b, int limit = 40);

} // namespace SimTest
