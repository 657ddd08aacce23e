// Pack and expand through the export give back every source, at the sizes where the 60-byte
// look-ahead, the 4096-byte window and the 10240-byte blocks have their edges.
#include <gtest/gtest.h>

#include "lzh_test_support.h"
#include "mopak2.h"

namespace lzh_test {
namespace {

// Crosses three kinds of content with thirteen sizes and sends each of the 39 sources through pack
// and then expand. A size case carries only a kind and a size, and the test body makes the bytes
// from them. The reported sizes must agree crosswise: what packing calls its target is what
// expanding calls its source. Empty input stands apart, because packing refuses it.
enum class Kind { Random, Repetitive, OneByte };

struct SizeCase {
    Kind kind;
    std::size_t size;
};

std::string KindName(Kind kind) {
    return kind == Kind::Random ? "random" : kind == Kind::Repetitive ? "repetitive" : "one_byte";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SizeCase; without it a failure would print the case as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << KindName(c.kind) << " " << c.size;
}

// Test names may hold only letters, digits and underscores and must be unique, so kind and size
// together make one, such as one_byte_4096.
std::string NameOf(const ::testing::TestParamInfo<SizeCase>& info) {
    return KindName(info.param.kind) + "_" + std::to_string(info.param.size);
}

std::vector<SizeCase> SizeCases() {
    const std::size_t sizes[] = {1,     60,    61,    4095,  4096,  4097,  10239,
                                 10240, 10241, 20480, 20481, 61440, 300000};
    std::vector<SizeCase> cases;
    for (Kind kind : {Kind::Random, Kind::Repetitive, Kind::OneByte})
        for (std::size_t size : sizes)
            cases.push_back({kind, size});
    return cases;
}

class RoundTrip : public TempDirTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RoundTrip, ExpandGivesThePackedSourceBack) {
    const SizeCase& c = GetParam();
    // The size is also the seed, so the seed is the same in each run.
    auto seed = static_cast<std::uint32_t>(c.size);
    Bytes data = c.kind == Kind::Random       ? RandomBytes(c.size, seed)
                 : c.kind == Kind::Repetitive ? RepetitiveBytes(c.size, seed)
                                              : Bytes(c.size, 0x5E);
    WriteFileBytes(Path("SOURCE.DAT"), data);
    LzhResult packed = RunLzh(Path("SOURCE.DAT"), Path("SOURCE.DA_"), "E");
    // A failed pack ends the test here, since expanding its output would prove nothing.
    ASSERT_EQ(packed.status, LZH_OK);
    EXPECT_EQ(packed.sourceSize, static_cast<std::int32_t>(c.size));
    EXPECT_EQ(packed.targetSize,
              static_cast<std::int32_t>(ReadFileBytes(Path("SOURCE.DA_")).size()));

    LzhResult expanded = RunLzh(Path("SOURCE.DA_"), Path("RESULT.DAT"), "d");
    ASSERT_EQ(expanded.status, LZH_OK);
    EXPECT_EQ(expanded.sourceSize, packed.targetSize);
    EXPECT_EQ(expanded.targetSize, packed.sourceSize);
    EXPECT_TRUE(ReadFileBytes(Path("RESULT.DAT")) == data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip, ::testing::ValuesIn(SizeCases()), NameOf);

class EmptySource : public TempDirTest {};

TEST_F(EmptySource, IsNeverPackedAndAnEmptyHeaderExpandsToNothing) {
    WriteFileBytes(Path("EMPTY.DAT"), {});
    LzhResult result = RunLzh(Path("EMPTY.DAT"), Path("EMPTY.DA_"), "E");
    EXPECT_EQ(result.status, LZH_EMPTY_SOURCE);
    EXPECT_TRUE(ReadFileBytes(Path("EMPTY.DA_")).empty());
    std::int32_t status = 0;
    // Four zero bytes are a complete stream: a header with length 0 and no codes after it.
    EXPECT_TRUE(Expand({0, 0, 0, 0}, &status).empty());
    EXPECT_EQ(status, LZH_OK);
}

} // namespace
} // namespace lzh_test
