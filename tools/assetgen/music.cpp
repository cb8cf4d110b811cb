// The game's two music loops, composed here as notes and rendered through FluidR3_GM, the
// General MIDI soundfont Debian ships in fluid-soundfont-gm (MIT licence, which lets us ship
// the rendered audio).
//
// title.wav, "Moonrise over Black Water": D minor, 76 beats a minute, 20 bars (63 s); flute
// over harp and strings, soft cymbals.
// bgm.wav, "Nine Drowned Chimes": A minor, 160 beats a minute, 64 bars (96 s); violin and
// square lead over driving bass, piano and drums.
#include "tools/assetgen/music.h"

#include <string>
#include <vector>

#include "tools/assetgen/score.h"
#include "tools/assetgen/wave_file.h"

namespace {
const char* const kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// General MIDI drum keys.
constexpr int kKick = 36, kSideStick = 37, kSnare = 38, kClosedHat = 42, kOpenHat = 46,
              kLowTom = 45, kMidTom = 47, kHighTom = 50, kCrash = 49, kRide = 51, kMaracas = 70;

std::vector<Chord> Chords(const std::string& names) {
  std::vector<Chord> chords;
  std::string name;
  for (char c : names + " ") {
    if (c == ' ' || c == '|') {
      if (!name.empty()) chords.push_back(ChordOf(name));
      name.clear();
    } else {
      name += c;
    }
  }
  return chords;
}

constexpr int kMelody = 0, kPad = 1, kArp = 2, kBass = 3, kLead2 = 4, kCeleste = 5, kDrums = 9;

Score TitleTheme() {
  Score score;
  score.beatsPerMinute = 76;
  const std::vector<Chord> bars =
      Chords("Dm Bb F C | Dm Bb F C | Dm Gm Bb A | Gm C F Dm | Bb Gm A A");
  score.loopBeats = static_cast<double>(bars.size()) * 4;
  score.channels = {{kMelody, 73, 100, 58, 70}, {kPad, 49, 72, 70, 90},    {kArp, 46, 92, 50, 70},
                    {kBass, 42, 88, 64, 50},    {kCeleste, 8, 80, 80, 90}, {kDrums, 0, 62, 64, 60}};

  for (size_t bar = 0; bar < bars.size(); ++bar) {
    const Chord& chord = bars[bar];
    const double at = static_cast<double>(bar) * 4;
    // Strings hold the chord; the harp breaks it in eighths; the cello gives the root.
    for (int i = 0; i < 3; ++i) score.Add(at, 3.9, kPad, chord.Tone(i) + 12, 52);
    const int pattern[8] = {0, 2, 3, 4, 5, 4, 3, 2};
    for (int i = 0; i < 8; ++i)
      score.Add(at + i * 0.5, 0.9, kArp, chord.Tone(pattern[i]), i % 2 == 0 ? 64 : 52);
    score.Add(at, 2.0, kBass, chord.root - 12, 72);
    score.Add(at + 2, 1.9, kBass, chord.Tone(2) - 12, 60);
    // Soft time: ride on the beat, maracas between, a quiet kick and side stick.
    for (int beat = 0; beat < 4; ++beat) {
      score.Add(at + beat, 0.5, kDrums, kRide, beat == 0 ? 52 : 38);
      score.Add(at + beat + 0.5, 0.25, kDrums, kMaracas, 30);
    }
    score.Add(at, 0.5, kDrums, kKick, 58);
    score.Add(at + 2.5, 0.5, kDrums, kKick, 40);
    score.Add(at + 2, 0.5, kDrums, kSideStick, 44);
  }

  // Bars 1-4: a celesta calls over the harp.
  score.Phrase(0, kCeleste, 70, "D6:2 A5:2 | F6:2 D6:2 | C6:2 A5:2 | G5:3 r:1");
  // Bars 5-12 and 13-20: the flute's song.
  double beat = 16;
  beat = score.Phrase(beat, kMelody, 92,
                      "A4:1.5 D5:0.5 E5:1 F5:1 | F5:1.5 E5:0.5 D5:2 | C5:1.5 D5:0.5 C5:1 A4:1 |"
                      " G4:3 r:1 | A4:1.5 D5:0.5 E5:1 F5:1 | G5:1.5 F5:0.5 E5:1 D5:1 |"
                      " D5:1 F5:1 Bb5:1.5 A5:0.5 | A5:3 r:1");
  score.Phrase(beat, kMelody, 96,
               "Bb5:1.5 A5:0.5 G5:1 D5:1 | E5:1.5 F5:0.5 G5:2 | A5:1.5 G5:0.5 F5:1 C5:1 |"
               " D5:3 r:1 | F5:1 D5:1 F5:1 Bb5:1 | A5:1.5 G5:0.5 F5:1 E5:1 |"
               " E5:1 C#5:1 E5:1 A5:1 | G5:1 F5:1 E5:1 C#5:1");
  return score;
}

Score StageTheme() {
  Score score;
  score.beatsPerMinute = 160;
  const std::string intro = "Am Am F G | Am Am F E | ";
  const std::string a = "Am F G Em | Am F G E | Dm Em F G | Am F E E | ";
  const std::string b = "F G Em Am | F G Am Am | Dm G C F | Dm E Am E | ";
  const std::string c = "C G Am Em | F C Dm E | C G Am Em | F G E E | ";
  const std::string outro = "Am F G E | Am F G E";
  const std::vector<Chord> bars = Chords(intro + a + b + c + outro);
  score.loopBeats = static_cast<double>(bars.size()) * 4;
  score.channels = {{kMelody, 40, 104, 60, 60}, {kPad, 48, 70, 72, 80},   {kArp, 0, 80, 44, 40},
                    {kBass, 38, 96, 64, 20},    {kLead2, 80, 78, 68, 50}, {kDrums, 0, 100, 64, 30}};
  const int introBars = 8, aStart = 8, bStart = 24, cStart = 40, outroStart = 56;

  for (int bar = 0; bar < static_cast<int>(bars.size()); ++bar) {
    const Chord& chord = bars[static_cast<size_t>(bar)];
    const double at = bar * 4.0;
    const bool riffSection = bar < introBars || bar >= outroStart;
    // Bass: driving eighths on the root, with the octave and fifth for lift.
    const int bassLine[8] = {0, 0, 12, 0, 7, 0, 12, 7};
    for (int i = 0; i < 8; ++i)
      score.Add(at + i * 0.5, 0.45, kBass, chord.root - 12 + bassLine[i], i % 2 == 0 ? 100 : 84);
    // Piano: a running riff in the intro and outro, off-beat stabs under the tunes.
    if (riffSection) {
      const int riff[8] = {3, 4, 5, 4, 6, 5, 4, 3};
      for (int i = 0; i < 8; ++i) score.Add(at + i * 0.5, 0.45, kArp, chord.Tone(riff[i]), 78);
    } else {
      for (int i = 0; i < 4; ++i)
        for (int t = 3; t < 6; ++t) score.Add(at + i + 0.5, 0.3, kArp, chord.Tone(t), 70);
    }
    // Strings: held chords except in the intro.
    if (bar >= aStart) {
      for (int t = 3; t < 6; ++t) score.Add(at, 3.95, kPad, chord.Tone(t), bar >= cStart ? 70 : 56);
    }
    // Drums: kick and snare backbeat under eighth hats; a tom fill closes every eighth bar.
    const bool fill = bar % 8 == 7;
    if (bar % 8 == 0) score.Add(at, 1, kDrums, kCrash, 100);
    for (int i = 0; i < 8; ++i) {
      if (fill && i >= 4) break;
      score.Add(at + i * 0.5, 0.25, kDrums, i == 7 ? kOpenHat : kClosedHat, i % 2 == 0 ? 84 : 62);
    }
    score.Add(at, 0.5, kDrums, kKick, 110);
    score.Add(at + 1.5, 0.5, kDrums, kKick, 90);
    score.Add(at + 1, 0.5, kDrums, kSnare, 100);
    if (!fill) {
      score.Add(at + 2, 0.5, kDrums, kKick, 106);
      score.Add(at + 3, 0.5, kDrums, kSnare, 104);
      if (bar % 2 == 1) score.Add(at + 3.5, 0.25, kDrums, kSnare, 60);
    } else {
      const int toms[8] = {kSnare, kSnare, kHighTom, kHighTom, kMidTom, kMidTom, kLowTom, kLowTom};
      for (int i = 0; i < 8; ++i) score.Add(at + 2 + i * 0.25, 0.25, kDrums, toms[i], 80 + i * 5);
    }
  }

  // A: the violin.
  double beat = aStart * 4;
  beat = score.Phrase(
      beat, kMelody, 100,
      "E5:1 A5:1 B5:0.5 C6:1 B5:0.5 | A5:1 F5:0.5 A5:0.5 C6:1 A5:1 |"
      " B5:1.5 G5:0.5 D5:1 G5:1 | E5:3 r:1 |"
      " E5:1 A5:1 B5:0.5 C6:1 D6:0.5 | E6:1 D6:0.5 C6:0.5 A5:1 C6:1 |"
      " D6:1.5 B5:0.5 G5:1 B5:1 | G#5:3 r:1 |"
      " F5:0.5 A5:0.5 D6:1 C6:0.5 A5:0.5 F5:1 | G5:0.5 B5:0.5 E6:1 D6:0.5 B5:0.5 G5:1 |"
      " A5:0.5 C6:0.5 F6:1 E6:0.5 C6:0.5 A5:1 | B5:1 D6:1 G6:1 F6:1 |"
      " E6:1.5 C6:0.5 A5:1 E6:1 | F6:1.5 E6:0.5 C6:1 A5:1 |"
      " B5:1 G#5:1 E5:1 B5:1 | E6:2 D6:1 B5:1");
  // B: the square lead, quicker and higher.
  beat = bStart * 4;
  score.Phrase(beat, kLead2, 96,
               "A5:0.5 A5:0.5 C6:0.5 A5:0.5 F6:1 E6:1 | D6:0.5 D6:0.5 B5:0.5 D6:0.5 G6:1 F6:1 |"
               " E6:0.5 D6:0.5 B5:0.5 G5:0.5 E5:0.5 G5:0.5 B5:1 | A5:3 r:1 |"
               " A5:0.5 A5:0.5 C6:0.5 A5:0.5 F6:1 E6:1 | D6:0.5 D6:0.5 B5:0.5 D6:0.5 G6:1 B6:1 |"
               " C7:1.5 B6:0.5 A6:1 E6:1 | A6:3 r:1 |"
               " F6:1 E6:0.5 D6:0.5 A5:1 D6:1 | D6:1 C6:0.5 B5:0.5 G5:1 B5:1 |"
               " C6:1 D6:0.5 E6:0.5 G6:1 E6:1 | F6:1.5 E6:0.5 C6:1 A5:1 |"
               " D6:1 F6:1 A6:1 F6:1 | G#6:1 E6:1 B5:1 G#5:1 | A5:1 C6:1 E6:1 A6:1 | G#6:2 B6:2",
               -12);
  // C: the violin sings broad over full strings.
  beat = cStart * 4;
  score.Phrase(beat, kMelody, 106,
               "E5:2 G5:2 | D5:2 B4:2 | C5:2 E5:2 | B4:4 | A4:2 C5:2 | G4:2 E5:2 | F5:2 A5:2 |"
               " G#5:4 | G5:2 E5:1 G5:1 | B5:2 D5:2 | C6:2 A5:1 E5:1 | G5:4 | A5:2 F5:1 A5:1 |"
               " B5:2 G5:1 B5:1 | G#5:2 B5:2 | E6:4");
  // Outro: the violin recalls the opening line an octave down.
  score.Phrase(outroStart * 4, kMelody, 84,
               "E5:1 A5:1 B5:0.5 C6:1 B5:0.5 | A5:1 F5:0.5 A5:0.5 C6:1 A5:1 |"
               " B5:1.5 G5:0.5 D5:1 G5:1 | G#5:4 | E5:4 | F5:4 | G5:4 | G#5:4",
               -12);
  return score;
}

void Render(const Score& score, const std::string& path) {
  std::vector<float> samples = RenderScore(score, kSoundFont);
  // About -3 dB: headroom for the effects that the mixer adds on top.
  NormalisePeak(samples, 0.7f);
  SaveWave(path, samples, 2);
}
}  // namespace

void MakeMusic(const std::string& folder) {
  Render(TitleTheme(), folder + "/title.wav");
  Render(StageTheme(), folder + "/bgm.wav");
}
