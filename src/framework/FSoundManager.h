#pragma once
// The framework's minimal sound manager: a sound source and a music source, a cache of loaded clips by
// resource path, a listener volume and a persistent mute flag ("FSoundManager_IsAudioMuted").
//
// At its least in this build: clips are the bytes of the binary resource at the path, and the sources keep
// what they play (clip, volume, looping) without reaching the audio device. The game's own audio engine does
// the real sound; a later version connects these sources to it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FSoundManager {
public:
    using Clip = std::shared_ptr<const std::vector<std::uint8_t>>;

    // What one source is doing.
    struct Source {
        Clip clip;
        std::string path;
        float volume = 1.0f;
        bool loop = false;
        bool playing = false;
        int plays = 0; // times a clip was started on it
    };

    static void Init();
    static void SetResourcePrefix(const std::string& prefix);
    static const std::string& ResourcePrefix();

    static void PreloadSound(const std::string& resourceName);
    static void PlaySound(const std::string& resourceName, float volume = 1.0f);
    static void PlayMusic(const std::string& resourceName, float volume = 1.0f);
    static void PlayMusic(const std::string& resourceName, float volume, bool shouldRestartIfSameSongIsAlreadyPlaying);
    static void StopMusic();
    static void UnloadSound(const std::string& resourceName);
    static void UnloadMusic();
    static void UnloadAllSounds();
    static void UnloadAllSoundsAndMusic();

    static float Volume();
    static void SetVolume(float value);
    static bool IsMuted();
    static void SetIsMuted(bool value);

    // Inspection (tests, developer views).
    static bool HasSources();
    static const Source& SoundSource();
    static const Source& MusicSource();
    static const std::string& CurrentMusicPath();
    static std::size_t CachedSoundCount();
    // Back to the state before Init (tests).
    static void Reset();
};
