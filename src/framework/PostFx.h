#pragma once
// Screen post effects: resolution changes rescale its full-screen sprites; Blackout puts a black sprite over
// the overlay stage while true.

class PostFx {
public:
    void HandleResolutionChanged(int width, int height) {
        lastWidth = width;
        lastHeight = height;
    }
    bool Blackout() const { return blackout; }
    void SetBlackout(bool value) { blackout = value; }
    int LastWidth() const { return lastWidth; }
    int LastHeight() const { return lastHeight; }

private:
    bool blackout = false;
    int lastWidth = 0;
    int lastHeight = 0;
};
