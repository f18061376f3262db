/*
 * Checks the sound chain from end to end: the event table maps to shipped file names, each name
 * has a recipe, RenderSound turns a recipe into 16-bit samples, and EncodeWav wraps those in a WAV
 * file. Sound quality is measured on the samples themselves, through peaks, zero crossings and
 * single-frequency magnitudes. The last test renders everything again and compares it with the
 * files in the build folder, so those must have been generated before it runs.
 */
#include "SoundRecipes.h"
#include "SoundSynth.h"
#include "WavFile.h"
#include "store/SoundEvents.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each byte goes through uint8_t because char may be signed, and a byte of 0x80 or more would then
// spread ones over the higher bits. Bytes 88 58 01 00 give 0x00015888 = 88200. The caller makes
// sure that at + 3 is inside the string.
uint32_t Le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t Le16(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// Checks the canonical 16-bit mono header and returns the number of samples, or -1.
long CheckWavHeader(const std::string& b)
{
    // Every fixed offset below lies within these 44 bytes. The checks after this do not stop the
    // function, so a count is returned even when a field is wrong.
    if (b.size() < 44) return -1;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: a file of 50 bytes says 42.
    EXPECT_EQ(Le32(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 16), 16u);
    EXPECT_EQ(Le16(b, 20), 1);  // PCM
    EXPECT_EQ(Le16(b, 22), 1);  // mono
    EXPECT_EQ(Le32(b, 24), 44100u);
    // Bytes per second: 44100 samples of 2 bytes each.
    EXPECT_EQ(Le32(b, 28), 88200u);
    EXPECT_EQ(Le16(b, 32), 2);
    EXPECT_EQ(Le16(b, 34), 16);
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(Le32(b, 40), b.size() - 44);
    return long(Le32(b, 40) / 2);
}

// A file that cannot be opened gives an empty string, which CheckWavHeader reports as -1.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Covers from up to but not including to, cut at the end of the samples, and gives 0 for an empty
// range. Samples are widened to int first, as the magnitude of -32768 does not fit in 16 bits.
int MaxAbs(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int m = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) m = std::max(m, std::abs(int(s[i])));
    return m;
}

}  // namespace

TEST(SoundEvents, CodesNamesAndLookup)
{
    ASSERT_EQ(kSoundEventCount, 9u);
    std::set<uint32_t> codes;
    std::set<std::string> names;
    for (const SoundEvent& e : kSoundEvents) {
        codes.insert(e.code);
        names.insert(e.name);
        // Compares addresses, so the lookup must return the table's own entry. That is why the
        // loop takes e by reference.
        EXPECT_EQ(FindSoundEvent(e.code), &e);
        // Shown without the program's name; the settings key keeps the old name.
        EXPECT_NE(std::string(e.label).find("Kobaltrine"), 0u) << e.label;
        // rfind with position 0 can match only at the start, so a result of 0 means the key begins
        // with this prefix.
        EXPECT_EQ(SoundSettingsKey(e).rfind("sound_kobaltrine_", 0), 0u) << e.name;
    }
    EXPECT_EQ(codes.size(), 9u);
    EXPECT_EQ(names.size(), 9u);
    EXPECT_EQ(FindSoundEvent(kit::FourCC("SDXX")), nullptr);
    EXPECT_EQ(FindSoundEvent(0), nullptr);

    // The nick sound reuses the invitation's file.
    const SoundEvent* nick = FindSoundEvent(kit::FourCC("SDNT"));
    const SoundEvent* invitation = FindSoundEvent(kit::FourCC("SDIV"));
    ASSERT_TRUE(nick && invitation);
    EXPECT_EQ(ShippedSoundFile(*nick), ShippedSoundFile(*invitation));
}

TEST(SoundEvents, ShippedFileKeepsTheBaseName)
{
    // Only the last extension is replaced, so two.dots.aiff becomes two.dots.wav, and a name
    // without one gains .wav.
    struct Case {
        const char* file;
        const char* shipped;
    } cases[] = {
        {"chat.aiff", "chat.wav"},
        {"File transfer done.aiff", "File transfer done.wav"},
        {"logged-in.aiff", "logged-in.wav"},
        {"two.dots.aiff", "two.dots.wav"},
        {"plain", "plain.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShippedSoundFile(SoundEvent{0, "x", "x", c.file}), c.shipped) << c.file;
    }
}

TEST(SoundRecipes, OneRecipePerShippedFileAndNoStrays)
{
    std::set<std::string> files;
    for (const SoundEvent& e : kSoundEvents) {
        files.insert(ShippedSoundFile(e));
        EXPECT_NE(FindSoundRecipe(ShippedSoundFile(e)), nullptr) << e.name;
    }
    // Nine events share eight files, because the nick and invitation sounds use the same one.
    EXPECT_EQ(files.size(), 8u);
    EXPECT_EQ(SoundRecipes().size(), files.size());
    for (const SoundRecipe& r : SoundRecipes()) EXPECT_TRUE(files.count(r.file)) << r.file;
    EXPECT_EQ(FindSoundRecipe("chat.aiff"), nullptr);
}

TEST(SoundSynth, EverySoundIsShortCleanAndFaded)
{
    // At 44100 samples a second this comes to 44, the fraction being dropped.
    const size_t ms = kSoundSampleRate / 1000;
    for (const SoundRecipe& r : SoundRecipes()) {
        SCOPED_TRACE(r.file);
        const std::vector<int16_t> s = RenderSound(r);
        const double seconds = double(s.size()) / kSoundSampleRate;
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 1.5);

        // Peak at the recipe's level, well below full scale: nothing clips.
        const int peak = MaxAbs(s, 0, s.size());
        // For a level of 0.5 the peak must lie within about 328 of 16384.
        EXPECT_NEAR(peak / 32767.0, r.level, 0.01);
        EXPECT_LT(peak, 32000);

        // Silence at both ends, so starting or stopping a sound never clicks.
        EXPECT_LE(std::abs(int(s.front())), 30);
        EXPECT_LE(std::abs(int(s.back())), 30);
        // The first and last millisecond must stay under a tenth of the peak, so a recipe with too
        // abrupt a start or end fails here.
        EXPECT_LT(MaxAbs(s, 0, ms), peak / 10);
        EXPECT_LT(MaxAbs(s, s.size() - ms, s.size()), peak / 10);

        // Rendering is deterministic: every build writes the same files.
        EXPECT_EQ(RenderSound(r), s);
    }
}

TEST(SoundSynth, SoundsDifferFromEachOther)
{
    const auto& recipes = SoundRecipes();
    std::vector<std::vector<int16_t>> sounds;
    for (const SoundRecipe& r : recipes) sounds.push_back(RenderSound(r));
    for (size_t i = 0; i < sounds.size(); ++i) {
        for (size_t j = i + 1; j < sounds.size(); ++j) {
            EXPECT_NE(sounds[i], sounds[j]) << recipes[i].file << " and " << recipes[j].file;
        }
    }
}

TEST(SoundSynth, GlidingNotePassesThroughItsPitches)
{
    // A one-second glide from 440 to 880 Hz: counting zero crossings in a window early and
    // one late finds the pitch the glide has reached there.
    SoundRecipe glide{"g.wav", "", 0.5, {{0, 1.0, 440, 880, 1, 0.001, 100, Timbre::Soft}}};
    const std::vector<int16_t> s = RenderSound(glide);
    // Counts sign changes between neighbouring samples, with zero taken as positive. A tone
    // crosses zero twice per cycle, hence the division by 2 below.
    auto crossings = [&](size_t from, size_t n) {
        int c = 0;
        for (size_t i = from + 1; i < from + n; ++i) c += (s[i - 1] < 0) != (s[i] < 0);
        return c;
    };
    const size_t window = kSoundSampleRate / 10;  // 100 ms
    // The window runs from 0.1 to 0.2 s, so its middle is 0.15 s. The glide rises by equal ratios,
    // one octave in the second, giving 440 * 2^0.15, about 488 Hz or 98 crossings. The late
    // window, centred on 0.85 s, should find about 793 Hz.
    EXPECT_NEAR(crossings(window, window) / 0.1 / 2, 440 * std::pow(2.0, 0.15), 25);
    EXPECT_NEAR(crossings(8 * window, window) / 0.1 / 2, 440 * std::pow(2.0, 0.85), 25);
}

TEST(SoundSynth, InharmonicPartialsDoNotBuzz)
{
    // The glass timbre has partials at 1, 2.76 and 5.4 times the pitch and nothing at 2 times
    // it; energy there would be a buzz at the pitch's harmonics.
    SoundRecipe glass{"g.wav", "", 0.5, {{0, 0.5, 1000, 0, 1, 0.001, 100, Timbre::Glass}}};
    const std::vector<int16_t> s = RenderSound(glass);
    auto magnitude = [&](double hz) {  // Goertzel over the steady middle of the note
        const double w = 2 * std::numbers::pi * hz / kSoundSampleRate;
        double s1 = 0, s2 = 0;
        // Skips the first and last quarter, where the attack and the ending would blur the
        // spectrum. The result grows with the number of samples, so only ratios of two magnitudes
        // mean anything.
        for (size_t i = s.size() / 4; i < 3 * s.size() / 4; ++i) {
            const double s0 = s[i] + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2);
    };
    EXPECT_LT(magnitude(2000) / magnitude(1000), 0.01);
    EXPECT_GT(magnitude(2760) / magnitude(1000), 0.1);
}

TEST(WavFile, EncodesTheCanonicalHeaderAndLittleEndianSamples)
{
    const std::string b = EncodeWav({0, 1000, -32767}, 44100);
    ASSERT_EQ(b.size(), 44u + 6u);
    EXPECT_EQ(CheckWavHeader(b), 3);
    // 1000 is 0x03e8 and is stored as e8 03; -32767 is 0x8001 and is stored as 01 80. The length
    // is given because the zero bytes would otherwise end the string.
    EXPECT_EQ(b.substr(44), std::string("\x00\x00\xe8\x03\x01\x80", 6));
}

TEST(WavFile, WritesAtomicallyAndReportsFailure)
{
    // The process id keeps test programs running at the same time apart. A leftover folder from an
    // earlier process with the same id is cleared first, as it would upset the count of entries
    // below.
    const fs::path dir = fs::temp_directory_path() / ("kob-sounds-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "a b.wav";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "first", &error)) << error;
    ASSERT_TRUE(WriteFileAtomically(file, "second", &error)) << error;
    EXPECT_EQ(ReadAll(file), "second");
    // Exactly one entry means that neither write left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A missing parent folder is an error; the writer does not create it.
    EXPECT_FALSE(WriteFileAtomically(dir / "missing" / "x.wav", "x", &error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

TEST(BuiltSounds, EveryEventHasItsFileInTheDataFolder)
{
    const fs::path folder = fs::path(KOB_TEST_BUILD_DIR) / "share" / "kobaltrine" / "Sounds";
    for (const SoundEvent& e : kSoundEvents) {
        SCOPED_TRACE(e.name);
        const std::string file = ShippedSoundFile(e);
        const std::string bytes = ReadAll(folder / file);
        ASSERT_GT(CheckWavHeader(bytes), 0) << (folder / file);
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
        EXPECT_TRUE(bytes == EncodeWav(RenderSound(*FindSoundRecipe(file)), kSoundSampleRate))
            << "stale file: " << file;
    }
}
