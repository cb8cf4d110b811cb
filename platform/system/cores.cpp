/*
 * Turns a CPU quota line into a capped core count.
 */
#include "platform/system/cores.h"

#include <cstdio>

int CoresFromCpuMax(const char* text) {
  long long quota = 0, period = 0;
  char end = '\0';
  // "max 100000" fails the first number: no limit.
  if (std::sscanf(text, "%lld %lld%c", &quota, &period, &end) < 2) return 0;
  // With nothing after the period, end keeps its initial zero.
  if (end != '\0' && end != '\n') return 0;
  if (quota <= 0 || period <= 0) return 0;
  // 150000 per 100000 gives 249999 / 100000 = 2.
  long long cores = (quota + period - 1) / period;
  return cores > 1024 ? 1024 : static_cast<int>(cores);
}
