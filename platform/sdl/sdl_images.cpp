// Images (decoded from the platform's own file access, so the asset archive serves them) and
// every draw into the canvas.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "platform/canvas/plain_sprite.h"
#include "platform/canvas/rotated_sprite.h"
#include "platform/platform_error.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "platform/system/files.h"

namespace {
struct TextureEdges {
  float left, right, top, bottom;
};
// A cut image's edges in its sheet's texture coordinates (0..1).
TextureEdges TextureCoordinates(const SDL_Rect& rect, int sheetWidth, int sheetHeight) {
  float width = static_cast<float>(sheetWidth), height = static_cast<float>(sheetHeight);
  return {static_cast<float>(rect.x) / width, static_cast<float>(rect.x + rect.w) / width,
          static_cast<float>(rect.y) / height, static_cast<float>(rect.y + rect.h) / height};
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* argb) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, argb->w, argb->h);
  if (texture != nullptr && SDL_UpdateTexture(texture, nullptr, argb->pixels, argb->pitch) != 0) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  return texture;
}

// Any other TGA, decoded by SDL_image into 32-bit ARGB; null (the reason as the platform's
// error) if it cannot be.
SDL_Surface* DecodePicture(const char* path, const PictureBytes& bytes) {
  // From memory SDL_image cannot tell a TGA by its contents: the type must be named.
  SDL_Surface* decoded =
      IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, "TGA");
  if (decoded == nullptr) {
    SetPlatformError("%s: the picture cannot be decoded: %s", path, IMG_GetError());
    return nullptr;
  }
  if (decoded->format->format == SDL_PIXELFORMAT_ARGB8888) return decoded;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  return argb;
}

// The part of `wanted` inside `bounds`.
SDL_Rect Clip(const SDL_Rect& wanted, const SDL_Rect& bounds) {
  SDL_Rect clipped{};
  if (SDL_IntersectRect(&wanted, &bounds, &clipped) == SDL_FALSE) return SDL_Rect{0, 0, 0, 0};
  return clipped;
}
}  // namespace

SdlBackend::Image* SdlBackend::FindImage(ImageHandle image) {
  if (image < 0 || image >= kMaxImages || !images_[static_cast<size_t>(image)].live) return nullptr;
  return &images_[static_cast<size_t>(image)];
}

namespace {
// The picture at `path` as a 32-bit ARGB surface; its pixels are `storage` where they need no
// decoder. Null, the reason as the platform's error, if it cannot be read.
SDL_Surface* ReadSheet(const char* path, PictureBytes& storage) {
  // The picture's declared size is checked against limits and against its bytes before the
  // decoder reserves anything for it.
  PictureBytes bytes;
  TgaHeader header;
  if (!ReadWholePicture(path, bytes, header)) return nullptr;
  if (uint8_t* pixels = ArrangeRawPixelsInPlace(bytes.data(), bytes.size(), header)) {
    // The game's own pictures need no decoder: the file's bytes become the sheet's pixels.
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, header.width, header.height, 32, header.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (argb != nullptr) storage = std::move(bytes);
    return argb;
  }
  return DecodePicture(path, bytes);
}
}  // namespace

ImageHandle SdlBackend::LoadImageFile(const char* path) {
  if (!started_ || path == nullptr) return -1;
  auto freeImage =
      std::find_if(images_.begin(), images_.end(), [](const Image& i) { return !i.live; });
  if (freeImage == images_.end()) return -1;
  int waitingWidth = 0, waitingHeight = 0;
  bool waits = picturesWait_ && SizeOfPictureCheckedNotKept(path, waitingWidth, waitingHeight);
  PictureBytes storage;
  SDL_Surface* argb = waits ? nullptr : ReadSheet(path, storage);
  if (!waits && argb == nullptr) return -1;
  auto freeTexture = std::find_if(textures_.begin(), textures_.end(),
                                  [](const Texture& t) { return t.references == 0; });
  if (freeTexture == textures_.end()) freeTexture = textures_.emplace(textures_.end());
  Texture& entry = *freeTexture;
  entry = Texture{};
  entry.width = waits ? waitingWidth : argb->w;
  entry.height = waits ? waitingHeight : argb->h;
  entry.references = 1;
  // Every draw but a quad reads these pixels; SDL's copy for quads is made on the first one.
  entry.pixels = argb;
  entry.storage = std::move(storage);
  if (waits) entry.waitingPath = path;
  *freeImage = Image{true, static_cast<int>(freeTexture - textures_.begin()),
                     SDL_Rect{0, 0, entry.width, entry.height}};
  return static_cast<ImageHandle>(freeImage - images_.begin());
}

SDL_Surface* SdlBackend::SheetPixels(Texture& sheet) {
  if (!sheet.waitingPath.empty()) {
    std::string path = std::move(sheet.waitingPath);
    sheet.waitingPath.clear();
    sheet.pixels = ReadSheet(path.c_str(), sheet.storage);
    // Checked sound at start, so only a lack of memory gets here: the sheet then draws nothing,
    // as one whose load failed.
    if (sheet.pixels == nullptr) {
      std::fprintf(stderr, "kelvaro: the picture %s cannot be read again: %s\n", path.c_str(),
                   LastPlatformError());
    } else if (sheet.pixels->w != sheet.width || sheet.pixels->h != sheet.height) {
      SDL_FreeSurface(sheet.pixels);
      sheet.pixels = nullptr;
      sheet.storage.reset();
      std::fprintf(stderr, "kelvaro: the picture %s has changed since the start\n", path.c_str());
    }
  }
  return sheet.pixels;
}

size_t SdlBackend::PicturesWaiting() const {
  return static_cast<size_t>(
      std::count_if(textures_.begin(), textures_.end(),
                    [](const Texture& t) { return t.references > 0 && !t.waitingPath.empty(); }));
}

bool SdlBackend::ReadOneWaitingPicture() {
  auto waiting = std::find_if(textures_.begin(), textures_.end(), [](const Texture& t) {
    return t.references > 0 && !t.waitingPath.empty();
  });
  if (waiting == textures_.end()) return false;
  SheetPixels(*waiting);
  return true;
}

ImageHandle SdlBackend::CutSubImage(int x, int y, int width, int height, ImageHandle source) {
  Image* sheet = FindImage(source);
  if (sheet == nullptr) return -1;
  SDL_Rect rect = Clip(SDL_Rect{sheet->rect.x + x, sheet->rect.y + y, width, height}, sheet->rect);
  if (rect.w <= 0 || rect.h <= 0) return -1;
  auto freeImage =
      std::find_if(images_.begin(), images_.end(), [](const Image& i) { return !i.live; });
  if (freeImage == images_.end()) return -1;
  ++textures_[static_cast<size_t>(sheet->texture)].references;
  *freeImage = Image{true, sheet->texture, rect};
  return static_cast<ImageHandle>(freeImage - images_.begin());
}

void SdlBackend::ReleaseTexture(int texture) {
  Texture& entry = textures_[static_cast<size_t>(texture)];
  if (--entry.references > 0) return;
  // Queued sprites may still read the sheet.
  if (sprites_ != nullptr) sprites_->Flush();
  if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
  if (entry.opaqueTwin != nullptr) SDL_DestroyTexture(entry.opaqueTwin);
  if (entry.pixels != nullptr) SDL_FreeSurface(entry.pixels);
  entry = Texture{};
}

void SdlBackend::ReleaseImage(ImageHandle image) {
  Image* entry = FindImage(image);
  if (entry == nullptr) return;
  ReleaseTexture(entry->texture);
  *entry = Image{};
}

void SdlBackend::ReleaseAllImages() {
  for (Image& image : images_) {
    if (image.live) ReleaseTexture(image.texture);
    image = Image{};
  }
  textures_.clear();
}

int SdlBackend::GetImageSize(ImageHandle image, int* width, int* height) {
  Image* entry = FindImage(image);
  if (entry == nullptr) return -1;
  if (width != nullptr) *width = entry->rect.w;
  if (height != nullptr) *height = entry->rect.h;
  return 0;
}

SDL_Texture* SdlBackend::PrepareTexture(const Image& image, int transparent) {
  Texture& entry = textures_[static_cast<size_t>(image.texture)];
  bool opaque = transparent == 0;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  int alpha = 255;
  if (blendMode_ == kBlendAlpha) {
    alpha = blendValue_;
  } else if (blendMode_ == kBlendAdd) {
    blend = SDL_BLENDMODE_ADD;
    alpha = blendValue_;
  } else if (opaque) {
    blend = SDL_BLENDMODE_NONE;
  }

  if (entry.texture == nullptr && SheetPixels(entry) != nullptr)
    entry.texture = MakeTexture(renderer_, entry.pixels);
  if (entry.texture == nullptr) return nullptr;
  SDL_Texture* texture = entry.texture;
  Texture::State* state = &entry.state;
  // An opaque draw that still blends (a fade) must ignore the image's own alpha.
  if (opaque && blend != SDL_BLENDMODE_NONE && entry.pixels != nullptr) {
    if (entry.opaqueTwin == nullptr) {
      SDL_Surface* solid = SDL_DuplicateSurface(entry.pixels);
      if (solid != nullptr) {
        for (int y = 0; y < solid->h; ++y) {
          auto* row =
              reinterpret_cast<Uint32*>(static_cast<Uint8*>(solid->pixels) + y * solid->pitch);
          for (int x = 0; x < solid->w; ++x) row[x] |= 0xff000000u;
        }
        entry.opaqueTwin = MakeTexture(renderer_, solid);
        SDL_FreeSurface(solid);
      }
    }
    if (entry.opaqueTwin != nullptr) {
      texture = entry.opaqueTwin;
      state = &entry.twinState;
    }
  }

  int scaleMode = smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  if (state->blend != blend) {
    SDL_SetTextureBlendMode(texture, blend);
    state->blend = blend;
  }
  if (state->alpha != alpha) {
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(alpha));
    state->alpha = alpha;
  }
  if (state->scaleMode != scaleMode) {
    SDL_SetTextureScaleMode(texture, static_cast<SDL_ScaleMode>(scaleMode));
    state->scaleMode = scaleMode;
  }
  return texture;
}

void SdlBackend::DrawImage(int x, int y, ImageHandle image, int transparent) {
  Image* entry = FindImage(image);
  if (entry == nullptr) return;
  DrawPlainIntoCanvas(*entry, entry->rect, x, y, transparent, 0);
  AfterDraw();
}

void SdlBackend::DrawImageRect(int x, int y, int srcX, int srcY, int width, int height,
                               ImageHandle image, int transparent, int mirrored) {
  Image* entry = FindImage(image);
  if (entry == nullptr) return;
  SDL_Rect wanted{entry->rect.x + srcX, entry->rect.y + srcY, width, height};
  SDL_Rect part = Clip(wanted, entry->rect);
  if (part.w <= 0 || part.h <= 0) return;
  // Whatever was clipped off one side moves the rest over, mirrored or not.
  int shiftX = mirrored != 0 ? (wanted.x + wanted.w) - (part.x + part.w) : part.x - wanted.x;
  DrawPlainIntoCanvas(*entry, part, x + shiftX, y + (part.y - wanted.y), transparent, mirrored);
  AfterDraw();
}

void SdlBackend::DrawImageRotated(int x, int y, double scale, double angle, ImageHandle image,
                                  int transparent, int mirrored) {
  Image* entry = FindImage(image);
  if (entry == nullptr) return;
  DrawRotatedIntoCanvas(*entry, x, y, scale, angle, transparent, mirrored);
  AfterDraw();
}

SDL_Renderer* SdlBackend::CanvasRenderer() {
  // The sprites queued before this draw land first, so the order of draws stays.
  sprites_->Flush();
  return renderer_;
}

CanvasPixels SdlBackend::CanvasForDirectDraw() {
  // Everything SDL still holds for the canvas lands first, so the order of draws stays.
  SDL_RenderFlush(renderer_);
  const SDL_PixelFormat* format = canvasPixels_->format;
  return CanvasPixels{static_cast<uint8_t*>(canvasPixels_->pixels),
                      canvasPixels_->pitch,
                      kCanvasWidth,
                      kCanvasHeight,
                      format->Rshift,
                      format->Gshift,
                      format->Bshift};
}

SpriteBlend SdlBackend::CurrentSpriteBlend() const {
  // What a blended texture draw does: the opacity scales the image's own alpha (ignored for
  // opaque draws); additive adds the colour weighted by that alpha.
  return blendMode_ == kBlendAdd    ? SpriteBlend::Add
         : blendMode_ == kBlendNone ? SpriteBlend::Copy
                                    : SpriteBlend::Alpha;
}

namespace {
SpriteSheetPart PartOf(const SDL_Surface& sheet, const SDL_Rect& rect) {
  return SpriteSheetPart{
      static_cast<const uint8_t*>(sheet.pixels), sheet.pitch, rect.x, rect.y, rect.w, rect.h};
}
}  // namespace

void SdlBackend::DrawPlainIntoCanvas(const Image& image, const SDL_Rect& part, int x, int y,
                                     int transparent, int mirrored) {
  const SDL_Surface* sheet = SheetPixels(textures_[static_cast<size_t>(image.texture)]);
  if (sheet == nullptr) return;
  PlainPlacement place;
  place.x = x, place.y = y;
  place.blend = CurrentSpriteBlend();
  place.opacity = blendValue_;
  place.transparent = transparent != 0;
  place.mirrored = mirrored != 0;
  sprites_->AddPlain(CanvasForDirectDraw(), PartOf(*sheet, part), place);
}

void SdlBackend::DrawRotatedIntoCanvas(const Image& image, int x, int y, double scale, double angle,
                                       int transparent, int mirrored) {
  const SDL_Surface* sheet = SheetPixels(textures_[static_cast<size_t>(image.texture)]);
  if (sheet == nullptr || scale <= 0.0) return;
  SpritePlacement place;
  place.x = x, place.y = y, place.scale = scale, place.angle = angle;
  place.blend = CurrentSpriteBlend();
  place.opacity = blendValue_;
  place.transparent = transparent != 0;
  place.mirrored = mirrored != 0;
  place.smooth = smooth_;
  sprites_->AddRotated(CanvasForDirectDraw(), PartOf(*sheet, image.rect), place);
}

void SdlBackend::DrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                               ImageHandle image, int transparent) {
  Image* entry = FindImage(image);
  if (entry == nullptr) return;
  SDL_Texture* texture = PrepareTexture(*entry, transparent);
  if (texture == nullptr) return;
  const Texture& sheet = textures_[static_cast<size_t>(entry->texture)];
  auto [left, right, top, bottom] = TextureCoordinates(entry->rect, sheet.width, sheet.height);
  // The texture's alpha modulation does not reach geometry: the opacity rides on the corners.
  Uint8 alpha = static_cast<Uint8>(blendMode_ == kBlendNone ? 255 : blendValue_);
  SDL_Color tint{255, 255, 255, alpha};
  auto corner = [&](int x, int y, float u, float v) {
    return SDL_Vertex{SDL_FPoint{static_cast<float>(x), static_cast<float>(y)}, tint,
                      SDL_FPoint{u, v}};
  };
  // Clockwise from the image's top-left: top-left, top-right, bottom-right, bottom-left.
  const SDL_Vertex corners[4] = {corner(x1, y1, left, top), corner(x2, y2, right, top),
                                 corner(x3, y3, right, bottom), corner(x4, y4, left, bottom)};
  const int triangles[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(CanvasRenderer(), texture, corners, 4, triangles, 6);
  AfterDraw();
}

void SdlBackend::ApplyDrawColour(uint32_t colour) {
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  int alpha = 255;
  if (blendMode_ == kBlendAlpha) {
    blend = SDL_BLENDMODE_BLEND;
    alpha = blendValue_;
  } else if (blendMode_ == kBlendAdd) {
    blend = SDL_BLENDMODE_ADD;
    alpha = blendValue_;
  }
  SDL_SetRenderDrawBlendMode(renderer_, blend);
  SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(colour >> 16),
                         static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour),
                         static_cast<Uint8>(alpha));
}

void SdlBackend::FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
  if (!started_) return;
  // The end corner is not part of the box.
  SDL_Rect box{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
  if (box.w == 0 || box.h == 0) return;
  ApplyDrawColour(colour);
  if (filled != 0) {
    SDL_RenderFillRect(CanvasRenderer(), &box);
  } else {
    SDL_RenderDrawRect(CanvasRenderer(), &box);
  }
  AfterDraw();
}

void SdlBackend::DrawPoint(int x, int y, uint32_t colour) {
  if (!started_) return;
  ApplyDrawColour(colour);
  SDL_RenderDrawPoint(CanvasRenderer(), x, y);
  AfterDraw();
}

void SdlBackend::SetBlend(int mode, int value) {
  blendMode_ = mode == kBlendAlpha || mode == kBlendAdd ? mode : kBlendNone;
  blendValue_ = std::clamp(value, 0, 255);
}

void SdlBackend::SetSmoothScaling(int enabled) { smooth_ = enabled != 0; }
