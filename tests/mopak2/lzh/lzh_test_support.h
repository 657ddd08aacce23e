// Helpers of the codec tests: a temporary folder per test, files of bytes, runs of the LZH
// export, and a reader that lists the tokens of a packed stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lzh_test {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes RandomBytes(std::size_t size, std::uint32_t seed);
// Text-like data with many repetitions at varying distances.
Bytes RepetitiveBytes(std::size_t size, std::uint32_t seed);

struct LzhResult {
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
};

LzhResult RunLzh(const std::filesystem::path& source, const std::filesystem::path& target,
                 const char* mode);

// One token of a packed stream: a literal byte, or a match (length 3-60 and offset code).
struct Token {
    int length = 0; // 0 for a literal
    int value = 0;  // the literal byte, or the match offset
    bool operator==(const Token&) const = default;
};
Token Literal(int byte);
Token Match(int length, int offset);
std::string Describe(const std::vector<Token>& tokens);

// A packed stream of the given header and tokens, coded with the codec's model.
Bytes StreamOf(std::int32_t unpackedSize, const std::vector<Token>& tokens);
// The tokens of a well-formed packed stream, read with the codec's model until the header's
// count of bytes is covered.
std::vector<Token> TokensOf(const Bytes& packed);

// The sample corpus: its folder, and the names of its files as the build found them when it was
// configured (none when there is no corpus). A test reads each named file and fails when one
// has gone, instead of quietly testing fewer files than there are.
std::filesystem::path CorpusFolder();
std::vector<std::string> CorpusFileNames();

// A fresh temporary folder for each test.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

    // Packs bytes with the export; fails the test unless the run succeeds.
    Bytes Pack(const Bytes& data);
    // Expands a packed stream with the export; the status goes to *status when given.
    Bytes Expand(const Bytes& packed, std::int32_t* status = nullptr);

    std::filesystem::path dir_;
};

} // namespace lzh_test
