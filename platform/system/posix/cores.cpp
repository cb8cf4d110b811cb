#include "platform/system/cores.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {
// The quota of the cgroup this process is in, where the system has cgroups v2 mounted at their
// usual place; 0 where none is set or none can be read.
int QuotaCores() {
  std::FILE* file = std::fopen("/sys/fs/cgroup/cpu.max", "r");
  if (file == nullptr) return 0;
  char line[64] = {};
  bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  return read ? CoresFromCpuMax(line) : 0;
}
}  // namespace

int UsableCores() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
#endif
  int quota = QuotaCores();
  if (quota > 0) cores = std::min(cores, quota);
  return std::max(cores, 1);
}
