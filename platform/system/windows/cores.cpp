/*
 * Counts the processors this process may run on: an affinity mask of binary 1011 gives 3. Without
 * a mask, hardware_concurrency decides.
 */
#include "platform/system/cores.h"

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

int UsableCores() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    cores = static_cast<int>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
  }
  return std::max(cores, 1);
}
