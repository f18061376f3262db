// Writes the default sounds, one WAV file per distinct default file of the sound events, into
// the folder given on the command line.
#include "SoundRecipes.h"
#include "SoundSynth.h"
#include "WavFile.h"
#include "store/SoundEvents.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }

    std::set<std::string> written;
    for (const SoundEvent& event : kSoundEvents) {
        const std::string file = ShippedSoundFile(event);
        if (!written.insert(file).second) continue;
        const SoundRecipe* recipe = FindSoundRecipe(file);
        if (!recipe) {
            std::fprintf(stderr, "no recipe for \"%s\" (%s)\n", file.c_str(), event.name);
            return 1;
        }
        std::string error;
        if (!WriteFileAtomically(folder / file, EncodeWav(RenderSound(*recipe), kSoundSampleRate),
                                 &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    // A recipe that no event uses is a renamed event whose old sound would linger unseen.
    for (const SoundRecipe& r : SoundRecipes()) {
        if (!written.count(r.file)) {
            std::fprintf(stderr, "recipe \"%s\" belongs to no sound event\n", r.file);
            return 1;
        }
    }
    return 0;
}
