// The sprite helpers count the cores this process may run on, not the host's.
#include "platform/system/cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include "platform/canvas/sprite_batch.h"

namespace {

struct CpuMaxCase {
  const char* text;
  int cores;
};

class CpuMaxTest : public ::testing::TestWithParam<CpuMaxCase> {};

TEST_P(CpuMaxTest, TheQuotaIsReadAsWholeCores) {
  EXPECT_EQ(CoresFromCpuMax(GetParam().text), GetParam().cores) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CpuMaxTest,
    ::testing::Values(CpuMaxCase{"max 100000\n", 0}, CpuMaxCase{"200000 100000\n", 2},
                      CpuMaxCase{"150000 100000", 2}, CpuMaxCase{"50000 100000\n", 1},
                      CpuMaxCase{"0 100000\n", 0}, CpuMaxCase{"100000 0\n", 0}, CpuMaxCase{"", 0},
                      CpuMaxCase{"200000 100000 junk\n", 0}));

// One allowed core (as under `taskset -c 0`): no helpers, whatever the host has.
TEST(UsableCoresTest, AnAffinityOfOneCoreLeavesNoHelpers) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  int cores = UsableCores();
  int helpers = SpriteBatch::HelpersForThisMachine();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(cores, 1);
  EXPECT_EQ(helpers, 0);
}

}  // namespace
