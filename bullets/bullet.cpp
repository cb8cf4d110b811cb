#include "bullets/bullet.h"

#include "core/game_context.h"

namespace {
const BulletKind kNoKind{};
}
const BulletKind& BulletKindInfo(int) { return kNoKind; }

Bullet::Bullet() {
  for (ImageHandle& cell : cells) cell = -1;
}
Bullet::~Bullet() = default;
int Bullet::SpawnBullet(int, float, float, float, float, int, int) { return -1; }
bool Bullet::AddBulletStep(int, int, float, float, float, float, float, float) { return false; }
void Bullet::SpawnBulletRing(float, float, float, float, int, int, int, int) {}
int Bullet::ClearAllBullets() { return 0; }
int Bullet::ClearAllBulletsToItems(GameContext&) { return 0; }
float Bullet::BulletAimAngle(int) const { return 0; }
int Bullet::CountActiveBullets() const { return 0; }
bool Bullet::IsLive(int) const { return false; }
void Bullet::Reset() {}
void Bullet::Update(GameContext&) {}
void Bullet::Draw(GameContext&) {}
