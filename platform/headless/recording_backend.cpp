/*
 * Answers window, input, drawing and sound calls from plain fields and tables instead of a screen
 * or speakers, and logs what it was asked so that a test can read it back. Loads look a file up
 * once through a table of known paths, then take a slot in a fixed table whose index is the
 * handle. Draw calls become log entries stamped with the blend, target and smoothing set before
 * them. The recording flag silences the draw, sound, call and image-load logs, while settings,
 * handles and counters go on changing without it. Time moves only when a frame is presented.
 */
#include "platform/headless/recording_backend.h"

#include <cstring>

#include "platform/platform_error.h"
#include "platform/system/files.h"
#include "platform/system/new_file.h"

namespace {
// Width and height from an 18-byte TGA header; false if the file is not one.
bool ReadTgaSize(const char* path, int* width, int* height) {
  int file = OpenAssetFile(path);
  if (file == -1) return false;
  uint8_t header[18] = {};
  size_t got = ReadAssetFile(file, header, sizeof header);
  CloseAssetFile(file);
  // A file too short for the header is no image. Sizes are stored low byte first: bytes 0x80 and
  // 0x02 give 128 + 512 = 640.
  if (got != sizeof header) return false;
  *width = header[12] | (header[13] << 8);
  *height = header[14] | (header[15] << 8);
  return *width > 0 && *height > 0;
}
}  // namespace

// The tables get their full size here and nothing below resizes them, so a handle stays a plain
// index and pointers into them stay good.
RecordingBackend::RecordingBackend()
    : images_(kMaxImages), sounds_(kMaxSounds), knownFiles_(kMaxKnownFiles) {
  // Room for every path up front, so that loads during play reuse it.
  for (ImageInfo& info : images_) info.path.reserve(128);
  for (SoundInfo& info : sounds_) info.path.reserve(128);
  for (KnownFile& file : knownFiles_) file.path.reserve(128);
}

// Asks the disk about a path once and answers from the table afterwards. A missing file is
// remembered too, so one that appears later under the same path goes unnoticed.
const RecordingBackend::KnownFile* RecordingBackend::Learn(const char* path, bool image) {
  for (const KnownFile& file : knownFiles_) {
    if (!file.path.empty() && file.path == path) return &file;
  }
  KnownFile probe;
  if (image) {
    probe.exists = ReadTgaSize(path, &probe.width, &probe.height);
  } else {
    int handle = OpenAssetFile(path);
    probe.exists = handle != -1;
    CloseAssetFile(handle);
  }
  // An empty path marks a free slot. Nothing below frees one again, so the table fills from the
  // front.
  for (KnownFile& file : knownFiles_) {
    if (!file.path.empty()) continue;
    file.path.assign(path);
    file.exists = probe.exists;
    file.width = probe.width;
    file.height = probe.height;
    return &file;
  }
  // Table full: answer without remembering.
  static KnownFile unremembered;
  // One shared slot serves each such answer: the pointer's contents hold only until the next path
  // that finds the table full, so callers read them at once.
  unremembered = probe;
  return &unremembered;
}

// Empties the logs but leaves handles, settings and counters alone. Draw counts noted for bitmaps
// saved earlier still refer to the log as it was before.
void RecordingBackend::ClearLog() {
  draws.clear();
  sounds.clear();
  calls.clear();
  imageLoads.clear();
}

const RecordingBackend::ImageInfo* RecordingBackend::Image(ImageHandle image) const {
  return ValidImage(image) ? &images_[image] : nullptr;
}
const RecordingBackend::SoundInfo* RecordingBackend::Sound(SoundHandle sound) const {
  return ValidSound(sound) ? &sounds_[sound] : nullptr;
}
// Plays the part of a sound reaching its own end: unlike StopSound it adds nothing to the sound
// log.
void RecordingBackend::FinishSound(SoundHandle sound) {
  if (ValidSound(sound)) sounds_[sound].playing = false;
}
int RecordingBackend::liveImages() const {
  int live = 0;
  for (const ImageInfo& info : images_) live += info.live ? 1 : 0;
  return live;
}
// A handle is good only while its slot is live. After a release the same number becomes valid
// again as soon as another load or cut takes the slot.
bool RecordingBackend::ValidImage(ImageHandle image) const {
  return image >= 0 && image < kMaxImages && images_[image].live;
}
bool RecordingBackend::ValidSound(SoundHandle sound) const {
  return sound >= 0 && sound < kMaxSounds && sounds_[sound].live;
}

int RecordingBackend::Startup() {
  ++startups;
  if (recording) calls.emplace_back("PlatformStartup");
  drawTarget = kDrawTargetFront;
  // The text goes through "%s" so that a percent sign in it is not read as a format.
  if (startupResult == -1) SetPlatformError("%s", startupError.c_str());
  return startupResult;
}
void RecordingBackend::Shutdown() {
  ++shutdowns;
  if (recording) calls.emplace_back("PlatformShutdown");
}
// Asks the game to close once enough frames were presented: with closeAfterPresents at 3, the
// answer turns to -1 after the third. Zero closes at once, a negative value never.
int RecordingBackend::ProcessMessage() {
  return closeAfterPresents >= 0 && presents >= closeAfterPresents ? -1 : 0;
}
void RecordingBackend::SetWindowTitle(const char* title) {
  windowTitle = title;
  if (recording) calls.emplace_back("SetWindowTitle");
}
void RecordingBackend::SetWindowIcon(const char* path) {
  windowIcon = path != nullptr ? path : "";
  if (recording) calls.emplace_back("SetWindowIcon");
}
void RecordingBackend::ChangeWindowMode(int mode) {
  windowed = mode;
  if (recording) calls.emplace_back(mode ? "ChangeWindowMode(1)" : "ChangeWindowMode(0)");
}
void RecordingBackend::SetScreenMode(int, int, int, int) {
  if (recording) calls.emplace_back("SetScreenMode");
}
void RecordingBackend::SetDisplayPreferences(const DisplayPreferences& preferences) {
  displayPreferences = preferences;
  ++displayPreferenceChanges;
}
void RecordingBackend::PresentFrame() {
  ++presents;
  // Following presents, the time is worked out afresh from the count, so rounding never adds up:
  // presents 1, 2 and 3 give 16, 33 and 50 ms, and 60 give exactly 1000. Otherwise each present
  // adds a fixed step.
  tickMs =
      clockFollowsPresents ? static_cast<int>(presents * 1000LL / 60) : tickMs + ticksPerPresent;
}
void RecordingBackend::SetDrawTarget(int target) { drawTarget = target; }

int RecordingBackend::IsKeyDown(int scanCode) {
  return scanCode >= 0 && scanCode < 256 && keys[scanCode] ? 1 : 0;
}
// Pads count from 1, so pad 1 reads padBits[0]; a number outside 1..4 reads as nothing pressed.
int RecordingBackend::ReadPadState(int pad) { return pad >= 1 && pad <= 4 ? padBits[pad - 1] : 0; }

ImageHandle RecordingBackend::LoadImageFile(const char* path) {
  // Logged before the file is looked up, so failed loads show in the log too.
  if (recording) imageLoads.emplace_back(path);
  const KnownFile* file = Learn(path, true);
  int width = file->width, height = file->height;
  if (!file->exists) {
    if (missingImageWidth <= 0) return -1;
    width = missingImageWidth;
    height = missingImageHeight;
  }
  // The lowest free slot wins, so a released handle is the first to be given out again if none
  // below it is free.
  for (int handle = 0; handle < kMaxImages; ++handle) {
    ImageInfo& info = images_[handle];
    if (info.live) continue;
    info.live = true;
    info.path.assign(path);
    info.x = 0;
    info.y = 0;
    info.width = width;
    info.height = height;
    return handle;
  }
  return -1;
}
ImageHandle RecordingBackend::CutSubImage(int x, int y, int width, int height, ImageHandle source) {
  if (!ValidImage(source)) return -1;
  for (int handle = 0; handle < kMaxImages; ++handle) {
    ImageInfo& cut = images_[handle];
    if (cut.live) continue;
    const ImageInfo& from = images_[source];
    cut.live = true;
    cut.path.assign(from.path);
    // Origins add up, so a cut of a cut is still placed in the file's own pixels: (8, 16) within a
    // cut at (32, 0) becomes (40, 16). With path and origin copied, the cut outlives the release
    // of its source.
    cut.x = from.x + x;
    cut.y = from.y + y;
    cut.width = width;
    cut.height = height;
    return handle;
  }
  return -1;
}
void RecordingBackend::ReleaseImage(ImageHandle image) {
  if (!ValidImage(image)) return;
  images_[image].live = false;
  images_[image].path.clear();
}
int RecordingBackend::GetImageSize(ImageHandle image, int* width, int* height) {
  if (!ValidImage(image)) return -1;
  *width = images_[image].width;
  *height = images_[image].height;
  return 0;
}

// Callers check the recording flag first and fill in the rest at once: the reference may dangle
// when the next entry makes the log grow.
DrawCall& RecordingBackend::Record(DrawOp op) {
  DrawCall& call = draws.emplace_back();
  call.op = op;
  call.target = drawTarget;
  call.blendMode = blendMode;
  call.blendValue = blendValue;
  call.smooth = smooth;
  return call;
}

void RecordingBackend::DrawImage(int x, int y, ImageHandle image, int transparent) {
  if (!recording || !ValidImage(image)) return;
  DrawCall& call = Record(DrawOp::Image);
  call.image = image;
  call.x = x;
  call.y = y;
  call.transparent = transparent;
}
void RecordingBackend::DrawImageRect(int x, int y, int srcX, int srcY, int width, int height,
                                     ImageHandle image, int transparent, int mirrored) {
  if (!recording || !ValidImage(image)) return;
  DrawCall& call = Record(DrawOp::ImageRect);
  call.image = image;
  call.x = x;
  call.y = y;
  // For this operation x2 and y2 hold the source corner within the image, not a second point on
  // the canvas.
  call.x2 = srcX;
  call.y2 = srcY;
  call.width = width;
  call.height = height;
  call.transparent = transparent;
  call.mirrored = mirrored;
}
void RecordingBackend::DrawImageRotated(int x, int y, double scale, double angle, ImageHandle image,
                                        int transparent, int mirrored) {
  if (!recording || !ValidImage(image)) return;
  DrawCall& call = Record(DrawOp::ImageRotated);
  call.image = image;
  call.x = x;
  call.y = y;
  call.scale = scale;
  call.angle = angle;
  call.transparent = transparent;
  call.mirrored = mirrored;
}
void RecordingBackend::DrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                     ImageHandle image, int transparent) {
  if (!recording || !ValidImage(image)) return;
  DrawCall& call = Record(DrawOp::ImageQuad);
  call.image = image;
  // Corners are kept as x, y pairs in argument order; x and y of the entry repeat the first one.
  int corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  std::memcpy(call.quad, corners, sizeof corners);
  call.x = x1;
  call.y = y1;
  call.transparent = transparent;
}
void RecordingBackend::FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
  if (!recording) return;
  DrawCall& call = Record(DrawOp::FillBox);
  call.x = x1;
  call.y = y1;
  call.x2 = x2;
  call.y2 = y2;
  call.colour = colour;
  call.filled = filled;
}
void RecordingBackend::DrawPoint(int x, int y, uint32_t colour) {
  if (!recording) return;
  DrawCall& call = Record(DrawOp::Point);
  call.x = x;
  call.y = y;
  call.colour = colour;
}
// Kept even while not recording, so that draws logged later carry the right blend.
void RecordingBackend::SetBlend(int mode, int value) {
  blendMode = mode;
  blendValue = value;
}
void RecordingBackend::SetSmoothScaling(int enabled) { smooth = enabled; }

int RecordingBackend::SaveScreenBitmap(int, int, int, int, const char* hostPath) {
  savedBitmaps.emplace_back(hostPath);
  // The log's length at this moment tells which draws came before the bitmap: those with a lower
  // index.
  drawsInSavedBitmaps.push_back(draws.size());
  // A stand-in file, so that numbering tests see what was written, written as the real one is.
  return WriteNewFile(hostPath, "BM", 2);
}

FontHandle RecordingBackend::CreateFont(const char* face, int size, int, int) {
  fonts.push_back({face != nullptr ? face : "", size});
  return static_cast<FontHandle>(fonts.size()) - 1;
}
void RecordingBackend::DrawText(int x, int y, const char* text, uint32_t colour, FontHandle font,
                                uint32_t edgeColour) {
  if (!recording || font < 0 || font >= static_cast<int>(fonts.size())) return;
  DrawCall& call = Record(DrawOp::Text);
  call.x = x;
  call.y = y;
  call.text = text;
  call.colour = colour;
  call.font = font;
  // The edge colour travels in x2 as a signed number; cast it back to uint32_t to compare, since
  // 0xffffffff reads as -1 here.
  call.x2 = static_cast<int>(edgeColour);
}
int RecordingBackend::MeasureText(const char*, int byteLength, FontHandle font) {
  if (font < 0 || font >= static_cast<int>(fonts.size())) return 0;
  if (textWidthPercentOfSize > 0) {
    // Multiplying before dividing keeps the fraction until the end: 3 bytes at size 15 and 50
    // percent give 2250 / 100 = 22, where rounding each byte first would give 21.
    return byteLength * fonts[static_cast<size_t>(font)].size * textWidthPercentOfSize / 100;
  }
  return byteLength * textWidthPerByte;
}

SoundHandle RecordingBackend::LoadSound(const char* path, int buffers, int loadMode) {
  // A failed load leaves no entry in the sound log, unlike a failed image load.
  if (!Learn(path, false)->exists) return -1;
  for (int handle = 0; handle < kMaxSounds; ++handle) {
    SoundInfo& info = sounds_[handle];
    if (info.live) continue;
    info.live = true;
    info.path.assign(path);
    info.playing = false;
    info.playType = 0;
    info.volume = 255;
    info.buffers = buffers;
    info.loadMode = loadMode;
    info.positionMs = -1;
    if (recording) sounds.push_back({SoundOp::Load, handle, loadMode, path});
    return handle;
  }
  return -1;
}
void RecordingBackend::ReleaseSound(SoundHandle sound) {
  if (!ValidSound(sound)) return;
  sounds_[sound].live = false;
  sounds_[sound].playing = false;
  sounds_[sound].path.clear();
  if (recording) sounds.push_back({SoundOp::Release, sound, 0, {}});
}
void RecordingBackend::StartSound(SoundHandle sound, int playType) {
  if (!ValidSound(sound)) return;
  sounds_[sound].playing = true;
  sounds_[sound].playType = playType;
  // -1 means no position was set since this start; a position from an earlier start does not carry
  // over.
  sounds_[sound].positionMs = -1;
  if (recording) sounds.push_back({SoundOp::Start, sound, playType, {}});
}
void RecordingBackend::StopSound(SoundHandle sound) {
  if (!ValidSound(sound)) return;
  sounds_[sound].playing = false;
  if (recording) sounds.push_back({SoundOp::Stop, sound, 0, {}});
}
// Returns -1 for a dead handle, not 0. No time limit ends a sound here: it plays until it is
// stopped, finished or released.
int RecordingBackend::IsSoundPlaying(SoundHandle sound) {
  if (!ValidSound(sound)) return -1;
  return sounds_[sound].playing ? 1 : 0;
}
void RecordingBackend::SetSoundVolume(int volume, SoundHandle sound) {
  if (!ValidSound(sound)) return;
  sounds_[sound].volume = volume;
  if (recording) sounds.push_back({SoundOp::Volume, sound, volume, {}});
}
void RecordingBackend::SetSoundPosition(SoundHandle sound, int milliseconds) {
  // Only a streamed sound that is already playing takes a position, so StartSound must come first;
  // other requests are dropped without a log entry.
  if (!ValidSound(sound) || !sounds_[sound].playing || sounds_[sound].loadMode != kSoundLoadStream)
    return;
  sounds_[sound].positionMs = milliseconds;
  if (recording) sounds.push_back({SoundOp::Position, sound, milliseconds, {}});
}
void RecordingBackend::SetMasterVolume(int musicPercent, int effectPercent) {
  masterMusic = musicPercent;
  masterEffects = effectPercent;
}
// The master percentages are applied here and not stored in the sound, so a change reaches sounds
// already loaded. A stream at volume 255 with music at 50 gives 127, rounded down.
int RecordingBackend::EffectiveVolume(SoundHandle sound) const {
  if (!ValidSound(sound)) return -1;
  const SoundInfo& info = sounds_[sound];
  bool music = info.loadMode == kSoundLoadStream;
  return info.volume * (music ? masterMusic : masterEffects) / 100;
}
bool RecordingBackend::AskYesNo(const char*, const char*) {
  if (recording) calls.emplace_back("AskYesNo");
  return answerYes;
}
