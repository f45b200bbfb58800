// Writes the sample game's sounds: short mono waves for steps, the hero,
// the cab and machines (hitching, spraying, mowing), the menu, the ambient loops, the barn's hum, a
// hedge's rustle and a fire's crackle, and three music tracks of 40 s and more
// in "Music" (Ogg Vorbis). Everything is made from sine tones and seeded noise,
// so every build writes the same files.
//
// Usage: make_sounds <game folder>
#include "tools/sounds/WaveFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using sounds::strPcm;

constexpr float TWO_PI = 6.28318530718f;
constexpr uint32_t EFFECT_RATE = 22050;
// The engine loop's rate: the vehicles' default base frequency plays it at pitch 1.
constexpr uint32_t ENGINE_RATE = 24000;

// Seeded noise, -1..1.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_State(seed) {}
    float Next()
    {
        m_State = m_State * 1664525u + 1013904223u;
        return static_cast<float>(m_State >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t m_State;
};

// A mono sound of `seconds`, each sample from f(t).
strPcm Mono(float seconds, const std::function<float(float)>& f, uint32_t rate = EFFECT_RATE)
{
    strPcm pcm;
    pcm.rate = rate;
    const size_t n = static_cast<size_t>(seconds * static_cast<float>(rate));
    pcm.samples.resize(n);
    for (size_t i = 0; i < n; ++i)
        pcm.samples[i] = f(static_cast<float>(i) / static_cast<float>(rate));
    return pcm;
}

float Sine(float hz, float t) { return std::sin(TWO_PI * hz * t); }
float Decay(float t, float rate) { return std::exp(-t * rate); }
// A short fade in and out so that one-shots do not click.
float Edges(float t, float length, float edge = 0.005f)
{
    return std::fmin(1.0f, std::fmin(t / edge, (length - t) / edge));
}

// A noise burst through a one-pole low-pass: a footstep, a thud, rain.
strPcm Burst(float seconds, uint32_t seed, float smoothing, float decay, float level)
{
    Noise noise(seed);
    float low = 0.0f;
    return Mono(seconds, [&](float t) {
        low += (noise.Next() - low) * smoothing;
        return low * level * Decay(t, decay) * Edges(t, seconds);
    });
}

strPcm Step(const char* kind, int foot, int n)
{
    const uint32_t seed = static_cast<uint32_t>(n * 7 + foot * 131 + kind[0]);
    if (kind[0] == 'w') {   // water: a soft splash with a falling chirp
        Noise noise(seed);
        float low = 0.0f;
        return Mono(0.25f, [&](float t) {
            low += (noise.Next() - low) * 0.2f;
            return (0.5f * low + 0.2f * Sine(900.0f - 1500.0f * t, t)) * Decay(t, 14.0f) * Edges(t, 0.25f);
        });
    }
    if (kind[0] == 'm') {   // metal: a knock with two ringing partials
        Noise noise(seed);
        const float ring = 700.0f + 40.0f * static_cast<float>(n);
        return Mono(0.3f, [&](float t) {
            return (0.3f * noise.Next() * Decay(t, 60.0f) +
                    0.4f * (Sine(ring, t) + 0.5f * Sine(ring * 2.76f, t)) * Decay(t, 12.0f)) *
                   Edges(t, 0.3f);
        });
    }
    return Burst(0.12f, seed, 0.35f + 0.03f * static_cast<float>(n), 35.0f, 0.9f);   // concrete
}

// A vowel-like voice: harmonics of a gliding pitch under a hump.
strPcm Voice(float seconds, float fromHz, float toHz)
{
    float phase = 0.0f;
    return Mono(seconds, [&, seconds](float t) {
        const float hz = fromHz + (toHz - fromHz) * t / seconds;
        phase += TWO_PI * hz / static_cast<float>(EFFECT_RATE);
        float v = 0.0f;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(phase * static_cast<float>(h)) / static_cast<float>(h * h) * (h == 3 ? 2.0f : 1.0f);
        return 0.5f * v * std::sin(3.14159f * t / seconds);
    });
}

strPcm Tone(float seconds, float hz, float level, float decay = 0.0f)
{
    return Mono(seconds, [=](float t) { return level * Sine(hz, t) * Decay(t, decay) * Edges(t, seconds); });
}

// The engine loop: a firing rumble whose period divides the loop exactly.
strPcm EngineLoop()
{
    Noise noise(77);
    return Mono(0.5f, [&](float t) {
        const float fire = 40.0f;   // 20 cycles in 0.5 s
        float v = 0.0f;
        for (int h = 1; h <= 8; ++h)
            v += Sine(fire * static_cast<float>(h), t) / static_cast<float>(h);
        return 0.35f * v + 0.05f * noise.Next();
    }, ENGINE_RATE);
}

// The pickup's engine: a smoother, busier four-cylinder hum (60 Hz firing,
// 30 whole cycles in 0.5 s) at the effects' rate; the traffic plays it from
// 10,000 Hz standing to 40,000 Hz at 10 m/s.
strPcm CarEngineLoop()
{
    Noise noise(78);
    return Mono(0.5f, [&](float t) {
        const float fire = 60.0f;
        float v = 0.0f;
        for (int h = 1; h <= 6; ++h)
            v += Sine(fire * static_cast<float>(h), t) / static_cast<float>(h * h);
        return 0.45f * v + 0.15f * Sine(fire * 0.5f, t) + 0.02f * noise.Next();
    });
}

// The barn's hum: 100 Hz mains with its harmonics, 100 whole cycles.
strPcm Hum()
{
    return Mono(1.0f, [](float t) {
        return 0.5f * Sine(100.0f, t) + 0.25f * Sine(200.0f, t) + 0.12f * Sine(300.0f, t);
    });
}

// Ambient loops, two seconds each.
strPcm Rain(bool heavy)
{
    Noise noise(heavy ? 11 : 12);
    Noise drops(heavy ? 13 : 14);
    float low = 0.0f, drop = 0.0f;
    return Mono(2.0f, [&](float) {
        low += (noise.Next() - low) * (heavy ? 0.6f : 0.3f);
        if (drops.Next() > (heavy ? 0.995f : 0.999f))
            drop = 0.6f;
        drop *= 0.995f;
        return (heavy ? 0.45f : 0.15f) * low + drop * noise.Next();
    });
}

strPcm Birds()
{
    Noise noise(21);
    float low = 0.0f;
    return Mono(2.0f, [&](float t) {
        low += (noise.Next() - low) * 0.05f;
        const float chirp = std::fmod(t, 0.5f);
        const float bird = chirp < 0.12f ? Sine(3000.0f + 8000.0f * chirp, t) * std::sin(3.14159f * chirp / 0.12f) : 0.0f;
        return 0.2f * low + 0.25f * bird;
    });
}

strPcm Crickets()
{
    return Mono(2.0f, [](float t) {
        const float pulse = std::fmod(t, 0.25f) < 0.08f ? 1.0f : 0.0f;
        return 0.2f * Sine(4400.0f, t) * Sine(30.0f, t) * pulse;
    });
}

// Leaves of a hedge brushed by a vehicle: bright noise (the noise less its
// low part) in four overlapping swishes.
strPcm Rustle()
{
    constexpr float LENGTH = 0.6f;
    Noise noise(71);
    float low = 0.0f;
    return Mono(LENGTH, [&](float t) {
        const float n = noise.Next();
        low += (n - low) * 0.15f;
        float swish = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float start = 0.12f * static_cast<float>(k);
            if (t >= start)
                swish += std::sin(3.14159f * std::fmin(1.0f, (t - start) / 0.2f)) * Decay(t - start, 6.0f);
        }
        return 0.5f * (n - low) * swish * Edges(t, LENGTH);
    });
}

// A crackling fire, a two-second loop: the low roar of the flames (noise
// through a slow low-pass, its level swelling with a whole number of cycles
// per loop) and seeded crackles, short bright clicks with a fast decay. The
// crackles ring out before the loop's end and both ends meet at silence, so
// it joins without a click.
strPcm FireLoop()
{
    constexpr float LENGTH = 2.0f;
    Noise roar(61);
    Noise crackles(62);
    Noise snaps(63);
    float low = 0.0f, lower = 0.0f;
    float crackle = 0.0f, crackleLevel = 0.0f;
    return Mono(LENGTH, [&](float t) {
        low += (roar.Next() - low) * 0.08f;
        lower += (low - lower) * 0.05f;
        const float swell = 0.75f + 0.25f * Sine(1.5f, t) * Sine(0.5f, t);
        // A new crackle now and then, not in the last 0.15 s of the loop.
        if (t < LENGTH - 0.15f && crackles.Next() > 0.9992f)
            crackleLevel = 0.35f + 0.45f * (0.5f + 0.5f * crackles.Next());
        crackleLevel *= 0.985f;
        crackle = snaps.Next() * crackleLevel;
        return (3.5f * lower * swell + 0.6f * crackle) * Edges(t, LENGTH, 0.01f);
    });
}

// A short tune over a held chord, at the track's rate and channels.
strPcm Track(uint32_t rate, uint16_t channels, float seconds, float root)
{
    strPcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    const size_t frames = static_cast<size_t>(seconds * static_cast<float>(rate));
    pcm.samples.resize(frames * channels);
    // A slow I-IV-V-I round, two seconds a chord, with a melody of eighth
    // notes over the chord's tones that changes every round.
    const float chords[] = {1.0f, 4.0f / 3.0f, 1.5f, 1.0f};
    const float tones[] = {1.0f, 1.25f, 1.5f, 2.0f};
    const int patterns[][8] = {{0, 1, 2, 3, 2, 1, 0, 1}, {0, 2, 1, 3, 0, 2, 1, 2}, {3, 2, 1, 0, 1, 2, 3, 2}};
    constexpr float CHORD_SECONDS = 2.0f;
    constexpr float NOTE_SECONDS = 0.25f;
    for (size_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const size_t bar = static_cast<size_t>(t / CHORD_SECONDS);
        const float chord = root * chords[bar % 4];
        const int* pattern = patterns[(bar / 4) % 3];
        const size_t note = static_cast<size_t>(std::fmod(t, CHORD_SECONDS) / NOTE_SECONDS) % 8;
        const float inNote = std::fmod(t, NOTE_SECONDS);
        const float melody = 0.3f * Sine(chord * 2.0f * tones[pattern[note]], t) * Decay(inNote, 6.0f);
        const float pad = 0.15f * (Sine(chord, t) + Sine(chord * 1.5f, t));
        // A second's fade in and out.
        const float fade = std::fmin(1.0f, std::fmin(t, seconds - t));
        for (uint16_t c = 0; c < channels; ++c)
            pcm.samples[i * channels + c] = fade * (channels == 2 && c == 1 ? pad + 0.7f * melody : pad + melody);
    }
    return pcm;
}

// A hitch closing: a heavy metal clunk (a low knock and a ringing partial)
// after a short scrape.
strPcm HitchClunk(float seconds, float ring, uint32_t seed, float scrape)
{
    Noise noise(seed);
    float low = 0.0f;
    return Mono(seconds, [&, seconds](float t) {
        low += (noise.Next() - low) * 0.3f;
        const float s = t < scrape ? 0.25f * low * std::sin(3.14159f * t / scrape) : 0.0f;
        const float k = t >= scrape ? t - scrape : 0.0f;
        const float knock = t >= scrape ? (0.6f * noise.Next() * Decay(k, 70.0f) +
                                           0.5f * Sine(ring, k) * Decay(k, 14.0f) + 0.4f * Sine(90.0f, k) * Decay(k, 20.0f))
                                        : 0.0f;
        return (s + knock) * Edges(t, seconds);
    });
}

// Machine loops, two seconds each: a sprayer's hiss over its pump, a rotary
// mower's blade whine, and a tractor's mower chattering through the grass.
strPcm SprayingLoop()
{
    Noise noise(81);
    float low = 0.0f;
    return Mono(2.0f, [&](float t) {
        const float n = noise.Next();
        low += (n - low) * 0.1f;
        return 0.35f * (n - low) + 0.15f * Sine(50.0f, t) * (0.5f + 0.5f * Sine(5.0f, t));
    });
}

strPcm RotaryMowerLoop()
{
    Noise noise(82);
    return Mono(2.0f, [&](float t) {
        float v = 0.0f;
        for (int h = 1; h <= 5; ++h)
            v += Sine(150.0f * static_cast<float>(h), t) / static_cast<float>(h);
        return 0.3f * v + 0.08f * noise.Next();
    });
}

strPcm TractorMowingLoop()
{
    Noise noise(83);
    float low = 0.0f;
    return Mono(2.0f, [&](float t) {
        low += (noise.Next() - low) * 0.25f;
        const float chatter = 0.5f + 0.5f * Sine(25.0f, t);
        return 0.4f * low * chatter + 0.2f * Sine(40.0f, t) + 0.1f * Sine(80.0f, t);
    });
}

// The crop duster's engine: a radial's drone with the propeller's beat
// (loop of one second, every partial whole cycles in it).
strPcm PlaneLoop()
{
    Noise noise(84);
    float low = 0.0f;
    return Mono(1.0f, [&](float t) {
        low += (noise.Next() - low) * 0.2f;
        float v = 0.0f;
        for (int h = 1; h <= 6; ++h)
            v += Sine(60.0f * static_cast<float>(h), t) / static_cast<float>(h);
        const float beat = 0.75f + 0.25f * Sine(30.0f, t);
        return 0.3f * v * beat + 0.15f * low;
    });
}

// A chainsaw burst cutting a trunk: its two-stroke whine rising and falling
// through the wood over noise, a different pitch and length each.
strPcm SawBurst(int n)
{
    Noise noise(90u + static_cast<uint32_t>(n));
    const float seconds = 0.6f + 0.1f * static_cast<float>(n);
    const float hz = 110.0f + 12.0f * static_cast<float>(n);
    float phase = 0.0f;
    return Mono(seconds, [&, seconds, hz](float t) {
        const float load = 0.85f + 0.15f * Sine(3.0f, t);
        phase += hz * load / static_cast<float>(EFFECT_RATE);
        phase -= std::floor(phase);
        const float saw = 2.0f * phase - 1.0f;
        return (0.35f * saw + 0.2f * noise.Next()) * Edges(t, seconds, 0.03f);
    });
}

bool g_Ok = true;

void Wave(const fs::path& game, const std::string& path, const strPcm& pcm)
{
    const fs::path file = game / path;
    fs::create_directories(file.parent_path());
    if (!sounds::WriteWave(file.string(), pcm)) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", file.string().c_str());
        g_Ok = false;
    }
}

void Music(const fs::path& game, const std::string& name, const strPcm& pcm)
{
    const fs::path file = game / "Music" / name;
    fs::create_directories(file.parent_path());
    if (!sounds::WriteOgg(file.string(), pcm, 0.2f)) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", file.string().c_str());
        g_Ok = false;
    }
}

} // namespace

// The farm animals' calls, five of each kind, each a little different: a
// cow's low moo with a slow vibrato, a hen's run of clucks, a duck's nasal
// quacks.
strPcm Moo(int n)
{
    const float length = 1.0f + 0.15f * static_cast<float>(n);
    const float pitch = 95.0f + 8.0f * static_cast<float>(n);
    return Mono(length, [=](float t) {
        const float bend = pitch * (1.0f + 0.25f * std::sin(TWO_PI * 0.7f * t / length));
        const float voice = Sine(bend, t) + 0.5f * Sine(2.0f * bend, t) + 0.25f * Sine(3.0f * bend, t);
        const float swell = std::sin(3.14159265f * t / length);
        return 0.3f * voice * swell * (1.0f + 0.1f * Sine(5.0f, t)) * Edges(t, length);
    });
}

strPcm Cluck(int n)
{
    const int clucks = 2 + n % 3;
    const float gap = 0.16f + 0.02f * static_cast<float>(n);
    const float length = gap * static_cast<float>(clucks) + 0.1f;
    return Mono(length, [=](float t) {
        const float at = std::fmod(t, gap);
        if (t > gap * static_cast<float>(clucks) || at > 0.08f)
            return 0.0f;
        const float hz = 620.0f + 40.0f * static_cast<float>(n) - 1500.0f * at;
        return 0.4f * (Sine(hz, t) + 0.4f * Sine(2.3f * hz, t)) * Decay(at, 40.0f) * Edges(t, length);
    });
}

strPcm Quack(int n)
{
    const int quacks = 1 + n % 3;
    const float gap = 0.3f;
    const float length = gap * static_cast<float>(quacks) + 0.05f;
    return Mono(length, [=](float t) {
        const float at = std::fmod(t, gap);
        if (t > gap * static_cast<float>(quacks) || at > 0.22f)
            return 0.0f;
        const float hz = 260.0f + 15.0f * static_cast<float>(n) - 200.0f * at;
        float buzz = 0.0f;
        for (int h = 1; h <= 6; ++h)
            buzz += Sine(hz * static_cast<float>(h), t) / static_cast<float>(h);
        return 0.3f * buzz * std::sin(3.14159265f * at / 0.22f) * Edges(t, length);
    });
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <game folder>\n");
        return 2;
    }
    const fs::path game = argv[1];

    for (int n = 1; n <= 5; ++n) {
        Wave(game, "sounds/steps/concreteL" + std::to_string(n) + ".wav", Step("concrete", 0, n));
        Wave(game, "sounds/steps/concreteR" + std::to_string(n) + ".wav", Step("concrete", 1, n));
        Wave(game, "sounds/steps/metall" + std::to_string(n) + ".wav", Step("metal", 0, n));
        Wave(game, "sounds/steps/metalr" + std::to_string(n) + ".wav", Step("metal", 1, n));
    }
    for (int n = 1; n <= 2; ++n) {
        Wave(game, "sounds/steps/waterL" + std::to_string(n) + ".wav", Step("water", 0, n));
        Wave(game, "sounds/steps/waterR" + std::to_string(n) + ".wav", Step("water", 1, n));
    }

    Wave(game, "sounds/steps/krzak.wav", Rustle());

    Wave(game, "sounds/hero/skok.wav", Burst(0.15f, 31, 0.15f, 20.0f, 1.0f));
    Wave(game, "sounds/hero/spad.wav", Mono(0.3f, [](float t) {
             return 0.8f * Sine(70.0f - 60.0f * t, t) * Decay(t, 12.0f) * Edges(t, 0.3f);
         }));
    for (int n = 0; n <= 2; ++n)
        Wave(game, "voices/Hero/hero0jump" + std::to_string(n) + ".wav",
             Voice(0.3f, 180.0f + 15.0f * static_cast<float>(n), 260.0f));
    for (int n = 0; n <= 3; ++n)
        Wave(game, "voices/Hero/hero0fall" + std::to_string(n) + ".wav",
             Voice(0.45f, 240.0f + 10.0f * static_cast<float>(n), 150.0f));

    Wave(game, "sounds/door_open.wav", Burst(0.35f, 41, 0.08f, 8.0f, 1.0f));
    Wave(game, "sounds/door_close.wav", Burst(0.25f, 42, 0.12f, 25.0f, 1.0f));
    Wave(game, "sounds/zmiana_biegu_04c.wav", Step("metal", 0, 4));
    Wave(game, "sounds/zmiana_biegu_05c.wav", Step("metal", 1, 5));
    Wave(game, "sounds/reverse_beep.wav", Tone(0.3f, 1000.0f, 0.5f));
    Wave(game, "sounds/hot.wav", Burst(0.4f, 43, 0.9f, 6.0f, 0.4f));
    const strPcm start = Mono(1.0f, [](float t) {
        return 0.5f * Sine(30.0f + 30.0f * t, t) * std::fmin(1.0f, t * 4.0f) * Edges(t, 1.0f);
    });
    Wave(game, "sounds/engine_start.wav", start);
    Wave(game, "sounds/engine_start01.wav", start);
    Wave(game, "sounds/horn1.wav", Mono(0.8f, [](float t) {
             return 0.3f * (Sine(400.0f, t) + Sine(500.0f, t)) * Edges(t, 0.8f, 0.02f);
         }));
    Wave(game, "sounds/combine_mowing.wav", Rain(true));
    Wave(game, "sounds/engine_idle02.wav", EngineLoop());
    Wave(game, "sounds/engine_idle03.wav", CarEngineLoop());
    Wave(game, "sounds/hum.wav", Hum());
    Wave(game, "sounds/attach_machine.wav", HitchClunk(0.6f, 420.0f, 51, 0.15f));
    Wave(game, "sounds/attach_fwd.wav", HitchClunk(0.4f, 640.0f, 52, 0.08f));
    Wave(game, "sounds/attach_bck.wav", HitchClunk(0.4f, 520.0f, 53, 0.05f));
    Wave(game, "sounds/spraying.wav", SprayingLoop());
    Wave(game, "sounds/rotary_lawn_mower.wav", RotaryMowerLoop());
    Wave(game, "sounds/tractor_mowing.wav", TractorMowingLoop());
    Wave(game, "sounds/plane.wav", PlaneLoop());
    for (int n = 1; n <= 5; ++n)
        Wave(game, "sounds/saw_middle00" + std::to_string(n) + ".wav", SawBurst(n));

    Wave(game, "sounds/special/ogien.wav", FireLoop());
    Wave(game, "sounds/special/menu.wav", Tone(0.03f, 2000.0f, 0.5f, 80.0f));
    Wave(game, "sounds/special/new_task.wav", Mono(0.6f, [](float t) {
             return 0.4f * (t < 0.2f ? Sine(880.0f, t) : Sine(1320.0f, t)) * Decay(std::fmod(t, 0.2f), 5.0f) *
                    Edges(t, 0.6f);
         }));

    for (int n = 1; n <= 5; ++n) {
        Wave(game, "sounds/animals/cow" + std::to_string(n) + ".wav", Moo(n));
        Wave(game, "sounds/animals/hen" + std::to_string(n) + ".wav", Cluck(n));
        Wave(game, "sounds/animals/duck" + std::to_string(n) + ".wav", Quack(n));
    }

    Wave(game, "sounds/ambient/HeavyRain.wav", Rain(true));
    Wave(game, "sounds/ambient/LightRain.wav", Rain(false));
    Wave(game, "sounds/ambient/afternoon_ambience.wav", Birds());
    Wave(game, "sounds/ambient/ambient_night.wav", Crickets());

    // Tracks of 40 s and more: the music plays one to its end, then the next.
    Music(game, "track1.ogg", Track(44100, 2, 48.0f, 220.0f));
    Music(game, "track2.ogg", Track(44100, 1, 40.0f, 196.0f));
    Music(game, "track3.ogg", Track(48000, 2, 44.0f, 247.0f));
    return g_Ok ? 0 : 1;
}
