#pragma once

#include <cstdint>
#include <vector>

// A tiny additive synthesizer for the default sounds: each note is a handful of sine partials
// (or filtered noise) under an attack, an exponential decay and a release to silence.

inline constexpr int kSoundSampleRate = 44100;

enum class Timbre {
    Soft,     // sine with faint harmonics: blips
    Bell,     // slightly stretched harmonics that fade from the top: chimes
    Glass,    // sparse, high inharmonic partials: bright, light tones
    Marimba,  // a strong fundamental with quick, high overtones: wooden knocks
    Noise,    // band-passed noise around `frequency`: swishes
};

struct Note {
    double start;      // seconds from the start of the sound
    double length;     // seconds, tail included; the note is silent by its end
    double frequency;  // Hz
    double glideTo;    // Hz reached at the end of the note; 0 keeps the pitch
    double gain;       // loudness relative to the other notes
    double attack;     // seconds
    double decay;      // seconds: time constant of the exponential fade
    Timbre timbre;
};

struct SoundRecipe {
    const char* file;       // the shipped file name
    const char* character;  // what it sounds like, for people reading the table
    double level;           // peak level, as a fraction of full scale
    std::vector<Note> notes;
};

// Mono 16-bit samples at kSoundSampleRate, peaking at the recipe's level, starting and ending
// in silence.
std::vector<int16_t> RenderSound(const SoundRecipe& recipe);
