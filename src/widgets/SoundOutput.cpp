#include "widgets/SoundOutput.h"

#include <QCoreApplication>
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

// Beside the program in a build, under the library folder once installed.
QStringList ModulePaths()
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/libkobaltrine_sound.so"),
            QStringLiteral(KOB_SOUND_INSTALL_PATH), QStringLiteral(KOB_SOUND_BUILD_PATH)};
}

}  // namespace

const SoundOutput::Module* SoundOutput::Load()
{
    // Once per process, on the GUI thread; a module that is missing or broken means silence.
    static const Module module = [] {
        Module m;
        for (const QString& path : ModulePaths()) {
            QLibrary library(path);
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

bool SoundOutput::ModuleLoaded()
{
    return g_loaded;
}
