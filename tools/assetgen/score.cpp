/*
 * Turns notes written as text into stereo samples that loop without a seam. A caller sets the
 * tempo, loop length and channels of a Score and fills it through Add and Phrase, with ChordOf and
 * Chord::Tone supplying keys for accompaniments; notes may be added in any order. RenderScore then
 * sorts them into on and off events, plays these through FluidSynth and folds the sound left
 * ringing after the end back onto the start. Bad notes and a synthesiser or soundfont that fails
 * to load end in exceptions.
 */
#include "tools/assetgen/score.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "tools/assetgen/wave_file.h"

// Gives the MIDI key, where C4 is 60. Octaves change at C, not at A, so B4 is 71 and C5 is 72.
// Sharps and flats add up before the octave: "Bb4" is 11 - 1 + 60 = 70. A missing octave makes
// stoi throw.
int KeyOf(const std::string& pitch) {
  static const int kSemitoneOfLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (pitch.empty() || pitch[0] < 'A' || pitch[0] > 'G')
    throw std::runtime_error("bad pitch " + pitch);
  int key = kSemitoneOfLetter[pitch[0] - 'A'];
  size_t i = 1;
  for (; i < pitch.size() && (pitch[i] == '#' || pitch[i] == 'b'); ++i)
    key += pitch[i] == '#' ? 1 : -1;
  const int octave = std::stoi(pitch.substr(i));
  return key + 12 * (octave + 1);
}

void Score::Add(double beat, double length, int channel, int key, int velocity) {
  notes.push_back({beat, length, channel, key, velocity});
}

// Returns the beat just after the last note or rest, so a further phrase can carry on from there.
// From beat 16, "A4:1.5 D5:0.5" puts key 69 at 16 and key 74 at 17.5, and returns 18. The
// transpose is in semitones.
double Score::Phrase(double beat, int channel, int velocity, const std::string& text,
                     int transpose) {
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (word == "|") continue;
    const size_t colon = word.find(':');
    if (colon == std::string::npos) throw std::runtime_error("bad note " + word);
    const double length = std::stod(word.substr(colon + 1));
    const std::string pitch = word.substr(0, colon);
    // A note sounds for 95% of its length, which leaves a small gap before the next one. The beat
    // still moves on by the full length, so the gaps don't pile up.
    if (pitch != "r") Add(beat, length * 0.95, channel, KeyOf(pitch) + transpose, velocity);
    beat += length;
  }
  return beat;
}

// Indexes past the last interval climb into the next octave. For Am, with root 57, Tone(2) is 64
// and Tone(3) is 69; in a four-note chord Tone(3) is still the seventh. The index must not be
// negative.
int Chord::Tone(int index) const {
  const int size = static_cast<int>(intervals.size());
  return root + intervals[index % size] + 12 * (index / size);
}

Chord ChordOf(const std::string& name) {
  size_t i = 1;
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) ++i;
  // The added "3" sets the root in octave 3, so "Dm" has root 50 and "Bb" has 58. An ending not
  // listed below, the empty one included, gives a major triad.
  Chord chord{KeyOf(name.substr(0, i) + "3"), {}};
  const std::string quality = name.substr(i);
  if (quality == "m")
    chord.intervals = {0, 3, 7};
  else if (quality == "7")
    chord.intervals = {0, 4, 7, 10};
  else if (quality == "m7")
    chord.intervals = {0, 3, 7, 10};
  else
    chord.intervals = {0, 4, 7};
  return chord;
}

namespace {
struct Event {
  long long sample;
  bool on;
  int channel, key, velocity;
};

// Owns both FluidSynth objects and frees them on every way out, exceptions included. The
// synthesiser goes first because it was built on the settings.
struct Synth {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = nullptr;
  ~Synth() {
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
};
}  // namespace

std::vector<float> RenderScore(const Score& score, const std::string& soundFont) {
  Synth s;
  fluid_settings_setnum(s.settings, "synth.sample-rate", kSampleRate);
  fluid_settings_setint(s.settings, "synth.chorus.active", 0);
  fluid_settings_setint(s.settings, "synth.reverb.active", 1);
  fluid_settings_setint(s.settings, "synth.polyphony", 256);
  fluid_settings_setint(s.settings, "synth.cpu-cores", 1);
  fluid_settings_setnum(s.settings, "synth.gain", 0.5);
  fluid_settings_setnum(s.settings, "synth.reverb.room-size", 0.6);
  fluid_settings_setnum(s.settings, "synth.reverb.damp", 0.4);
  fluid_settings_setnum(s.settings, "synth.reverb.width", 0.9);
  fluid_settings_setnum(s.settings, "synth.reverb.level", 0.7);
  // The settings above have to be in place by now, since the synthesiser takes its sample rate and
  // other set-up from them when it is created.
  s.synth = new_fluid_synth(s.settings);
  if (!s.synth) throw std::runtime_error("cannot start the synthesiser");
  if (fluid_synth_sfload(s.synth, soundFont.c_str(), 1) == FLUID_FAILED)
    throw std::runtime_error("cannot load the soundfont " + soundFont);
  for (const ChannelSetup& c : score.channels) {
    // Channel 9 is the General MIDI drum channel and keeps its drum kit, so its program number is
    // ignored. The controllers below are volume (7), pan (10), reverb send (91) and chorus send
    // (93).
    if (c.channel != 9) fluid_synth_program_change(s.synth, c.channel, c.program);
    fluid_synth_cc(s.synth, c.channel, 7, c.volume);
    fluid_synth_cc(s.synth, c.channel, 10, c.pan);
    fluid_synth_cc(s.synth, c.channel, 91, c.reverb);
    fluid_synth_cc(s.synth, c.channel, 93, 0);
  }

  const double samplesPerBeat = 60.0 / score.beatsPerMinute * kSampleRate;
  // Each position is rounded from its own beat, not added up from the one before, so rounding
  // errors can't grow. At 44100 samples a second and 160 beats a minute, a beat is 16537.5
  // samples: beat 1 falls on 16538 and beat 2 on 33075.
  auto sampleOf = [&](double beat) { return std::llround(beat * samplesPerBeat); };
  std::vector<Event> events;
  for (const ScoreNote& n : score.notes) {
    events.push_back({sampleOf(n.beat), true, n.channel, n.key, n.velocity});
    events.push_back({sampleOf(n.beat + n.length), false, n.channel, n.key, 0});
  }
  // Offs before ons at the same moment, so a repeated key restarts cleanly.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    // With the order reversed, the off of the first note would silence the second, as in the stage
    // theme's tom fill, where each drum is struck twice with no gap.
    return a.sample != b.sample ? a.sample < b.sample : (!a.on && b.on);
  });

  const long long loopSamples = sampleOf(score.loopBeats);
  const long long tailSamples = 5LL * kSampleRate;
  const long long total = loopSamples + tailSamples;
  std::vector<float> left(static_cast<size_t>(total)), right(static_cast<size_t>(total));
  long long rendered = 0;
  size_t next = 0;
  while (rendered < total) {
    // Sends everything due by now before more sound is made. The next event then lies ahead, so
    // each pass renders at least one sample and the loop must end.
    while (next < events.size() && events[next].sample <= rendered) {
      const Event& e = events[next++];
      if (e.on)
        fluid_synth_noteon(s.synth, e.channel, e.key, e.velocity);
      else
        fluid_synth_noteoff(s.synth, e.channel, e.key);
    }
    long long until = next < events.size() ? std::min(events[next].sample, total) : total;
    // Long waits are rendered in blocks of at most 4096: an event at 16538 is reached from 0 in
    // four full blocks and one of 154.
    until = std::min(until, rendered + 4096);
    const int count = static_cast<int>(until - rendered);
    if (count > 0) {
      fluid_synth_write_float(s.synth, count, left.data() + rendered, 0, 1, right.data() + rendered,
                              0, 1);
      rendered = until;
    }
  }

  // The sound ringing past the loop's end is what the next pass hears at its start.
  std::vector<float> out(static_cast<size_t>(loopSamples) * 2);
  for (long long i = 0; i < loopSamples; ++i) {
    float l = left[static_cast<size_t>(i)];
    float r = right[static_cast<size_t>(i)];
    // A loop shorter than the tail takes only as much of it as fits. The sums can be louder than
    // either part, and the peak isn't limited here.
    if (i < tailSamples) {
      l += left[static_cast<size_t>(loopSamples + i)];
      r += right[static_cast<size_t>(loopSamples + i)];
    }
    // Left and right alternate, so the result holds two floats for each sample of the loop.
    out[static_cast<size_t>(2 * i)] = l;
    out[static_cast<size_t>(2 * i + 1)] = r;
  }
  return out;
}
