// Sprites bound for the canvas are queued and drawn together: the canvas is cut into bands of
// rows, and the machine's cores draw the bands at once, each band every queued sprite in the
// order queued. A pixel sees the same draws in the same order as if each sprite were drawn as
// it came, so the canvas ends the same to the bit.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/canvas/plain_sprite.h"
#include "platform/canvas/rotated_sprite.h"

class SpriteBatch {
 public:
  // Up to this many sprites wait for a flush; one more flushes first.
  static constexpr int kCapacity = 4096;
  static constexpr int kMaxHelpers = 3;

  // `helpers` threads besides the caller's draw bands (0: everything on the caller's thread).
  explicit SpriteBatch(int helpers);
  ~SpriteBatch();
  SpriteBatch(const SpriteBatch&) = delete;
  SpriteBatch& operator=(const SpriteBatch&) = delete;

  // The helpers a machine can use: one core fewer than this process may run on, at most
  // kMaxHelpers.
  static int HelpersForThisMachine();

  void AddRotated(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                  const SpritePlacement& place);
  void AddPlain(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                const PlainPlacement& place);
  // Draws everything queued; returns when the canvas holds it all.
  void Flush();
  bool Empty() const { return count_ == 0; }

 private:
  struct Sprite {
    bool rotated = false;
    SpriteSheetPart sprite;
    SpritePlacement rotatedPlace;
    PlainPlacement plainPlace;
    int top = 0, bottom = 0;  // the canvas rows it may touch, both included
  };
  void Add(const CanvasPixels& canvas, const Sprite& sprite);
  void DrawBands();
  void DrawBand(int band);
  void HelperLoop(uint64_t seen);

  static constexpr int kBands = 16;
  std::vector<Sprite> queue_;
  int count_ = 0;
  int64_t queuedArea_ = 0;  // pixels the queued sprites may cover
  CanvasPixels canvas_;
  int bandRows_ = 0;

  std::vector<std::thread> helpers_;
  // A new generation wakes the helpers; they take bands until none is left. The bands are
  // handed out without a lock; the waits go through a mutex and condition variables, which
  // every system's C++ library does right (atomic waits lose wake-ups in MinGW's).
  std::atomic<uint64_t> generation_{0};
  std::atomic<int> nextBand_{kBands};
  std::atomic<int> bandsDone_{0};
  std::atomic<bool> stopping_{false};
  std::mutex waitMutex_;
  std::condition_variable newGeneration_;
  std::condition_variable allBandsDone_;
};
