#include "free_memory.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

namespace table {
namespace {

constexpr uint64_t kUnknown = UINT64_MAX;

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// The first number of a file ("max" and anything else that is not a number: none).
bool ReadNumber(const std::string& path, uint64_t& value) {
  std::string text;
  if (!ReadText(path, text)) return false;
  std::istringstream in(text);
  return static_cast<bool>(in >> value);
}

// The number after "<key>" at the start of a line of a "key value" file.
bool FindField(const std::string& text, std::string_view key, uint64_t& value) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::istringstream rest(line.substr(key.size()));
    if (rest >> value) return true;
  }
  return false;
}

uint64_t MeminfoAvailable(const std::string& root) {
  std::string text;
  uint64_t kilobytes = 0;
  if (!ReadText(root + "/proc/meminfo", text) || !FindField(text, "MemAvailable:", kilobytes))
    return kUnknown;
  return kilobytes > kUnknown / 1024 ? kUnknown : kilobytes * 1024;
}

// The room one group leaves, or kUnknown when it has no limit.
uint64_t GroupRoom(const std::string& folder, bool v2) {
  uint64_t limit = 0;
  uint64_t usage = 0;
  if (!ReadNumber(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes"), limit) ||
      !ReadNumber(folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes"), usage)) {
    return kUnknown;
  }
  // v1 writes "no limit" as a huge page-rounded number.
  if (limit >= (uint64_t{1} << 60)) return kUnknown;
  std::string stat;
  uint64_t droppable = 0;
  if (ReadText(folder + "/memory.stat", stat) &&
      !FindField(stat, v2 ? "inactive_file " : "total_inactive_file ", droppable)) {
    droppable = 0;
  }
  const uint64_t used = usage - std::min(usage, droppable);
  return limit > used ? limit - used : 0;
}

// The least room of the group at `path` under `mount` and of every group above it.
uint64_t HierarchyRoom(const std::string& mount, std::string path, bool v2) {
  uint64_t room = kUnknown;
  while (true) {
    room = std::min(room, GroupRoom(mount + path, v2));
    if (path.empty() || path == "/") break;
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  return room;
}

uint64_t ControlGroupRoom(const std::string& root) {
  std::string text;
  if (!ReadText(root + "/proc/self/cgroup", text)) return kUnknown;
  uint64_t room = kUnknown;
  std::istringstream in(text);
  std::string line;
  // "<id>:<controllers>:<path>": v2 is "0::<path>", v1's memory line names "memory".
  while (std::getline(in, line)) {
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (controllers.empty()) {
      room = std::min(room, HierarchyRoom(root + "/sys/fs/cgroup", path, true));
    } else {
      std::istringstream names(controllers);
      std::string name;
      while (std::getline(names, name, ',')) {
        if (name == "memory") {
          room = std::min(room, HierarchyRoom(root + "/sys/fs/cgroup/memory", path, false));
        }
      }
    }
  }
  return room;
}

}  // namespace

uint64_t SystemMemoryFree(const std::string& root) {
  return std::min(MeminfoAvailable(root), ControlGroupRoom(root));
}

}  // namespace table
