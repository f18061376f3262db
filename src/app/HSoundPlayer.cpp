#include "app/HSoundPlayer.h"

#include "store/HPrefs.h"
#include "store/SoundEvents.h"

HSoundPlayer::HSoundPlayer(const HPrefs& prefs, std::filesystem::path soundDir, QObject* parent)
    : QObject(parent), m_prefs(prefs), m_soundDir(std::move(soundDir))
{
}

HSoundPlayer::~HSoundPlayer() = default;

std::string HSoundPlayer::SettingsKey(const SoundEvent& event)
{
    return SoundSettingsKey(event);
}

std::filesystem::path HSoundPlayer::FileFor(uint32_t code) const
{
    const SoundEvent* event = FindSoundEvent(code);
    if (!event) return {};
    return ResolveSoundFile(*event, m_prefs.GetString(SettingsKey(*event).c_str()), m_soundDir);
}

bool HSoundPlayer::Play(uint32_t code)
{
    const std::filesystem::path file = FileFor(code);
    return !file.empty() && m_output.Play(file);
}
