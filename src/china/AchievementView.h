#pragma once
// The edition's achievement panel and its detail panel. Closing makes a panel transparent and not interactive.

class AchievementView {
public:
    static AchievementView& Instance();
    void OpenPanel() { open = true; }
    void ClosePanel() { open = false; }
    bool IsOpen() const { return open; }

private:
    bool open = false;
};

class V_InfoPanel {
public:
    static V_InfoPanel& Instance();
    void OpenPanel() { open = true; }
    void ClosePanel() { open = false; }
    bool IsOpen() const { return open; }

private:
    bool open = false;
};
