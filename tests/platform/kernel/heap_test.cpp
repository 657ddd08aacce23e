// GlobalCompact answers from what the process can really get.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <string>

#include "platform/heap.h"
#include "platform/hosted/kernel/heap_limit.h"

namespace {

// The process's size and data size in bytes, as the kernel counts them against the limits.
void ProcessSizes(rlim_t& size, rlim_t& data) {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0, resident = 0, shared = 0, text = 0, library = 0, dataPages = 0;
    statm >> pages >> resident >> shared >> text >> library >> dataPages;
    auto page = static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    size = pages * page;
    data = dataPages * page;
}

// Lowers a limit for the life of the object to what the process uses now plus room.
class LimitAbove {
  public:
    LimitAbove(int resource, rlim_t room) : resource_(resource) {
        ::getrlimit(resource_, &saved_);
        rlim_t size = 0, data = 0;
        ProcessSizes(size, data);
        rlimit lowered = saved_;
        lowered.rlim_cur = (resource == RLIMIT_AS ? size : data) + room;
        applied_ = (saved_.rlim_cur == RLIM_INFINITY || lowered.rlim_cur < saved_.rlim_cur) &&
                   ::setrlimit(resource_, &lowered) == 0;
    }
    ~LimitAbove() { ::setrlimit(resource_, &saved_); }
    bool Applied() const { return applied_; }

  private:
    int resource_;
    rlimit saved_{};
    bool applied_ = false;
};

TEST(GlobalCompact, AnUnlimitedProcessHasRoomForTheMergeTables) {
    EXPECT_GE(win::GlobalCompact(0), 260000u);
    EXPECT_LE(win::GlobalCompact(0), 0x7FFFFFFFu) << "must read as positive when signed";
}

TEST(GlobalCompact, TestCapPlaysAMachineShortOfMemory) {
    hosted::LimitLargestFreeBlock(200000);
    EXPECT_EQ(win::GlobalCompact(0), 200000u);
    hosted::LimitLargestFreeBlock(std::nullopt);
    EXPECT_GE(win::GlobalCompact(0), 260000u);
}

struct LimitCase {
    const char* name;
    int resource;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class GlobalCompactUnderLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(GlobalCompactUnderLimit, TightLimitFailsTheCheckAndARoomyOneIsReal) {
    {
        LimitAbove tight(GetParam().resource, 100 * 1024);
        ASSERT_TRUE(tight.Applied());
        EXPECT_LT(win::GlobalCompact(0), 260000u);
    }
    {
        LimitAbove roomy(GetParam().resource, 64 * 1024 * 1024);
        ASSERT_TRUE(roomy.Applied());
        win::DWORD largest = win::GlobalCompact(0);
        EXPECT_LE(largest, 64u * 1024 * 1024);
        EXPECT_GE(largest, 260000u);
        // Half of what is reported can really be had (the rest is what the process still maps
        // around a block).
        win::HGLOBAL block = win::GlobalAlloc(win::GMEM_FIXED, largest / 2);
        EXPECT_NE(block, 0u);
        if (block != 0) win::GlobalFree(block);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, GlobalCompactUnderLimit,
                         ::testing::Values(LimitCase{"AddressSpace", RLIMIT_AS},
                                           LimitCase{"Data", RLIMIT_DATA}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
