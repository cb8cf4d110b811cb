// What a backend of the platform must provide. The free functions of platform.h forward here;
// random numbers, file access and the folder search are shared by every backend and live in
// random.cpp, system/files.cpp and system/folders.cpp.
//
// The backends:
//   SdlBackend        platform/sdl/       the real window, sound and pads, on desktops
//   WebBackend        platform/web/       the SDL backend in a web page (WebAssembly), with the
//                                         page's own pads, downloads and focus
//   RecordingBackend  platform/headless/  no devices: records every call for tests, and runs
//                                         recorded games headless
// The SDL and web backends draw into the software canvas of platform/canvas/.
//
// A new backend, step by step:
//   1. A folder of its own under platform/, and a class deriving from PlatformBackend with
//      every pure function below; RecordingBackend is the smallest complete example.
//   2. Files and folders come from platform/system/ (never its own copies): pictures and sounds
//      are read with ReadWholePicture / ReadWholeAssetFile, screenshots written with
//      WriteNewFile, which never writes through a taken name.
//   3. SaveScreenBitmap gets the system's own path; game paths ("zelvor\\x.tga") reach the
//      other functions and go through ToHostPath.
//   4. Startup returns -1 (with SetPlatformError) when the backend cannot run at all; the game
//      then stops with the platform's error, nothing shown.
//   5. A main in app/ picks it (UseBackend) before start-up; nothing of the game changes.
//   6. The logic suite's tests run on RecordingBackend; give the new one window tests of its
//      own (tests/window/ for SDL, tests/web/ for the page).
#pragma once

#include "platform/platform.h"

class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;

  // Start and stop
  virtual int Startup() = 0;
  virtual void WarmUp() {}  // see PlatformWarmUp
  virtual void Shutdown() = 0;
  virtual int ProcessMessage() = 0;
  virtual void SetWindowTitle(const char* shiftJisTitle) = 0;
  // A picture file for the window's icon, read when the window opens (or at once if it is
  // open); nullptr for none.
  virtual void SetWindowIcon(const char* path) = 0;
  virtual void ChangeWindowMode(int windowed) = 0;
  virtual void SetScreenMode(int width, int height, int colourBits, int refreshRate) = 0;
  virtual void SetDisplayPreferences(const DisplayPreferences& preferences) = 0;
  virtual int LargestWindowScaleOnScreen() { return 0; }
  virtual bool Offers(WindowChoice) { return true; }
  virtual bool VsyncInEffect() { return false; }

  // Frames and time
  virtual void PresentFrame() = 0;
  virtual void SetDrawTarget(int target) = 0;
  virtual int GetTickMs() = 0;

  // Input
  virtual int IsKeyDown(int scanCode) = 0;
  virtual int ReadPadState(int pad) = 0;
  virtual void GiveEveryKeyToGame(bool) {}  // only a backend with keys of its own needs it

  // Images
  virtual ImageHandle LoadImageFile(const char* path) = 0;
  virtual ImageHandle CutSubImage(int x, int y, int width, int height, ImageHandle source) = 0;
  virtual void ReleaseImage(ImageHandle image) = 0;
  virtual int GetImageSize(ImageHandle image, int* width, int* height) = 0;

  // Drawing
  virtual void DrawImage(int x, int y, ImageHandle image, int transparent) = 0;
  virtual void DrawImageRect(int x, int y, int srcX, int srcY, int width, int height,
                             ImageHandle image, int transparent, int mirrored) = 0;
  virtual void DrawImageRotated(int x, int y, double scale, double angle, ImageHandle image,
                                int transparent, int mirrored) = 0;
  virtual void DrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                             ImageHandle image, int transparent) = 0;
  virtual void FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) = 0;
  virtual void DrawPoint(int x, int y, uint32_t colour) = 0;
  virtual void SetBlend(int mode, int value) = 0;  // value already clamped
  virtual void SetSmoothScaling(int enabled) = 0;
  // 0, or the errno value of the cause (-1 for one without a number). `hostPath` is the
  // system's own path, taken as it is. Files go through WriteNewFile (system/new_file.h), which
  // never writes through a taken name.
  virtual int SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* hostPath) = 0;

  // Text
  virtual FontHandle CreateFont(const char* face, int size, int thickness, int fontType) = 0;
  virtual void DrawText(int x, int y, const char* text, uint32_t colour, FontHandle font,
                        uint32_t edgeColour) = 0;
  virtual int MeasureText(const char* text, int byteLength, FontHandle font) = 0;

  // Sound
  virtual SoundHandle LoadSound(const char* path, int buffers, int loadMode) = 0;
  virtual void ReleaseSound(SoundHandle sound) = 0;
  virtual void StartSound(SoundHandle sound, int playType) = 0;
  virtual void StopSound(SoundHandle sound) = 0;
  virtual int IsSoundPlaying(SoundHandle sound) = 0;
  virtual void SetSoundVolume(int volume, SoundHandle sound) = 0;
  virtual void SetSoundPosition(SoundHandle sound, int milliseconds) = 0;  // already >= 0
  virtual void SetMasterVolume(int musicPercent, int effectPercent) = 0;   // already clamped

  // Operating system
  virtual bool AskYesNo(const char* caption, const char* shiftJisText) = 0;
  virtual void ShowControlsLine(const char*) {}  // only a page shows one
};

// The backend that the free functions of platform.h use. Chosen once, before start-up.
void UseBackend(PlatformBackend* backend);
PlatformBackend* ActiveBackend();
