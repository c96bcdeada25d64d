#pragma once
// The score of a game: passengers delivered, and the rolling score by which ZEN games are measured (the
// deliveries of the last seven days, weighted towards the present, never more than the busiest single day).
// Times are clock seconds of the city's clock (a day is 20 s). Main thread only.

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
    const std::vector<float>& TimedScores() const { return timedScores; }

private:
    const Clock& clock;
    int score = 0;
    int peakRollingScore = 0;
    mutable float rollingScore = -1.0f; // -1: stale
    std::vector<float> timedScores;     // in time order
    double timeSum = 0.0;               // of timedScores
};
