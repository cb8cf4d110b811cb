// Sound effects from a small retro synthesiser: each effect is a few voices, each voice one
// oscillator with a pitch sweep, an envelope and an optional filter. Mono, 44.1 kHz, 16 bit,
// normalised well below full scale. The square, saw and triangle are band-limited and the
// noise is low-passed, so nothing folds back from above the Nyquist frequency.
#include "tools/assetgen/effects.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/assetgen/oscillator.h"
#include "tools/assetgen/random.h"
#include "tools/assetgen/wave_file.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

enum class Wave { Square, Saw, Triangle, Sine, Noise, Bell };

struct Voice {
  Wave wave = Wave::Square;
  double start = 0;      // seconds into the effect
  double startHz = 440;  // pitch at the start ...
  double endHz = 440;    // ... glides (exponentially) to this by the end of the voice
  double attack = 0.002, hold = 0.0, decay = 0.1;  // seconds
  double volume = 1.0;
  double duty = 0.5;                       // square waves
  double vibratoHz = 0, vibratoDepth = 0;  // depth as a fraction of the pitch
  double lowpassHz = 0;                    // 0: no filter
  double highpassHz = 0;                   // 0: no filter
};

double Length(const Voice& v) { return v.start + v.attack + v.hold + v.decay; }

void RenderVoice(const Voice& v, std::vector<float>& out, Random& random) {
  const double length = v.attack + v.hold + v.decay;
  const auto first = static_cast<size_t>(v.start * kSampleRate);
  const auto count = static_cast<size_t>(length * kSampleRate);
  double phase = 0, noise = 0, low = 0, highInput = 0, high = 0;
  SteepLowpass noiseBand(kFullUpToHz, kSampleRate);
  const double lowAlpha =
      v.lowpassHz > 0 ? 1 - std::exp(-2 * kPi * v.lowpassHz / kSampleRate) : 1.0;
  const double highR = v.highpassHz > 0 ? std::exp(-2 * kPi * v.highpassHz / kSampleRate) : 0.0;
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double progress = t / length;
    double hz = v.startHz * std::pow(v.endHz / v.startHz, progress);
    if (v.vibratoDepth > 0) hz *= 1 + v.vibratoDepth * std::sin(2 * kPi * v.vibratoHz * t);
    const double previous = phase;
    phase += hz / kSampleRate;
    phase -= std::floor(phase);
    double s = 0;
    switch (v.wave) {
      case Wave::Square:
        s = BandLimitedSquare(phase, v.duty, hz, kSampleRate);
        break;
      case Wave::Saw:
        s = BandLimitedSaw(phase, hz, kSampleRate);
        break;
      case Wave::Triangle:
        s = BandLimitedTriangle(phase, hz, kSampleRate);
        break;
      case Wave::Sine:
        s = std::sin(2 * kPi * phase);
        break;
      case Wave::Noise:
        // A new random level each half cycle, so the pitch colours the noise.
        if (phase < previous || (previous < 0.5 && phase >= 0.5)) noise = random.Range(-1, 1);
        s = noiseBand.Step(noise);
        break;
      case Wave::Bell: {
        // Inharmonic partials that die faster the higher they are: a small struck bell.
        const double a = 2 * kPi * hz * t;
        s = std::sin(a) + 0.5 * std::sin(2.76 * a) * std::exp(-t * 18) +
            0.25 * std::sin(5.40 * a) * std::exp(-t * 30);
        s *= 0.6;
        break;
      }
    }
    if (v.lowpassHz > 0) {
      low += lowAlpha * (s - low);
      s = low;
    }
    if (v.highpassHz > 0) {
      high = highR * (high + s - highInput);
      highInput = s;
      s = high;
    }
    double envelope;
    if (t < v.attack)
      envelope = t / v.attack;
    else if (t < v.attack + v.hold)
      envelope = 1;
    else
      envelope = std::pow(1 - (t - v.attack - v.hold) / v.decay, 2.0);
    out[first + i] += static_cast<float>(s * envelope * v.volume);
  }
}

void Save(const std::string& folder, const char* name, const std::vector<Voice>& voices, float peak,
          uint32_t seed) {
  double length = 0;
  for (const Voice& v : voices) length = std::max(length, Length(v));
  std::vector<float> samples(static_cast<size_t>((length + 0.01) * kSampleRate), 0.0f);
  Random random(seed);
  for (const Voice& v : voices) RenderVoice(v, samples, random);
  NormalisePeak(samples, peak);
  SaveWave(folder + "/" + name + ".wav", samples, 1);
}

Voice Tone(Wave wave, double start, double startHz, double endHz, double hold, double decay,
           double volume = 1.0) {
  Voice v;
  v.wave = wave;
  v.start = start;
  v.startHz = startHz;
  v.endHz = endHz;
  v.hold = hold;
  v.decay = decay;
  v.volume = volume;
  return v;
}

Voice Filtered(Voice v, double lowpassHz, double highpassHz = 0) {
  v.lowpassHz = lowpassHz;
  v.highpassHz = highpassHz;
  return v;
}

// Notes of a rising chord, one after another.
std::vector<Voice> Arpeggio(Wave wave, double firstHz, std::initializer_list<int> semitones,
                            double step, double decay) {
  std::vector<Voice> voices;
  int i = 0;
  for (int semitone : semitones) {
    const double hz = firstHz * std::pow(2.0, semitone / 12.0);
    Voice v = Tone(wave, i * step, hz, hz, step * 0.5, decay, 0.7);
    v.duty = 0.25;
    voices.push_back(Filtered(v, 6000));
    ++i;
  }
  return voices;
}

// How one effect is made: its voices, the peak it is normalised to and the seed of its noise.
struct Recipe {
  const char* name;  // the file's name in audio/effect_manifest.h
  std::vector<Voice> voices;
  float peak;
  uint32_t seed;
};

std::vector<Recipe> Recipes() {
  std::vector<Recipe> recipes;
  // Firing: heard up to fifteen times a second, so short, soft and not shrill.
  recipes.push_back({"shot",
                     {Filtered(Tone(Wave::Noise, 0, 3000, 1200, 0.0, 0.05, 0.6), 5000),
                      Filtered(Tone(Wave::Triangle, 0, 900, 500, 0.0, 0.05, 0.5), 4000)},
                     0.30f,
                     1});
  recipes.push_back({"shot2",
                     {Filtered(Tone(Wave::Square, 0, 700, 320, 0.01, 0.07, 0.5), 3000),
                      Filtered(Tone(Wave::Noise, 0, 2000, 800, 0.0, 0.05, 0.4), 3500)},
                     0.32f,
                     2});
  recipes.push_back({"ok",
                     {Filtered(Tone(Wave::Square, 0, 880, 880, 0.04, 0.06, 0.7), 5000),
                      Filtered(Tone(Wave::Square, 0.06, 1320, 1320, 0.05, 0.12, 0.7), 5000)},
                     0.55f,
                     3});
  recipes.push_back({"cancel",
                     {Filtered(Tone(Wave::Square, 0, 660, 660, 0.04, 0.05, 0.7), 4000),
                      Filtered(Tone(Wave::Square, 0.06, 440, 440, 0.05, 0.10, 0.7), 4000)},
                     0.50f,
                     4});
  recipes.push_back(
      {"cursor", {Filtered(Tone(Wave::Triangle, 0, 1500, 1400, 0.01, 0.04), 8000)}, 0.45f, 5});
  {
    // Spell captured: a bright rising run with a shimmer on top.
    std::vector<Voice> bonus = Arpeggio(Wave::Square, 784, {0, 4, 7, 12, 16, 19, 24}, 0.06, 0.25);
    Voice shimmer = Tone(Wave::Bell, 0.42, 3136, 3136, 0.0, 0.6, 0.35);
    bonus.push_back(shimmer);
    recipes.push_back({"bonus", bonus, 0.60f, 6});
  }
  recipes.push_back(
      {"power", {Filtered(Tone(Wave::Square, 0, 300, 1200, 0.12, 0.08, 0.6), 5000)}, 0.50f, 7});
  {
    std::vector<Voice> full = Arpeggio(Wave::Square, 523, {0, 7, 12, 19, 24}, 0.05, 0.2);
    full.push_back(Filtered(Tone(Wave::Saw, 0, 200, 1600, 0.25, 0.2, 0.3), 4000));
    recipes.push_back({"power_max", full, 0.60f, 8});
  }
  recipes.push_back(
      {"extend", Arpeggio(Wave::Triangle, 659, {0, 4, 7, 12, 7, 12, 16}, 0.08, 0.3), 0.60f, 9});
  // Item pick-up: a small high chime, short because it may ring every other frame.
  recipes.push_back({"item",
                     {Tone(Wave::Bell, 0, 1760, 1760, 0.0, 0.16, 0.8),
                      Tone(Wave::Bell, 0.02, 2637, 2637, 0.0, 0.14, 0.4)},
                     0.45f,
                     10});
  // Hit: the classic falling "pichun" and a burst.
  recipes.push_back({"miss",
                     {Filtered(Tone(Wave::Square, 0, 1400, 90, 0.05, 0.40, 0.6), 6000),
                      Filtered(Tone(Wave::Noise, 0, 6000, 800, 0.0, 0.35, 0.6), 4000)},
                     0.70f,
                     11});
  recipes.push_back({"dead",
                     {Filtered(Tone(Wave::Noise, 0, 3000, 200, 0.05, 0.6, 1.0), 2500),
                      Tone(Wave::Sine, 0, 120, 40, 0.05, 0.5, 0.8)},
                     0.70f,
                     12});
  recipes.push_back({"dead_boss",
                     {Filtered(Tone(Wave::Noise, 0, 2500, 100, 0.15, 1.4, 1.0), 2000),
                      Tone(Wave::Sine, 0, 90, 30, 0.2, 1.2, 0.9),
                      Filtered(Tone(Wave::Noise, 0.25, 4000, 300, 0.0, 1.0, 0.5), 5000),
                      Tone(Wave::Bell, 0.05, 440, 440, 0.0, 1.6, 0.3)},
                     0.80f,
                     13});
  {
    // The last ten seconds of a spell: a dry clock tick.
    Voice click = Filtered(Tone(Wave::Noise, 0, 12000, 12000, 0.0, 0.012, 1.0), 0, 2500);
    Voice body = Tone(Wave::Sine, 0, 2200, 1800, 0.0, 0.03, 0.5);
    recipes.push_back({"timeout", {click, body}, 0.60f, 14});
  }
  {
    // The cut-in: a swell that rises to the spell's name.
    Voice rush = Filtered(Tone(Wave::Noise, 0, 1500, 9000, 0.1, 0.35, 0.7), 6000);
    rush.attack = 0.45;
    Voice rise = Filtered(Tone(Wave::Saw, 0, 110, 440, 0.1, 0.35, 0.5), 2500);
    rise.attack = 0.45;
    rise.vibratoHz = 6;
    rise.vibratoDepth = 0.01;
    Voice rise5 = rise;
    rise5.startHz = 165;
    rise5.endHz = 660;
    recipes.push_back(
        {"cutin", {rush, rise, rise5, Tone(Wave::Bell, 0.55, 1320, 1320, 0, 0.5, 0.3)}, 0.65f, 15});
  }
  recipes.push_back({"pause",
                     {Filtered(Tone(Wave::Triangle, 0, 988, 988, 0.04, 0.05, 0.8), 6000),
                      Filtered(Tone(Wave::Triangle, 0.07, 740, 740, 0.04, 0.12, 0.8), 6000)},
                     0.50f,
                     16});
  recipes.push_back({"hit",
                     {Filtered(Tone(Wave::Noise, 0, 1800, 600, 0.0, 0.06, 1.0), 3000),
                      Filtered(Tone(Wave::Square, 0, 220, 110, 0.0, 0.06, 0.5), 2000)},
                     0.45f,
                     17});
  recipes.push_back({"hit2",
                     {Filtered(Tone(Wave::Noise, 0, 4000, 1500, 0.0, 0.05, 1.0), 5000),
                      Filtered(Tone(Wave::Square, 0, 440, 220, 0.0, 0.05, 0.5), 4000)},
                     0.45f,
                     18});
  // Graze: a bright, tiny tick that can repeat fast without piling up.
  recipes.push_back({"graze",
                     {Filtered(Tone(Wave::Triangle, 0, 3600, 3000, 0.0, 0.035, 0.8), 0, 800),
                      Filtered(Tone(Wave::Noise, 0, 12000, 12000, 0.0, 0.012, 0.5), 0, 4000)},
                     0.40f,
                     19});
  {
    Voice wobble = Filtered(Tone(Wave::Square, 0, 660, 330, 0.1, 0.5, 0.6), 3000);
    wobble.vibratoHz = 9;
    wobble.vibratoDepth = 0.05;
    recipes.push_back({"meitei", {wobble}, 0.50f, 20});
  }
  return recipes;
}
}  // namespace

void MakeEffects(const std::string& folder) {
  const char* const listed[] = {
#define KELVARO_EFFECT(name, file, slot, spacing, ring) file,
#include "audio/effect_manifest.h"
  };
  const std::vector<Recipe> recipes = Recipes();
  auto hasRecipe = [&recipes](const std::string& name) {
    return std::any_of(recipes.begin(), recipes.end(),
                       [&name](const Recipe& recipe) { return name == recipe.name; });
  };
  auto isListed = [&listed](const std::string& name) {
    return std::find(std::begin(listed), std::end(listed), name) != std::end(listed);
  };
  // Every effect the game loads has its recipe, and every recipe makes one it loads: checked
  // before anything is written, so a half-made set never reaches the archive.
  for (const char* name : listed) {
    if (!hasRecipe(name)) {
      throw std::runtime_error(std::string("the effect \"") + name +
                               "\" in audio/effect_manifest.h has no recipe in "
                               "tools/assetgen/effects.cpp");
    }
  }
  for (const Recipe& recipe : recipes) {
    if (!isListed(recipe.name)) {
      throw std::runtime_error(std::string("tools/assetgen/effects.cpp has a recipe for \"") +
                               recipe.name + "\", which audio/effect_manifest.h does not list");
    }
  }
  for (const Recipe& recipe : recipes)
    Save(folder, recipe.name, recipe.voices, recipe.peak, recipe.seed);
}
