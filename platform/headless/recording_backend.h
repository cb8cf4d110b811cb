// A platform with no devices. Tests drive it (a clock they set, keys and pad bits they press)
// and read back what the game did: every draw call with the blend and filtering state in force,
// every sound loaded, started and stopped. With recording switched off it is the headless
// platform that replays recorded games at full speed without allocating.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

enum class DrawOp { Image, ImageRect, ImageRotated, ImageQuad, FillBox, Point, Text };

struct DrawCall {
  DrawOp op = DrawOp::Image;
  int target = kDrawTargetBack;  // draw target in force
  int blendMode = kBlendNone;
  int blendValue = 255;
  int smooth = 0;
  ImageHandle image = -1;     // -1 for boxes, points and text
  int x = 0, y = 0;           // top-left, centre (rotated) or first corner (box, quad)
  int x2 = 0, y2 = 0;         // second corner of a box; source position of a rect draw
  int width = 0, height = 0;  // size of a rect draw
  int quad[8] = {};
  double scale = 1.0, angle = 0.0;
  int transparent = 0, mirrored = 0, filled = 0;
  uint32_t colour = 0;
  FontHandle font = -1;
  std::string text;  // Shift-JIS bytes as given
};

enum class SoundOp { Load, Release, Start, Stop, Volume, Position };

struct SoundEvent {
  SoundOp op = SoundOp::Start;
  SoundHandle sound = -1;
  int value = 0;     // play type, volume, position (ms) or load mode
  std::string path;  // for loads
};

class RecordingBackend : public PlatformBackend {
 public:
  RecordingBackend();

  // --- What tests set ---
  bool recording = true;                                 // off: nothing is logged (headless replay)
  int startupResult = 0;                                 // what PlatformStartup answers
  std::string startupError = "no display in this test";  // its reason when that is -1
  bool answerYes = false;
  int tickMs = 0;                     // the clock
  int ticksPerPresent = 0;            // added to the clock by every PresentFrame
  bool clockFollowsPresents = false;  // the clock reads presents / 60 seconds
  std::array<bool, 256> keys{};
  std::array<int, 4> padBits{};
  int closeAfterPresents = -1;  // ProcessMessage answers -1 once this many frames were shown
  // Images whose file cannot be read still load, with this size, when it is above 0, so that
  // draw tests do not depend on the generated art.
  int missingImageWidth = 0, missingImageHeight = 0;
  int textWidthPerByte = 12;  // MeasureText: byte length times this
  // Above 0, MeasureText gives each byte this percentage of its font's size instead: a width
  // that follows the font, for layout tests.
  int textWidthPercentOfSize = 0;
  // What LargestWindowScaleOnScreen answers, and whether the window's choices are offered
  // (false: as in the page, which has no window of its own).
  int largestWindowScale = kMaxWindowScale;
  bool offersWindowChoices = true;
  bool vsyncInEffect = true;  // what VsyncInEffect answers

  void PressKey(int scanCode, bool down) { keys[scanCode & 255] = down; }
  void ClearLog();

  // --- What tests read ---
  std::vector<DrawCall> draws;
  std::vector<SoundEvent> sounds;
  std::vector<std::string> calls;       // start-up and window calls, by name, in order
  std::vector<std::string> imageLoads;  // the path of every image load, in order
  int presents = 0;
  int startups = 0, shutdowns = 0;
  std::string windowTitle;
  std::string controlsLine;  // the last line given to ShowControlsLine
  std::string windowIcon;    // the icon's file; empty for none
  int windowed = 1;
  DisplayPreferences displayPreferences;
  bool everyKeyToGame = false;  // as the game last set it with GiveEveryKeyToGame
  // Every font made, by handle: the face asked for and its size.
  struct FontInfo {
    std::string face;
    int size = 0;
  };
  std::vector<FontInfo> fonts;
  int displayPreferenceChanges = 0;
  int masterMusic = 100, masterEffects = 100;
  // A sound's volume as heard: its own, scaled by the master volume of its kind.
  int EffectiveVolume(SoundHandle sound) const;

  // The path an image was loaded from and, for cuts, its rectangle in the file.
  struct ImageInfo {
    bool live = false;
    std::string path;
    int x = 0, y = 0, width = 0, height = 0;
  };
  const ImageInfo* Image(ImageHandle image) const;
  struct SoundInfo {
    bool live = false;
    std::string path;
    bool playing = false;
    int playType = 0;
    int volume = 255;
    int buffers = 0;
    int loadMode = 0;
    int positionMs = -1;  // where the last SetSoundPosition since its start put it; -1 none
  };
  const SoundInfo* Sound(SoundHandle sound) const;
  // Lets a test end a sound that plays once, as its end would.
  void FinishSound(SoundHandle sound);
  int liveImages() const;

  // --- PlatformBackend ---
  int Startup() override;
  void Shutdown() override;
  int ProcessMessage() override;
  void SetWindowTitle(const char* title) override;
  void SetWindowIcon(const char* path) override;
  void ChangeWindowMode(int windowed) override;
  void SetScreenMode(int width, int height, int colourBits, int refreshRate) override;
  void SetDisplayPreferences(const DisplayPreferences& preferences) override;
  int LargestWindowScaleOnScreen() override { return largestWindowScale; }
  bool Offers(WindowChoice) override { return offersWindowChoices; }
  bool VsyncInEffect() override { return vsyncInEffect; }
  void PresentFrame() override;
  void SetDrawTarget(int target) override;
  int GetTickMs() override { return tickMs; }
  int IsKeyDown(int scanCode) override;
  int ReadPadState(int pad) override;
  void GiveEveryKeyToGame(bool on) override { everyKeyToGame = on; }
  ImageHandle LoadImageFile(const char* path) override;
  ImageHandle CutSubImage(int x, int y, int width, int height, ImageHandle source) override;
  void ReleaseImage(ImageHandle image) override;
  int GetImageSize(ImageHandle image, int* width, int* height) override;
  void DrawImage(int x, int y, ImageHandle image, int transparent) override;
  void DrawImageRect(int x, int y, int srcX, int srcY, int width, int height, ImageHandle image,
                     int transparent, int mirrored) override;
  void DrawImageRotated(int x, int y, double scale, double angle, ImageHandle image,
                        int transparent, int mirrored) override;
  void DrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                     ImageHandle image, int transparent) override;
  void FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) override;
  void DrawPoint(int x, int y, uint32_t colour) override;
  void SetBlend(int mode, int value) override;
  void SetSmoothScaling(int enabled) override;
  int SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* hostPath) override;
  FontHandle CreateFont(const char* face, int size, int thickness, int fontType) override;
  void DrawText(int x, int y, const char* text, uint32_t colour, FontHandle font,
                uint32_t edgeColour) override;
  int MeasureText(const char* text, int byteLength, FontHandle font) override;
  SoundHandle LoadSound(const char* path, int buffers, int loadMode) override;
  void ReleaseSound(SoundHandle sound) override;
  void StartSound(SoundHandle sound, int playType) override;
  void StopSound(SoundHandle sound) override;
  int IsSoundPlaying(SoundHandle sound) override;
  void SetSoundVolume(int volume, SoundHandle sound) override;
  void SetSoundPosition(SoundHandle sound, int milliseconds) override;
  void SetMasterVolume(int musicPercent, int effectPercent) override;
  bool AskYesNo(const char* caption, const char* text) override;
  void ShowControlsLine(const char* text) override { controlsLine = text; }

  int blendMode = kBlendNone, blendValue = 255, smooth = 0, drawTarget = kDrawTargetFront;
  std::vector<std::string> savedBitmaps;  // host paths given to SaveScreenBitmap
  // For each of them, how many draws the log held when it was saved: what the picture shows.
  std::vector<size_t> drawsInSavedBitmaps;

 private:
  static constexpr int kMaxImages = 4096;
  static constexpr int kMaxSounds = 256;
  static constexpr int kMaxKnownFiles = 64;
  std::vector<ImageInfo> images_;
  std::vector<SoundInfo> sounds_;
  // What was learnt of each asset file at its first load: a stage reset reloads the same few
  // files, and a replay must not touch the disk (or allocate) for them again.
  struct KnownFile {
    std::string path;
    bool exists = false;
    int width = 0, height = 0;  // for images
  };
  std::vector<KnownFile> knownFiles_;
  const KnownFile* Learn(const char* path, bool image);
  DrawCall& Record(DrawOp op);
  bool ValidImage(ImageHandle image) const;
  bool ValidSound(SoundHandle sound) const;
};
