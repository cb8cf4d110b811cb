// The platform in a web page: the desktop's SDL backend built for WebAssembly, drawing into the
// same canvas in memory with the same code, with what a page does differently: the HTML canvas
// shown by the page, frames paced by the browser's animation frames (see app/web_main.cpp),
// gamepads through the browser's Gamepad API, the full-screen question answered on the page,
// screenshots offered as downloads, the music as Ogg Vorbis that may arrive after the game
// has started, and the pictures that the title does not show and the effects (Ogg Vorbis)
// read after the first title frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend_internal.h"

class WebBackend : public SdlBackend {
 public:
  // The game loads while the page's full-screen question waits; the answer comes after.
  void AnswerFullScreen(bool fullScreen);

  int Startup() override;
  void Shutdown() override;
  int ProcessMessage() override;
  void SetWindowTitle(const char* shiftJisTitle) override;
  void ChangeWindowMode(int windowed) override;
  void SetDisplayPreferences(const DisplayPreferences& preferences) override;
  int LargestWindowScaleOnScreen() override { return 0; }
  bool Offers(WindowChoice choice) override;
  void PresentFrame() override;
  int GetTickMs() override;
  int IsKeyDown(int scanCode) override;
  int ReadPadState(int pad) override;
  int SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* hostPath) override;
  SoundHandle LoadSound(const char* path, int buffers, int loadMode) override;
  void ReleaseSound(SoundHandle sound) override;
  void StartSound(SoundHandle sound, int playType) override;
  int IsSoundPlaying(SoundHandle sound) override;
  void SetSoundPosition(SoundHandle sound, int milliseconds) override;
  bool AskYesNo(const char* caption, const char* shiftJisText) override;
  void ShowControlsLine(const char* shiftJisText) override;

  // The pause key reads as held on the next poll only: what a player would press on leaving
  // the page, done for them when the page loses the focus.
  void PressPauseOnce() { pausePending_ = true; }
  // Shows what was drawn since the last present (the page's title frame when a replay ends,
  // the loading picture drawn into the visible canvas as the game starts).
  void ShowCanvasNow() {
    frontDrawWaiting_ = false;
    ShowCanvas();
  }
  bool FrontDrawWaiting() const { return frontDrawWaiting_; }

  // The page has put more of the music into the program's folder: each waiting track now there
  // is loaded, and the one the game is playing is heard from where it would be had it been
  // there all along. Touches only the mixer, never the game.
  void TakeArrivedMusic();
  // The page has put a font into the program's folder that the start did not wait for: a face
  // of it that a text needed before it came is opened now, and such texts drawn anew.
  void TakeArrivedFonts() { RetryMissingFaces(); }
  // The music the game plays, for the page's tests: "none", "waiting NAME MIXED" or
  // "playing NAME AT MIXED": where in the track it is, and how many seconds of sound the mixer
  // has put out since the game started.
  void DescribeMusic(char* out, size_t size);

  // Decoding the effects and the pictures would be most of the start, so an effect that loads
  // takes its handle and channels then, a picture the title does not show its handle and size
  // (LetPicturesWait), and each is read later: a slice at a time here (while the page's
  // question waits, then at the title), or at once when it is first started or drawn before
  // that. Reads what waits, the pictures first, until `budgetMs` has passed (one at least);
  // whether any still waits.
  bool ReadWaiting(double budgetMs);
  size_t Waiting() const { return PicturesWaiting() + waitingEffects_.size(); }
  size_t EffectsWaiting() const { return waitingEffects_.size(); }
  // Effects the mixer holds decoded, for the page's tests.
  int EffectsDecoded() const;

 private:
  // A streamed track, by its file in the program's folder. One the page has not delivered yet
  // is `waiting`: the game holds a handle to it as to any other, and starting it counts as
  // playing (silently, as with no sound device) until it arrives.
  struct Track {
    static constexpr size_t kNameCapacity = 64;
    SoundHandle handle = -1;
    char name[kNameCapacity] = {};
    bool waiting = false;
    bool unplayable = false;  // arrived, but the mixer cannot read it
    // The mixer's frame count when the game started it, or when it would have started it to
    // be where the game last moved it; before the mixer's first frame when that is far back.
    int64_t startedAt = 0;
  };
  static constexpr size_t kMaxTracks = 8;
  // An effect read but not yet decoded: its bytes out of the archive.
  struct WaitingEffect {
    SoundHandle handle = -1;
    std::string path;
    std::vector<uint8_t> bytes;
  };
  void DecodeEffect(size_t waiting);
  // A sound with nothing to play yet: a track on its way, or an effect with no sound device.
  SoundHandle NewSoundSlot(bool streamed);
  Track* FindTrack(SoundHandle handle);
  Track* FreeTrack();
  static void SDLCALL CountMixedFrames(int channel, void* stream, int bytes, void* backend);
  double MixedSeconds() const;

  // The canvas to the page, which scales it; the page's animation frames do the pacing.
  void ShowCanvas(bool fresh = true) override;
  // The page shows nothing until the program gives it its turn back, so a draw into the
  // visible canvas is shown then, once (ShowCanvasNow), rather than converted draw by draw.
  void ShowFrontDraw() override { frontDrawWaiting_ = true; }

  SDL_Window* pageWindow_ = nullptr;
  bool fullScreenAnswer_ = false;
  bool pausePending_ = false;
  bool frontDrawWaiting_ = false;
  double startMs_ = 0;
  std::array<Track, kMaxTracks> tracks_{};
  // The canvas as the page shows it (see ShowCanvas); each show writes all of it, so it is not
  // zeroed first.
  std::unique_ptr<uint32_t[]> pageRgba_{new uint32_t[kCanvasWidth * kCanvasHeight]};
  std::vector<WaitingEffect> waitingEffects_;
  // Frames the mixer has put out: the music's own clock, which stands still until the browser
  // lets sound out (after the player's first key or click).
  uint64_t mixedFrames_ = 0;
  int mixRate_ = 0;
  int mixFrameBytes_ = 0;
};
