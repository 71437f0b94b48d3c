// Synthesises the game's six sound effects by plain sample synthesis and writes them as
// RIFF WAVE files, 16-bit PCM. Deterministic: the same files on every run.
//
//   1-4  footsteps, mono 22050 Hz, 0.32 / 0.27 / 0.23 / 0.23 s
//   5    win fanfare, stereo 44100 Hz, 6.5 s
//   6    menu chime, mono 22050 Hz, 0.82 s

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Shared by every oscillator, fade and pan law below; all angles are in radians.
constexpr double kPi = 3.14159265358979323846;

// A small fixed-seed noise source (xorshift32), so every run gives the same files.
struct Noise {
    // Must start non-zero, as every seed passed in here is; the shift-xor steps then never reach
    // zero, so the sequence never sticks.
    uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing the 32-bit state by 2^31 gives [0, 2), so the result lies in [-1, 1): white
        // noise centred on zero.
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

using Channel = std::vector<double>;

std::size_t framesOf(double seconds, int rate) {
    // Rounds to the nearest frame, e.g. 0.32 s at 22050 Hz is 7056 frames and 6.5 s at 44100 Hz is
    // 286650.
    return static_cast<std::size_t>(std::lround(seconds * rate));
}

// Scales all channels together so the loudest sample is at peak, then fades the ends so the
// sound starts and stops at silence.
void finish(std::vector<Channel>& channels, double peak, double fadeIn, double fadeOut, int rate) {
    // The peak is taken over all channels together, so one scale factor keeps the stereo balance
    // of the fanfare.
    double top = 0;
    for (const auto& c : channels)
        for (double s : c)
            top = std::max(top, std::fabs(s));
    // A silent buffer gets factor 0 and stays silent.
    const double k = top > 0 ? peak / top : 0;
    const std::size_t in = framesOf(fadeIn, rate);
    const std::size_t out = framesOf(fadeOut, rate);
    for (auto& c : channels) {
        const std::size_t n = c.size();
        for (std::size_t i = 0; i < n; ++i) {
            double g = k;
            if (i < in)
                g *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(in));
            if (i + out >= n)
                g *= 0.5 - 0.5 * std::cos(kPi * double(n - 1 - i) / double(out));
            c[i] *= g;
        }
        // Makes both end samples exact zeros even when a fade rounds to zero frames, in which case
        // its branch above never runs.
        c.back() = 0;
        c.front() = 0;
    }
}

void put16(std::ofstream& f, uint16_t v) {
    // Little-endian byte order, as RIFF requires.
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    f.write(b, 2);
}
void put32(std::ofstream& f, uint32_t v) {
    // Low half first, so the 32 bits are little-endian as well.
    put16(f, uint16_t(v & 0xFFFF));
    put16(f, uint16_t(v >> 16));
}

bool writeWav(const std::string& path, const std::vector<Channel>& channels, int rate) {
    std::ofstream f(path, std::ios::binary);
    if (!f)
        return false;
    const uint16_t nch = uint16_t(channels.size());
    const uint32_t frames = uint32_t(channels[0].size());
    // Two bytes per sample per channel; footstep 1 is 7056 mono frames, so 14112 data bytes and a
    // RIFF size of 14148.
    const uint32_t dataBytes = frames * nch * 2;
    f.write("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE", the 24-byte fmt chunk, the 8-byte
    // data header and the samples.
    put32(f, 36 + dataBytes);
    f.write("WAVE", 4);
    f.write("fmt ", 4);
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, nch);
    put32(f, uint32_t(rate));
    // Byte rate, then block align: the bytes of one second and of one frame.
    put32(f, uint32_t(rate) * nch * 2);
    put16(f, uint16_t(nch * 2));
    put16(f, 16);
    f.write("data", 4);
    put32(f, dataBytes);
    // Frames are written interleaved, each channel's sample in turn, so the stereo file is left,
    // right, left, right.
    for (uint32_t i = 0; i < frames; ++i)
        for (const auto& c : channels) {
            const double s = std::clamp(c[i], -1.0, 1.0);
            // Clamped to [-1, 1] and scaled to ±32767; the int16 cast keeps the two's-complement
            // bits that put16 then writes.
            put16(f, uint16_t(int16_t(std::lround(s * 32767.0))));
        }
    return bool(f);
}

// One footfall: a low, falling thump for the heel, a short filtered scuff of grit, and a
// softer second tap for the toe.
struct Step {
    double seconds;
    double thumpHz;
    double scuffCutoffHz;
    double toeDelay;
    double toeLevel;
    uint32_t seed;
};

// Both taps are summed into one buffer, and each runs on to the buffer's end, so the toe rings
// over the heel's tail.
Channel footstep(const Step& p, int rate) {
    Channel out(framesOf(p.seconds, rate), 0.0);
    // One noise stream serves both taps, so the heel consumes values before the toe; swapping the
    // two calls would change the output.
    Noise noise{p.seed};
    auto hit = [&](double start, double level, double hz) {
        double phase = 0, lp1 = 0, lp2 = 0;
        // One-pole low-pass coefficient for the cutoff: at 1400 Hz and 22050 Hz it is about 0.33;
        // two poles in series steepen the slope.
        const double a = 1.0 - std::exp(-2.0 * kPi * p.scuffCutoffHz / rate);
        for (std::size_t i = framesOf(start, rate); i < out.size(); ++i) {
            const double t = double(i) / rate - start;
            const double attack = std::min(1.0, t / 0.003);
            // The pitch starts at 1.8 times hz and settles to hz with a 12 ms time constant, which
            // makes the falling thump.
            const double f = hz * (1.0 + 0.8 * std::exp(-t / 0.012));
            // Phase is accumulated, not computed as hz*t, so the sweeping frequency stays
            // continuous.
            phase += 2.0 * kPi * f / rate;
            const double thump = std::sin(phase) * std::exp(-t / 0.035);
            lp1 += a * (noise.next() - lp1);
            lp2 += a * (lp1 - lp2);
            const double scuff = lp2 * 2.2 * std::exp(-t / 0.022);
            out[i] += level * attack * (0.9 * thump + scuff);
        }
    };
    hit(0.004, 1.0, p.thumpHz);
    // The toe sounds 1.35 times higher than the heel, e.g. 95 Hz gives 128.25 Hz, at the Step's
    // toeLevel.
    hit(p.toeDelay, p.toeLevel, p.thumpHz * 1.35);
    return out;
}

// A brass-like tone: harmonics that brighten with the attack, a gentle vibrato.
void brassNote(Channel& left, Channel& right, int rate, double start, double length, double hz,
               double level, double pan) {
    const std::size_t from = framesOf(start, rate);
    // The note runs 0.25 s past its length for the release tail, but never past the buffer.
    const std::size_t to = std::min(left.size(), framesOf(start + length + 0.25, rate));
    const double gl = level * std::cos((pan + 1) * kPi / 4);
    // Equal-power pan: -1 is all left, 0 puts cos(π/4), about 0.707, of the level on each side, +1
    // is all right.
    const double gr = level * std::sin((pan + 1) * kPi / 4);
    double phase = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double t = double(i - from) / rate;
        double env = std::min(1.0, t / 0.02);
        // After a 20 ms linear attack the level sags from 1.0 to 0.75 with a 120 ms time constant.
        env *= 0.75 + 0.25 * std::exp(-t / 0.12);
        if (t > length)
            env *= std::exp(-(t - length) / 0.07);
        // A 0.4 % vibrato at 5.2 Hz, faded in over the first 0.4 s so the attack starts at a
        // steady pitch.
        const double vib = 1.0 + 0.004 * std::sin(2 * kPi * 5.2 * t) * std::min(1.0, t / 0.4);
        phase += 2 * kPi * hz * vib / rate;
        const double bright = 0.35 + 0.65 * std::min(1.0, t / 0.05);
        double s = 0;
        for (int h = 1; h <= 8; ++h)
            s += std::sin(h * phase) * std::pow(bright, h - 1) / h;
        left[i] += gl * env * s;
        right[i] += gr * env * s;
    }
}

// A soft bell: a few inharmonic partials that die away at their own rates.
void bell(Channel& out, int rate, double start, double hz, double level) {
    static const double ratio[] = {1.0, 2.01, 2.76, 4.07};
    static const double amp[] = {1.0, 0.35, 0.22, 0.08};
    static const double decay[] = {0.32, 0.16, 0.10, 0.06};
    const std::size_t from = framesOf(start, rate);
    // Runs to the end of the buffer; the partials' decays, not a length, end the note.
    for (std::size_t i = from; i < out.size(); ++i) {
        const double t = double(i - from) / rate;
        const double attack = std::min(1.0, t / 0.004);
        double s = 0;
        for (int k = 0; k < 4; ++k)
            s += amp[k] * std::exp(-t / decay[k]) * std::sin(2 * kPi * hz * ratio[k] * t);
        out[i] += level * attack * s;
    }
}

// A light room: four feedback combs per side, mixed in quietly.
void room(Channel& left, Channel& right, int rate, double wet) {
    // Copies of the dry signal, so each comb reads the unreverberated input while echoes are added
    // into left and right.
    const Channel dryL = left, dryR = right;
    const double delaysL[] = {0.0297, 0.0371, 0.0411, 0.0437};
    const double delaysR[] = {0.0313, 0.0359, 0.0427, 0.0451};
    auto combs = [&](const Channel& dry, Channel& out, const double* delays) {
        for (int k = 0; k < 4; ++k) {
            const std::size_t d = framesOf(delays[k], rate);
            Channel buf(dry.size(), 0.0);
            for (std::size_t i = 0; i < dry.size(); ++i)
                buf[i] = dry[i] + (i >= d ? 0.78 * buf[i - d] : 0.0);
            for (std::size_t i = 0; i < dry.size(); ++i)
                out[i] += wet * 0.25 * (buf[i] - dry[i]);
        }
    };
    combs(dryL, left, delaysL);
    combs(dryR, right, delaysR);
}

double noteHz(int midi) {
    // Equal temperament with MIDI 69 at 440 Hz: 81 gives 880 Hz and 48 about 130.8 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<Channel> fanfare() {
    constexpr int rate = 44100;
    Channel left(framesOf(6.5, rate), 0.0), right(left.size(), 0.0);
    struct Note {
        double start, length;
        int midi;
        double level, pan;
    };
    // A rising call, an answer, then a held C major chord over a bass that steps home.
    const Note notes[] = {
        {0.00, 0.14, 67, 0.8, -0.3},  {0.16, 0.14, 72, 0.8, -0.1},  {0.32, 0.14, 76, 0.8, 0.1},
        {0.48, 0.42, 79, 0.9, 0.3},   {0.96, 0.14, 76, 0.7, 0.1},   {1.12, 0.14, 79, 0.7, 0.2},
        {1.28, 0.60, 84, 0.9, 0.0},   {2.00, 0.22, 77, 0.6, -0.3},  {2.24, 0.22, 81, 0.6, 0.3},
        {2.48, 0.50, 79, 0.7, 0.0},   {3.10, 2.30, 72, 0.55, -0.4}, {3.10, 2.30, 76, 0.55, 0.4},
        {3.10, 2.30, 79, 0.55, -0.1}, {3.10, 2.30, 84, 0.6, 0.1},   {3.10, 2.30, 48, 0.5, 0.0},
        {2.00, 1.00, 53, 0.45, 0.0},  {0.00, 1.90, 48, 0.45, 0.0},
    };
    // Notes are summed, so their order in the table does not change the result.
    for (const Note& n : notes)
        brassNote(left, right, rate, n.start, n.length, noteHz(n.midi), n.level, n.pan);
    // A sparkle of bells on the final chord.
    Channel sparkle(left.size(), 0.0);
    const int bells[] = {96, 100, 103, 108};
    for (int i = 0; i < 4; ++i)
        bell(sparkle, rate, 3.10 + 0.09 * i, noteHz(bells[i]), 0.25);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // The smaller left gain sets the sparkle slightly to the right.
        left[i] += sparkle[i] * 0.8;
        right[i] += sparkle[i] * 1.0;
    }
    room(left, right, rate, 0.35);
    std::vector<Channel> out{left, right};
    // The room runs before finish, so normalising to 0.7 counts the echoes too.
    finish(out, 0.7, 0.004, 0.9, rate);
    return out;
}

std::vector<Channel> chime() {
    constexpr int rate = 22050;
    Channel out(framesOf(0.82, rate), 0.0);
    // The second bell enters 108 ms after the first, while the first is still ringing.
    bell(out, rate, 0.002, noteHz(81), 0.8); // A5
    bell(out, rate, 0.110, noteHz(88), 0.6); // E6
    std::vector<Channel> c{out};
    finish(c, 0.35, 0.003, 0.25, rate);
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder for 1.wav .. 6.wav>\n", argv[0]);
        // Exit 2 for bad usage, 1 when any file failed, 0 otherwise.
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    constexpr int stepRate = 22050;
    const Step steps[] = {
        {0.32, 95, 1400, 0.085, 0.45, 0x1234567u},
        {0.27, 120, 1900, 0.070, 0.40, 0x2345678u},
        {0.23, 105, 1100, 0.060, 0.50, 0x3456789u},
        {0.23, 135, 2400, 0.055, 0.35, 0x456789Au},
    };
    bool ok = true;
    // Each footstep is normalised on its own to a 0.5 peak.
    for (int i = 0; i < 4; ++i) {
        std::vector<Channel> c{footstep(steps[i], stepRate)};
        finish(c, 0.5, 0.002, 0.03, stepRate);
        // `&=` keeps writing the remaining files after one fails; only the final status reports
        // the failure.
        ok &= writeWav(dir + std::to_string(i + 1) + ".wav", c, stepRate);
    }
    ok &= writeWav(dir + "5.wav", fanfare(), 44100);
    ok &= writeWav(dir + "6.wav", chime(), 22050);
    if (!ok) {
        std::fprintf(stderr, "gen_sounds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
