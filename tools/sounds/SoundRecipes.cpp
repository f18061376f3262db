/*
 * Holds the table of default sounds and looks entries up by file name. The table is built once, on
 * first use, and both functions read that same copy. The sound builder finds a recipe for each
 * event's file, renders its notes and then walks the whole table for entries no event claimed, so
 * a file name here must match an event's file exactly, case and spaces included.
 */
#include "SoundRecipes.h"

namespace {

// Equal-tempered pitches used below (A4 = 440 Hz).
constexpr double kG5 = 783.99, kA5 = 880.00, kC5 = 523.25, kE5 = 659.26;
constexpr double kC6 = 1046.50, kD6 = 1174.66, kE6 = 1318.51, kG6 = 1567.98, kA6 = 1760.00;
constexpr double kC7 = 2093.00;

// The chat sound plays often, so it is the quietest and shortest; the rest are chimes that
// tell their events apart by shape: one glide, two steps up or down, a ding-dong, a run.
std::vector<SoundRecipe> MakeRecipes()
{
    using T = Timbre;
    // Note fields run start, length, frequency, glideTo, gain, attack, decay, timbre. Starts are
    // absolute, so notes may overlap: the four "logged-in.wav" notes enter 0.04 s apart but all
    // end at 0.85 s (0.12 + 0.73). Gains only balance notes within one sound, because rendering
    // scales the mix to the level.
    return {
        {"chat.wav",
         "a soft blip gliding up",
         0.45,
         {{0.0, 0.11, kA5, kA5 * 1.5, 1.0, 0.004, 0.05, T::Soft}}},
        {"newspost.wav",
         "a paper swish, then a light glass tone",
         0.5,
         {{0.0, 0.09, 2500, 0, 0.35, 0.02, 0.03, T::Noise},
          {0.05, 0.45, kA6, 0, 1.0, 0.003, 0.15, T::Glass}}},
        {"srvmsg.wav",
         "a two-tone ding-dong",
         0.55,
         {{0.0, 0.6, kE6, 0, 1.0, 0.002, 0.25, T::Bell},
          {0.2, 0.7, kC6, 0, 1.0, 0.002, 0.3, T::Bell}}},
        {"invitation.wav",
         "a bright four-note run upwards",
         0.55,
         {{0.00, 0.45, kC6, 0, 0.8, 0.003, 0.15, T::Glass},
          {0.07, 0.45, kE6, 0, 0.8, 0.003, 0.15, T::Glass},
          {0.14, 0.45, kG6, 0, 0.85, 0.003, 0.15, T::Glass},
          {0.21, 0.50, kC7, 0, 0.9, 0.003, 0.18, T::Glass}}},
        {"user_login.wav",
         "two soft blips stepping up",
         0.5,
         {{0.0, 0.10, kG5, 0, 1.0, 0.004, 0.04, T::Soft},
          {0.075, 0.14, kD6, 0, 1.0, 0.004, 0.05, T::Soft}}},
        {"user_logout.wav",
         "two soft blips stepping down",
         0.5,
         {{0.0, 0.10, kD6, 0, 1.0, 0.004, 0.04, T::Soft},
          {0.075, 0.14, kG5, 0, 1.0, 0.004, 0.05, T::Soft}}},
        {"logged-in.wav",
         "a warm chord that opens up",
         0.55,
         {{0.00, 0.85, kC5, 0, 1.0, 0.015, 0.35, T::Soft},
          {0.04, 0.81, kE5, 0, 0.8, 0.015, 0.35, T::Soft},
          {0.08, 0.77, kG5, 0, 0.7, 0.015, 0.35, T::Soft},
          {0.12, 0.73, kC6, 0, 0.6, 0.015, 0.35, T::Soft}}},
        {"File transfer done.wav",
         "two wooden knocks, a fifth apart",
         0.55,
         {{0.0, 0.30, kC6, 0, 1.0, 0.002, 0.09, T::Marimba},
          {0.12, 0.40, kG6, 0, 0.9, 0.002, 0.12, T::Marimba}}},
    };
}

}  // namespace

const std::vector<SoundRecipe>& SoundRecipes()
{
    // Keeps the vector alive after the call, so references and pointers into it stay valid.
    static const std::vector<SoundRecipe> recipes = MakeRecipes();
    return recipes;
}

const SoundRecipe* FindSoundRecipe(std::string_view file)
{
    for (const SoundRecipe& r : SoundRecipes()) {
        // The string_view makes this compare characters, not addresses.
        if (file == r.file) return &r;
    }
    return nullptr;
}
