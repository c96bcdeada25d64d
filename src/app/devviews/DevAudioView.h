#pragma once
// The audio overlay: a line of text for each line's melody that has registered (LineLoop), with the sample it
// played last and when, or whether it is paused, or the line change that it heard last. Loops register as they
// start listening to their line, whether the overlay shows or not; the overlay only reads them, and forgets a
// loop that has gone. Main thread only.

#include "engine/LifeToken.h"
#include "music/ILineLoopMonitor.h"

#include <string>
#include <vector>

class LineLoop;

class DevAudioView final : public ILineLoopMonitor {
public:
    static DevAudioView& Instance();

    void StartDebugging();
    void StopDebugging();
    // Writes the loops' lines again (a line whose text is unchanged keeps its marker).
    void Update();

    // The list grows with empty entries up to `lineIndex`; a negative index is ignored.
    void SetLineLoop(int lineIndex, const LineLoop& loop) override;
    // Entries, empty ones included.
    int LineLoopCount() const { return static_cast<int>(lineLoops.size()); }
    // The loop of `lineIndex` while it lives, else null.
    const LineLoop* GetLineLoop(int lineIndex) const;
    const std::vector<int>& LineLoopMarkers() const { return lineLoopMarkers; }
    // "line {0}: ..." as drawn by the last Update, one per marker.
    const std::vector<std::string>& LineLoopTexts() const { return lineLoopTexts; }
    // The text of one loop's line, numbered `number`.
    static void Describe(const LineLoop& loop, int number, std::string& out);

private:
    struct Entry {
        const LineLoop* loop = nullptr; // valid while `watch` is alive
        LifeWatch watch;
    };
    // What a drawn line was made from: the same again makes the same text, which is then not made at all.
    struct Shown {
        const LineLoop* loop = nullptr;
        int eventId = -1;
        bool paused = false;
        double sampleTime = 0.0;
        bool operator==(const Shown&) const = default;
    };

    std::vector<int> menuMarkers;
    std::vector<int> lineLoopMarkers;
    std::vector<std::string> lineLoopTexts;
    std::vector<Shown> shown; // one per marker
    std::vector<Entry> lineLoops;
    std::string scratch; // the text being made, kept to reuse its storage
};
