/*
 * Builds test data, runs the LZH export on files, and writes or reads packed streams token by
 * token. StreamOf and TokensOf are opposite paths through the codec's own functions: both reset
 * the global lzh::codec with PrepareCodec, attach a temporary file, reset the model and then
 * handle one token after another. Since that record is global, the two must not run at the same
 * time. TempDirTest builds on RunLzh to pack and expand bytes through files in its own folder.
 */
#include "lzh_test_support.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "mopak2.h"
#include "mopak2/lzh/bit_io.h"
#include "mopak2/lzh/byte_io.h"
#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/huffman_model.h"
#include "mopak2/lzh/offset_code.h"
#include "platform/dos.h"
#include "platform/file.h"

namespace lzh_test {
namespace {

std::filesystem::path UniqueTempPath(const std::string& stem) {
    // The process id keeps test processes running in parallel apart, and the counter keeps calls
    // within one process apart. Only a name is made; nothing is created on disk.
    static std::atomic<int> counter{0};
    return std::filesystem::temp_directory_path() /
           (stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
}

// Prepares the codec state as the export does before a run, on the given buffers.
void PrepareCodec(std::uint8_t* input, std::uint8_t* output) {
    lzh::codec = lzh::CodecState{};
    lzh::codec.CodecStatus = LZH_OK;
    // The record only borrows these buffers, so the caller keeps them alive until its last codec
    // call. A null pointer stands for the direction the caller does not use.
    lzh::codec.inputBuffer = input;
    lzh::codec.outputBuffer = output;
    lzh::codec.source = win::HFILE_ERROR;
    lzh::codec.target = win::HFILE_ERROR;
}

} // namespace

Bytes ReadFileBytes(const std::filesystem::path& path) {
    // A file that cannot be opened yields no bytes, so a caller cannot tell it from an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failing case can be repeated
    // with the same bytes.
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random() & 0xFF);
    return bytes;
}

Bytes RepetitiveBytes(std::size_t size, std::uint32_t seed) {
    static const char* const kWords[] = {"the ",  "window ",   "of ", "past ", "bytes ", "holds ",
                                         "4096 ", "positions", ", ",  ".\r\n", "match ", "a "};
    std::mt19937 random(seed);
    Bytes bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        if (bytes.size() > 64 && random() % 4 == 0) {
            // Repeat an earlier stretch, sometimes from far back in the window or beyond it.
            std::size_t distance = 1 + random() % std::min<std::size_t>(bytes.size(), 6000);
            // Lengths 1 to 80 go below the shortest match of 3 and above the longest of 60.
            std::size_t length = 1 + random() % 80;
            // Copying byte by byte lets a stretch overlap itself: after "ab", distance 2 and
            // length 5 append "ababa".
            for (std::size_t i = 0; i < length && bytes.size() < size; ++i)
                bytes.push_back(bytes[bytes.size() - distance]);
        } else {
            for (const char* c = kWords[random() % std::size(kWords)]; *c && bytes.size() < size;
                 ++c)
                bytes.push_back(static_cast<std::uint8_t>(*c));
        }
    }
    return bytes;
}

LzhResult RunLzh(const std::filesystem::path& source, const std::filesystem::path& target,
                 const char* mode) {
    // The marker values let a test tell a result the export left unwritten from one it set to 0.
    LzhResult result{0x5A5A, 0x5A5A, 0x5A5A};
    LZH(source.string().c_str(), target.string().c_str(), mode, &result.status, &result.sourceSize,
        &result.targetSize);
    return result;
}

Token Literal(int byte) {
    return Token{0, byte};
}
Token Match(int length, int offset) {
    return Token{length, offset};
}

// Literal(65) followed by Match(3, 0) gives "L65 M3@0 ", which makes a failed comparison readable.
std::string Describe(const std::vector<Token>& tokens) {
    std::ostringstream text;
    for (const Token& t : tokens) {
        if (t.length == 0) {
            text << "L" << t.value << " ";
        } else {
            text << "M" << t.length << "@" << t.value << " ";
        }
    }
    return text.str();
}

Bytes StreamOf(std::int32_t unpackedSize, const std::vector<Token>& tokens) {
    Bytes output(lzh::IO_BUFFER_SIZE);
    // This has to come before DosCreate, because it overwrites the target handle.
    PrepareCodec(nullptr, output.data());
    std::filesystem::path path = UniqueTempPath("lzh_stream");
    EXPECT_EQ(win::DosCreate(path.string().c_str(), 0, &lzh::codec.target), win::DOS_OK);
    auto header = static_cast<std::uint32_t>(unpackedSize);
    // The header is stored lowest byte first: 5000 (0x1388) becomes 88 13 00 00. It is not
    // compared with the tokens, so a test can build a stream whose header disagrees with them.
    for (int i = 0; i < 4; ++i)
        lzh::WriteByte(static_cast<std::uint8_t>(header >> (8 * i)));
    lzh::ResetModel();
    for (const Token& t : tokens) {
        if (t.length == 0) {
            lzh::EncodeSymbol(t.value);
        } else {
            // Lengths 3 to 60 become symbols 256 to 313, just above the literal bytes.
            lzh::EncodeSymbol(t.length + lzh::MATCH_SYMBOL_BASE);
            lzh::EncodeOffset(static_cast<std::uint16_t>(t.value));
        }
    }
    // The order matters: FlushBits puts the last partial byte into the output buffer, and
    // FlushOutput then writes that buffer to the file.
    lzh::FlushBits();
    lzh::FlushOutput();
    EXPECT_EQ(lzh::codec.CodecStatus, LZH_OK);
    win::_lclose(lzh::codec.target);
    Bytes stream = ReadFileBytes(path);
    std::filesystem::remove(path);
    return stream;
}

std::vector<Token> TokensOf(const Bytes& packed) {
    Bytes input(lzh::IO_BUFFER_SIZE);
    PrepareCodec(input.data(), nullptr);
    std::filesystem::path path = UniqueTempPath("lzh_tokens");
    WriteFileBytes(path, packed);
    EXPECT_EQ(win::DosOpen(path.string().c_str(), win::DOS_OPEN_READ, &lzh::codec.source),
              win::DOS_OK);
    // The first block must be loaded by hand, since ReadByte refills only after taking the last
    // byte of a block.
    lzh::RefillInput();
    std::uint32_t header = 0;
    for (int i = 0; i < 4; ++i)
        header |= static_cast<std::uint32_t>(lzh::ReadByte()) << (8 * i);
    auto size = static_cast<std::int32_t>(header);
    std::vector<Token> tokens;
    lzh::ResetModel();
    // The status check ends the loop on a stream that is cut short. A header of 0 or below gives
    // no tokens.
    for (std::int32_t covered = 0; covered < size && lzh::codec.CodecStatus == LZH_OK;) {
        int symbol = lzh::DecodeSymbol();
        if (symbol < 256) {
            tokens.push_back(Literal(symbol));
            ++covered;
        } else {
            int length = symbol - lzh::MATCH_SYMBOL_BASE;
            tokens.push_back(Match(length, lzh::DecodeOffset()));
            // A last match may carry the count past the header's size, which also ends the loop.
            covered += length;
        }
    }
    EXPECT_EQ(lzh::codec.CodecStatus, LZH_OK);
    win::_lclose(lzh::codec.source);
    std::filesystem::remove(path);
    return tokens;
}

void TempDirTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, which would otherwise split the folder name
    // into several path levels.
    for (char& c : name)
        if (c == '/') c = '_';
    dir_ = UniqueTempPath("lzh_" + name);
    std::filesystem::create_directories(dir_);
}

void TempDirTest::TearDown() {
    std::filesystem::remove_all(dir_);
}

Bytes TempDirTest::Pack(const Bytes& data) {
    WriteFileBytes(Path("pack.in"), data);
    LzhResult result = RunLzh(Path("pack.in"), Path("pack.out"), "E");
    EXPECT_EQ(result.status, LZH_OK);
    return ReadFileBytes(Path("pack.out"));
}

Bytes TempDirTest::Expand(const Bytes& packed, std::int32_t* status) {
    WriteFileBytes(Path("expand.in"), packed);
    LzhResult result = RunLzh(Path("expand.in"), Path("expand.out"), "D");
    // A caller that passes status takes over the check, so damaged streams can be expanded without
    // failing the test here. The bytes written up to the failure are still returned.
    if (status != nullptr) {
        *status = result.status;
    } else {
        EXPECT_EQ(result.status, LZH_OK);
    }
    return ReadFileBytes(Path("expand.out"));
}

std::filesystem::path CorpusFolder() {
    return MOPAK2_CORPUS_DIR;
}

std::vector<std::string> CorpusFileNames() {
    std::vector<std::string> names;
    const std::string listed = MOPAK2_CORPUS_FILES;
    for (std::size_t start = 0; start < listed.size();) {
        // Without a further separator find returns npos, the largest value, and min turns it into
        // the end of the text. For "a||b" the loop takes "a", skips the empty name at 2, takes "b"
        // and stops with start at 5.
        std::size_t end = std::min(listed.find('|', start), listed.size());
        if (end > start) names.push_back(listed.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace lzh_test
