#include "app/HSoundPlayer.h"

#include "store/HPrefs.h"
#include "store/SoundEvents.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

HSoundPlayer::HSoundPlayer(const HPrefs& prefs, std::filesystem::path soundDir, QObject* parent)
    : QObject(parent),
      m_prefs(prefs),
      m_soundDir(std::move(soundDir)),
      m_hasOutput(!QMediaDevices::audioOutputs().isEmpty())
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
    if (!m_hasOutput) return false;
    const std::filesystem::path file = FileFor(code);
    if (file.empty()) return false;
    auto& effect = m_effects[file.string()];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    }
    effect->play();
    return true;
}
