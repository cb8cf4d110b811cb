// How many of the machine's cores this process may run on: the ones its affinity allows (a
// `taskset`, a container's cpuset), and no more than a CPU quota grants (a container's cgroup
// limit). std::thread::hardware_concurrency() counts the host's cores whatever of that is set.
#pragma once

// At least 1.
int UsableCores();

// The cores a cgroup v2 `cpu.max` text grants ("QUOTA PERIOD", rounded up), or 0 for no limit
// ("max PERIOD") and for a text that is no such line.
int CoresFromCpuMax(const char* text);
