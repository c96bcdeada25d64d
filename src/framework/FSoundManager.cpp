/*
 * Keeps one process-wide state of cached sounds, current music and listener settings, and records
 * on two sources what was asked to play. The play calls run Init themselves if it has not run,
 * then resolve the name against the prefix and load the clip if needed. Sounds stay cached by full
 * path until unloaded, while music holds a single clip that a different song replaces. Muting
 * changes the listener volume but keeps the chosen one, and is written to the preferences.
 */
#include "framework/FSoundManager.h"

#include "base/Debug.h"
#include "engine/Engine.h"

namespace {

constexpr const char* MutedKey = "FSoundManager_IsAudioMuted";

struct State {
    std::string resourcePrefix = "Audio/";
    bool hasSources = false;
    FSoundManager::Source soundSource;
    FSoundManager::Source musicSource;
    std::string currentMusicPath;
    std::map<std::string, FSoundManager::Clip> soundClips;
    FSoundManager::Clip currentMusicClip;
    // The volume last chosen, kept through a mute; listenerVolume is the one in effect.
    float volume = 1.0f;
    float listenerVolume = 1.0f;
    bool listenerPaused = false;
};

// Built on the first call, so it is ready even for a caller that runs during static
// initialisation.
State& S() {
    static State state;
    return state;
}

FSoundManager::Clip LoadClip(const std::string& path) {
    auto bytes = Engine::Get().GetResources().LoadBytes(path, ResourceKind::Binary);
    if (!bytes) {
        return nullptr;
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
}

void ApplyMute(bool muted) {
    State& s = S();
    s.listenerPaused = muted;
    // With volume 0.6, muting gives 0 and unmuting gives 0.6 again.
    s.listenerVolume = muted ? 0.0f : s.volume;
}

} // namespace

void FSoundManager::Init() {
    State& s = S();
    s.hasSources = true;
    Preferences& prefs = Engine::Get().Prefs();
    if (prefs.HasKey(MutedKey)) {
        SetIsMuted(prefs.GetInt(MutedKey) == 1);
    } else {
        // With no stored choice the listener starts unmuted, and nothing is written to the
        // preferences.
        ApplyMute(false);
    }
}

void FSoundManager::SetResourcePrefix(const std::string& prefix) {
    // Clips already cached keep the full path they were loaded under, so UnloadSound finds them
    // only under that prefix; UnloadAllSounds drops them regardless.
    S().resourcePrefix = prefix;
}

const std::string& FSoundManager::ResourcePrefix() {
    return S().resourcePrefix;
}

void FSoundManager::PreloadSound(const std::string& resourceName) {
    State& s = S();
    std::string path = s.resourcePrefix + resourceName;
    if (s.soundClips.count(path) == 0) {
        // A failed load is not cached, so the map never holds a null from here and a later call
        // tries again.
        if (Clip clip = LoadClip(path)) {
            s.soundClips[path] = std::move(clip);
        }
    }
}

void FSoundManager::PlaySound(const std::string& resourceName, float volume) {
    State& s = S();
    if (!s.hasSources) {
        Init();
    }
    std::string path = s.resourcePrefix + resourceName;
    PreloadSound(resourceName);
    auto found = s.soundClips.find(path);
    if (found == s.soundClips.end()) {
        Veldra::Debug::Log(std::string_view("Couldn't find sound at: " + path));
        return;
    }
    // The source shares ownership of the clip, so unloading it from the cache does not free the
    // bytes the source still refers to.
    s.soundSource.clip = found->second;
    s.soundSource.path = path;
    s.soundSource.volume = volume;
    s.soundSource.loop = false;
    s.soundSource.playing = true;
    ++s.soundSource.plays;
}

void FSoundManager::PlayMusic(const std::string& resourceName, float volume) {
    PlayMusic(resourceName, volume, true);
}

void FSoundManager::PlayMusic(const std::string& resourceName, float volume,
                              bool shouldRestartIfSameSongIsAlreadyPlaying) {
    State& s = S();
    if (!s.hasSources) {
        Init();
    }
    std::string path = s.resourcePrefix + resourceName;
    if (s.currentMusicClip && s.currentMusicPath == path) {
        if (!shouldRestartIfSameSongIsAlreadyPlaying) {
            return;
        }
        StopMusic();
    } else {
        if (s.currentMusicClip) {
            // The old song goes before the new one is loaded, so a failed load leaves the source
            // stopped and no current music.
            StopMusic();
            UnloadMusic();
        }
        Clip clip = LoadClip(path);
        if (!clip) {
            Veldra::Debug::Log(std::string_view("Error! Couldn't find music clip " + path));
            return;
        }
        s.currentMusicClip = std::move(clip);
        s.currentMusicPath = path;
    }
    s.musicSource.clip = s.currentMusicClip;
    s.musicSource.path = path;
    s.musicSource.volume = volume;
    s.musicSource.loop = true;
    s.musicSource.playing = true;
    ++s.musicSource.plays;
}

void FSoundManager::StopMusic() {
    State& s = S();
    if (s.hasSources) {
        s.musicSource.playing = false;
    }
}

void FSoundManager::UnloadSound(const std::string& resourceName) {
    S().soundClips.erase(S().resourcePrefix + resourceName);
}

void FSoundManager::UnloadMusic() {
    State& s = S();
    // With no current clip, the next PlayMusic loads again even for the same path.
    s.currentMusicClip.reset();
    s.currentMusicPath.clear();
}

void FSoundManager::UnloadAllSounds() {
    S().soundClips.clear();
}

void FSoundManager::UnloadAllSoundsAndMusic() {
    UnloadAllSounds();
    UnloadMusic();
}

float FSoundManager::Volume() {
    // The volume in effect: 0 while muted, whatever SetVolume was last given.
    return S().listenerVolume;
}

void FSoundManager::SetVolume(float value) {
    State& s = S();
    s.volume = value;
    // While muted only the chosen volume changes; it takes effect when ApplyMute lifts the mute.
    if (!s.listenerPaused) {
        s.listenerVolume = value;
    }
}

bool FSoundManager::IsMuted() {
    return S().listenerPaused;
}

void FSoundManager::SetIsMuted(bool value) {
    ApplyMute(value);
    Preferences& prefs = Engine::Get().Prefs();
    prefs.SetInt(MutedKey, value ? 1 : 0);
    prefs.Save();
}

bool FSoundManager::HasSources() {
    return S().hasSources;
}
const FSoundManager::Source& FSoundManager::SoundSource() {
    return S().soundSource;
}
const FSoundManager::Source& FSoundManager::MusicSource() {
    return S().musicSource;
}
const std::string& FSoundManager::CurrentMusicPath() {
    return S().currentMusicPath;
}
std::size_t FSoundManager::CachedSoundCount() {
    return S().soundClips.size();
}
void FSoundManager::Reset() {
    // The stored mute preference is untouched, so the next Init reads it back.
    S() = State();
}
