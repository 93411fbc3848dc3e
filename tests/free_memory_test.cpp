/*
 * Lays out small folders of text files in the form of Linux's /proc and /sys/fs/cgroup and gives
 * their root to SystemMemoryFree, so that the result does not depend on the machine running the
 * test. The expected figure is the least of the machine's available memory and the room left in
 * the control groups, with UINT64_MAX when nothing sets a limit. A last test reads the real
 * system.
 */
#include "core/free_memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "test_support.h"

namespace table {
namespace {

constexpr uint64_t kMB = uint64_t{1} << 20;

TEST(SystemMemoryFree, TakesTheLeastOfTheMachineAndEveryControlGroupAbove) {
  const std::string meminfo = "MemTotal: 16000000 kB\nMemFree: 100 kB\nMemAvailable: 8192000 kB\n";
  // The file counts in kB, hence the 1024. MemFree is far smaller in the text, so reading the
  // wrong line would show.
  const uint64_t machine = uint64_t{8192000} * 1024;
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // below the root
    uint64_t free;
  };
  // Room is the limit less the use plus inactive file cache: 1024 MB less 900 plus 100 leaves 224.
  // With "max" on the inner group the parent decides, 512 less 256. Where use exceeds the limit
  // the answer is 0, as an unsigned difference would wrap to a huge number.
  const Case cases[] = {
      {"no /proc at all", {}, UINT64_MAX},
      {"the machine only", {{"proc/meminfo", meminfo}}, machine},
      {"v2, limited group, its droppable cache counts as room",
       {{"proc/meminfo", meminfo},
        {"proc/self/cgroup", "0::/app/job\n"},
        {"sys/fs/cgroup/app/job/memory.max", "1073741824\n"},
        {"sys/fs/cgroup/app/job/memory.current", "943718400\n"},
        {"sys/fs/cgroup/app/job/memory.stat", "anon 1\nfile 300\ninactive_file 104857600\n"}},
       1024 * kMB - 900 * kMB + 100 * kMB},
      {"v2, no limit here, one above",
       {{"proc/meminfo", meminfo},
        {"proc/self/cgroup", "0::/app/job\n"},
        {"sys/fs/cgroup/app/job/memory.max", "max\n"},
        {"sys/fs/cgroup/app/job/memory.current", "5\n"},
        {"sys/fs/cgroup/app/memory.max", "536870912\n"},
        {"sys/fs/cgroup/app/memory.current", "268435456\n"}},
       256 * kMB},
      {"v2, a full group leaves nothing",
       {{"proc/meminfo", meminfo},
        {"proc/self/cgroup", "0::/\n"},
        {"sys/fs/cgroup/memory.max", "1000\n"},
        {"sys/fs/cgroup/memory.current", "2000\n"}},
       0},
      {"v2, a limit above the machine's free memory",
       {{"proc/meminfo", meminfo},
        {"proc/self/cgroup", "0::/big\n"},
        {"sys/fs/cgroup/big/memory.max", "1099511627776\n"},
        {"sys/fs/cgroup/big/memory.current", "0\n"}},
       machine},
      {"v1 memory controller",
       {{"proc/meminfo", meminfo},
        {"proc/self/cgroup", "5:cpu,cpuacct:/\n4:memory:/user/job\n0::/\n"},
        {"sys/fs/cgroup/memory/user/job/memory.limit_in_bytes", "2147483648\n"},
        {"sys/fs/cgroup/memory/user/job/memory.usage_in_bytes", "1073741824\n"},
        {"sys/fs/cgroup/memory/user/job/memory.stat", "cache 9\ntotal_inactive_file 1048576\n"}},
       1024 * kMB + 1 * kMB},
      {"v1 without a limit",
       {{"proc/meminfo", meminfo},
        {"proc/self/cgroup", "4:memory:/user\n"},
        {"sys/fs/cgroup/memory/user/memory.limit_in_bytes", "9223372036854771712\n"},
        {"sys/fs/cgroup/memory/user/memory.usage_in_bytes", "1073741824\n"}},
       machine},
      {"unreadable figures are no limit",
       {{"proc/meminfo", "MemAvailable: lots\n"},
        {"proc/self/cgroup", "garbage\n0::/x\n"},
        {"sys/fs/cgroup/x/memory.max", "\n"},
        {"sys/fs/cgroup/x/memory.current", "12\n"}},
       UINT64_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so files of an earlier one cannot add a limit.
    testing::TempFolder root;
    for (const auto& [name, text] : c.files) {
      const std::string path = root.File(name);
      // The names hold nested folders, which must exist before the file can be written.
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      testing::WriteBytes(path, text);
    }
    EXPECT_EQ(SystemMemoryFree(root.path()), c.free);
  }
}

TEST(SystemMemoryFree, ReadsThisMachine) {
  const uint64_t free = SystemMemoryFree();
  EXPECT_GT(free, 0u);
  EXPECT_LT(free, UINT64_MAX);  // every Linux since 3.14 has MemAvailable
}

}  // namespace
}  // namespace table
