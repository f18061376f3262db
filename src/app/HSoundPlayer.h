#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "widgets/SoundOutput.h"

class HPrefs;
struct SoundEvent;

// Plays the program's sound events: the user's own file for an event when the settings name
// one, else the shipped default. Without an audio output it stays silent and says nothing.
class HSoundPlayer : public QObject {
    Q_OBJECT
public:
    HSoundPlayer(const HPrefs& prefs, std::filesystem::path soundDir, QObject* parent = nullptr);
    ~HSoundPlayer() override;

    // The settings key that holds the user's file for an event: "sound_" and the event's name
    // in lower case with underscores ("sound_kobaltrine_chat").
    static std::string SettingsKey(const SoundEvent& event);
    // The file the event would play now, empty when there is none.
    std::filesystem::path FileFor(uint32_t code) const;

    // Plays the event of a sound code; false when it has no file or there is no output.
    bool Play(uint32_t code);
    // Looked up on first use (the first sound), as is everything else of the audio output.
    bool HasOutput() { return m_output.HasOutput(); }
    // Where the shipped default sounds are.
    const std::filesystem::path& SoundDir() const { return m_soundDir; }

private:
    const HPrefs& m_prefs;
    std::filesystem::path m_soundDir;
    SoundOutput m_output;
};
