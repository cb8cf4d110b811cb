// A small score format for the music: notes on numbered MIDI channels, times in beats.
#pragma once

#include <string>
#include <vector>

struct ScoreNote {
  double beat;    // start, in beats from the top of the loop
  double length;  // in beats
  int channel;    // 0..15; 9 is percussion
  int key;        // MIDI key number
  int velocity;   // 1..127
};

struct ChannelSetup {
  int channel;
  int program;  // General MIDI program, 0-based; ignored on the percussion channel
  int volume;   // controller 7
  int pan;      // controller 10, 64 centre
  int reverb;   // controller 91
};

struct Score {
  double beatsPerMinute = 120;
  double loopBeats = 0;  // the loop's length; notes may ring past it into the next pass
  std::vector<ChannelSetup> channels;
  std::vector<ScoreNote> notes;

  // Adds a phrase written as "E5:1 A5:0.5 r:1 C#6:1.5" (pitch:beats, r for a rest) from
  // `beat` on, returning the beat after its end.
  double Phrase(double beat, int channel, int velocity, const std::string& text, int transpose = 0);
  void Add(double beat, double length, int channel, int key, int velocity);
};

int KeyOf(const std::string& pitch);  // "C4" is 60, "A4" 69, "Bb3" 58, "F#5" 78

// A chord as its root key (octave 3) and the intervals above it.
struct Chord {
  int root;
  std::vector<int> intervals;
  int Tone(int index) const;  // index 0, 1, 2 ... walks the chord tones upward across octaves
};
Chord ChordOf(const std::string& name);  // "Am", "F", "E", "C#m", "G7"

// Renders `score` through the General MIDI soundfont into 44.1 kHz stereo, folding the tail
// that rings past the loop's end into its head, so the track loops without a seam.
std::vector<float> RenderScore(const Score& score, const std::string& soundFont);
