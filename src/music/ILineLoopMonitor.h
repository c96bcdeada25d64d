#pragma once
// Who hears of each line's melody as it starts listening to its line: the developer audio overlay, which the
// application installs in builds that have it. The monitor keeps no loop alive: it watches each one
// (LineLoop::Watch) and asks the watch before reading it. Main thread only.

class LineLoop;

class ILineLoopMonitor {
public:
    virtual void SetLineLoop(int lineIndex, const LineLoop& loop) = 0;

protected:
    ~ILineLoopMonitor() = default;
};

namespace LineLoopMonitor {

// Not owned; Uninstall leaves another's installation alone.
void Install(ILineLoopMonitor* monitor);
void Uninstall(const ILineLoopMonitor* monitor);
ILineLoopMonitor* Installed();

} // namespace LineLoopMonitor
