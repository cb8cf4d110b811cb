// Text: Shift-JIS strings drawn with fonts found by MatchFontFile. A face that lacks the
// Japanese glyphs of the menus gets a Japanese face for those characters: the one named after
// a slash ("Georgia/IPAexGothic"), else one that fontconfig finds for the face's own name.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/sdl/sdl_backend_internal.h"
#include "platform/shift_jis.h"

namespace {
// Where Windows' code page 932 (the Shift-JIS the game's texts are written in) and plain
// Shift-JIS decode a character differently: a C library that knows only the plain table (the
// browser's) gets these from here, so both builds draw the same glyphs.
struct Cp932Difference {
  // Lead byte in the high half, trail byte in the low half, as ToUtf8 packs them: 0x81 then 0x60
  // is 0x8160.
  uint16_t bytes;
  char32_t codePoint;
};
constexpr Cp932Difference kCp932Differences[] = {
    {0x815f, U'\uff3c'}, {0x8160, U'\uff5e'}, {0x8161, U'\u2225'}, {0x817c, U'\uff0d'},
    {0x8191, U'\uffe0'}, {0x8192, U'\uffe1'}, {0x81ca, U'\uffe2'},
};

// Writes at most three bytes, which covers code points up to U+FFFF, and every entry of
// kCp932Differences lies below that. U+FF5E, for example, becomes EF BD 9E.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}
}  // namespace

// With plainTableOnly the first open is skipped, so the fallback is reached only if converter_
// starts out holding iconv's failure value. If both opens fail, converter_ keeps that value and
// ToUtf8 hands text back undecoded.
ShiftJisConverter::ShiftJisConverter(bool plainTableOnly) {
  if (!plainTableOnly) converter_ = iconv_open("UTF-8", "CP932");
  if (converter_ == reinterpret_cast<iconv_t>(-1)) {
    converter_ = iconv_open("UTF-8", "SHIFT_JIS");
    plainTable_ = converter_ != reinterpret_cast<iconv_t>(-1);
  }
}

ShiftJisConverter::~ShiftJisConverter() {
  if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_);
}

std::string ShiftJisConverter::ToUtf8(const char* text) {
  return text == nullptr ? std::string() : ToUtf8(text, std::strlen(text));
}

std::string ShiftJisConverter::ToUtf8(const char* text, size_t length) {
  std::string utf8;
  if (text == nullptr) return utf8;
  if (converter_ == reinterpret_cast<iconv_t>(-1)) return std::string(text, length);
  if (!plainTable_) {
    Convert(text, length, utf8);
    return utf8;
  }
  // The plain table converts the runs between the characters it decodes differently.
  size_t runStart = 0;
  // Text is not converted pair by pair: i scans ahead while runStart marks the first byte not yet
  // converted, and a run is flushed only when a differing character interrupts it.
  for (size_t i = 0; i < length;) {
    auto lead = static_cast<unsigned char>(text[i]);
    // A single byte, or a lead byte with nothing after it, stays in the run, and Convert deals
    // with it.
    if (!IsShiftJisLeadByte(lead) || i + 1 >= length) {
      ++i;
      continue;
    }
    auto bytes = static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(text[i + 1]));
    const auto* difference =
        std::find_if(std::begin(kCp932Differences), std::end(kCp932Differences),
                     [bytes](const Cp932Difference& d) { return d.bytes == bytes; });
    if (difference != std::end(kCp932Differences)) {
      Convert(text + runStart, i - runStart, utf8);
      AppendUtf8(utf8, difference->codePoint);
      runStart = i + 2;
    }
    // Stepping over the whole pair keeps a trail byte from being read as a lead. In 83 81 60 the
    // pair is 0x8381 followed by a plain 0x60; a step of one would find 0x8160 there and replace
    // the wrong bytes.
    i += 2;
  }
  Convert(text + runStart, length - runStart, utf8);
  return utf8;
}

void ShiftJisConverter::Convert(const char* text, size_t length, std::string& utf8) {
  // The converter is shared by all calls, so any state left by an earlier text is reset first.
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  char buffer[256];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
    utf8.append(buffer, sizeof buffer - outLeft);
    if (result != static_cast<size_t>(-1)) continue;
    // The buffer was full: its contents are already appended and iconv has moved `in` and `inLeft`
    // on, so the next round carries on from there.
    if (errno == E2BIG) continue;
    // A byte that is not Shift-JIS, or a character cut off at the end.
    utf8.push_back('?');
    // EINVAL means the text ends inside a character, so the rest is dropped behind a single '?'.
    // Any other error skips one byte and tries again from the next, which also guarantees that the
    // loop ends.
    size_t skip = errno == EINVAL ? inLeft : 1;
    in += skip;
    inLeft -= skip;
  }
}

namespace {
// Outline thickness in pixels. A picture with an edge grows by twice this in width and in height.
constexpr int kEdgeSize = 1;

// Decodes one UTF-8 character at `at`; returns its length in bytes.
size_t NextCodePoint(const std::string& text, size_t at, Uint32& codePoint) {
  auto byte = [&](size_t i) { return static_cast<Uint32>(static_cast<unsigned char>(text[i])); };
  Uint32 lead = byte(at);
  size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  // A character cut off by the end of the string counts as one byte, so nothing is read past the
  // end and the caller still moves forward.
  if (at + length > text.size()) length = 1;
  // The shifted mask strips the length bits from the lead byte: 0x1f for two bytes, 0x0f for
  // three, 0x07 for four. E3 81 82 gives 3, then 0xC1, then 0x3042.
  codePoint = length == 1 ? lead : lead & (0x7fu >> length);
  for (size_t i = 1; i < length; ++i) codePoint = (codePoint << 6) | (byte(at + i) & 0x3f);
  return length;
}

// Paints `source` over `target` at (x, y), straight (not premultiplied) alpha on both.
void PaintOver(SDL_Surface* target, SDL_Surface* source, int x, int y) {
  // Smooth and solid glyphs arrive in different pixel formats, so both are brought to ARGB8888,
  // the format the target must already have.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) return;
  for (int sy = 0; sy < argb->h; ++sy) {
    int ty = y + sy;
    if (ty < 0 || ty >= target->h) continue;
    const auto* from =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + sy * argb->pitch);
    auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + ty * target->pitch);
    for (int sx = 0; sx < argb->w; ++sx) {
      int tx = x + sx;
      if (tx < 0 || tx >= target->w) continue;
      Uint32 s = from[sx], d = to[tx];
      Uint32 sa = s >> 24, da = d >> 24;
      // Besides saving work, this keeps outA above zero for the division below.
      if (sa == 0) continue;
      Uint32 outA = sa + da * (255 - sa) / 255;
      Uint32 out = outA << 24;
      for (int shift = 0; shift <= 16; shift += 8) {
        Uint32 sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        // Each colour is weighted by its alpha and divided by the resulting alpha. White at alpha
        // 128 over opaque black gives outA 255 and c = 255 * 128 * 255 / (255 * 255) = 128.
        // Because outA is rounded down, c can pass 255: white over white, both at alpha 1, gives
        // outA 1 and c 509, hence the clamp below.
        Uint32 c = (sc * sa * 255 + dc * da * (255 - sa)) / (outA * 255);
        out |= std::min(c, 255u) << shift;
      }
      to[tx] = out;
    }
  }
  SDL_FreeSurface(argb);
}

// Takes 0xRRGGBB and ignores the top byte. Glyphs are rendered opaque; DrawText applies
// translucency to the finished texture, so one cached picture serves every blend value.
SDL_Color ToSdlColour(uint32_t colour) {
  return SDL_Color{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                   static_cast<Uint8>(colour), 255};
}

// The caller owns the surface, which is null when rendering fails.
SDL_Surface* RenderRun(TTF_Font* font, const std::string& text, SDL_Color colour, bool smooth) {
  return smooth ? TTF_RenderUTF8_Blended(font, text.c_str(), colour)
                : TTF_RenderUTF8_Solid(font, text.c_str(), colour);
}

// An FNV-style hash that serves only as a quick first test. RenderText compares the fields
// themselves as well, so two texts sharing a key cannot be mixed up.
uint64_t TextKey(FontHandle font, const char* text, uint32_t colour, uint32_t edgeColour) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
  mix(static_cast<uint64_t>(font));
  mix(colour);
  mix(edgeColour);
  for (const char* c = text; *c != '\0'; ++c) mix(static_cast<unsigned char>(*c));
  return hash;
}
}  // namespace

SdlBackend::Font* SdlBackend::FindFont(FontHandle font) {
  if (font < 0 || font >= kMaxFonts || !fonts_[static_cast<size_t>(font)].live) return nullptr;
  return &fonts_[static_cast<size_t>(font)];
}

// Only the main face is opened here, and without it the font fails with -1. The outline and
// Japanese faces are merely noted by file and index for OpenFace to open on first use. The slot is
// filled last, so a failure leaves it free.
FontHandle SdlBackend::CreateFont(const char* face, int size, int, int fontType) {
  if (!started_ || face == nullptr || size <= 0 || TTF_WasInit() == 0) return -1;
  auto slot = std::find_if(fonts_.begin(), fonts_.end(), [](const Font& f) { return !f.live; });
  if (slot == fonts_.end()) return -1;
  std::string name = shiftJis_.ToUtf8(face);
  std::string japanese = name;
  // "Georgia/IPAexGothic" leaves "Georgia" in name and "IPAexGothic" in japanese. Without a slash
  // both hold the same name.
  if (size_t slash = name.find('/'); slash != std::string::npos) {
    japanese = name.substr(slash + 1);
    name.resize(slash);
  }
  std::string mainFile, japaneseFile;
  int mainIndex = 0, japaneseIndex = 0;
  if (!MatchFontFile(name, mainFile, mainIndex)) return -1;

  Font font;
  font.size = size;
  // Type 1 has an edge without smoothing, type 2 smoothing without an edge, and
  // kFontTypeAntialiasedEdge has both.
  font.antialiased = fontType == 2 || fontType == kFontTypeAntialiasedEdge;
  font.edge = fontType == 1 || fontType == kFontTypeAntialiasedEdge ? kEdgeSize : 0;
  font.main = OpenFontFile(mainFile, size, mainIndex);
  if (font.main == nullptr) return -1;
  // The outline width is a setting of the opened TTF_Font, so the outline needs a second opening
  // of the same file beside the plain fill face.
  if (font.edge > 0) font.mainOutline = FontFace{mainFile, mainIndex, font.edge};
  // When the match is the main face itself, a fallback could add no glyphs and is left empty.
  // Finding no Japanese face does not fail the font.
  if (MatchFontFile(japanese + ":lang=ja", japaneseFile, japaneseIndex) &&
      (japaneseFile != mainFile || japaneseIndex != mainIndex)) {
    font.fallback = FontFace{japaneseFile, japaneseIndex, 0};
    if (font.edge > 0) font.fallbackOutline = FontFace{japaneseFile, japaneseIndex, font.edge};
  }
  font.live = true;
  *slot = std::move(font);
  return static_cast<FontHandle>(slot - fonts_.begin());
}

// Opens a face at most once. `tried` remembers a failure too, so a file that cannot be opened is
// not attempted again for each character; RetryMissingFaces clears it.
TTF_Font* SdlBackend::OpenFace(const Font& font, FontFace& face) {
  if (face.tried) return face.opened;
  face.tried = true;
  if (face.file.empty()) return nullptr;
  face.opened = OpenFontFile(face.file, font.size, face.index);
  if (face.opened != nullptr && face.outline > 0) TTF_SetFontOutline(face.opened, face.outline);
  return face.opened;
}

TTF_Font* SdlBackend::OpenFontFile(const std::string& file, int size, int index) {
  if (!fontFilesWhole_) return TTF_OpenFontIndex(file.c_str(), size, index);
  auto held = std::find_if(fontFiles_.begin(), fontFiles_.end(),
                           [&file](const FontFile& f) { return f.path == file; });
  if (held == fontFiles_.end()) {
    // One that cannot be read now is tried again at the face's next try (RetryMissingFaces).
    FontFile read{file, {}, 0};
    read.bytes.reset(SDL_LoadFile(file.c_str(), &read.size));
    if (read.bytes == nullptr || read.size == 0) return nullptr;
    held = fontFiles_.insert(fontFiles_.end(), std::move(read));
  }
  // SDL reads straight from the held bytes without copying them, so they must outlive every face
  // opened from them. Faces and sizes that use the same file share one copy.
  SDL_RWops* bytes = SDL_RWFromConstMem(held->bytes.get(), static_cast<int>(held->size));
  return TTF_OpenFontIndexRW(bytes, 1, size, index);
}

// Gives faces that failed to open another chance. The main face is not in the list because a font
// cannot exist without it.
void SdlBackend::RetryMissingFaces() {
  bool retried = false;
  for (Font& font : fonts_) {
    for (FontFace* face : {&font.mainOutline, &font.fallback, &font.fallbackOutline}) {
      if (face->tried && face->opened == nullptr && !face->file.empty()) {
        face->tried = false;
        retried = true;
      }
    }
  }
  if (!retried) return;
  // Cached pictures may have been drawn without the missing glyphs or outlines, so all are dropped
  // and rendered afresh. If no face had failed, the cache is kept.
  for (CachedText& cached : textCache_) {
    if (cached.texture != nullptr) SDL_DestroyTexture(cached.texture);
  }
  textCache_.clear();
}

void SdlBackend::ReleaseAllFonts() {
  for (CachedText& cached : textCache_) {
    if (cached.texture != nullptr) SDL_DestroyTexture(cached.texture);
  }
  textCache_.clear();
  for (Font& font : fonts_) {
    for (TTF_Font* face :
         {font.main, font.mainOutline.opened, font.fallback.opened, font.fallbackOutline.opened}) {
      if (face != nullptr) TTF_CloseFont(face);
    }
    font = Font{};
  }
  // The file bytes go last, since the faces closed above may still have been reading from them.
  fontFiles_.clear();
}

// Splits the text into runs that share a fill face, sets each run's x and returns the total width
// without any edge. The runs hold pointers into `font`, and callers pass the shared runs_, so a
// result lasts only until the next layout.
int SdlBackend::LayoutText(Font& font, const char* text, size_t length,
                           std::vector<TextRun>& runs) {
  runs.clear();
  std::string utf8 = shiftJis_.ToUtf8(text, length);
  for (size_t at = 0; at < utf8.size();) {
    Uint32 codePoint = 0;
    size_t bytes = NextCodePoint(utf8, at, codePoint);
    // The order of the tests matters: OpenFace must succeed before fallback.opened is used, and it
    // is not called for ASCII or for glyphs the main face has. A character that neither face
    // provides stays with the main face.
    bool useFallback = codePoint > 0x7f && TTF_GlyphIsProvided32(font.main, codePoint) == 0 &&
                       OpenFace(font, font.fallback) != nullptr &&
                       TTF_GlyphIsProvided32(font.fallback.opened, codePoint) != 0;
    TTF_Font* fill = useFallback ? font.fallback.opened : font.main;
    if (runs.empty() || runs.back().fill != fill) {
      runs.push_back(TextRun{fill, useFallback ? &font.fallbackOutline : &font.mainOutline, {}, 0});
    }
    runs.back().utf8.append(utf8, at, bytes);
    at += bytes;
  }
  int x = 0;
  for (TextRun& run : runs) {
    run.x = x;
    int width = 0;
    // A run that cannot be measured adds no width.
    if (TTF_SizeUTF8(run.fill, run.utf8.c_str(), &width, nullptr) == 0) x += width;
  }
  return x;
}

// Returns the cached picture of the text or renders one. The pointer is for immediate use, as a
// later call may give the entry to another text.
SdlBackend::CachedText* SdlBackend::RenderText(Font& font, FontHandle handle, const char* text,
                                               uint32_t colour, uint32_t edgeColour) {
  uint64_t key = TextKey(handle, text, colour, edgeColour);
  // Counts calls and serves as the clock for lastUse, by which the oldest entry is chosen for
  // eviction.
  ++textUses_;
  for (CachedText& cached : textCache_) {
    if (cached.key == key && cached.font == handle && cached.colour == colour &&
        cached.edgeColour == edgeColour && cached.text == text) {
      cached.lastUse = textUses_;
      return &cached;
    }
  }

  int width = LayoutText(font, text, std::strlen(text), runs_);
  if (width <= 0) return nullptr;
  // Faces of different heights share one baseline.
  int ascent = 0, descent = 0;
  // With ascents of 20 and 24 the shared ascent is 24, and the first face's run is painted 4
  // pixels lower.
  for (const TextRun& run : runs_) {
    ascent = std::max(ascent, TTF_FontAscent(run.fill));
    descent = std::max(descent, TTF_FontHeight(run.fill) - TTF_FontAscent(run.fill));
  }
  int edge = font.edge;
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(
      0, width + 2 * edge, ascent + descent + 2 * edge, 32, SDL_PIXELFORMAT_ARGB8888);
  if (picture == nullptr) return nullptr;
  // Starts fully transparent, so only glyph pixels show.
  SDL_FillRect(picture, nullptr, 0);
  // The whole outline first, then the whole fill, so no outline covers a neighbour's fill.
  for (int pass = edge > 0 ? 0 : 1; pass < 2; ++pass) {
    for (const TextRun& run : runs_) {
      TTF_Font* face = pass == 0 ? OpenFace(font, *run.outline) : run.fill;
      // An outline face that would not open costs only the edge; the fill is still drawn.
      if (face == nullptr) continue;
      SDL_Surface* glyphs =
          RenderRun(face, run.utf8, ToSdlColour(pass == 0 ? edgeColour : colour), font.antialiased);
      if (glyphs == nullptr) continue;
      // Outlined glyphs extend `edge` pixels further on each side, so they go at 0 and the fill is
      // moved in by `edge`. Both passes use the fill face's ascent, which keeps them aligned.
      int offset = pass == 0 ? 0 : edge;
      PaintOver(picture, glyphs, run.x + offset, ascent - TTF_FontAscent(run.fill) + offset);
      SDL_FreeSurface(glyphs);
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, picture);
  int pictureWidth = picture->w, pictureHeight = picture->h;
  SDL_FreeSurface(picture);
  if (texture == nullptr) return nullptr;

  CachedText* slot = nullptr;
  if (textCache_.size() < kMaxCachedTexts) {
    slot = &textCache_.emplace_back();
  } else {
    slot = &*std::min_element(
        textCache_.begin(), textCache_.end(),
        [](const CachedText& a, const CachedText& b) { return a.lastUse < b.lastUse; });
    // The evicted entry owns its texture, which must be destroyed before the entry is overwritten.
    SDL_DestroyTexture(slot->texture);
  }
  *slot = CachedText{key,     text,         handle,        colour,   edgeColour,
                     texture, pictureWidth, pictureHeight, textUses_};
  return slot;
}

void SdlBackend::DrawText(int x, int y, const char* text, uint32_t colour, FontHandle font,
                          uint32_t edgeColour) {
  Font* entry = FindFont(font);
  if (entry == nullptr || text == nullptr || text[0] == '\0') return;
  CachedText* cached = RenderText(*entry, font, text, colour, edgeColour);
  if (cached == nullptr) return;
  SDL_BlendMode blend = blendMode_ == kBlendAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  // Blend and alpha are set on each draw because the texture is cached and may last have been
  // drawn with other settings. Even kBlendNone uses alpha blending, at full strength, so the
  // transparent background does not show as a box.
  SDL_SetTextureBlendMode(cached->texture, blend);
  SDL_SetTextureAlphaMod(cached->texture,
                         static_cast<Uint8>(blendMode_ == kBlendNone ? 255 : blendValue_));
  // The outline reaches `edge` pixels left of and above the text's own position.
  SDL_Rect place{x - entry->edge, y - entry->edge, cached->width, cached->height};
  SDL_RenderCopy(CanvasRenderer(), cached->texture, nullptr, &place);
  AfterDraw();
}

// byteLength counts Shift-JIS bytes, not characters, and is cut to the text's end. The width
// leaves out the edge that DrawText adds around the text.
int SdlBackend::MeasureText(const char* text, int byteLength, FontHandle font) {
  Font* entry = FindFont(font);
  if (entry == nullptr || text == nullptr || byteLength <= 0) return 0;
  size_t length = std::min(static_cast<size_t>(byteLength), std::strlen(text));
  return LayoutText(*entry, text, length, runs_);
}
