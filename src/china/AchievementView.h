#pragma once
// The edition's achievement panel and its detail panel, each made on first use. Closing makes a panel transparent
// and not interactive.

class AchievementView {
public:
    static AchievementView& Instance();
    void OpenPanel() { open = true; }
    void ClosePanel() { open = false; }
    bool IsOpen() const { return open; }

private:
    AchievementView() = default;
    bool open = false;
};

class V_InfoPanel {
public:
    static V_InfoPanel& Instance();
    void OpenPanel() { open = true; }
    void ClosePanel() { open = false; }
    bool IsOpen() const { return open; }

private:
    V_InfoPanel() = default;
    bool open = false;
};
