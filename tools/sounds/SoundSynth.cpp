#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct Partial {
    double ratio;  // to the note's frequency
    double gain;
    double decay;  // scales the note's decay: upper partials die sooner
};

std::vector<Partial> PartialsOf(Timbre timbre)
{
    switch (timbre) {
        case Timbre::Soft:
            return {{1, 1, 1}, {2, 0.12, 0.6}, {3, 0.04, 0.4}};
        case Timbre::Bell:
            return {{1, 1, 1},
                    {2.0, 0.35, 0.55},
                    {3.0, 0.15, 0.4},
                    {4.16, 0.08, 0.3},
                    {5.43, 0.04, 0.2}};
        case Timbre::Glass:
            return {{1, 1, 1}, {2.76, 0.25, 0.45}, {5.40, 0.08, 0.25}};
        case Timbre::Marimba:
            return {{1, 1, 1}, {3.93, 0.3, 0.18}, {9.2, 0.06, 0.07}};
        case Timbre::Noise:
            return {};
    }
    return {};
}

// Raised-cosine ramp from 0 to 1 over [0, span].
double Ramp(double t, double span)
{
    if (span <= 0 || t >= span) return 1.0;
    if (t <= 0) return 0.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / span);
}

double Envelope(const Note& note, double t, double decayScale)
{
    const double release = std::min(0.02, note.length / 4);
    const double fadeIn = Ramp(t, note.attack);
    const double fade = std::exp(-std::max(0.0, t - note.attack) / (note.decay * decayScale));
    const double fadeOut = Ramp(note.length - t, release);
    return fadeIn * fade * fadeOut;
}

void AddTone(const Note& note, std::vector<double>& out)
{
    const auto first = static_cast<size_t>(std::lround(note.start * kSoundSampleRate));
    const auto count = static_cast<size_t>(std::lround(note.length * kSoundSampleRate));
    const std::vector<Partial> partials = PartialsOf(note.timbre);
    const double nyquistGuard = 0.45 * kSoundSampleRate;
    // One phase per partial, each wrapped on its own: wrapping a shared phase would jump the
    // non-integer partials once per cycle and buzz.
    std::vector<double> phases(partials.size(), 0.0);  // in cycles
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kSoundSampleRate;
        double f = note.frequency;
        if (note.glideTo > 0) f *= std::pow(note.glideTo / note.frequency, t / note.length);
        double v = 0;
        for (size_t k = 0; k < partials.size(); ++k) {
            const Partial& p = partials[k];
            const double fk = f * p.ratio;
            if (fk < nyquistGuard) {
                v += p.gain * Envelope(note, t, p.decay) *
                     std::sin(2 * std::numbers::pi * phases[k]);
            }
            phases[k] += fk / kSoundSampleRate;
            phases[k] -= std::floor(phases[k]);
        }
        out[first + i] += note.gain * v;
    }
}

// White noise through a band-pass filter (RBJ biquad, constant peak gain), so a swish has a
// colour instead of a hiss. A fixed seed keeps every build's files identical.
void AddNoise(const Note& note, std::vector<double>& out)
{
    const auto first = static_cast<size_t>(std::lround(note.start * kSoundSampleRate));
    const auto count = static_cast<size_t>(std::lround(note.length * kSoundSampleRate));
    const double w = 2 * std::numbers::pi * note.frequency / kSoundSampleRate;
    const double alpha = std::sin(w) / (2 * 0.8);
    const double a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    uint32_t seed = 0x2545F491u;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double x = double(seed >> 8) / double(1u << 24) * 2 - 1;
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[first + i] += note.gain * Envelope(note, double(i) / kSoundSampleRate, 1) * y;
    }
}

}  // namespace

std::vector<int16_t> RenderSound(const SoundRecipe& recipe)
{
    double end = 0;
    for (const Note& n : recipe.notes) end = std::max(end, n.start + n.length);
    std::vector<double> mix(static_cast<size_t>(std::ceil(end * kSoundSampleRate)), 0.0);
    for (const Note& n : recipe.notes) {
        if (n.timbre == Timbre::Noise) {
            AddNoise(n, mix);
        } else {
            AddTone(n, mix);
        }
    }

    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::abs(v));
    const double scale = peak > 0 ? recipe.level / peak : 0;

    // The notes already end in silence; a short fade at both ends of the whole sound makes
    // sure no player hears a click, whatever the recipe does.
    const double fadeIn = 0.003, fadeOut = 0.015;
    const double length = double(mix.size()) / kSoundSampleRate;
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        const double t = double(i) / kSoundSampleRate;
        const double v = mix[i] * scale * Ramp(t, fadeIn) * Ramp(length - t, fadeOut);
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(v * 32767.0), -32767L, 32767L));
    }
    return samples;
}
