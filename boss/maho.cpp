/*
 * Runs a fixed pool of familiars. SpawnFamiliar fills a free slot; on each update the routine for
 * the slot's kind fires through the shared bullet and item pools and sets heading, speed and
 * moveFrames, then Update does the moving. Frame 0 is where a familiar sets itself up, so the
 * counter advances last. Stream bullets are remembered by slot number, so their familiar can turn
 * them later.
 */
#include "boss/maho.h"

#include <cmath>

#include "audio/sound.h"
#include "boss/boss.h"
#include "boss/firing.h"
#include "bullets/bullet.h"
#include "core/portable_math.h"
#include "game/game_context.h"
#include "items/item.h"
#include "player/player.h"

namespace {
constexpr float kCentreX = 320.0f, kCentreY = 240.0f;
constexpr int kStreamKind = 35;
constexpr int kTrailKind = 15;

// Leg of a trail runner by frame mod 600: heading and speed for kinds 1 and 2.
struct Leg {
  float angle, speed;
};
constexpr Leg kRunnerLegs[2][4] = {
    {{90.0f, 2.7f}, {180.0f, 2.31f}, {270.0f, 2.7f}, {0.0f, 2.31f}},
    {{270.0f, 2.7f}, {0.0f, 2.3f}, {90.0f, 2.7f}, {180.0f, 2.3f}},
};

bool InsideLeavingBounds(const FamiliarSlot& familiar) {
  return familiar.x > 64.0f && familiar.x < 576.0f && familiar.y > -48.0f && familiar.y < 464.0f;
}

// Kind 0: comes out of the boss, settles at its home point and sweeps two streams sideways.
void RunStreamFan(FamiliarSlot& familiar, GameContext& game) {
  Bullet& bullet = *game.bullet;
  // The spawn point becomes the goal and the familiar jumps to the boss; 60 moves of a sixtieth of
  // the distance bring it back. A home 120 pixels away gives speed 2.
  if (familiar.frame == 0) {
    familiar.home[0] = static_cast<int>(familiar.x);
    familiar.home[1] = static_cast<int>(familiar.y);
    familiar.x = game.boss->x;
    familiar.y = game.boss->y;
    double dx = familiar.home[0] - static_cast<double>(familiar.x);
    double dy = familiar.home[1] - static_cast<double>(familiar.y);
    familiar.angle = static_cast<float>(PortableAtan2(dy, dx) * 180.0 / kPi);
    familiar.moveFrames = 60;
    familiar.speed = static_cast<float>(std::sqrt(dx * dx + dy * dy) / 60.0);
  }

  if (familiar.frame >= 300 && familiar.frame % 50 == 0) {
    game.sound->PlayEffect(EffectShot);
    // Phases 0 and 100 fill streamsB, 50 and 150 streamsA, so a table is overwritten only 100
    // frames after its last sweep. Frame 300 has phase 100: n runs from -8 to 6, and the delay of
    // 3 * k lets the pairs out one after another.
    int phase = familiar.frame % 200;
    bool intoB = phase == 0 || phase == 100;
    StreamPair* pairs = intoB ? familiar.streamsB : familiar.streamsA;
    for (int k = 0; k < kStreamPairs; ++k) {
      int n = intoB ? -8 + 2 * k : 8 - 2 * k;
      pairs[k].leftSlot = bullet.SpawnBullet(kStreamKind, familiar.x, familiar.y, 4.0f,
                                             static_cast<float>(180 + n), 20, 3 * k);
      pairs[k].rightSlot = bullet.SpawnBullet(kStreamKind, familiar.x, familiar.y, 4.0f,
                                              static_cast<float>(n), 20, 3 * k);
      pairs[k].leftState = 1;
      pairs[k].rightState = 1;
    }
  }

  // A stream bullet that passes a side wall of the field turns once toward the player.
  auto turnAtWall = [&](int slot, int& state, bool pastWall) {
    if (state != 1 || !InBulletPool(slot) || !pastWall) return;
    BulletSlot& shot = bullet.slots[slot];
    if (shot.kind != kStreamKind) return;  // the slot went to another bullet: leave it be
    if (shot.active != 0) shot.angle = AimAtPlayer(game, shot.x, shot.y);
    state = 2;
  };
  for (StreamPair* pairs : {familiar.streamsB, familiar.streamsA}) {
    for (int k = 0; k < kStreamPairs; ++k) {
      StreamPair& pair = pairs[k];
      int left = pair.leftSlot, right = pair.rightSlot;
      // The pool test is repeated here because x is read before turnAtWall runs: the -1 of a
      // failed spawn would index outside the slots.
      turnAtWall(left, pair.leftState, InBulletPool(left) && bullet.slots[left].x < 128.0f);
      turnAtWall(right, pair.rightState, InBulletPool(right) && bullet.slots[right].x > 512.0f);
    }
  }
}

// Kinds 1 and 2: run round the field in legs of 150 frames, leaving a trail of bullets that
// wait, then head for the player; kind 2 throws slow items around its corners.
void RunTrailRunner(FamiliarSlot& familiar, GameContext& game) {
  // The phase is a head start along the route. One that is no multiple of 150 leaves moveFrames at
  // 0, so the familiar stands still until the next leg begins.
  if (familiar.frame == 0) familiar.frame = familiar.phase;
  const int frame = familiar.frame;

  if (frame % 150 == 0) {
    // Adding 600 keeps the index within 0 to 3 for a negative frame: -150 becomes 450 and picks
    // leg 3.
    const Leg& leg = kRunnerLegs[familiar.kind - 1][((frame % 600 + 600) % 600) / 150];
    familiar.moveFrames = 150;
    familiar.angle = leg.angle;
    familiar.speed = leg.speed;
  }
  int inLeg = (frame % 150 + 150) % 150;
  if (inLeg >= 20 && inLeg < 130 && frame % 3 == 0) {
    game.sound->PlayEffect(EffectShot);
    Bullet& bullet = *game.bullet;
    int slot = bullet.SpawnBullet(kTrailKind, familiar.x, familiar.y, 0.0f, 0.0f, 20, 0);
    // Steps go by the bullet's age, which stands still during the 20 appearing frames. From age 60
    // it gains 0.05 a frame until the step at 90 stops it: thirty gains, a final speed of 1.5.
    AddStep(bullet, slot, 60, {.accel = 0.05f, .angle = kStepAimAtPlayer});
    AddStep(bullet, slot, 90, {.accel = 0.0f});
  }
  if (familiar.kind == 2 && (inLeg < 20 || inLeg >= 130) && frame % 3 == 0) {
    float aim = AimAtPlayer(game, familiar.x, familiar.y);
    game.item->SpawnItem(familiar.x, familiar.y, 0, 1, static_cast<int>(aim));
  }
}

// Kinds 3 and 4: spiral out from where they start, firing at the centre in the first half of
// every 120 frames and throwing items at it in the second half.
void RunSpiral(FamiliarSlot& familiar, GameContext& game) {
  if (familiar.frame == 0) {
    familiar.speed = 1.0f;
    familiar.moveFrames = 6000;
    familiar.angle = static_cast<float>(familiar.phase);
  }
  const int frame = familiar.frame;
  float toCentre = AimDegrees(familiar.x, familiar.y, kCentreX, kCentreY);
  if (frame % 3 == 0) {
    game.sound->PlayEffect(EffectShot);
    if (frame % 120 < 60) {
      bool evenBlock = (frame / 120) % 2 == 0;
      // Kind 3 fires 60 in even blocks and 62 in odd ones, kind 4 the reverse; frames 120 to 179
      // belong to block 1.
      bool firstColour = evenBlock == (familiar.kind == 3);
      game.bullet->SpawnBullet(firstColour ? 60 : 62, familiar.x, familiar.y, 2.0f, toCentre, 0, 0);
    } else {
      game.item->SpawnItem(familiar.x, familiar.y, 0, 2, static_cast<int>(toCentre));
    }
  }
  // Two degrees a frame make a full turn in 180 frames, and the rising speed widens it: the radius
  // is about 29 pixels at speed 1 and 80 at 2.8.
  familiar.angle += 2.0f;
  familiar.speed += 0.01f;
}
}  // namespace

Maho::Maho(GameContext& game) {
  for (int i = 0; i < 32; ++i) {
    familiarCells[i] =
        CutSubImage(((i % 16) + 1) * 64, ((i / 16) + 6) * 64, 64, 64, game.zakoSheet);
  }
  size = 24;
  ClearFamiliars();
}

Maho::~Maho() {
  for (ImageHandle cell : familiarCells) ReleaseImage(cell);
}

int Maho::SpawnFamiliar(int kind, int x, int y, int phase) {
  for (int i = 0; i < kFamiliarSlots; ++i) {
    if (slots[i].active != 0) continue;
    FamiliarSlot& familiar = slots[i];
    // A full reset matters: frame 0 triggers the setup, and stream slots of -1 keep the new
    // familiar from turning its predecessor's bullets.
    familiar = FamiliarSlot{};
    familiar.kind = kind;
    familiar.x = static_cast<float>(x);
    familiar.y = static_cast<float>(y);
    familiar.phase = phase;
    familiar.active = 1;
    return i;
  }
  return -1;
}

// Bullets already fired stay in their own pool, but stream bullets still flying out lose their
// turn, since only an active familiar watches the walls.
void Maho::ClearFamiliars() {
  for (FamiliarSlot& slot : slots) slot.active = 0;
}

void Maho::Update(GameContext& game) {
  for (FamiliarSlot& familiar : slots) {
    if (familiar.active == 0) continue;
    switch (familiar.kind) {
      case 0:
        RunStreamFan(familiar, game);
        break;
      case 1:
      case 2:
        RunTrailRunner(familiar, game);
        break;
      case 3:
      case 4:
        RunSpiral(familiar, game);
        break;
      default:
        break;
    }
    if (familiar.moveFrames != 0) {
      float radians = ToRadians(familiar.angle);
      familiar.x += CosF(radians) * familiar.speed;
      familiar.y += SinF(radians) * familiar.speed;
      --familiar.moveFrames;
    }
    // Checked after the move, so a kind 0 familiar is first judged near the boss, not at its spawn
    // point.
    if (!InsideLeavingBounds(familiar)) familiar.active = 0;
    ++familiar.frame;
  }
}

void Maho::Draw(GameContext& game) {
  ImageHandle cell = game.player->focused != 0 ? familiarCells[1] : familiarCells[17];
  for (const FamiliarSlot& familiar : slots) {
    if (familiar.active == 0) continue;
    DrawImageRotated(static_cast<int>(familiar.x), static_cast<int>(familiar.y), 1.0, 0.0, cell, 1);
  }
}
