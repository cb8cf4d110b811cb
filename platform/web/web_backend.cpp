#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/system/files.h"
#include "platform/system/host_path.h"

// The page's side of the backend (platform/web/page/page.js).
EM_JS(void, PageShowCanvas, (const void* rgba, int width, int height),
      { Module.kelvaroPage.showCanvas(rgba, width, height); });
EM_JS(void, PageSetTitle, (const char* utf8), { Module.kelvaroPage.setTitle(UTF8ToString(utf8)); });
EM_JS(void, PageSetControls, (const char* utf8),
      { Module.kelvaroPage.setControls(UTF8ToString(utf8)); });
EM_JS(void, PageSetScaling, (int scaling), { Module.kelvaroPage.setScaling(scaling); });
EM_JS(int, PageMusicComing, (const char* path),
      { return Module.kelvaroPage.musicComing(UTF8ToString(path)) ? 1 : 0; });
EM_JS(void, PageOfferDownload, (const char* path, const char* name),
      { Module.kelvaroPage.offerDownload(UTF8ToString(path), UTF8ToString(name)); });

namespace {
constexpr double kStickThreshold = 0.5;  // half way: a resting stick never counts

// The browser's standard gamepad layout, button by button, as the desktop's pad buttons: the
// south face button is the second button (focus, start, confirm) and Start the ninth (pause),
// as on the pads the game's buttons were laid out for. -1: a direction, read separately.
// The others take the desktop's numbers too, so a player's own bindings work on both.
constexpr std::array<int, 17> kStandardButtons = {
    1,  2,  0,  3,   // south, east, west, north
    4,  5,           // shoulders
    17, 18,          // triggers
    9,  8,           // back, start
    6,  7,           // stick presses
    -1, -1, -1, -1,  // the pad's cross: up, down, left, right
    10,              // the browser's own button
};
constexpr int kCrossUp = 12, kCrossDown = 13, kCrossLeft = 14, kCrossRight = 15;
constexpr int kMaxPadButtons = 27;  // buttons from bit 4 up, as far as an int holds them

int PadBits(const EmscriptenGamepadEvent& pad) {
  int bits = 0;
  if (pad.numAxes >= 2) {
    if (pad.axis[1] >= kStickThreshold) bits |= 1;
    if (pad.axis[0] <= -kStickThreshold) bits |= 2;
    if (pad.axis[0] >= kStickThreshold) bits |= 4;
    if (pad.axis[1] <= -kStickThreshold) bits |= 8;
  }
  bool standard = std::strcmp(pad.mapping, "standard") == 0;
  for (int k = 0; k < pad.numButtons && k < 64; ++k) {
    if (pad.digitalButton[k] == 0) continue;
    if (!standard) {
      if (k < kMaxPadButtons) bits |= 16 << k;
      continue;
    }
    if (k == kCrossDown) bits |= 1;
    if (k == kCrossLeft) bits |= 2;
    if (k == kCrossRight) bits |= 4;
    if (k == kCrossUp) bits |= 8;
    if (k < static_cast<int>(kStandardButtons.size()) && kStandardButtons[k] >= 0) {
      bits |= 16 << kStandardButtons[k];
    }
  }
  return bits;
}

// Each pass samples the pads once; the game asks for every pad once per button.
std::array<int, SdlPads::kMaxPads> gPadBits{};
bool gGamepadsAvailable = true;

void SamplePads() {
  gPadBits.fill(0);
  if (!gGamepadsAvailable) return;
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
    gGamepadsAvailable = false;  // no Gamepad API in this browser
    return;
  }
  // Connected pads take the numbers 1, 2, ... in the browser's order.
  size_t next = 0;
  int count = emscripten_get_num_gamepads();
  for (int i = 0; i < count && next < gPadBits.size(); ++i) {
    EmscriptenGamepadEvent pad{};
    if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) {
      continue;
    }
    gPadBits[next++] = PadBits(pad);
  }
}
}  // namespace

int WebBackend::Startup() {
  if (started_) return 0;
  // The page's canvas is SDL's window, there only to give SDL the keyboard; the canvas in
  // memory is the desktop's own, drawn by the same code, and the page shows it (ShowCanvas).
  // Pads are the Gamepad API's.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SetPlatformError("SDL cannot start in the page: %s", SDL_GetError());
    return -1;
  }
  pageWindow_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 kCanvasWidth, kCanvasHeight, 0);
  // The desktop's software path keeps the canvas in this layout too: the same pixels.
  if (pageWindow_ == nullptr || !OpenCanvas(SDL_PIXELFORMAT_RGB888)) {
    SetPlatformError("the page's canvas cannot be made: %s", SDL_GetError());
    Shutdown();
    return -1;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  started_ = true;
  closed_ = false;
  startMs_ = emscripten_get_now();
  TTF_Init();
  fontFilesWhole_ = true;
  // The browser lets sound out only after the player's first key or click; until then the
  // mixer does not advance, so the title music starts from its beginning.
  OpenAudio();
  mixedFrames_ = 0;
  mixRate_ = 0;
  mixFrameBytes_ = 0;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (audioOpen_ && Mix_QuerySpec(&rate, &format, &channels) != 0 && rate > 0) {
    mixRate_ = rate;
    mixFrameBytes_ = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    Mix_RegisterEffect(MIX_CHANNEL_POST, CountMixedFrames, nullptr, this);
  }
  frontTarget_ = true;
  return 0;
}

void WebBackend::Shutdown() {
  if (pageWindow_ != nullptr) SDL_DestroyWindow(pageWindow_);
  pageWindow_ = nullptr;
  CloseEverything();
  tracks_.fill(Track{});
  waitingEffects_.clear();
}

int WebBackend::ProcessMessage() {
  // The desktop's pump: keys tapped between two passes count as held for one. Closing the tab
  // ends everything at once, so nothing here asks to leave.
  int result = SdlBackend::ProcessMessage();
  SamplePads();
  return result;
}

void WebBackend::SetWindowTitle(const char* shiftJisTitle) {
  title_ = shiftJis_.ToUtf8(shiftJisTitle);
  PageSetTitle(title_.c_str());
}

// The page asked for full screen itself when the player chose it: browsers grant it only
// inside the click.
void WebBackend::ChangeWindowMode(int windowed) { windowed_ = windowed != 0; }

// The game asked the question as it started (AskYesNo) and took the page's answer as No; the
// player's own answer comes before the first update.
void WebBackend::AnswerFullScreen(bool fullScreen) {
  fullScreenAnswer_ = fullScreen;
  ChangeWindowMode(fullScreen ? 0 : 1);
}

// The options screen's display choices: the page sizes the picture and the browser's animation
// frames pace it, so only the scaling means something here; the page applies it.
void WebBackend::SetDisplayPreferences(const DisplayPreferences& preferences) {
  preferences_.scaling = preferences.scaling;
  preferences_.windowScale = preferences.windowScale;
  preferences_.vsync = preferences.vsync;
  PageSetScaling(static_cast<int>(preferences.scaling));
}

// The page sizes the picture to the browser's window, the browser's animation frames pace it,
// and the page asks its own start question: of the window's choices only the scaling remains.
bool WebBackend::Offers(WindowChoice) { return false; }

bool WebBackend::AskYesNo(const char*, const char*) { return fullScreenAnswer_; }

void WebBackend::ShowControlsLine(const char* shiftJisText) {
  PageSetControls(shiftJis_.ToUtf8(shiftJisText).c_str());
}

void WebBackend::ShowCanvas(bool) {
  FinishCanvas();
  // The page's canvas takes bytes in the order red, green, blue, alpha: converted here, where
  // the loop is compiled, rather than by the page's script, whose first runs are interpreted.
  const auto* rows = static_cast<const uint8_t*>(canvasPixels_->pixels);
  uint32_t* out = pageRgba_.get();
  for (int y = 0; y < kCanvasHeight; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(rows + y * canvasPixels_->pitch);
    for (int x = 0; x < kCanvasWidth; ++x) {
      uint32_t p = row[x];
      *out++ = 0xff000000u | ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
    }
  }
  PageShowCanvas(pageRgba_.get(), kCanvasWidth, kCanvasHeight);
}

void WebBackend::PresentFrame() {
  if (!started_) return;
  frontDrawWaiting_ = false;
  ShowCanvas();
  pausePending_ = false;
}

int WebBackend::GetTickMs() { return static_cast<int>(emscripten_get_now() - startMs_); }

int WebBackend::IsKeyDown(int scanCode) {
  if (scanCode == kKeyEscape && pausePending_) return 1;
  return SdlBackend::IsKeyDown(scanCode);
}

int WebBackend::ReadPadState(int pad) {
  if (pad < 1 || pad > SdlPads::kMaxPads) return 0;
  return gPadBits[static_cast<size_t>(pad - 1)];
}

int WebBackend::SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* hostPath) {
  int result = SdlBackend::SaveScreenBitmap(x1, y1, x2, y2, hostPath);
  if (result == 0) {
    const char* name = std::strrchr(hostPath, '/');
    PageOfferDownload(hostPath, name != nullptr ? name + 1 : hostPath);
  }
  return result;
}

SoundHandle WebBackend::LoadSound(const char* path, int buffers, int loadMode) {
  if (loadMode != kSoundLoadStream && path != nullptr && started_ && audioOpen_) {
    // Read now, so that an effect that cannot be read fails its load as it always did; the
    // handle and channels are the ones it would have had decoded.
    std::vector<uint8_t> bytes;
    if (!ReadWholeAssetFile(path, bytes) || bytes.empty()) return -1;
    SoundHandle handle = NewSoundSlot(false);
    if (handle == -1) return -1;
    GiveChannels(sounds_[static_cast<size_t>(handle)], handle, buffers);
    waitingEffects_.push_back({handle, path, std::move(bytes)});
    return handle;
  }
  if (loadMode != kSoundLoadStream || path == nullptr) {
    SoundHandle handle = SdlBackend::LoadSound(path, buffers, loadMode);
    // The page's effects are Ogg Vorbis: with no sound device they load silently as WAVs do.
    std::vector<uint8_t> bytes;
    if (handle == -1 && started_ && !audioOpen_ && path != nullptr &&
        ReadWholeAssetFile(path, bytes) && bytes.size() >= 4 &&
        std::memcmp(bytes.data(), "OggS", 4) == 0) {
      handle = NewSoundSlot(false);
    }
    return handle;
  }
  // The page carries the music as Ogg Vorbis, a tenth of the WAV's size, beside the WAV's name.
  std::string name = path;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && name.compare(dot, std::string::npos, ".wav") == 0) {
    name = name.substr(0, dot) + ".ogg";
  }
  char hostPath[kHostPathCapacity];
  if (!ToHostPath(name.c_str(), hostPath, sizeof hostPath)) return -1;
  bool here = access(hostPath, R_OK) == 0;
  if (!here && !PageMusicComing(hostPath)) return SdlBackend::LoadSound(path, buffers, loadMode);
  Track* track = FreeTrack();
  if (track == nullptr || std::strlen(hostPath) >= Track::kNameCapacity) {
    return here ? SdlBackend::LoadSound(name.c_str(), buffers, loadMode) : -1;
  }
  SoundHandle handle = -1;
  if (here) {
    handle = SdlBackend::LoadSound(name.c_str(), buffers, loadMode);
  } else if (started_) {
    // A handle like any other, so the game holds the same ones as with every file in place.
    handle = NewSoundSlot(true);
  }
  if (handle == -1) return -1;
  *track = Track{};
  track->handle = handle;
  std::memcpy(track->name, hostPath, std::strlen(hostPath) + 1);
  track->waiting = !here;
  return handle;
}

void WebBackend::ReleaseSound(SoundHandle handle) {
  if (Track* track = FindTrack(handle)) *track = Track{};
  std::erase_if(waitingEffects_,
                [handle](const WaitingEffect& effect) { return effect.handle == handle; });
  SdlBackend::ReleaseSound(handle);
}

void WebBackend::DecodeEffect(size_t waiting) {
  WaitingEffect effect = std::move(waitingEffects_[waiting]);
  waitingEffects_.erase(waitingEffects_.begin() + static_cast<std::ptrdiff_t>(waiting));
  Sound* sound = FindSound(effect.handle);
  if (sound == nullptr) return;
  SDL_RWops* memory =
      SDL_RWFromConstMem(effect.bytes.data(), static_cast<int>(effect.bytes.size()));
  sound->chunk = Mix_LoadWAV_RW(memory, 1);
  // Silent then, as an effect whose load failed; said once.
  if (sound->chunk == nullptr) {
    std::fprintf(stderr, "kelvaro: the effect %s cannot be played: %s\n", effect.path.c_str(),
                 Mix_GetError());
  }
}

bool WebBackend::ReadWaiting(double budgetMs) {
  double start = emscripten_get_now();
  while (Waiting() > 0) {
    if (!ReadOneWaitingPicture()) DecodeEffect(0);
    if (emscripten_get_now() - start >= budgetMs) break;
  }
  return Waiting() > 0;
}

int WebBackend::EffectsDecoded() const {
  return static_cast<int>(std::count_if(sounds_.begin(), sounds_.end(), [](const Sound& sound) {
    return sound.live && !sound.streamed && sound.chunk != nullptr;
  }));
}

void WebBackend::StartSound(SoundHandle handle, int playType) {
  // Started before its turn came: decoded now, and heard as it would have been.
  auto waiting =
      std::find_if(waitingEffects_.begin(), waitingEffects_.end(),
                   [handle](const WaitingEffect& effect) { return effect.handle == handle; });
  if (waiting != waitingEffects_.end())
    DecodeEffect(static_cast<size_t>(waiting - waitingEffects_.begin()));
  Track* track = FindTrack(handle);
  Sound* sound = FindSound(handle);
  if (track == nullptr || !track->waiting || sound == nullptr) {
    SdlBackend::StartSound(handle, playType);
    return;
  }
  // One music at a time: whatever played gives way, as when a track that is here starts.
  if (playingMusic_ != -1 && playingMusic_ != handle) {
    sounds_[static_cast<size_t>(playingMusic_)].silentlyLooping = false;
    if (audioOpen_) Mix_HaltMusic();
  }
  playingMusic_ = handle;
  sound->silentlyLooping = playType == kPlayLoop;
  sound->looping = playType == kPlayLoop;
  track->startedAt = static_cast<int64_t>(mixedFrames_);
}

int WebBackend::IsSoundPlaying(SoundHandle handle) {
  Track* track = FindTrack(handle);
  Sound* sound = FindSound(handle);
  if (track == nullptr || !track->waiting || sound == nullptr) {
    return SdlBackend::IsSoundPlaying(handle);
  }
  return playingMusic_ == handle && sound->silentlyLooping ? 1 : 0;
}

// A track still on its way keeps the place it is moved to: it is heard from there, and on, when
// it arrives.
void WebBackend::SetSoundPosition(SoundHandle handle, int milliseconds) {
  Track* track = FindTrack(handle);
  if (track == nullptr || !track->waiting) {
    SdlBackend::SetSoundPosition(handle, milliseconds);
    return;
  }
  if (playingMusic_ != handle || IsSoundPlaying(handle) != 1) return;
  track->startedAt =
      static_cast<int64_t>(mixedFrames_) - static_cast<int64_t>(milliseconds) * mixRate_ / 1000;
}

void WebBackend::TakeArrivedMusic() {
  if (!started_) return;
  for (Track& track : tracks_) {
    if (track.handle == -1 || !track.waiting || track.unplayable) continue;
    if (access(track.name, R_OK) != 0) continue;
    Sound* sound = FindSound(track.handle);
    if (sound == nullptr) continue;
    if (!audioOpen_) {
      // Silent either way: the track is simply here now.
      track.waiting = false;
      continue;
    }
    Mix_Music* music = Mix_LoadMUS(track.name);
    if (music == nullptr) {
      // Silent, as a track that never came: said once.
      std::fprintf(stderr, "kelvaro: the music %s cannot be played: %s\n", track.name,
                   Mix_GetError());
      track.unplayable = true;
      continue;
    }
    sound->music = music;
    track.waiting = false;
    bool looping = sound->silentlyLooping;
    sound->silentlyLooping = false;
    if (playingMusic_ != track.handle || !looping) continue;
    // Where the track would be had it been here when the game started it, on the mixer's
    // clock: the stage music keeps its place in the fight, and a title whose sound the browser
    // has not let out yet starts at the beginning.
    double position =
        mixRate_ > 0 ? static_cast<double>(static_cast<int64_t>(mixedFrames_) - track.startedAt) /
                           static_cast<double>(mixRate_)
                     : 0.0;
    double length = Mix_MusicDuration(music);
    if (length > 0) position = std::fmod(position, length);
    Mix_VolumeMusic(HeardVolume(*sound));
    if (Mix_FadeInMusicPos(music, -1, 0, position) != 0) {
      std::fprintf(stderr, "kelvaro: the music %s cannot be played: %s\n", track.name,
                   Mix_GetError());
    }
  }
}

void WebBackend::DescribeMusic(char* out, size_t size) {
  Track* track = FindTrack(playingMusic_);
  Sound* sound = FindSound(playingMusic_);
  if (track == nullptr || sound == nullptr) {
    std::snprintf(out, size, "none");
  } else if (track->waiting) {
    if (sound->silentlyLooping) {
      std::snprintf(out, size, "waiting %s %.3f", track->name, MixedSeconds());
    } else {
      std::snprintf(out, size, "none");
    }
  } else if (sound->music != nullptr && Mix_PlayingMusic() != 0) {
    std::snprintf(out, size, "playing %s %.3f %.3f", track->name,
                  Mix_GetMusicPosition(sound->music), MixedSeconds());
  } else {
    std::snprintf(out, size, "none");
  }
}

SoundHandle WebBackend::NewSoundSlot(bool streamed) {
  auto slot = std::find_if(sounds_.begin(), sounds_.end(), [](const Sound& s) { return !s.live; });
  if (slot == sounds_.end()) return -1;
  *slot = Sound{};
  slot->live = true;
  slot->streamed = streamed;
  return static_cast<SoundHandle>(slot - sounds_.begin());
}

WebBackend::Track* WebBackend::FindTrack(SoundHandle handle) {
  if (handle < 0) return nullptr;
  for (Track& track : tracks_) {
    if (track.handle == handle) return &track;
  }
  return nullptr;
}

WebBackend::Track* WebBackend::FreeTrack() {
  for (Track& track : tracks_) {
    if (track.handle == -1) return &track;
  }
  return nullptr;
}

// On the mixer's side, after everything is mixed. The browser's mixer runs on the page's own
// thread, between animation frames, so the count needs no lock.
void SDLCALL WebBackend::CountMixedFrames(int, void*, int bytes, void* backend) {
  auto* self = static_cast<WebBackend*>(backend);
  if (self->mixFrameBytes_ > 0)
    self->mixedFrames_ += static_cast<uint64_t>(bytes / self->mixFrameBytes_);
}

double WebBackend::MixedSeconds() const {
  return mixRate_ > 0 ? static_cast<double>(mixedFrames_) / mixRate_ : 0.0;
}
