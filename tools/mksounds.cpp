// krmksounds: synthesises the game's four sounds as PCM .wav files.
//
//   krmksounds OUTDIR    writes crunch.wav, cheer.wav, boo.wav and taps.wav
//
// crunch: a missile strike (thump, blast, debris, rumble) that lasts about
// as long as a strike's animation. cheer: a crowd cheering and clapping.
// boo: a crowd booing. taps: the bugle call played when nobody wins.
// All are 22050 Hz, 16-bit, mono, made with a fixed random seed so every
// build writes the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

using Samples = std::vector<double>;

struct Dice {
  uint32_t state;
  uint32_t bits() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  double unit() { return (bits() >> 8) * (1.0 / 16777216.0); }  // 0 .. 1
  double noise() { return 2 * unit() - 1; }                     // -1 .. 1
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

// Second-order filter sections (the usual audio cookbook forms).
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void set(double b0n, double b1n, double b2n, double a0, double a1n, double a2n) {
    b0 = b0n / a0, b1 = b1n / a0, b2 = b2n / a0, a1 = a1n / a0, a2 = a2n / a0;
  }
  void bandpass(double freq, double q) {
    double w = kTau * freq / kRate, alpha = std::sin(w) / (2 * q);
    set(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
  }
  void lowpass(double freq, double q) {
    double w = kTau * freq / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
  void highpass(double freq, double q) {
    double w = kTau * freq / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
  double run(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

int samples_for(double seconds) { return int(seconds * kRate); }

// Attack, hold and release in seconds as a gain at time t.
double envelope(double t, double attack, double hold, double release) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  t -= attack;
  if (t < hold) return 1;
  t -= hold;
  return t < release ? 1 - t / release : 0;
}

void normalise(Samples &s, double peak) {
  double m = 0;
  for (double v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (double &v : s) v *= peak / m;
  // Short fades so no file starts or ends with a click.
  int fade = std::min<int>(int(s.size()) / 2, kRate / 100);
  for (int i = 0; i < fade; i++) {
    s[i] *= double(i) / fade;
    s[s.size() - 1 - i] *= double(i) / fade;
  }
}

// ---------------------------------------------------------------------------
// The sounds

// Thump, blast, crunching debris and a rumble dying away.
Samples crunch() {
  Dice d{0x5eed1u};
  Samples s(samples_for(2.2));
  Biquad rumble, rumble2, blast, debris_bp;
  rumble.lowpass(420, 0.8);
  rumble2.lowpass(240, 0.7);
  debris_bp.bandpass(1800, 0.8);
  double phase = 0;
  // Debris: short grains of filtered noise scattered over the first second.
  struct Grain {
    int start, length;
    double gain;
  };
  std::vector<Grain> grains;
  for (int i = 0; i < 70; i++) {
    double t = 0.03 + std::pow(d.unit(), 2.0) * 0.9;
    grains.push_back({samples_for(t), samples_for(d.range(0.004, 0.02)), d.range(0.2, 1.0) * (1.2 - t)});
  }
  for (size_t i = 0; i < s.size(); i++) {
    double t = double(i) / kRate;
    // The blast: noise whose brightness falls fast.
    blast.lowpass(std::max(150.0, 5000.0 * std::exp(-t * 6)), 0.8);
    double burst = blast.run(d.noise()) * envelope(t, 0.004, 0.03, 2.0) * std::exp(-t * 3.2);
    // The thump: a falling low tone.
    double f = 30 + 55 * std::exp(-t * 8);
    phase += kTau * f / kRate;
    double thump = std::sin(phase) * std::exp(-t * 5) * std::min(1.0, t / 0.003);
    double roll = rumble2.run(rumble.run(d.noise())) * std::exp(-t * 1.5) * std::min(1.0, t / 0.04) * 2.5;
    s[i] = 0.9 * burst + 0.8 * thump + roll;
  }
  for (const Grain &g : grains)
    for (int k = 0; k < g.length && g.start + k < int(s.size()); k++) {
      double e = std::exp(-4.0 * k / g.length);
      s[g.start + k] += 0.35 * g.gain * e * debris_bp.run(d.noise());
    }
  // Saturate the peaks, as a blast overloads any microphone: louder body.
  normalise(s, 1.0);
  for (double &v : s) v = std::tanh(3 * v);
  normalise(s, 0.9);
  return s;
}

// One voice of a crowd: a buzzing throat tone through three vowel formants,
// with its pitch following a contour.
struct Vowel {
  double f1, f2, f3;
};

void add_voice(Samples &s, Dice &d, double start, double length, double f0, double glide, const Vowel &v,
               double gain, double attack) {
  Biquad r1, r2, r3;
  r1.bandpass(v.f1 * d.range(0.92, 1.08), 5);
  r2.bandpass(v.f2 * d.range(0.92, 1.08), 7);
  r3.bandpass(v.f3 * d.range(0.95, 1.05), 9);
  double phase = 0, vib = d.range(4, 7), vib_phase = d.range(0, kTau);
  int first = samples_for(start), n = samples_for(length);
  for (int k = 0; k < n && first + k < int(s.size()); k++) {
    double t = double(k) / kRate, u = t / length;
    // glide > 0: the pitch rises then falls (a cheer); < 0: it sinks (a boo).
    double contour = glide > 0 ? 1 + glide * std::sin(M_PI * std::min(1.0, u * 1.4)) : 1 + glide * u;
    double f = f0 * contour * (1 + 0.015 * std::sin(kTau * vib * t + vib_phase)) * (1 + 0.004 * d.noise());
    phase += f / kRate;
    phase -= std::floor(phase);
    double source = 2 * phase - 1 + 0.15 * d.noise();  // sawtooth with breath
    double y = r1.run(source) * 1.0 + r2.run(source) * 0.6 + r3.run(source) * 0.25;
    s[first + k] += gain * y * envelope(t, attack, length - attack - 0.35, 0.35);
  }
}

// A crowd bed: broadband noise shaped like many distant voices.
void add_murmur(Samples &s, Dice &d, double lo, double hi, double gain, double swell_at, double fade_from) {
  Biquad hp, lp, mod;
  hp.highpass(lo, 0.7);
  lp.lowpass(hi, 0.7);
  mod.lowpass(6, 0.7);
  for (size_t i = 0; i < s.size(); i++) {
    double t = double(i) / kRate;
    double level = std::min(1.0, t / swell_at) * (t > fade_from ? std::max(0.0, 1 - (t - fade_from) / 0.8) : 1.0);
    double wobble = 1 + 6 * mod.run(d.noise());
    s[i] += gain * level * wobble * lp.run(hp.run(d.noise()));
  }
}

// Hand claps: short bright noise bursts.
void add_claps(Samples &s, Dice &d, int count, double from, double to, double gain) {
  for (int c = 0; c < count; c++) {
    Biquad bp;
    bp.bandpass(d.range(900, 2200), 1.5);
    int first = samples_for(d.range(from, to)), n = samples_for(0.03);
    double g = gain * d.range(0.4, 1.0);
    for (int k = 0; k < n && first + k < int(s.size()); k++)
      s[first + k] += g * std::exp(-k / (0.004 * kRate)) * bp.run(d.noise());
  }
}

Samples cheer() {
  Dice d{0xc4ee5u};
  Samples s(samples_for(3.6));
  const Vowel ah{800, 1250, 2600}, eh{600, 1900, 2600}, oo{350, 900, 2300};
  add_murmur(s, d, 400, 3200, 0.35, 0.3, 2.7);
  for (int i = 0; i < 46; i++) {
    bool high = d.unit() < 0.45;
    const Vowel &v = i % 3 == 0 ? ah : (i % 3 == 1 ? eh : oo);
    double f0 = high ? d.range(240, 420) : d.range(130, 230);
    double start = d.range(0.0, 1.6), length = d.range(0.7, 1.9);
    add_voice(s, d, start, length, f0, d.range(0.15, 0.45), v, d.range(0.5, 1.0), d.range(0.05, 0.15));
  }
  add_claps(s, d, 260, 0.2, 3.2, 1.6);
  normalise(s, 0.85);
  return s;
}

Samples boo() {
  Dice d{0xb00u};
  Samples s(samples_for(3.2));
  const Vowel oo{320, 800, 2250}, uh{450, 1000, 2400};
  add_murmur(s, d, 120, 900, 0.25, 0.4, 2.3);
  for (int i = 0; i < 40; i++) {
    bool high = d.unit() < 0.3;
    double f0 = high ? d.range(190, 280) : d.range(85, 150);
    double start = d.range(0.0, 0.7), length = d.range(1.6, 2.6);
    add_voice(s, d, start, length, f0, -d.range(0.05, 0.2), i % 4 == 0 ? uh : oo, d.range(0.5, 1.0),
              d.range(0.15, 0.35));
  }
  normalise(s, 0.85);
  return s;
}

// One bugle note: brass harmonics that brighten as the note opens, a little
// vibrato on held notes, and a soft tongued attack.
void add_bugle_note(Samples &s, double start, double length, double freq) {
  int first = samples_for(start), n = samples_for(length);
  double phase = 0;
  for (int k = 0; k < n && first + k < int(s.size()); k++) {
    double t = double(k) / kRate;
    double open = std::min(1.0, t / 0.08);
    double vib = length > 0.8 ? 0.006 * std::sin(kTau * 5 * t) * std::min(1.0, t / 0.6) : 0;
    phase += kTau * freq * (1 + vib) / kRate;
    double y = 0;
    for (int h = 1; h <= 8; h++) {
      double weight = std::pow(0.62, h - 1) * (h == 1 ? 1 : open);
      y += weight * std::sin(h * phase);
    }
    double release = std::min(0.12, length / 3);
    s[first + k] += 0.5 * y * envelope(t, 0.025, length - 0.025 - release, release) * (0.85 + 0.15 * open);
  }
}

// The call: eight phrases of three notes on the bugle's four notes
// (here sounding F4, B flat 4, D5, F5).
Samples taps() {
  const double G = 349.23, C = 466.16, E = 587.33, HG = 698.46;
  struct Phrase {
    double a, b, c, hold;
  };
  const Phrase phrases[] = {{G, G, C, 1.7}, {G, C, E, 1.7}, {G, C, E, 0.7}, {G, C, E, 0.7},
                            {G, C, E, 1.5}, {C, E, HG, 1.8}, {E, C, G, 1.6}, {G, G, C, 2.6}};
  double t = 0.1, total = 0.1;
  for (const Phrase &p : phrases) total += 0.45 + 0.18 + p.hold + 0.2;
  Samples s(samples_for(total + 0.5));
  for (const Phrase &p : phrases) {
    add_bugle_note(s, t, 0.42, p.a);
    t += 0.45;
    add_bugle_note(s, t, 0.16, p.b);
    t += 0.18;
    add_bugle_note(s, t, p.hold, p.c);
    t += p.hold + 0.2;
  }
  // A touch of echo, as out of doors.
  Samples dry = s;
  int delay = samples_for(0.23);
  for (size_t i = size_t(delay); i < s.size(); i++) s[i] += 0.25 * dry[i - delay];
  normalise(s, 0.8);
  return s;
}

// ---------------------------------------------------------------------------
// .wav output

void put16(std::vector<uint8_t> &out, int v) {
  out.push_back(uint8_t(v & 255));
  out.push_back(uint8_t((v >> 8) & 255));
}
void put32(std::vector<uint8_t> &out, uint32_t v) {
  put16(out, int(v & 0xFFFF));
  put16(out, int(v >> 16));
}

bool write_wav(const std::string &path, const Samples &s) {
  std::vector<uint8_t> out;
  uint32_t data = uint32_t(s.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put32(out, 36 + data);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, data);
  for (double v : s) put16(out, int(std::lround(std::clamp(v, -1.0, 1.0) * 32767)));
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: krmksounds OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  struct Job {
    const char *name;
    Samples (*make)();
  };
  const Job jobs[] = {{"crunch.wav", crunch}, {"cheer.wav", cheer}, {"boo.wav", boo}, {"taps.wav", taps}};
  int failures = 0;
  for (const Job &job : jobs)
    if (!write_wav(dir + "/" + job.name, job.make())) {
      std::fprintf(stderr, "krmksounds: cannot write %s/%s\n", dir.c_str(), job.name);
      failures++;
    }
  return failures ? 1 : 0;
}
