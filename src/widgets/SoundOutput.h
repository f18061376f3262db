#pragma once

#include <filesystem>
#include <map>
#include <string>

// Plays sound files through the sound module, which is loaded (with Qt Multimedia and the
// audio back end) on the first call once a sound server can be reached, not at start. Without
// a server, the module or an audio output it stays silent. A sound keeps its effect, so playing it
// again costs no new set-up.
class SoundOutput {
public:
    SoundOutput() = default;
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    bool HasOutput();
    // False when there is no output.
    bool Play(const std::filesystem::path& file);
    // Whether this process has loaded the module yet.
    static bool ModuleLoaded();
    // Whether a sound server is there to play to (or one would be started on the first sound).
    static bool ServerReachable();

private:
    struct Module;
    static const Module* Load();

    std::map<std::string, void*> m_effects;
};
