#pragma once
// The procedural-audio hub. Start sets the output rate, creates the audio database and, when the device runs,
// loads the sample banks; without banks audio is disabled and the game runs silent.

#include <string>

class AudioSystem {
public:
    static constexpr int OutputSampleRate = 24000;
    static constexpr const char* CoreBank = "Sounds/24000/core.raw";

    static AudioSystem& Instance();

    bool Start(bool isAudioRunning);
    void Update(float elapsedTime);
    double DspTime() const;
    bool IsStarted() const { return started; }
    bool IsEnabled() const { return enabled; }

private:
    bool started = false;
    bool enabled = false;
};

class AudioDataBank {
public:
    // Drops the pool of free decoded sample buffers when it holds more than the limit, and logs the bank memory.
    static void PruneSampleBuffers();
    static int PruneCount() { return pruneCount; }

private:
    static int pruneCount;
};
