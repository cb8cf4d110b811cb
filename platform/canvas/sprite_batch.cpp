#include "platform/canvas/sprite_batch.h"

#include <algorithm>
#include <cmath>

#include "platform/system/cores.h"

namespace {
// Below this many pixels in all, waking the helpers costs more than it saves.
constexpr int64_t kAreaWorthSharing = 32 * 1024;
}  // namespace

SpriteBatch::SpriteBatch(int helpers) : queue_(kCapacity) {
  helpers = std::clamp(helpers, 0, kMaxHelpers);
  helpers_.reserve(static_cast<size_t>(helpers));
  // Each helper starts from the generation as it is now, so that a flush or a stop that comes
  // before the helper first runs still wakes it.
  uint64_t start = generation_.load();
  for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this, start] { HelperLoop(start); });
}

SpriteBatch::~SpriteBatch() {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    stopping_.store(true);
    generation_.fetch_add(1, std::memory_order_release);
  }
  newGeneration_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

int SpriteBatch::HelpersForThisMachine() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 0;  // a page built without threads has only its own
#endif
  return std::clamp(UsableCores() - 1, 0, kMaxHelpers);
}

void SpriteBatch::AddRotated(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                             const SpritePlacement& place) {
  // What the sprite loop would not draw is not queued.
  if (!(place.scale > 0.0) || !std::isfinite(place.scale) || !std::isfinite(place.angle)) return;
  Sprite queued;
  queued.rotated = true;
  queued.sprite = sprite;
  queued.rotatedPlace = place;
  // The rows its turned corners can reach, with a row to spare either side (far past the
  // canvas is as good as any farther).
  double reach = std::min(std::hypot(sprite.width, sprite.height) * place.scale / 2 + 1, 1e7);
  queued.top = static_cast<int>(std::floor(place.y - reach));
  queued.bottom = static_cast<int>(std::ceil(place.y + reach));
  Add(canvas, queued);
  queuedArea_ += static_cast<int64_t>(4 * reach * reach);
}

void SpriteBatch::AddPlain(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                           const PlainPlacement& place) {
  Sprite queued;
  queued.sprite = sprite;
  queued.plainPlace = place;
  queued.top = place.y;
  queued.bottom = place.y + sprite.height - 1;
  Add(canvas, queued);
  queuedArea_ += static_cast<int64_t>(sprite.width) * sprite.height;
}

void SpriteBatch::Add(const CanvasPixels& canvas, const Sprite& sprite) {
  if (sprite.bottom < 0 || sprite.top >= canvas.height) return;
  // One canvas at a time: a sprite for another flushes what the last one holds.
  if (count_ == kCapacity || (count_ > 0 && canvas.pixels != canvas_.pixels)) Flush();
  canvas_ = canvas;
  queue_[static_cast<size_t>(count_++)] = sprite;
}

void SpriteBatch::Flush() {
  if (count_ == 0) return;
  bandRows_ = (canvas_.height + kBands - 1) / kBands;
  if (helpers_.empty() || queuedArea_ < kAreaWorthSharing) {
    for (int band = 0; band < kBands; ++band) DrawBand(band);
  } else {
    // Releasing the first band publishes the queue to a helper still taking bands from the
    // last flush as well as to those the new generation wakes.
    bandsDone_.store(0, std::memory_order_relaxed);
    nextBand_.store(0, std::memory_order_release);
    {
      std::lock_guard<std::mutex> lock(waitMutex_);
      generation_.fetch_add(1, std::memory_order_release);
    }
    newGeneration_.notify_all();
    DrawBands();
    // The helpers finish the bands they took.
    std::unique_lock<std::mutex> lock(waitMutex_);
    allBandsDone_.wait(lock,
                       [this] { return bandsDone_.load(std::memory_order_acquire) == kBands; });
  }
  count_ = 0;
  queuedArea_ = 0;
}

void SpriteBatch::DrawBands() {
  for (int band = nextBand_.fetch_add(1, std::memory_order_acq_rel); band < kBands;
       band = nextBand_.fetch_add(1, std::memory_order_acq_rel)) {
    DrawBand(band);
    if (bandsDone_.fetch_add(1, std::memory_order_acq_rel) + 1 == kBands) {
      // Taking the lock first: the caller is then either before its check, which sees the
      // count, or waiting, which the notice wakes.
      { std::lock_guard<std::mutex> lock(waitMutex_); }
      allBandsDone_.notify_all();
    }
  }
}

void SpriteBatch::DrawBand(int band) {
  int first = band * bandRows_;
  int rows = std::min(bandRows_, canvas_.height - first);
  if (rows <= 0) return;
  // The band as a canvas of its own: each sprite moves up by the rows above the band, so
  // every pixel in it is worked out exactly as on the whole canvas.
  CanvasPixels view = canvas_;
  view.pixels += static_cast<ptrdiff_t>(first) * canvas_.pitch;
  view.height = rows;
  int last = first + rows - 1;
  for (int i = 0; i < count_; ++i) {
    const Sprite& queued = queue_[static_cast<size_t>(i)];
    if (queued.bottom < first || queued.top > last) continue;
    if (queued.rotated) {
      SpritePlacement place = queued.rotatedPlace;
      place.y -= first;
      DrawRotatedSprite(view, queued.sprite, place);
    } else {
      PlainPlacement place = queued.plainPlace;
      place.y -= first;
      DrawPlainSprite(view, queued.sprite, place);
    }
  }
}

void SpriteBatch::HelperLoop(uint64_t seen) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(waitMutex_);
      newGeneration_.wait(lock,
                          [&] { return generation_.load(std::memory_order_acquire) != seen; });
      seen = generation_.load(std::memory_order_acquire);
    }
    if (stopping_.load()) return;
    DrawBands();
  }
}
