#include "app/HSoundPlayer.h"

#include "store/HPrefs.h"
#include "store/SoundEvents.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <cctype>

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
    std::string key = "sound_";
    for (const char* p = event.name; *p; ++p)
        key += (*p == ' ') ? '_' : char(std::tolower(static_cast<unsigned char>(*p)));
    return key;
}

std::filesystem::path HSoundPlayer::FileFor(uint32_t code) const
{
    const SoundEvent* event = FindSoundEvent(code);
    if (!event) return {};
    std::error_code ec;
    const std::filesystem::path own = m_prefs.GetString(SettingsKey(*event).c_str());
    if (!own.empty() && std::filesystem::is_regular_file(own, ec)) return own;
    const std::filesystem::path shipped = m_soundDir / ShippedSoundFile(*event);
    if (std::filesystem::is_regular_file(shipped, ec)) return shipped;
    return {};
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
