#pragma once
// The functions of the game's native extension library, implemented in process. Display and window control
// speak to the engine's screen.

class NativeExtensions {
public:
    // Hands the host activity to the application's own plug-in class; on the desktop bridge it records that the
    // plug-in was initialised.
    static void Start();
    static bool IsStarted() { return started; }

    static int getActiveDisplayIndex();
    static int getDisplayCount();
    static int getDisplayWidth(int index);
    static int getDisplayHeight(int index);
    static void setActiveDisplay(int index);
    static void resizeWindow(int width, int height);

private:
    static bool started;
};
