// The program's only use of Qt Multimedia, built as a module of its own that SoundOutput loads
// when the first sound is asked for: linked into the program, the audio back end and its
// codecs would load with every start, and most runs play nothing.

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

extern "C" {

Q_DECL_EXPORT bool kob_sound_has_output()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

Q_DECL_EXPORT void* kob_sound_new(const char* utf8Path)
{
    auto* effect = new QSoundEffect();
    effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(utf8Path)));
    return effect;
}

Q_DECL_EXPORT void kob_sound_play(void* effect)
{
    static_cast<QSoundEffect*>(effect)->play();
}

Q_DECL_EXPORT void kob_sound_delete(void* effect)
{
    delete static_cast<QSoundEffect*>(effect);
}

}  // extern "C"
