#pragma once
// The achievements overlay: for each achievement of the game's city, its goal against the game's progress (the
// score or the day reached) and each of its limits against the smallest and largest counts the game has seen,
// met in black, failed in red, down a column near the bottom-right corner. The game gives it the city's
// achievements and its two tables of counts; it draws only those. Main thread only.

#include "content/AchievementDefinition.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Game;

class DevAchievementsView {
public:
    // The first marker id of the achievements' lines; the overlay's lines never pass it by 100 or more.
    static constexpr int BaseMarkerId = 5030834;
    // Per restriction type, then scope.
    using CountTable = std::array<std::array<std::int32_t, 5>, 7>;

    static DevAchievementsView& Instance();

    // The game whose achievements are shown (null: none) and its tables, which must live as long as it does; the
    // list is emptied.
    void Initialise(Game* game, const CountTable* minimum, const CountTable* maximum);
    void AddAchievement(const AchievementDefinition& definition);
    Game* GetGame() const { return game; }
    int AchievementCount() const { return static_cast<int>(achievements.size()); }

    void StartDebugging();
    void StopDebugging();
    // Writes the achievements' lines again (a line whose text and colour are unchanged keeps its marker).
    void Update();
    // The ids of the lines drawn, heading by heading.
    const std::vector<int>& TextIds() const { return textIds; }
    // The line of restriction `index` of `definition` for a game with these counts, and whether it is met.
    static bool DescribeRestriction(const AchievementDefinition& definition, int index, const CountTable& minimum,
                                    const CountTable& maximum, std::string& out);

private:
    void SetLine(int id, const std::string& text, bool met, float x, float y);

    Game* game = nullptr;
    const CountTable* restrictedAssetMinimum = nullptr;
    const CountTable* restrictedAssetMaximum = nullptr;
    std::vector<AchievementDefinition> achievements;
    std::vector<int> menuMarkers;
    std::vector<int> textIds;
    // What each line of textIds says and in which colour, so that an unchanged line is not made again.
    std::vector<std::string> texts;
    std::vector<bool> metFlags;
    std::string scratch;
    // The progress and counts the lines were last made from; unchanged, Update makes nothing.
    std::uint64_t drawnState = 0;
};
