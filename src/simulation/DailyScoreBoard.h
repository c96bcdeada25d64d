#pragma once
// One day's board of the daily challenge: the platform's board id and the day's challenge id
// ("daily_yyyy-MM-dd").

#include <string>

struct DailyScoreBoard {
    std::string platformId;
    std::string challengeId;
};
