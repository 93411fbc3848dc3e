#pragma once

// How much memory a load may still take: what the machine has free and what the process's
// control group leaves, read from /proc and /sys.

#include <cstdint>
#include <string>

namespace table {

// The bytes the system could give now: MemAvailable of <root>/proc/meminfo, or UINT64_MAX
// when it cannot be read; then no more than the room the memory control group of
// <root>/proc/self/cgroup leaves, in it or in any group above it. Control group v2 gives
// memory.max less memory.current, v1 memory.limit_in_bytes less memory.usage_in_bytes; page
// cache the group can drop (inactive_file) counts as room. `root` is "" for the running
// system; tests give a folder shaped like it.
uint64_t SystemMemoryFree(const std::string& root = "");

}  // namespace table
