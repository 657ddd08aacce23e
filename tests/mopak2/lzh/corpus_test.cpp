// Every sample file of the corpus folder packs and expands back to itself through the export.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "lzh_test_support.h"
#include "mopak2.h"

namespace lzh_test {
namespace {

const std::filesystem::path kCorpus = CorpusFolder();

// One test per corpus file, or one placeholder (whose test is skipped) without a corpus.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names = CorpusFileNames();
    if (names.empty()) names.push_back("absent");
    return names;
}

std::string NameOf(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class Corpus : public TempDirTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(Corpus, PacksAndExpandsBackToTheSameBytes) {
    std::filesystem::path source = kCorpus / GetParam();
    if (CorpusFileNames().empty()) GTEST_SKIP() << "no corpus configured";
    // The file was there when the build was configured: gone now is a failure, not a skip.
    ASSERT_TRUE(std::filesystem::is_regular_file(source)) << source << " is missing";
    Bytes original = ReadFileBytes(source);
    LzhResult packed = RunLzh(source, Path("packed"), "E");
    ASSERT_EQ(packed.status, LZH_OK);
    EXPECT_EQ(packed.sourceSize, static_cast<std::int32_t>(original.size()));
    EXPECT_LT(packed.targetSize, packed.sourceSize + packed.sourceSize / 8 + 8);
    LzhResult expanded = RunLzh(Path("packed"), Path("expanded"), "D");
    ASSERT_EQ(expanded.status, LZH_OK);
    EXPECT_EQ(expanded.targetSize, packed.sourceSize);
    EXPECT_TRUE(ReadFileBytes(Path("expanded")) == original);
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()), NameOf);

} // namespace
} // namespace lzh_test
