#pragma once
// The score of a game: passengers delivered, and the rolling score by which ZEN games are measured (the
// deliveries of the last seven days, weighted towards the present, never more than the busiest single day).
// Times are clock seconds of the city's clock (a day is 20 s). Main thread only.

#include <array>
#include <cstddef>
#include <vector>

class Clock;

// What a saved game keeps of the score.
struct ScoreState {
    int score = 0;
    int peakRollingScore = 0;
    std::vector<float> timedScores; // delivery times inside the window, oldest first

    bool operator==(const ScoreState&) const = default;
};

class ScoreController {
public:
    // Deliveries are stamped with `clock`'s time; the clock outlives the controller (both belong to the game).
    explicit ScoreController(const Clock& clock);
    ScoreController(const Clock& clock, const ScoreState& saved);

    void InitialiseFrom(const ScoreState& saved);
    void SaveTo(ScoreState& saved) const;
    void Reset();

    // Every frame: drops deliveries that left the window and raises the peak rolling score.
    void Update();
    void IncreaseScore();

    // Recency-weighted deliveries per day; during day 0 simply the deliveries so far. Cached until the next
    // delivery or Update.
    float RollingScore() const;
    int DiscreteRollingScore() const;

    int Score() const { return score; }
    void SetScore(int value) { score = value; }
    int PeakRollingScore() const { return peakRollingScore; }
    void SetPeakRollingScore(int value) { peakRollingScore = value; }
    // The deliveries inside the window, oldest first (closed up first).
    const std::vector<float>& TimedScores() const;

private:
    // Puts the kept deliveries at the front of the list again.
    void CloseUp() const;
    // The first place from `from` on whose time is after `bound`: std::upper_bound over [from, end), found first
    // by a short walk from where the same search of the previous frame ended (`hint`, updated), as the day
    // boundaries move on by a frame's time and the list by a frame's deliveries.
    std::size_t UpperBoundFrom(std::size_t& hint, std::size_t from, float bound) const;

    const Clock& clock;
    int score = 0;
    int peakRollingScore = 0;
    mutable float rollingScore = -1.0f; // -1: stale
    // The deliveries in time order from place `kept` on; those before it left the window. They are not erased one
    // frame at a time, which shifted the whole list each time: the list is closed up when it runs out of room or
    // is read whole. Mutable so that reading it can close it up.
    mutable std::vector<float> timedScores;
    mutable std::size_t kept = 0;
    double timeSum = 0.0; // of the kept deliveries
    // Where the searches of RollingScore's day boundaries ended last, one per boundary counted back from now (places
    // in timedScores, moved with it when it is closed up).
    static constexpr std::size_t HintedBoundaries = 16;
    mutable std::array<std::size_t, HintedBoundaries> boundaryHints{};
    mutable std::size_t windowHint = 0;
};
