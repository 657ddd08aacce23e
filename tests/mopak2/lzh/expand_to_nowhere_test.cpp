// The expansion to nowhere against the LZH export expanding the same bytes from a file: the same
// status and the same count of bytes as the export's target holds, for whole, cut, damaged and
// overlong streams, and a failing read.
#include <gtest/gtest.h>

#include <algorithm>

#include "lzh_test_support.h"
#include "mopak2.h"
#include "mopak2/lzh/expand_to_nowhere.h"

namespace lzh_test {
namespace {

// The bytes of a packed stream, given in reads of at most `step` bytes; or a failed read after
// failAfter bytes.
class Stream final : public lzh::PackSource {
  public:
    Stream(const Bytes& bytes, std::size_t step, std::size_t failAfter = SIZE_MAX)
        : bytes_(bytes), step_(step), failAfter_(failAfter) {}
    std::int32_t Read(std::uint8_t* to, std::int32_t count) override {
        if (at_ >= failAfter_) return -1;
        std::size_t n = std::min({bytes_.size() - at_, static_cast<std::size_t>(count), step_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, to);
        at_ += n;
        return static_cast<std::int32_t>(n);
    }

  private:
    const Bytes& bytes_;
    std::size_t step_;
    std::size_t failAfter_;
    std::size_t at_ = 0;
};

class ExpandToNowhere : public TempDirTest {};

TEST_F(ExpandToNowhere, CountsWhatTheExportWritesForEveryKindOfStream) {
    const Bytes text = RepetitiveBytes(30000, 3);
    const Bytes packed = Pack(text);
    const Bytes small = Pack(RepetitiveBytes(700, 6));
    struct Case {
        const char* name;
        Bytes stream;
    };
    std::vector<Case> cases = {
        {"whole, three blocks", packed},
        {"whole, less than a block", small},
        {"a header alone", {0x05, 0x00, 0x00, 0x00}},
        {"one byte", {0x05}},
        {"three bytes", {0x05, 0x00, 0x00}},
        {"a size of 0", {0x00, 0x00, 0x00, 0x00}},
        {"text, not a stream", Bytes{'T', 'h', 'i', 's', ' ', 'i', 's', ' ', 'n', 'o', 't'}},
        // A last match that runs past the header's count: the export writes it whole.
        {"a match past the header's count", StreamOf(5, {Literal('a'), Match(10, 0)})},
        {"random bytes", RandomBytes(20000, 9)},
    };
    Bytes longer = packed;
    longer[2] = static_cast<std::uint8_t>(longer[2] + 1);
    cases.push_back({"a header promising more", longer});
    Bytes flipped = packed;
    for (std::size_t i = 100; i < flipped.size(); i += 997)
        flipped[i] ^= 0x5A;
    cases.push_back({"flipped bits", flipped});
    for (std::size_t cut : {std::size_t{5}, small.size() / 2, small.size() - 1})
        cases.push_back(
            {"cut short", Bytes(small.begin(), small.begin() + static_cast<long>(cut))});
    cases.push_back({"the first half", Bytes(packed.begin(), packed.begin() + packed.size() / 2)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t status = 0;
        const Bytes written = Expand(c.stream, &status);
        for (std::size_t step : {std::size_t{10240}, std::size_t{7}}) {
            SCOPED_TRACE(step);
            Stream source(c.stream, step);
            lzh::ExpandCount count = lzh::ExpandToNowhere(source);
            EXPECT_EQ(count.status, status);
            EXPECT_EQ(count.produced, static_cast<std::int64_t>(written.size()));
        }
    }
}

TEST_F(ExpandToNowhere, AFailedReadIsReported) {
    const Bytes packed = Pack(RandomBytes(50000, 4));
    for (std::size_t failAfter : {std::size_t{0}, std::size_t{10240}, std::size_t{30720}}) {
        SCOPED_TRACE(failAfter);
        Stream source(packed, 10240, failAfter);
        lzh::ExpandCount count = lzh::ExpandToNowhere(source);
        EXPECT_EQ(count.status, LZH_READ_FAILED);
        EXPECT_EQ(count.produced % 10240, 0); // only whole blocks reached the sink
        EXPECT_LT(count.produced, 50000);
    }
}

} // namespace
} // namespace lzh_test
