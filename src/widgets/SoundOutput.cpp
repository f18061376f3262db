#include "widgets/SoundOutput.h"

#include "kit/Paths.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

struct SoundOutput::Module {
    bool (*hasOutput)() = nullptr;
    void* (*make)(const char*) = nullptr;
    void (*play)(void*) = nullptr;
    void (*free)(void*) = nullptr;
    bool output = false;
};

namespace {

bool g_loaded = false;

bool NamesDefaultServer(const QString& file)
{
    QFile conf(file);
    if (!conf.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    while (!conf.atEnd()) {
        const QByteArray line = conf.readLine().trimmed();
        if (line.startsWith("default-server")) return true;
    }
    return false;
}

// The audio back end plays through a PulseAudio server (PipeWire's stands in for it). With
// none to reach, nothing could be heard, and loading Qt Multimedia with the back end and its
// codecs only to find that out would hold about 2 MB for the rest of the run.
bool SoundServerReachable()
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    QStringList sockets;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) sockets << runtime + QStringLiteral("/pulse/native");
    sockets << QStringLiteral("/run/user/%1/pulse/native").arg(getuid())
            << QStringLiteral("/run/pulse/native") << QStringLiteral("/var/run/pulse/native");
    for (const QString& socket : sockets)
        if (QFileInfo::exists(socket)) return true;
    // A server named in the client's settings, or one the library starts by itself.
    QStringList confs{QDir::homePath() + QStringLiteral("/.config/pulse/client.conf"),
                      QStringLiteral("/etc/pulse/client.conf")};
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty()) confs << xdg + QStringLiteral("/pulse/client.conf");
    for (const QFileInfo& more : QDir(QStringLiteral("/etc/pulse/client.conf.d"))
                                     .entryInfoList({QStringLiteral("*.conf")}, QDir::Files))
        confs << more.filePath();
    for (const QString& conf : confs)
        if (NamesDefaultServer(conf)) return true;
    return QFileInfo::exists(QStringLiteral("/usr/bin/pulseaudio")) ||
           QFileInfo::exists(QStringLiteral("/bin/pulseaudio"));
}

}  // namespace

const SoundOutput::Module* SoundOutput::Load()
{
    // Until a sound server can be reached nothing is loaded; it is looked for again at the
    // next sound, so a server that starts later is heard.
    static const Module none;
    static bool tried = false;
    if (!tried && !SoundServerReachable()) return &none;
    tried = true;
    // Once per process, on the GUI thread; a module that is missing or broken means silence.
    static const Module module = [] {
        Module m;
        for (const std::filesystem::path& path : kit::Paths::ModuleCandidates(
                 "libkobaltrine_sound.so", KOB_SOUND_INSTALL_PATH, KOB_SOUND_BUILD_PATH)) {
            QLibrary library(QString::fromStdString(path.string()));
            if (!library.load()) continue;
            m.hasOutput = reinterpret_cast<bool (*)()>(library.resolve("kob_sound_has_output"));
            m.make = reinterpret_cast<void* (*)(const char*)>(library.resolve("kob_sound_new"));
            m.play = reinterpret_cast<void (*)(void*)>(library.resolve("kob_sound_play"));
            m.free = reinterpret_cast<void (*)(void*)>(library.resolve("kob_sound_delete"));
            if (m.hasOutput && m.make && m.play && m.free) {
                g_loaded = true;
                m.output = m.hasOutput();
                break;
            }
            m = Module();
        }
        return m;
    }();
    return &module;
}

SoundOutput::~SoundOutput()
{
    if (m_effects.empty()) return;
    const Module* module = Load();
    for (auto& [_, effect] : m_effects) module->free(effect);
}

bool SoundOutput::HasOutput()
{
    return Load()->output;
}

bool SoundOutput::Play(const std::filesystem::path& file)
{
    const Module* module = Load();
    if (!module->output) return false;
    void*& effect = m_effects[file.string()];
    if (!effect) effect = module->make(file.string().c_str());
    module->play(effect);
    return true;
}

bool SoundOutput::ServerReachable()
{
    return SoundServerReachable();
}

bool SoundOutput::ModuleLoaded()
{
    return g_loaded;
}
