// Images (decoded from the platform's own file access, so the asset archive serves them) and
// every draw into the canvas.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/files.h"
#include "platform/platform_error.h"
#include "platform/sdl/sdl_backend_internal.h"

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

ImageHandle SdlBackend::LoadImageFile(const char* path) {
  if (!started_ || path == nullptr) return -1;
  auto freeImage =
      std::find_if(images_.begin(), images_.end(), [](const Image& i) { return !i.live; });
  if (freeImage == images_.end()) return -1;
  // The picture's declared size is checked against limits and against its bytes before the
  // decoder reserves anything for it.
  std::vector<uint8_t> bytes;
  if (!ReadWholePicture(path, bytes)) return -1;
  // From memory SDL_image cannot tell a TGA by its contents: the type must be named.
  SDL_Surface* decoded =
      IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, "TGA");
  if (decoded == nullptr) {
    SetPlatformError("%s: the picture cannot be decoded: %s", path, IMG_GetError());
    return -1;
  }
  // The decoder already gives 32-bit ARGB; converting anyway costs a copy of every sheet.
  SDL_Surface* argb = decoded;
  if (decoded->format->format != SDL_PIXELFORMAT_ARGB8888) {
    argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (argb == nullptr) return -1;
  }
  SDL_Texture* texture = MakeTexture(renderer_, argb);
  if (texture == nullptr) {
    SDL_FreeSurface(argb);
    return -1;
  }

  auto freeTexture = std::find_if(textures_.begin(), textures_.end(),
                                  [](const Texture& t) { return t.references == 0; });
  if (freeTexture == textures_.end()) freeTexture = textures_.emplace(textures_.end());
  Texture& entry = *freeTexture;
  entry = Texture{};
  entry.texture = texture;
  entry.width = argb->w;
  entry.height = argb->h;
  entry.references = 1;
  // Rotated draws read the sheet's pixels, and so does the first opaque blended draw.
  entry.pixels = argb;
  *freeImage = Image{true, static_cast<int>(freeTexture - textures_.begin()),
                     SDL_Rect{0, 0, entry.width, entry.height}};
  return static_cast<ImageHandle>(freeImage - images_.begin());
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
  SDL_Texture* texture = PrepareTexture(*entry, transparent);
  SDL_Rect place{x, y, entry->rect.w, entry->rect.h};
  SDL_RenderCopy(renderer_, texture, &entry->rect, &place);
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
  SDL_Rect place{x + shiftX, y + (part.y - wanted.y), part.w, part.h};
  SDL_Texture* texture = PrepareTexture(*entry, transparent);
  SDL_RenderCopyEx(renderer_, texture, &part, &place, 0.0, nullptr,
                   mirrored != 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  AfterDraw();
}

void SdlBackend::DrawImageRotated(int x, int y, double scale, double angle, ImageHandle image,
                                  int transparent, int mirrored) {
  Image* entry = FindImage(image);
  if (entry == nullptr) return;
  DrawRotatedIntoCanvas(*entry, x, y, scale, angle, transparent, mirrored);
  AfterDraw();
}

void SdlBackend::DrawRotatedIntoCanvas(const Image& image, int x, int y, double scale, double angle,
                                       int transparent, int mirrored) {
  const SDL_Surface* sheet = textures_[static_cast<size_t>(image.texture)].pixels;
  if (sheet == nullptr || scale <= 0.0) return;
  // Everything SDL still holds for the canvas lands first, so the order of draws stays.
  SDL_RenderFlush(renderer_);

  // What a blended texture draw does: the opacity scales the image's own alpha (ignored for
  // opaque draws); additive adds the colour weighted by that alpha.
  bool opaque = transparent == 0;
  bool additive = blendMode_ == kBlendAdd;
  bool copies = blendMode_ == kBlendNone && opaque;
  int opacity = blendMode_ == kBlendNone ? 255 : blendValue_;
  if (!copies && opacity == 0) return;

  // Pixel centres of the canvas mapped back into the image: the inverse of turning the
  // image's half extents clockwise by `angle` and scaling them.
  double cosine = std::cos(angle), sine = std::sin(angle);
  double halfWidth = image.rect.w * scale / 2, halfHeight = image.rect.h * scale / 2;
  double reachX = std::abs(halfWidth * cosine) + std::abs(halfHeight * sine);
  double reachY = std::abs(halfWidth * sine) + std::abs(halfHeight * cosine);
  int left = std::max(0, static_cast<int>(std::floor(x - reachX)));
  int right = std::min(kCanvasWidth - 1, static_cast<int>(std::ceil(x + reachX)));
  int top = std::max(0, static_cast<int>(std::floor(y - reachY)));
  int bottom = std::min(kCanvasHeight - 1, static_cast<int>(std::ceil(y + reachY)));
  if (left > right || top > bottom) return;
  double stepU = cosine / scale, stepV = -sine / scale;  // along a canvas row
  double rowU = sine / scale, rowV = cosine / scale;     // down a canvas column
  double width = image.rect.w, height = image.rect.h;
  // A mirrored image is the plain one read from its right edge leftwards.
  double flip = mirrored != 0 ? -1.0 : 1.0;

  // The canvas has no alpha: its colours are read and written through its channel shifts.
  const SDL_PixelFormat* format = canvasPixels_->format;
  const int redShift = format->Rshift, greenShift = format->Gshift, blueShift = format->Bshift;
  const bool canvasIsRgb = redShift == 16 && greenShift == 8 && blueShift == 0;
  auto* canvas = static_cast<Uint8*>(canvasPixels_->pixels);
  const auto* sheetPixels = static_cast<const Uint8*>(sheet->pixels);
  const int lastU = image.rect.w - 1, lastV = image.rect.h - 1;
  auto texel = [&](int u, int v) {
    u = std::clamp(u, 0, lastU);
    v = std::clamp(v, 0, lastV);
    return reinterpret_cast<const Uint32*>(sheetPixels +
                                           (image.rect.y + v) * sheet->pitch)[image.rect.x + u];
  };
  // Two channels at a time, weights in 0..256.
  auto lerp = [](Uint32 a, Uint32 b, Uint32 w) {
    Uint32 redBlue = (((a & 0xff00ffu) * (256 - w) + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
    Uint32 alphaGreen =
        (((a >> 8) & 0xff00ffu) * (256 - w) + ((b >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
    return redBlue | alphaGreen;
  };
  constexpr double kOne = 65536.0;  // texel coordinates in 16.16 fixed point
  auto fixedStepU = static_cast<int32_t>(std::lround(flip * stepU * kOne));
  auto fixedStepV = static_cast<int32_t>(std::lround(stepV * kOne));
  auto opacity32 = static_cast<Uint32>(opacity);
  for (int py = top; py <= bottom; ++py) {
    double dy = py + 0.5 - y, dx = left + 0.5 - x;
    double startU = dx * stepU + dy * rowU + width / 2;
    double startV = dx * stepV + dy * rowV + height / 2;
    // The run of this row whose centres fall inside the image: 0 <= u < width, 0 <= v < height.
    double first = 0, last = right - left;
    auto limit = [&](double start, double step, double size) {
      if (std::abs(step) < 1e-12) {
        if (start < 0 || start >= size) last = -1;
        return;
      }
      double a = (0 - start) / step, b = (size - start) / step;
      first = std::max(first, std::ceil(std::min(a, b) - 1e-9));
      last = std::min(last, std::floor(std::max(a, b) - 1e-9));
    };
    limit(startU, stepU, width);
    limit(startV, stepV, height);
    if (first > last) continue;
    // Nearest sampling of a mirrored row takes texel w-1-floor(u), just left of w-u.
    double firstU = startU + first * stepU;
    if (mirrored != 0) firstU = width - firstU - (smooth_ ? 0.0 : 1.0 / 65536.0);
    // Sampling points sit on texel centres: bilinear weights count from half a texel in.
    double centre = smooth_ ? 0.5 : 0.0;
    auto u = static_cast<int32_t>(std::lround((firstU - centre) * kOne));
    auto v = static_cast<int32_t>(std::lround((startV + first * stepV - centre) * kOne));
    auto* target = reinterpret_cast<Uint32*>(canvas + py * canvasPixels_->pitch) + left +
                   static_cast<int>(first);
    for (int k = static_cast<int>(first); k <= static_cast<int>(last);
         ++k, ++target, u += fixedStepU, v += fixedStepV) {
      int u0 = u >> 16, v0 = v >> 16;  // floor, also below zero
      Uint32 source = 0;
      if (smooth_) {
        Uint32 a, b, c, d;
        if (u0 >= 0 && v0 >= 0 && u0 < lastU && v0 < lastV) {
          // Inside the image no neighbour needs clamping.
          const auto* upper =
              reinterpret_cast<const Uint32*>(sheetPixels + (image.rect.y + v0) * sheet->pitch) +
              image.rect.x + u0;
          const auto* lower =
              reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(upper) + sheet->pitch);
          a = upper[0], b = upper[1], c = lower[0], d = lower[1];
        } else {
          a = texel(u0, v0), b = texel(u0 + 1, v0), c = texel(u0, v0 + 1),
          d = texel(u0 + 1, v0 + 1);
        }
        if (!copies && transparent != 0 && ((a | b | c | d) >> 24) == 0) continue;
        auto wu = static_cast<Uint32>((u >> 8) & 0xff), wv = static_cast<Uint32>((v >> 8) & 0xff);
        source = lerp(lerp(a, b, wu), lerp(c, d, wu), wv);
      } else {
        source = texel(u0, v0);
      }
      if (copies && canvasIsRgb) {
        *target = source & 0xffffffu;
        continue;
      }
      if (copies) {
        *target = ((source >> 16) & 0xff) << redShift | ((source >> 8) & 0xff) << greenShift |
                  (source & 0xff) << blueShift;
        continue;
      }
      Uint32 weight = opaque ? opacity32 : (source >> 24) * opacity32 / 255;
      if (weight == 0) continue;
      if (canvasIsRgb) {
        // The canvas keeps its colours where the image does: both channel pairs at once.
        Uint32 weight256 = weight + (weight >> 7);
        if (!additive) {
          *target = lerp(*target, source, weight256) & 0xffffffu;
          continue;
        }
        // Added channels that pass 255 carry into the bit above them; a carry saturates.
        Uint32 redBlue =
            (*target & 0xff00ffu) + ((((source & 0xff00ffu) * weight256) >> 8) & 0xff00ffu);
        Uint32 green = (*target & 0xff00u) + ((((source & 0xff00u) * weight256) >> 8) & 0xff00u);
        Uint32 carries = redBlue & 0x1000100u;
        redBlue = (redBlue | (carries - (carries >> 8))) & 0xff00ffu;
        green = (green & 0x10000u) != 0 ? 0xff00u : green;
        *target = redBlue | green;
        continue;
      }
      Uint32 out = 0;
      for (auto [from, to] : {std::pair{16, redShift}, {8, greenShift}, {0, blueShift}}) {
        Uint32 s = (source >> from) & 0xff, d = (*target >> to) & 0xff;
        Uint32 mixed = additive ? std::min(d + s * weight / 255, 255u)
                                : (s * weight + d * (255 - weight)) / 255;
        out |= mixed << to;
      }
      *target = out;
    }
  }
}

void SdlBackend::DrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                               ImageHandle image, int transparent) {
  Image* entry = FindImage(image);
  if (entry == nullptr) return;
  SDL_Texture* texture = PrepareTexture(*entry, transparent);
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
  SDL_RenderGeometry(renderer_, texture, corners, 4, triangles, 6);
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
    SDL_RenderFillRect(renderer_, &box);
  } else {
    SDL_RenderDrawRect(renderer_, &box);
  }
  AfterDraw();
}

void SdlBackend::DrawPoint(int x, int y, uint32_t colour) {
  if (!started_) return;
  ApplyDrawColour(colour);
  SDL_RenderDrawPoint(renderer_, x, y);
  AfterDraw();
}

void SdlBackend::SetBlend(int mode, int value) {
  blendMode_ = mode == kBlendAlpha || mode == kBlendAdd ? mode : kBlendNone;
  blendValue_ = std::clamp(value, 0, 255);
}

void SdlBackend::SetSmoothScaling(int enabled) { smooth_ = enabled != 0; }
