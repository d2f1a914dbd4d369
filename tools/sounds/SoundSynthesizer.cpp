#include "SoundSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

#include "geometry/Constants.h"
#include "geometry/Random.h"

namespace brakkafell {

namespace {

// Only +, -, *, /, sqrt and floor below: IEEE rounds each of them exactly the
// same way everywhere, which keeps the committed files reproducible. Sine and
// the exponential are our own series for that reason.

constexpr double RATE = SoundSynthesizer::SAMPLE_RATE;
constexpr double LN2 = 0.6931471805599453;
constexpr double HALF_PI = PI / 2;
// Middle of the 8-bit unsigned range: silence.
constexpr int SILENCE = 128;

// Taylor series on [0, pi/2]; seven terms leave an error below 1e-9.
double quarterSin(double x) {
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 7; ++n) {
    term *= -x2 / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}

double quarterCos(double x) {
  const double x2 = x * x;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 7; ++n) {
    term *= -x2 / ((2.0 * n - 1.0) * (2.0 * n));
    sum += term;
  }
  return sum;
}

// Sine of a phase counted in whole cycles.
double sine(double cycles) {
  const double r = cycles - std::floor(cycles);
  const double quarters = r * 4.0;
  const int quadrant = std::min(3, static_cast<int>(quarters));
  const double angle = (quarters - quadrant) * HALF_PI;
  switch (quadrant) {
    case 0:
      return quarterSin(angle);
    case 1:
      return quarterCos(angle);
    case 2:
      return -quarterSin(angle);
    default:
      return -quarterCos(angle);
  }
}

// e^x as 2^n * e^r with |r| <= ln 2 / 2, the series to r^13.
double exponential(double x) {
  const double n = std::floor(x / LN2 + 0.5);
  const double r = x - n * LN2;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k <= 13; ++k) {
    term *= r / k;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(n));
}

// Equal temperament around A4 = 440 Hz; semitone 3 is C5.
double noteFrequency(double semitonesFromA4) {
  return 440.0 * exponential(semitonesFromA4 * LN2 / 12.0);
}

// One-pole low-pass coefficient for a cut-off frequency.
double lowPassCoefficient(double cutoffHz) {
  return 1.0 - exponential(-2.0 * PI * cutoffHz / RATE);
}

// Uniform noise in -1..1 from the game's random source.
double noise() {
  return Random::uniform() * 2.0 - 1.0;
}

std::size_t samplesIn(double seconds) {
  return static_cast<std::size_t>(std::floor(seconds * RATE + 0.5));
}

double clampedRamp(double t, double rise) {
  return rise <= 0.0 ? 1.0 : std::min(1.0, t / rise);
}

class LowPass {
 public:
  double operator()(double x, double a) {
    output += a * (x - output);
    return output;
  }

 private:
  double output = 0.0;
};

using Track = std::vector<double>;

// Adds f(t) for t counted from start, over length seconds.
void addAt(Track& track, double start, double length, const std::function<double(double)>& f) {
  const std::size_t first = samplesIn(start);
  const std::size_t last = std::min(track.size(), samplesIn(start + length));
  for (std::size_t i = first; i < last; ++i) {
    track[i] += f(static_cast<double>(i - first) / RATE);
  }
}

// A struck tone: a quick rise, an exponential decay (upper partials faster)
// and a short linear release at the end of its length, so it never clicks.
struct Note {
  double start;
  double length;
  double semitone;
  double amplitude;
};

void addNote(Track& track, const Note& note, double attack, double decay,
             std::initializer_list<double> partials, double detune = 0.0) {
  const double f = noteFrequency(note.semitone);
  const double release = std::min(0.03, note.length / 4.0);
  addAt(track, note.start, note.length, [&](double t) {
    const double envelope = clampedRamp(t, attack) * clampedRamp(note.length - t, release);
    double value = 0.0;
    int harmonic = 1;
    for (const double weight : partials) {
      const double partialDecay = exponential(-t * (1.0 + 0.7 * (harmonic - 1)) / decay);
      value += weight * partialDecay * sine(f * harmonic * t);
      if (detune != 0.0) {
        value += 0.5 * weight * partialDecay * sine(f * (1.0 + detune) * harmonic * t);
      }
      ++harmonic;
    }
    return note.amplitude * envelope * value;
  });
}

// A tone whose pitch slides evenly in semitones from one note to another.
void addSlide(Track& track, double length, double fromSemitone, double toSemitone,
              std::initializer_list<double> partials) {
  double phase = 0.0;
  LowPass soften;
  const double a = lowPassCoefficient(2500.0);
  addAt(track, 0.0, length, [&](double t) {
    const double f = noteFrequency(fromSemitone + (toSemitone - fromSemitone) * t / length);
    phase += f / RATE;
    double value = 0.0;
    int harmonic = 1;
    for (const double weight : partials) {
      value += weight * sine(phase * harmonic);
      ++harmonic;
    }
    return soften(value * clampedRamp(t, 0.006) * (1.0 - 0.35 * t / length), a);
  });
}

// Raised-cosine fades, so the first and last samples are exact silence.
void fadeEdges(Track& track, double fadeIn, double fadeOut) {
  const std::size_t in = std::min(track.size(), samplesIn(fadeIn));
  const std::size_t out = std::min(track.size(), samplesIn(fadeOut));
  for (std::size_t i = 0; i < in; ++i) {
    const double s = sine(static_cast<double>(i) / (4.0 * in));
    track[i] *= s * s;
  }
  for (std::size_t j = 0; j < out; ++j) {
    const double s = sine(static_cast<double>(j) / (4.0 * out));
    track[track.size() - 1 - j] *= s * s;
  }
}

// Scales to the given fraction of full swing and rounds to 8-bit unsigned.
std::vector<std::uint8_t> quantize(const Track& track, double peak) {
  double largest = 0.0;
  for (const double v : track) {
    largest = std::max(largest, std::fabs(v));
  }
  const double scale = largest > 0.0 ? peak * 127.0 / largest : 0.0;
  std::vector<std::uint8_t> bytes(track.size());
  for (std::size_t i = 0; i < track.size(); ++i) {
    const double level = SILENCE + std::floor(track[i] * scale + 0.5);
    bytes[i] = static_cast<std::uint8_t>(std::clamp(level, 1.0, 255.0));
  }
  return bytes;
}

// TURRET_MOVE: two clicks of a ratchet, a bright noise snap and a small
// metallic ring each.
Track turretMove(std::size_t count) {
  Random::seed(11);
  Track track(count, 0.0);
  for (const auto& click : {std::pair{0.004, 1.0}, std::pair{0.030, 0.7}}) {
    const double gain = click.second;
    LowPass body;
    const double a = lowPassCoefficient(1800.0);
    addAt(track, click.first, 0.02, [&](double t) {
      const double x = noise();
      const double snap = (x - body(x, a)) * exponential(-t / 0.0012);
      const double ring = 0.55 * sine(1650.0 * t) * exponential(-t / 0.0025) +
                          0.3 * sine(2870.0 * t) * exponential(-t / 0.0025);
      return gain * (snap + ring);
    });
  }
  fadeEdges(track, 0.001, 0.006);
  return track;
}

// POWER_UP and POWER_DOWN: a short square-ish blip sliding an octave.
Track blip(std::size_t count, double fromSemitone, double toSemitone) {
  Track track(count, 0.0);
  addSlide(track, static_cast<double>(count) / RATE, fromSemitone, toSemitone,
           {1.0, 0.0, 0.3, 0.0, 0.15});
  fadeEdges(track, 0.003, 0.03);
  return track;
}

// FUSE_OUT: a hiss that sputters and sinks in pitch as it dies.
Track fuseOut(std::size_t count) {
  Random::seed(23);
  Track track(count, 0.0);
  const double length = static_cast<double>(count) / RATE;
  LowPass hiss1;
  LowPass hiss2;
  LowPass rumble;
  LowPass sputter;
  double target = 1.0;
  double pop = 0.0;
  const std::size_t sputterPeriod = samplesIn(0.011);
  const double rumbleA = lowPassCoefficient(250.0);
  const double sputterA = lowPassCoefficient(120.0);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / RATE;
    const double left = 1.0 - t / length;
    if (i % sputterPeriod == 0) {
      target = 0.2 + 0.8 * Random::uniform();
    }
    const double gain = sputter(target, sputterA);
    const double cutoff = 250.0 + 4500.0 * left * left;
    const double a = lowPassCoefficient(cutoff);
    const double y = hiss2(hiss1(noise(), a), a);
    const double band = y - rumble(y, rumbleA);
    if (Random::uniform() < 0.003 * left) {
      pop = 1.0;
    }
    pop *= 0.93;
    const double crackle = pop * noise();
    track[i] = (3.5 * band * gain + 0.5 * crackle) * left * std::sqrt(left) * clampedRamp(t, 0.004);
  }
  fadeEdges(track, 0.002, 0.02);
  return track;
}

// TERRAIN_HIT: a dull low thud with a muffled burst of dirt.
Track terrainHit(std::size_t count) {
  Random::seed(37);
  Track track(count, 0.0);
  double phase = 0.0;
  LowPass dirt1;
  LowPass dirt2;
  LowPass debris1;
  LowPass debris2;
  const double dirtA = lowPassCoefficient(220.0);
  const double debrisA = lowPassCoefficient(450.0);
  addAt(track, 0.0, static_cast<double>(count) / RATE, [&](double t) {
    phase += (42.0 + 55.0 * exponential(-t / 0.06)) / RATE;
    const double thud = sine(phase) * exponential(-t / 0.14) * clampedRamp(t, 0.003);
    const double burst =
        6.0 * dirt2(dirt1(noise(), dirtA), dirtA) * exponential(-t / 0.07) * clampedRamp(t, 0.001);
    const double tail = 2.0 * debris2(debris1(noise(), debrisA), debrisA) * exponential(-t / 0.2) *
                        clampedRamp(t - 0.015, 0.02);
    return thud + burst + tail;
  });
  fadeEdges(track, 0.002, 0.08);
  return track;
}

// TANK_HIT: a long explosion: a sharp crack, a roaring body that darkens,
// a low boom, crackling debris and a rumble that dies away.
Track tankHit(std::size_t count) {
  Random::seed(41);
  Track track(count, 0.0);
  const double length = static_cast<double>(count) / RATE;
  double boomPhase = 0.0;
  LowPass body1;
  LowPass body2;
  LowPass rumble1;
  LowPass rumble2;
  LowPass crackleTone;
  double crackle = 0.0;
  const double rumbleA = lowPassCoefficient(90.0);
  const double crackleA = lowPassCoefficient(1500.0);
  addAt(track, 0.0, length, [&](double t) {
    const double crack = 0.9 * noise() * exponential(-t / 0.018);
    const double bodyA = lowPassCoefficient(150.0 + 2400.0 * exponential(-t / 0.35));
    const double body =
        2.6 * body2(body1(noise(), bodyA), bodyA) * exponential(-t / 0.9) * clampedRamp(t, 0.004);
    boomPhase += (30.0 + 38.0 * exponential(-t / 0.25)) / RATE;
    const double boom = 0.8 * sine(boomPhase) * exponential(-t / 0.6) * clampedRamp(t, 0.005);
    const double rumble = 9.0 * rumble2(rumble1(noise(), rumbleA), rumbleA) *
                          exponential(-t / 1.2) * clampedRamp(t, 0.06);
    if (t < 2.3 && Random::uniform() < 0.0015 * exponential(-t / 0.7)) {
      crackle = 0.3 + 0.7 * Random::uniform();
    }
    crackle *= 0.996;
    const double debris = 0.45 * crackleTone(noise(), crackleA) * crackle * exponential(-t / 0.8);
    return crack + body + boom + rumble + debris;
  });
  fadeEdges(track, 0.002, 0.35);
  return track;
}

// CONGRATS1..4: short bright jingles in a major key, bell-like tones ending
// on a held chord.
Track jingle(std::size_t count, std::initializer_list<Note> notes) {
  Track track(count, 0.0);
  for (const Note& note : notes) {
    const double decay = note.length > 0.4 ? 0.45 : 0.22;
    addNote(track, note, 0.004, decay, {1.0, 0.45, 0.2, 0.1});
  }
  fadeEdges(track, 0.002, 0.08);
  return track;
}

// PEACE1..3: calm closing tunes: a slow falling melody of soft tones over a
// quiet held fifth, settling on the keynote.
Track closingTune(std::size_t count, double root, std::initializer_list<Note> melody) {
  Track track(count, 0.0);
  const double length = static_cast<double>(count) / RATE;
  for (const Note& note : melody) {
    addNote(track, note, 0.06, 1.6, {1.0, 0.15, 0.05}, 0.004);
  }
  for (const double semitone : {root - 12.0, root - 5.0}) {
    addNote(track, Note{0.0, length, semitone, 0.22}, 0.6, 6.0, {1.0, 0.1}, 0.003);
  }
  fadeEdges(track, 0.01, 0.8);
  return track;
}

Track synthesize(const std::string& name, std::size_t count) {
  // Semitones from A4: C4 -9, D4 -7, E4 -5, F4 -4, G4 -2, A4 0, B4 2, C5 3,
  // D5 5, E5 7, F#5 9, G5 10, A5 12, C6 15, D6 17, E6 19.
  const double end = static_cast<double>(count) / RATE;
  if (name == "TURRET_MOVE") {
    return turretMove(count);
  }
  if (name == "POWER_UP") {
    return blip(count, -2.0, 10.0);
  }
  if (name == "POWER_DOWN") {
    return blip(count, 10.0, -2.0);
  }
  if (name == "FUSE_OUT") {
    return fuseOut(count);
  }
  if (name == "TERRAIN_HIT") {
    return terrainHit(count);
  }
  if (name == "TANK_HIT") {
    return tankHit(count);
  }
  if (name == "CONGRATS1") {
    const double hold = end - 0.38;
    return jingle(count, {{0.02, 0.14, 3, 1.0},
                          {0.14, 0.14, 7, 1.0},
                          {0.26, 0.14, 10, 1.0},
                          {0.38, hold, 15, 1.0},
                          {0.38, hold, 10, 0.5},
                          {0.38, hold, 7, 0.4}});
  }
  if (name == "CONGRATS2") {
    const double hold = end - 0.58;
    return jingle(count, {{0.02, 0.12, -2, 0.9},
                          {0.12, 0.12, 3, 1.0},
                          {0.22, 0.12, 7, 1.0},
                          {0.32, 0.15, 10, 1.0},
                          {0.46, 0.13, 7, 0.9},
                          {0.58, hold, 10, 1.0},
                          {0.58, hold, 15, 0.6},
                          {0.58, hold, 19, 0.4}});
  }
  if (name == "CONGRATS3") {
    const double hold = end - 0.48;
    return jingle(count, {{0.02, 0.09, 5, 1.0},
                          {0.10, 0.09, 9, 1.0},
                          {0.18, 0.16, 12, 1.0},
                          {0.34, 0.14, 12, 0.9},
                          {0.48, hold, 17, 1.0},
                          {0.48, hold, 12, 0.5},
                          {0.48, hold, 9, 0.4}});
  }
  if (name == "CONGRATS4") {
    const double hold = end - 0.84;
    return jingle(count, {{0.02, 0.10, 3, 0.9},
                          {0.13, 0.10, 3, 0.9},
                          {0.24, 0.12, 3, 0.9},
                          {0.36, 0.32, 10, 1.0},
                          {0.68, 0.16, 7, 0.9},
                          {0.84, hold, 15, 1.0},
                          {0.84, hold, 10, 0.5},
                          {0.84, hold, 7, 0.4}});
  }
  if (name == "PEACE1") {
    const double hold = end - 2.0;
    return closingTune(count, -9.0,
                       {{0.05, 0.6, -2, 0.8},
                        {0.55, 0.6, -5, 0.8},
                        {1.05, 0.5, -4, 0.75},
                        {1.45, 0.65, -7, 0.75},
                        {2.0, hold, -9, 0.85},
                        {2.0, hold, -5, 0.35}});
  }
  if (name == "PEACE2") {
    const double hold = end - 1.85;
    return closingTune(count, -4.0,
                       {{0.05, 0.55, 0, 0.8},
                        {0.5, 0.55, -2, 0.8},
                        {0.95, 0.55, -4, 0.75},
                        {1.4, 0.55, -9, 0.75},
                        {1.85, hold, -4, 0.85},
                        {1.85, hold, 0, 0.35}});
  }
  if (name == "PEACE3") {
    const double hold = end - 2.0;
    return closingTune(count, -2.0,
                       {{0.05, 0.5, 2, 0.8},
                        {0.45, 0.5, 0, 0.8},
                        {0.85, 0.5, -2, 0.75},
                        {1.25, 0.45, -7, 0.75},
                        {1.6, 0.5, -5, 0.75},
                        {2.0, hold, -2, 0.85},
                        {2.0, hold, 2, 0.35}});
  }
  return {};
}

// How loud each sound is, as a fraction of full swing: the ticks and blips
// sit below the explosions and tunes.
double peakFor(const std::string& name) {
  if (name == "TURRET_MOVE" || name == "POWER_UP" || name == "POWER_DOWN") {
    return 0.6;
  }
  if (name == "TANK_HIT" || name == "TERRAIN_HIT") {
    return 0.85;
  }
  return 0.75;
}

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

}  // namespace

const std::vector<SoundSynthesizer::Sound>& SoundSynthesizer::sounds() {
  static const std::vector<Sound> all = {
      {"CONGRATS1", 120}, {"CONGRATS2", 160}, {"CONGRATS3", 145}, {"CONGRATS4", 162},
      {"FUSE_OUT", 34},   {"PEACE1", 370},    {"PEACE2", 371},    {"PEACE3", 365},
      {"POWER_DOWN", 17}, {"POWER_UP", 19},   {"TANK_HIT", 322},  {"TERRAIN_HIT", 70},
      {"TURRET_MOVE", 6},
  };
  return all;
}

std::size_t SoundSynthesizer::sampleCount(int centiseconds) {
  return (static_cast<std::size_t>(centiseconds) * SAMPLE_RATE + 50) / 100;
}

std::vector<std::uint8_t> SoundSynthesizer::samples(const std::string& name) {
  for (const Sound& sound : sounds()) {
    if (sound.name == name) {
      return quantize(synthesize(name, sampleCount(sound.centiseconds)), peakFor(name));
    }
  }
  return {};
}

std::vector<std::uint8_t> SoundSynthesizer::waveFile(const std::string& name) {
  const std::vector<std::uint8_t> data = samples(name);
  if (data.empty()) {
    return {};
  }
  // RIFF chunks are padded to an even length; the pad byte is not counted in
  // the data chunk's size but is in the file's.
  const std::uint32_t dataSize = static_cast<std::uint32_t>(data.size());
  const std::uint32_t padded = dataSize + (dataSize & 1u);
  std::vector<std::uint8_t> out;
  out.reserve(44 + padded);
  putTag(out, "RIFF");
  putLittleEndian(out, 4 + (8 + 16) + (8 + padded), 4);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putLittleEndian(out, 16, 4);
  putLittleEndian(out, 1, 2);            // PCM
  putLittleEndian(out, 1, 2);            // one channel
  putLittleEndian(out, SAMPLE_RATE, 4);  // samples per second
  putLittleEndian(out, SAMPLE_RATE, 4);  // bytes per second
  putLittleEndian(out, 1, 2);            // bytes per sample frame
  putLittleEndian(out, 8, 2);            // bits per sample
  putTag(out, "data");
  putLittleEndian(out, dataSize, 4);
  out.insert(out.end(), data.begin(), data.end());
  if (padded != dataSize) {
    out.push_back(SILENCE);
  }
  return out;
}

}  // namespace brakkafell
