// GlobalCompact: the size of the largest block the global heap could give now.
//
// There is nothing to compact or discard on the host. The answer is the least of what the
// process may still map and what the system can still give:
// - the address space limit (RLIMIT_AS) less the process's current size (/proc/self/statm);
// - the data limit (RLIMIT_DATA) less the process's current data size;
// - the memory limit of the process's control group (memory.max less memory.current), when it
//   has one;
// - the memory the system reports as available (MemAvailable in /proc/meminfo).
// - the cap a test has set with LimitLargestFreeBlock (heap_limit.h), to play a machine that is
//   short of memory.
// A source that cannot be read sets no bound.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "platform/heap.h"
#include "platform/hosted/kernel/heap_limit.h"

namespace {

using Bytes = std::uint64_t;

constexpr Bytes kLargestAnswer = 0x7FFFFFFF;

std::optional<Bytes> LimitLeft(int resource, Bytes used) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    auto current = static_cast<Bytes>(limit.rlim_cur);
    return current > used ? current - used : 0;
}

// The process's size and data size in bytes, from /proc/self/statm (in pages).
bool ProcessSizes(Bytes& size, Bytes& data) {
    std::ifstream statm("/proc/self/statm");
    Bytes pages = 0, resident = 0, shared = 0, text = 0, library = 0, dataPages = 0;
    if (!(statm >> pages >> resident >> shared >> text >> library >> dataPages)) return false;
    auto pageSize = static_cast<Bytes>(::sysconf(_SC_PAGESIZE));
    size = pages * pageSize;
    data = dataPages * pageSize;
    return true;
}

std::optional<Bytes> MemoryAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        std::istringstream fields(line.substr(13));
        Bytes kilobytes = 0;
        if (fields >> kilobytes) return kilobytes * 1024;
    }
    return std::nullopt;
}

std::optional<Bytes> ReadNumber(const std::string& path) {
    std::ifstream file(path);
    std::string text;
    if (!(file >> text) || text == "max") return std::nullopt;
    try {
        return static_cast<Bytes>(std::stoull(text));
    } catch (...) {
        return std::nullopt;
    }
}

// What the control group (version 2) of the process still allows.
std::optional<Bytes> ControlGroupLeft() {
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    while (std::getline(membership, line)) {
        if (line.rfind("0::", 0) != 0) continue;
        std::string folder = "/sys/fs/cgroup" + line.substr(3);
        std::optional<Bytes> most = ReadNumber(folder + "/memory.max");
        std::optional<Bytes> used = ReadNumber(folder + "/memory.current");
        if (!most || !used) return std::nullopt;
        return *most > *used ? *most - *used : 0;
    }
    return std::nullopt;
}

} // namespace

namespace win {

DWORD GlobalCompact(DWORD) {
    Bytes answer = kLargestAnswer;
    auto bound = [&answer](std::optional<Bytes> left) {
        if (left) answer = std::min(answer, *left);
    };
    Bytes size = 0, data = 0;
    if (ProcessSizes(size, data)) {
        bound(LimitLeft(RLIMIT_AS, size));
        bound(LimitLeft(RLIMIT_DATA, data));
    }
    bound(ControlGroupLeft());
    bound(MemoryAvailable());
    if (std::optional<DWORD> cap = hosted::LargestFreeBlockLimit()) bound(Bytes{*cap});
    return static_cast<DWORD>(answer);
}

} // namespace win
