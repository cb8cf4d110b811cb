// The SDL backend's state, shared by its source files: one per concern (what comes before the
// window, window and frames, images and drawing, text, sound, input). Only the backend and its
// own tests include this.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/canvas/rotated_sprite.h"
#include "platform/canvas/sprite_batch.h"
#include "platform/display_preferences.h"
#include "platform/frame_pacer.h"
#include "platform/master_stage.h"
#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/system/picture_memory.h"

class MusicFile;

// Turns Shift-JIS bytes into UTF-8 with Windows' CP932 table (plain SHIFT_JIS rejects or
// decodes differently some of the game's characters); where the C library has only the plain
// table, the characters in which the two differ are decoded here. Holds its converter open for
// the backend's life.
class ShiftJisConverter {
 public:
  // `plainTableOnly` uses the plain table even where CP932 is there (for tests).
  explicit ShiftJisConverter(bool plainTableOnly = false);
  ~ShiftJisConverter();
  ShiftJisConverter(const ShiftJisConverter&) = delete;
  ShiftJisConverter& operator=(const ShiftJisConverter&) = delete;
  // Converts `length` bytes; undecodable bytes become '?'.
  std::string ToUtf8(const char* text, size_t length);
  std::string ToUtf8(const char* text);

 private:
  void Convert(const char* text, size_t length, std::string& utf8);
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  bool plainTable_ = false;
};

// The font file that draws a face name such as "Georgia", or a pattern such as
// "IPAexGothic:lang=ja" (a face of that family with the Japanese glyphs); false if none. The
// desktop asks fontconfig (sdl_fonts.cpp), the browser looks among the fonts packed with its
// page.
bool MatchFontFile(const std::string& pattern, std::string& file, int& index);
// Readies what MatchFontFile needs (fontconfig reads its configuration and caches), so that the
// first font made later does not wait for it.
void PrepareFontMatching();

class SdlBackend : public PlatformBackend {
 public:
  static constexpr int kCanvasWidth = 640;
  static constexpr int kCanvasHeight = 480;
  static constexpr int kMaxImages = 4096;
  static constexpr int kMaxFonts = 16;
  static constexpr int kMaxSounds = 256;
  static constexpr int kMaxCachedTexts = 256;

  explicit SdlBackend(const DisplayPreferences& preferences = {});
  ~SdlBackend() override;

  int Startup() override;
  void WarmUp() override;
  void Shutdown() override;
  int ProcessMessage() override;
  void SetWindowTitle(const char* shiftJisTitle) override;
  void SetWindowIcon(const char* path) override;
  void ChangeWindowMode(int windowed) override;
  void SetScreenMode(int width, int height, int colourBits, int refreshRate) override;
  void SetDisplayPreferences(const DisplayPreferences& preferences) override;
  int LargestWindowScaleOnScreen() override;
  bool VsyncInEffect() override { return started_ && presenter_.VsyncOn(); }
  void PresentFrame() override;
  void SetDrawTarget(int target) override;
  int GetTickMs() override;
  int IsKeyDown(int scanCode) override;
  void GiveEveryKeyToGame(bool on) override { everyKeyToGame_ = on; }
  int ReadPadState(int pad) override;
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
  bool AskYesNo(const char* caption, const char* shiftJisText) override;

  // The SDL key for one of the game's scan codes; SDL_SCANCODE_UNKNOWN if none.
  static SDL_Scancode ScanCodeToSdl(int scanCode);
  // What the start-up chose, for the benchmark's report and the tests.
  const char* RendererName() const { return presenter_.RendererName(); }
  SdlPresenter& Presenter() { return presenter_; }
  const FramePacer& Pacer() const { return pacer_; }
  bool AudioOpen() const { return audioOpen_; }
  // The frame-time benchmark measures the work of a frame, so it switches the pacing (and
  // the wait for the retrace) off.
  void SetPacing(bool paced);
  // The mix benchmark compares the mix with and without its master stage; set before start-up.
  void SetMasterStage(bool on) { masterStageOn_ = on; }
  // From now on a picture that the start-up check read without keeping it loads as a handle
  // of its size, its pixels read later: at its first draw, or by ReadOneWaitingPicture. The
  // first screen then needs only its own pictures read.
  void LetPicturesWait() { picturesWait_ = true; }
  size_t PicturesWaiting() const;
  // Reads the first picture still waiting; whether any was.
  bool ReadOneWaitingPicture();

 protected:
  // Protected rather than private: the browser's backend (platform/web/) is this backend with
  // the page in place of the window and its presenter.

  // --- Before the window (sdl_startup.cpp) ---
  // Starts SDL's video with a driver that shows a window; false (the reason as the platform's
  // error) if none can.
  bool OpenVideo();

  // --- Window and frames (sdl_window.cpp) ---
  // The canvas, letterboxed, to the window; `fresh` false shows the last frame again.
  virtual void ShowCanvas(bool fresh = true);
  // The canvas in memory, in the pixel layout `format`, and SDL's software renderer that
  // draws into it.
  bool OpenCanvas(Uint32 format);
  void CalibratePacer();
  // Everything drawn so far in the canvas's pixels: queued sprites and SDL's own draws.
  void FinishCanvas();
  void AfterDraw();                               // shows a front-buffer draw (ShowFrontDraw)
  virtual void ShowFrontDraw() { ShowCanvas(); }  // at once
  void ApplyWindowIcon();
  void CloseEverything();
  // Alt+Enter and F11 switch between window and full screen.
  static bool IsFullScreenKey(const SDL_KeyboardEvent& key);

  // --- Images and drawing (sdl_images.cpp) ---
  // A texture with the draw state last set on it, so that a run of draws of one sheet sets
  // nothing. Cut images share their sheet's texture and count as its references.
  struct Texture {
    SDL_Texture* texture = nullptr;  // SDL's copy, made for the first quad drawn from the sheet
    // The same pixels with every alpha at 255, made on the first opaque blended draw of a
    // sheet that has transparent pixels; kept pixels let that happen after loading.
    SDL_Texture* opaqueTwin = nullptr;
    SDL_Surface* pixels = nullptr;
    PictureBytes storage;     // the memory of `pixels` where it is not SDL's own
    std::string waitingPath;  // a picture whose pixels are still to be read (LetPicturesWait)
    int width = 0, height = 0;
    int references = 0;
    struct State {
      SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
      int alpha = -1;
      int scaleMode = -1;
    } state, twinState;
  };
  struct Image {
    bool live = false;
    int texture = -1;
    SDL_Rect rect{};
  };
  Image* FindImage(ImageHandle image);
  // The sheet's pixels, read first if they wait; null if they cannot be had.
  SDL_Surface* SheetPixels(Texture& sheet);
  // The texture to draw `image` with under the current blend state, that state applied;
  // null if SDL cannot make one.
  SDL_Texture* PrepareTexture(const Image& image, int transparent);
  void ReleaseTexture(int texture);
  void ApplyDrawColour(uint32_t colour);
  void ReleaseAllImages();
  // Sprites are written straight into the canvas's pixels (SDL's software triangles cost tens
  // of microseconds each, and its blits need a second copy of every sheet).
  CanvasPixels CanvasForDirectDraw();
  // SDL's renderer for a draw of its own into the canvas, the queued sprites drawn first.
  SDL_Renderer* CanvasRenderer();
  SpriteBlend CurrentSpriteBlend() const;
  void DrawPlainIntoCanvas(const Image& image, const SDL_Rect& part, int x, int y, int transparent,
                           int mirrored);
  void DrawRotatedIntoCanvas(const Image& image, int x, int y, double scale, double angle,
                             int transparent, int mirrored);

  // --- Text (sdl_text.cpp) ---
  // A face of a font, opened when the font first needs it: most fonts never write Japanese,
  // and opening every face at start would hold the first picture back.
  struct FontFace {
    std::string file;  // empty: the font has no such face
    int index = 0;
    int outline = 0;
    TTF_Font* opened = nullptr;
    bool tried = false;
  };
  struct Font {
    bool live = false;
    int size = 0;
    // Each face in two instances: the fill, and one with an outline set (changing a font's
    // outline empties its glyph cache, so the two are kept apart). The main fill is opened
    // with the font; the others when first used.
    TTF_Font* main = nullptr;
    FontFace mainOutline;
    FontFace fallback;  // a face with the Japanese glyphs
    FontFace fallbackOutline;
    int edge = 0;
    bool antialiased = true;
  };
  TTF_Font* OpenFace(const Font& font, FontFace& face);
  // A face of a font file at a size: read from the file as needed, or, with
  // `fontFilesWhole_`, out of the file's bytes read whole once and shared by its faces.
  TTF_Font* OpenFontFile(const std::string& file, int size, int index);
  // Faces whose file could not be opened are tried again at their next use, and the texts
  // drawn without them are drawn anew: for files that come after the start (the page's).
  void RetryMissingFaces();
  struct TextRun {
    TTF_Font* fill = nullptr;
    FontFace* outline = nullptr;  // of the font laid out
    std::string utf8;
    int x = 0;
  };
  struct CachedText {
    uint64_t key = 0;
    std::string text;
    FontHandle font = -1;
    uint32_t colour = 0, edgeColour = 0;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t lastUse = 0;
  };
  Font* FindFont(FontHandle font);
  // Splits a text into runs of characters that one face draws; returns the advance width.
  int LayoutText(Font& font, const char* text, size_t length, std::vector<TextRun>& runs);
  CachedText* RenderText(Font& font, FontHandle handle, const char* text, uint32_t colour,
                         uint32_t edgeColour);
  void ReleaseAllFonts();

  // --- Sound (sdl_sound.cpp) ---
  struct Sound {
    bool live = false;
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    MusicFile* musicFile = nullptr;  // what the music reads from, owned by it
    bool streamed = false;
    bool looping = false;  // started to play until stopped
    int firstChannel = 0, channelCount = 0, nextChannel = 0;
    int volume = 255;
    // With no audio device a looping start counts as playing until it is stopped.
    bool silentlyLooping = false;
  };
  Sound* FindSound(SoundHandle sound);
  // The mixer volume a sound plays at: its own volume under the master volume of its kind.
  int HeardVolume(const Sound& sound) const;
  int ReserveChannels(int count);
  // An effect's own mixer channels, `buffers` of them (within limits), owned by `handle`.
  void GiveChannels(Sound& sound, SoundHandle handle, int buffers);
  void OpenAudio();
  void CloseAudio();

  DisplayPreferences preferences_;
  SdlPresenter presenter_;
  // Every frame is drawn by SDL's software renderer into this 640 x 480 surface in memory:
  // the same pixels on every machine, whichever way the presenter shows them.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* canvasPixels_ = nullptr;
  PictureBytes canvasMemory_;  // the canvas's pixels, where they are not SDL's own
  // Sprites wait here and are drawn into the canvas together, over the machine's cores.
  std::unique_ptr<SpriteBatch> sprites_;
  bool started_ = false;
  bool videoFailed_ = false;  // no driver could show a window: not tried again
  std::string videoError_;    // why, told again at each later try
  bool closed_ = false;
  bool windowed_ = true;
  bool frontTarget_ = false;
  bool paced_ = true;
  std::string title_;
  std::string iconPath_;  // empty: no icon
  SteadyPacerClock clock_;
  FramePacer pacer_{clock_};
  int64_t startNs_ = 0;  // GetTickMs counts from here
  ShiftJisConverter shiftJis_;

  int blendMode_ = kBlendNone;
  int blendValue_ = 255;
  bool smooth_ = false;
  std::vector<Texture> textures_;
  std::vector<Image> images_;
  bool picturesWait_ = false;

  std::vector<Font> fonts_;
  std::vector<CachedText> textCache_;
  uint64_t textUses_ = 0;
  std::vector<TextRun> runs_;
  // Where font files are small and reading them piece by piece is slow (the page's, cut down
  // to the game's characters, behind a file system of script calls), each is read whole.
  bool fontFilesWhole_ = false;
  struct FontFile {
    struct Free {
      void operator()(void* block) const { SDL_free(block); }
    };
    std::string path;
    std::unique_ptr<void, Free> bytes;  // as SDL_LoadFile read them
    size_t size = 0;
  };
  std::vector<FontFile> fontFiles_;

  bool audioOpen_ = false;
  bool masterStageOn_ = true;
  MasterStage masterStage_;  // touched by the audio thread while the mixer is open
  int masterMusic_ = 100, masterEffects_ = 100;  // percent
  std::vector<Sound> sounds_;
  std::vector<SoundHandle> channelOwner_;
  SoundHandle playingMusic_ = -1;

  SdlPads pads_;
  // Keys that went down since the messages were last pumped: a tap shorter than a frame is
  // pressed and released before the game looks, and still counts as held for one pass.
  std::array<bool, SDL_NUM_SCANCODES> keysTapped_{};
  // A rebinding is under way: F11 and Alt+Enter are keys like any other, switching nothing.
  bool everyKeyToGame_ = false;

  // A whole screen as a 24-bit BMP: rows of 640 x 3 bytes, and room for the largest header.
  static constexpr size_t kMaxBitmapBytes = 640 * 480 * 3 + 1024;
  std::vector<uint8_t> bitmapBytes_;
};
