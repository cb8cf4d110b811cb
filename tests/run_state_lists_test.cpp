// The state a run depends on is named once, beside each class's data: what the state digest
// hashes, what a kept run carries, and every other member. A member that joins a class and none
// of its lists fails here, before it can make two runs that the digest calls alike play apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "boss/boss.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "items/item.h"
#include "menus/menu.h"
#include "player/player.h"
#include "practice/practice.h"
#include "stage/stage.h"
#include "tests/game_fixture.h"

namespace {

// The bytes of one object that its lists name: each member as an offset, a size and its
// alignment. Values that are not members (a slot's index) lie outside the object.
class Coverage {
 public:
  template <class Object>
  explicit Coverage(const Object& object)
      : base_(reinterpret_cast<const unsigned char*>(&object)),
        size_(sizeof(Object)),
        align_(alignof(Object)),
        polymorphic_(std::is_polymorphic_v<Object>) {}

  template <class T>
  void operator()(const T& member) {
    const auto* at = reinterpret_cast<const unsigned char*>(&member);
    if (at < base_ || at >= base_ + size_) return;
    members_.push_back({static_cast<size_t>(at - base_), sizeof(T), alignof(T)});
  }

  // What no list names, beyond the padding between members and the virtual table's pointer:
  // empty when every member is listed.
  std::string Unlisted() const {
    std::vector<Member> sorted = members_;
    std::sort(sorted.begin(), sorted.end(),
              [](const Member& a, const Member& b) { return a.offset < b.offset; });
    std::string gaps;
    size_t end = polymorphic_ ? sizeof(void*) : 0;
    auto gap = [&](size_t from, size_t to) {
      gaps += "bytes " + std::to_string(from) + ".." + std::to_string(to) + " ";
    };
    for (const Member& member : sorted) {
      // Padding is what it takes to bring the next member to its alignment, no more.
      size_t aligned = (end + member.align - 1) / member.align * member.align;
      if (member.offset > aligned) gap(end, member.offset);
      end = std::max(end, member.offset + member.size);
    }
    if ((end + align_ - 1) / align_ * align_ < size_) gap(end, size_);
    return gaps;
  }

 private:
  struct Member {
    size_t offset, size, align;
  };
  const unsigned char* base_;
  size_t size_, align_;
  bool polymorphic_;
  std::vector<Member> members_;
};

template <class Object>
std::string UnlistedOf(Object& object) {
  Coverage coverage(object);
  object.DigestedFields(coverage);
  object.OtherFields(coverage);
  if constexpr (requires { object.CarriedFields(coverage); }) object.CarriedFields(coverage);
  return coverage.Unlisted();
}

// A pool's slot: its lists, and the flag the pool's digest walks.
template <class Slot>
std::string UnlistedOfSlot() {
  Slot slot;
  Coverage coverage(slot);
  slot.DigestedFields(coverage);
  slot.OtherFields(coverage);
  coverage(slot.active);
  return coverage.Unlisted();
}

class RunStateListsTest : public GameFixture {};

TEST_F(RunStateListsTest, EveryMemberOfADigestedClassIsInOneOfItsLists) {
  // Every graze spark in use, so that the digest's walk over them names each.
  for (int i = 0; i < kGrazeSparks; ++i) game.player->sparks.active[i] = 1;
  EXPECT_EQ(UnlistedOf(*game.player), "") << "Player";
  EXPECT_EQ(UnlistedOf(*game.boss), "") << "Boss";
  EXPECT_EQ(UnlistedOf(*game.practice), "") << "Practice";
  EXPECT_EQ(UnlistedOf(*game.stage), "") << "Stage";
  EXPECT_EQ(UnlistedOf(*game.menu), "") << "Menu";
  EXPECT_EQ(UnlistedOf(game), "") << "GameContext";
  EXPECT_EQ(UnlistedOfSlot<BulletSlot>(), "") << "BulletSlot";
  EXPECT_EQ(UnlistedOfSlot<ItemSlot>(), "") << "ItemSlot";
  EXPECT_EQ(UnlistedOfSlot<FamiliarSlot>(), "") << "FamiliarSlot";
}

// The check itself finds a member that no list names, and takes padding for none.
struct Listed {
  int a = 0;
  char b = 0;
  double c = 0;  // after padding
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(a), visit(c);
  }
  template <class Visit>
  void OtherFields(Visit&& visit) const {
    visit(b);
  }
};
struct OneForgotten : Listed {
  int forgotten = 0;
};

TEST(RunStateListsCheck, AMemberInNoListIsFoundAndPaddingIsNot) {
  Listed listed;
  EXPECT_EQ(UnlistedOf(listed), "");
  OneForgotten forgotten;
  EXPECT_NE(UnlistedOf(forgotten), "");
}

}  // namespace
