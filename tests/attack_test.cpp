// The five attacks: when their bullets, items and familiars first appear, and how many.
#include <gtest/gtest.h>

#include <vector>

#include "boss/attacks.h"
#include "tests/boss_fixture.h"

class AttackTest : public BossFixture {
 protected:
  void SetUp() override {
    BossFixture::SetUp();
    EnterBoss();
    KeepPlayerSafe();
  }
  // Items thrown in the last update (they have aged once since).
  int NewItems(int kind) const {
    int count = 0;
    for (const ItemSlot& slot : game.item->slots) {
      if (slot.active != 0 && slot.kind == kind && slot.age == 1) ++count;
    }
    return count;
  }
  // Bullets of `kind` sitting exactly on (x, y).
  int BulletsAt(int kind, float x, float y) const {
    int count = 0;
    for (const BulletSlot& slot : game.bullet->slots) {
      if (slot.active != 0 && slot.kind == kind && slot.x == x && slot.y == y) ++count;
    }
    return count;
  }
  // The rest of a frame whose boss update a test ran on its own.
  void FinishFrameAfterBoss() {
    game.maho->Update(game);
    game.item->Update(game);
    game.bullet->Update(game);
    game.player->Update(game);
    ++game.frameCount;
  }
};

TEST_F(AttackTest, Attack0FansFrom300RingsFrom360AndSixFamiliars) {
  RunToAttackFrame(300);
  EXPECT_EQ(ActiveItems() + ActiveBullets() + ActiveFamiliars(), 0);
  EXPECT_EQ(boss().spellNumber, 1);
  EXPECT_EQ(boss().maxHitPoints, 64);
  Update();  // 300
  EXPECT_EQ(NewItems(0), 8);
  EXPECT_EQ(ActiveFamiliars(0), 6);
  EXPECT_EQ(ActiveBullets(), 0);
  RunToAttackFrame(360);
  EXPECT_EQ(ActiveBullets(), 0);
  Update();  // 360
  EXPECT_EQ(ActiveBullets(18), 18);
  EXPECT_EQ(NewItems(0), 0);
  RunToAttackFrame(420);
  Update();  // 420: the second fan
  EXPECT_EQ(NewItems(0), 8);
  EXPECT_EQ(ActiveBullets(18), 18);
}

TEST_F(AttackTest, Attack1RingsPairsAndItemRainFrom300) {
  RunToAttack(1);
  RunToAttackFrame(300);
  EXPECT_EQ(ActiveItems() + ActiveBullets(), 0);
  Update();  // 300: five rings, 48 pairs and a rising item, all in one frame
  EXPECT_EQ(ActiveBullets(75), 5 * 24);
  EXPECT_EQ(ActiveBullets(88), 48);
  EXPECT_EQ(NewItems(0), 1);
  for (int k = 0; k < 24; ++k) {
    EXPECT_EQ(bullets().slots[boss().slotsA()[k]].angle, 135.0f);
    EXPECT_EQ(bullets().slots[boss().slotsB()[k]].angle, 45.0f);
  }
  Update();  // 301
  EXPECT_EQ(NewItems(0), 0);
  RunToAttackFrame(310);
  Update();  // 310: a falling item
  ASSERT_EQ(NewItems(0), 1);
  for (const ItemSlot& item : items().slots) {
    if (item.active != 0 && item.age == 1) {
      EXPECT_EQ(item.angle, 90.0f);
    }
  }
}

TEST_F(AttackTest, Attack1BurstsAt540FromLiveParentsOfTheirKindOnly) {
  RunToAttack(1);
  RunToAttackFrame(540);
  EXPECT_EQ(ActiveBullets(85), 0);
  // Parents that went off the field, whose slot went to another kind, or that were never
  // spawned give no burst.
  bullets().slots[boss().slotsA()[14]].active = 0;
  bullets().slots[boss().slotsB()[14]].kind = 5;
  boss().slotsA()[13] = -1;
  boss().slotsB()[13] = kBulletSlots + 7;
  struct Parent {
    float x, y, angle;
  };
  std::vector<Parent> parents;
  for (int k = 0; k < 13; ++k) {
    for (int slot : {boss().slotsA()[k], boss().slotsB()[k]}) {
      ASSERT_TRUE(bullets().IsLive(slot));
      parents.push_back(
          {bullets().slots[slot].x, bullets().slots[slot].y, bullets().slots[slot].angle});
    }
  }

  boss().Update(game);  // 540, before anything else of the frame moves
  EXPECT_EQ(ActiveBullets(85), 5 * 26);
  for (const Parent& parent : parents) {
    std::vector<float> speeds;
    for (const BulletSlot& slot : bullets().slots) {
      if (slot.active != 0 && slot.kind == 85 && slot.x == parent.x && slot.y == parent.y) {
        EXPECT_EQ(slot.angle, parent.angle);
        speeds.push_back(slot.speed);
      }
    }
    EXPECT_EQ(speeds, (std::vector<float>{0.4f, 0.7f, 1.0f, 1.3f, 1.6f}));
  }
  FinishFrameAfterBoss();
  Update();  // 541: the parents' last step throws them off the field
  EXPECT_EQ(ActiveBullets(88), 0);
}

TEST_F(AttackTest, Attack2FirstMinesAt320FromTheBossAndAnItemEach) {
  RunToAttack(2);
  RunToAttackFrame(300);
  EXPECT_EQ(ActiveItems() + ActiveBullets(), 0);
  Update();  // 300: the first ring, still appearing when the mine drop of this frame runs
  EXPECT_EQ(ActiveBullets(75), 12);
  EXPECT_EQ(ActiveBullets(15), 0);
  RunToAttackFrame(320);
  EXPECT_EQ(ActiveBullets(15), 0);
  EXPECT_EQ(ActiveItems(), 0);
  Update();  // 320: live now, but not yet moved
  EXPECT_EQ(BulletsAt(15, boss().x, boss().y), 12);
  EXPECT_EQ(NewItems(0), 12);
  RunToAttackFrame(600);
  EXPECT_EQ(BulletsAt(75, boss().x, boss().y), 0);
  Update();  // 600 = 150 mod 450: four bullets in each of twelve directions
  EXPECT_EQ(BulletsAt(75, boss().x, boss().y), 48);
}

TEST_F(AttackTest, Attack3RunnersAt300ItemFansFrom900VolleysFrom1500) {
  RunToAttack(3);
  RunToAttackFrame(300);
  Update();  // 300
  EXPECT_EQ(ActiveFamiliars(1), 1);
  EXPECT_EQ(ActiveFamiliars(2), 1);
  EXPECT_EQ(NewItems(0), 1) << "the corner runner throws from its first frame";
  RunToAttackFrame(900);
  Update();  // 900: the boss's fan of 18, and the corner runner's item
  EXPECT_EQ(NewItems(0), 18 + 1);
  RunToAttackFrame(1500);
  std::vector<int> heavy;
  for (int f = 1500; f < 1530; ++f) {
    Update();
    heavy.push_back(NewItems(1));
  }
  std::vector<int> expected(30, 0);
  for (int f : {0, 5, 10, 15, 20}) expected[f] = 1;
  EXPECT_EQ(heavy, expected);
}

TEST_F(AttackTest, Attack4SpiralsItemsCrossesRingsAndTheCycleEvery2500Frames) {
  RunToAttack(4);
  RunToAttackFrame(300);
  EXPECT_NEAR(boss().x, 320.0f, 0.01f);
  EXPECT_NEAR(boss().y, 240.0f, 0.01f);
  Update();  // 300
  EXPECT_EQ(ActiveFamiliars(3), 2);
  EXPECT_EQ(ActiveFamiliars(4), 2);
  EXPECT_EQ(NewItems(1), 8);
  EXPECT_EQ(ActiveBullets(60) + ActiveBullets(62), 4);
  RunToAttackFrame(1200);
  EXPECT_EQ(ActiveBullets(25), 0);
  Update();  // 1200: sixteen crosses, then the item burst
  EXPECT_EQ(ActiveBullets(25), 16 * 4);
  EXPECT_EQ(NewItems(1), 8);
  RunToAttackFrame(1950);
  int ringBefore = ActiveBullets(75);
  Update();  // 1950 is not a multiple of 20: the first ring comes at 1960
  EXPECT_EQ(ActiveBullets(75), ringBefore);
  RunToAttackFrame(1960);
  ringBefore = ActiveBullets(75);
  Update();  // 1960
  EXPECT_EQ(ActiveBullets(75) - ringBefore, 18);
  EXPECT_EQ(NewItems(1), 18);

  RunToAttackFrame(2800);
  Update();  // 2800 becomes 300 in the same call
  EXPECT_EQ(boss().attackFrame, 301);
  int fresh = 0;
  for (const FamiliarSlot& familiar : maho().slots) {
    if (familiar.active != 0 && familiar.frame == 1) ++fresh;
  }
  EXPECT_EQ(fresh, 4);
  EXPECT_EQ(NewItems(1), 8);
  EXPECT_GT(boss().hitPoints, 0);
}

TEST_F(AttackTest, NoAttackFiresAfterTheFifth) {
  boss().attackIndex = 5;
  for (int f : {120, 300, 360, 540, 1200, 2800}) {
    boss().attackFrame = f;
    RunBossAttack(boss(), game);
    EXPECT_EQ(boss().attackFrame, f);
  }
  EXPECT_EQ(ActiveBullets() + ActiveItems() + ActiveFamiliars(), 0);
  EXPECT_EQ(boss().spellNumber, 0);
}

TEST_F(AttackTest, FullPoolsMakeNothingAndFailedSpawnsAreNeverReadBack) {
  struct Case {
    int attack;
    std::vector<int> windows;  // 30 frames from each: every kind of volley of the attack
    int storedSlots;           // entries of slotsA the attack fills
  };
  const Case cases[] = {
      {0, {295, 355}, 0},
      {1, {295, 535}, 24},
      {2, {295, 445, 595}, 48},
      {3, {295, 895, 1495}, 0},
      {4, {295, 1195, 1955, 2795}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attack);
    EnterBoss();
    KeepPlayerSafe();
    RunToAttack(c.attack);
    RunToAttackFrame(122);
    // Still bullets and items away from the player, and familiars that run the field's edge.
    while (bullets().SpawnBullet(5, 200.0f, 300.0f, 0.0f, 0.0f, 0, 0) >= 0) {
    }
    while (items().SpawnItem(200.0f, 300.0f, 0, 0, 0) >= 0) {
    }
    while (maho().SpawnFamiliar(1, 493, 37, 0) >= 0) {
    }
    for (int start : c.windows) {
      boss().attackFrame = start;
      Update(30);
    }
    EXPECT_EQ(ActiveBullets(5), kBulletSlots);
    EXPECT_EQ(ActiveItems(), kItemSlots);
    EXPECT_EQ(boss().attackIndex, c.attack);
    for (int k = 0; k < c.storedSlots; ++k) EXPECT_EQ(boss().slotsA()[k], -1);
  }
}
