#pragma once
// The line overlay: the links of one line of the city with their ids, states and directions, and the links their
// ends connect to. Main thread only.

#include <vector>

class City;
class Line;

class DevLineView {
public:
    static DevLineView& Instance();

    void SetCity(City* value) { city = value; }
    City* GetCity() const { return city; }
    void StartDebugging();
    void StopDebugging();
    // Drops a line the city no longer has, steps the shown line by `step` (-1 previous, +1 next, wrapping; with no
    // line shown +1 picks the first and -1 the last; fewer than two lines with one shown stay put) and draws it.
    void Update(int step = 0);

    Line* GetLine() const { return line; }
    // Logs "DevLineView: Switching line to {0}." (the line's index, or "null").
    void SetLine(Line* value);
    const std::vector<int>& LineMarkers() const { return lineMarkers; }

private:
    void Redraw();

    City* city = nullptr; // the game's; cleared when it goes
    Line* line = nullptr; // of `city`
    std::vector<int> menuMarkers;
    std::vector<int> lineMarkers;
};
