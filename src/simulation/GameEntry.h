#pragma once
// Who hears that an ordinary game (one without a scenario) was entered: the news messages, which show one only in
// a run in which the player has played. The listener installs itself when it is made (the in-game messages are
// made at start-up, before any game); with none installed nobody is told. Main thread only.

class IGameEntryListener {
public:
    virtual ~IGameEntryListener() = default;
    virtual void OnEnterGame() = 0;
};

namespace GameEntry {

// Not owned; null uninstalls.
void InstallListener(IGameEntryListener* listener);
IGameEntryListener* InstalledListener();
// Tells the installed listener that an ordinary game was entered.
void NotifyEntered();

} // namespace GameEntry
