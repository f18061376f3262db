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
      m_soundDir(std::move(soundDir))
{
}

bool HSoundPlayer::HasOutput() const
{
    // Asking for the outputs loads the whole audio back end: not before the first sound.
    if (!m_outputKnown) {
        m_hasOutput = !QMediaDevices::audioOutputs().isEmpty();
        m_outputKnown = true;
    }
    return m_hasOutput;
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
    if (file.empty() || !HasOutput()) return false;
    auto& effect = m_effects[file.string()];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    }
    effect->play();
    return true;
}
