// The free functions of platform.h, forwarded to the backend chosen at start.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/backend.h"
#include "platform/platform_error.h"
#include "platform/system/host_path.h"

namespace {
// Nearly every call here goes straight to one backend object held in a single pointer. UseBackend
// has to set that pointer first: only start-up, warm-up and shutdown test it for null. On the way,
// some arguments are brought into range, such as volumes, blend values and the window scale, so a
// backend can rely on those limits. Besides the pointer, the state kept here is the sound load
// mode, which each LoadSound reads, and a failure text for each thread.
PlatformBackend* gBackend = nullptr;
// Stays in force until SetSoundLoadMode changes it. Only later loads see the new value, so set it
// before the LoadSound it is meant for.
int gSoundLoadMode = kSoundLoadDecode;
// Each thread its own: the start-up check of the game's files runs beside the window system's
// start.
thread_local char gLastError[1024] = "";
}  // namespace

// Replaces the calling thread's previous reason, cutting the new one to 1023 bytes and its
// terminator. No argument may point into that buffer, so don't pass the result of
// LastPlatformError: vsnprintf may not read from the memory it writes.
void SetPlatformError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(gLastError, sizeof gLastError, format, arguments);
  va_end(arguments);
}
void ClearPlatformError() { gLastError[0] = '\0'; }
// The pointer is to the calling thread's own buffer: the next SetPlatformError on that thread
// changes the text under it, and a reason set on another thread does not show here.
const char* LastPlatformError() { return gLastError; }

// Keeps the bare pointer and never deletes it, so the backend must outlive every call made through
// it.
void UseBackend(PlatformBackend* backend) { gBackend = backend; }
PlatformBackend* ActiveBackend() { return gBackend; }

int PlatformStartup() {
  if (gBackend == nullptr) {
    SetPlatformError("no platform was chosen");
    return -1;
  }
  return gBackend->Startup();
}
void PlatformWarmUp() {
  if (gBackend != nullptr) gBackend->WarmUp();
}
void PlatformShutdown() {
  if (gBackend) gBackend->Shutdown();
}
int ProcessMessage() { return gBackend->ProcessMessage(); }
// The game writes no log, and neither does its platform: nothing to switch.
void EnablePlatformLog(int) {}
void SetWindowTitle(const char* title) { gBackend->SetWindowTitle(title); }
// The program's one resource is its icon, a picture beside it that the asset generator draws.
void SetWindowIconResource(int resourceId) {
  gBackend->SetWindowIcon(resourceId == kProgramIconResource ? "kelvaro.png" : nullptr);
}
void ChangeWindowMode(int windowed) { gBackend->ChangeWindowMode(windowed); }
void SetScreenMode(int width, int height, int colourBits, int refreshRate) {
  gBackend->SetScreenMode(width, height, colourBits, refreshRate);
}
void SetDisplayPreferences(const DisplayPreferences& preferences) {
  // A copy, since the caller's preferences are const; only the window scale is limited and the
  // other choices pass as they are.
  DisplayPreferences checked = preferences;
  checked.windowScale = std::clamp(preferences.windowScale, 0, kMaxWindowScale);
  gBackend->SetDisplayPreferences(checked);
}
int LargestWindowScaleOnScreen() {
  // The same limits as in SetDisplayPreferences, so the answer can be handed back there without
  // being changed.
  return std::clamp(gBackend->LargestWindowScaleOnScreen(), 0, kMaxWindowScale);
}
bool PlatformOffers(WindowChoice choice) { return gBackend->Offers(choice); }
bool VsyncInEffect() { return gBackend->VsyncInEffect(); }

void PresentFrame() { gBackend->PresentFrame(); }
void SetDrawTarget(int target) { gBackend->SetDrawTarget(target); }
int GetTickMs() { return gBackend->GetTickMs(); }

int IsKeyDown(int scanCode) { return gBackend->IsKeyDown(scanCode); }
void GiveEveryKeyToGame(int on) { gBackend->GiveEveryKeyToGame(on != 0); }
int ReadPadState(int pad) { return gBackend->ReadPadState(pad); }

ImageHandle LoadImageFile(const char* path) { return gBackend->LoadImageFile(path); }

int LoadImageCells(const char* path, int count, int cellsAcross, int cellsDown, int cellWidth,
                   int cellHeight, ImageHandle* handles) {
  // Done before anything can fail, so early returns leave no handle unset. Entries beyond the
  // sheet keep -1 too: a count of 10 on a 3 x 3 sheet leaves handles[9] at -1.
  for (int i = 0; i < count; ++i) handles[i] = -1;
  // Both are tested because two negative numbers would multiply to a positive cell count below.
  if (cellsAcross <= 0 || cellsDown <= 0) return -1;
  ImageHandle sheet = gBackend->LoadImageFile(path);
  if (sheet == -1) return -1;
  int cells = std::min(count, cellsAcross * cellsDown);
  for (int i = 0; i < cells; ++i) {
    // Column is the remainder, row the quotient: with 4 cells across, each 32 x 48, cell 6 is
    // column 2, row 1, cut from (64, 48). A cut that fails does not change the 0 returned at the
    // end.
    handles[i] =
        gBackend->CutSubImage((i % cellsAcross) * cellWidth, (i / cellsAcross) * cellHeight,
                              cellWidth, cellHeight, sheet);
  }
  // The sheet goes while its cells stay in use, so a backend's cut image must remain valid after
  // its source is released.
  gBackend->ReleaseImage(sheet);
  return 0;
}

ImageHandle CutSubImage(int x, int y, int width, int height, ImageHandle source) {
  return gBackend->CutSubImage(x, y, width, height, source);
}
void ReleaseImage(ImageHandle image) { gBackend->ReleaseImage(image); }
int GetImageSize(ImageHandle image, int* width, int* height) {
  return gBackend->GetImageSize(image, width, height);
}

void DrawImage(int x, int y, ImageHandle image, int transparent) {
  gBackend->DrawImage(x, y, image, transparent);
}
void DrawImageRect(int x, int y, int srcX, int srcY, int width, int height, ImageHandle image,
                   int transparent, int mirrored) {
  gBackend->DrawImageRect(x, y, srcX, srcY, width, height, image, transparent, mirrored);
}
void DrawImageRotated(int x, int y, double scale, double angle, ImageHandle image, int transparent,
                      int mirrored) {
  gBackend->DrawImageRotated(x, y, scale, angle, image, transparent, mirrored);
}
void DrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                   ImageHandle image, int transparent) {
  gBackend->DrawImageQuad(x1, y1, x2, y2, x3, y3, x4, y4, image, transparent);
}
void FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
  gBackend->FillBox(x1, y1, x2, y2, colour, filled);
}
void DrawPoint(int x, int y, uint32_t colour) { gBackend->DrawPoint(x, y, colour); }
uint32_t PackColor(int r, int g, int b) {
  // Clamped before the cast, or a negative value would become a huge unsigned one and spill into
  // the other channels.
  auto channel = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  // Red lands in bits 16 to 23 and the top byte stays 0: (255, 128, 0) gives 0xFF8000.
  return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}
void SetBlend(int mode, int value) { gBackend->SetBlend(mode, std::clamp(value, 0, 255)); }
void SetSmoothScaling(int enabled) { gBackend->SetSmoothScaling(enabled); }
int SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* path, int* error) {
  char hostPath[kHostPathCapacity];
  // A path that does not convert fails here, before the backend is asked to write anything.
  if (!ToHostPath(path, hostPath, sizeof hostPath)) {
    if (error != nullptr) *error = ENAMETOOLONG;
    return -1;
  }
  return SaveScreenBitmapToHostPath(x1, y1, x2, y2, hostPath, error);
}
int SaveScreenBitmapToHostPath(int x1, int y1, int x2, int y2, const char* hostPath, int* error) {
  // The backend answers 0 for success or a positive errno value; a negative answer names no cause
  // and is reported as EIO. On success *error is left untouched.
  int cause = gBackend->SaveScreenBitmap(x1, y1, x2, y2, hostPath);
  if (cause == 0) return 0;
  if (error != nullptr) *error = cause > 0 ? cause : EIO;
  return -1;
}

FontHandle CreateFontToHandle(const char* face, int size, int thickness, int fontType) {
  return gBackend->CreateFont(face, size, thickness, fontType);
}
void ShowControlsLine(const char* shiftJisText) { gBackend->ShowControlsLine(shiftJisText); }
void DrawTextWithFont(int x, int y, const char* text, uint32_t colour, FontHandle font,
                      uint32_t edgeColour) {
  gBackend->DrawText(x, y, text, colour, font, edgeColour);
}
int MeasureTextWithFont(const char* text, int byteLength, FontHandle font) {
  return gBackend->MeasureText(text, byteLength, font);
}

SoundHandle LoadSound(const char* path, int buffers) {
  return gBackend->LoadSound(path, buffers, gSoundLoadMode);
}
void ReleaseSound(SoundHandle sound) { gBackend->ReleaseSound(sound); }
void StartSound(SoundHandle sound, int playType) { gBackend->StartSound(sound, playType); }
void StopSound(SoundHandle sound) { gBackend->StopSound(sound); }
int IsSoundPlaying(SoundHandle sound) { return gBackend->IsSoundPlaying(sound); }
void SetSoundPosition(SoundHandle sound, int milliseconds) {
  // Only the lower end is limited here; a position past the sound's end reaches the backend as it
  // is.
  gBackend->SetSoundPosition(sound, std::max(milliseconds, 0));
}
void SetSoundVolume(int volume, SoundHandle sound) {
  gBackend->SetSoundVolume(std::clamp(volume, 0, 255), sound);
}
void SetSoundLoadMode(int mode) { gSoundLoadMode = mode; }
void SetMasterVolume(int musicPercent, int effectPercent) {
  gBackend->SetMasterVolume(std::clamp(musicPercent, 0, 100), std::clamp(effectPercent, 0, 100));
}

bool AskYesNo(const char* caption, const char* text) { return gBackend->AskYesNo(caption, text); }
