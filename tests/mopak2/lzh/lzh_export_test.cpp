// The LZH export: every row of its outcome table, modes, faults of the file services, cut and
// damaged streams, and a target that is the source itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "lzh_test_support.h"
#include "mopak2.h"
#include "platform/hosted/dosfs/faults.h"
#include "platform/hosted/kernel/heap_limit.h"

namespace lzh_test {
namespace {

// Most tests here follow one path: write a source, put an old target in place, run the export
// through RunLzh, then check the status, both sizes and the bytes left on disk. A size of -1
// stands for a file that was not opened or created, 0 for one that is there but empty.
class LzhExport : public TempDirTest {
  protected:
    // Injected faults and the heap limit are set through free functions, outside the fixture, so
    // they would outlive a test that stops early. They are lifted here before the base class does
    // its own teardown.
    void TearDown() override {
        hosted::ClearInjectedFaults();
        hosted::LimitLargestFreeBlock(std::nullopt);
        TempDirTest::TearDown();
    }
    // A source file of size bytes of random data; gives its path.
    std::filesystem::path Source(std::size_t size, const char* name = "SOURCE.DAT") {
        // The size doubles as the seed, so a repeated call with the same size asks for the same
        // bytes again.
        WriteFileBytes(Path(name), RandomBytes(size, static_cast<std::uint32_t>(size)));
        return Path(name);
    }
    // Writes 50 known bytes afresh at each call, so a run inside a loop always meets an existing
    // target. Afterwards an emptied target (0 bytes) can be told from one that was left alone (50
    // bytes of 'o').
    std::filesystem::path OldTarget() {
        WriteFileBytes(Path("TARGET.OUT"), Bytes(50, 'o'));
        return Path("TARGET.OUT");
    }
    Bytes TargetBytes() const { return ReadFileBytes(Path("TARGET.OUT")); }
};

TEST_F(LzhExport, SuccessReplacesAnEarlierTarget) {
    // Source and OldTarget write different files, so the unspecified order in which the arguments
    // are evaluated does not matter.
    LzhResult r = RunLzh(Source(100), OldTarget(), "E");
    EXPECT_EQ(r.status, LZH_OK);
    EXPECT_EQ(r.sourceSize, 100);
    EXPECT_EQ(r.targetSize, static_cast<std::int32_t>(TargetBytes().size()));
    EXPECT_EQ(TargetBytes(), Pack(ReadFileBytes(Path("SOURCE.DAT"))));
}

TEST_F(LzhExport, MissingSourceStillReplacesTheTargetByAnEmptyFile) {
    // Q is not a valid mode, yet the expected status is still LZH_NO_SOURCE: a missing source
    // outranks a bad mode.
    for (const char* mode : {"E", "D", "Q"}) {
        SCOPED_TRACE(mode);
        LzhResult r = RunLzh(Path("MISSING.DAT"), OldTarget(), mode);
        EXPECT_EQ(r.status, LZH_NO_SOURCE);
        EXPECT_EQ(r.sourceSize, -1);
        EXPECT_EQ(r.targetSize, 0);
        EXPECT_TRUE(std::filesystem::exists(Path("TARGET.OUT")));
        EXPECT_TRUE(TargetBytes().empty());
    }
}

TEST_F(LzhExport, EmptySourceGivesAnEmptyTarget) {
    WriteFileBytes(Path("EMPTY.DAT"), {});
    for (const char* mode : {"E", "D"}) {
        LzhResult r = RunLzh(Path("EMPTY.DAT"), OldTarget(), mode);
        // An empty source has its own status in mode D too; it is not treated as a stream cut
        // short, as a source of one byte is.
        EXPECT_EQ(r.status, LZH_EMPTY_SOURCE);
        EXPECT_EQ(r.sourceSize, 0);
        EXPECT_EQ(r.targetSize, 0);
        EXPECT_TRUE(TargetBytes().empty());
    }
}

TEST_F(LzhExport, TargetThatCannotBeCreated) {
    // The directory is not created, so creating the target in it must fail.
    std::filesystem::path nowhere = Path("NO_SUCH_DIR") / "TARGET.OUT";
    LzhResult r = RunLzh(Source(100), nowhere, "E");
    EXPECT_EQ(r.status, LZH_NO_TARGET);
    EXPECT_EQ(r.sourceSize, 100);
    EXPECT_EQ(r.targetSize, -1);
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    // With both files unusable the target decides the status; only the source size of -1 still
    // shows that the source was missing as well.
    r = RunLzh(Path("MISSING.DAT"), nowhere, "E");
    EXPECT_EQ(r.status, LZH_NO_TARGET);
    EXPECT_EQ(r.sourceSize, -1);
    EXPECT_EQ(r.targetSize, -1);
}

TEST_F(LzhExport, OnlyTheFirstCharacterOfTheModeCounts) {
    Source(3000);
    struct Case {
        const char* mode;
        std::int32_t status;
    };
    // The rest of the text is ignored, so "Expand?" packs because it begins with E. A leading
    // space counts as the first character and makes " E" invalid; empty text and null are bad
    // modes as well.
    const Case cases[] = {{"E", LZH_OK},        {"e", LZH_OK},       {"Expand?", LZH_OK},
                          {"", LZH_BAD_MODE},   {"X", LZH_BAD_MODE}, {"c", LZH_BAD_MODE},
                          {" E", LZH_BAD_MODE}, {"1", LZH_BAD_MODE}, {nullptr, LZH_BAD_MODE}};
    Bytes packed = Pack(ReadFileBytes(Path("SOURCE.DAT")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == nullptr ? "null" : c.mode);
        LzhResult r = RunLzh(Path("SOURCE.DAT"), OldTarget(), c.mode);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.sourceSize, 3000);
        // A bad mode is found only after the target has been replaced: the 50 old bytes are gone
        // and the file is empty, while the source size is still reported.
        EXPECT_EQ(TargetBytes(), c.status == LZH_OK ? packed : Bytes{});
        EXPECT_EQ(r.targetSize, static_cast<std::int32_t>(TargetBytes().size()));
    }
    WriteFileBytes(Path("PACKED.DA_"), packed);
    for (const char* mode : {"D", "d", "delta"}) {
        LzhResult r = RunLzh(Path("PACKED.DA_"), OldTarget(), mode);
        EXPECT_EQ(r.status, LZH_OK);
        EXPECT_EQ(TargetBytes(), ReadFileBytes(Path("SOURCE.DAT")));
    }
}

TEST_F(LzhExport, FailedFirstReadLeavesAnEmptyTarget) {
    for (const char* mode : {"E", "D"}) {
        SCOPED_TRACE(mode);
        Source(30000);
        // In mode D the random source is no packed stream, but the read fails before its content
        // can matter, so both modes expect the same status.
        hosted::InjectReadFailure(1, "SOURCE.DAT");
        LzhResult r = RunLzh(Path("SOURCE.DAT"), OldTarget(), mode);
        EXPECT_EQ(r.status, LZH_READ_FAILED);
        EXPECT_EQ(r.sourceSize, 30000);
        EXPECT_EQ(r.targetSize, 0);
    }
}

TEST_F(LzhExport, FailedLaterReadKeepsTheBlocksWrittenBefore) {
    Bytes data = RepetitiveBytes(60000, 5);
    Bytes packed = Pack(data);
    WriteFileBytes(Path("PACKED.DA_"), packed);
    WriteFileBytes(Path("SOURCE.DAT"), data);
    struct Case {
        const char* source;
        const char* mode;
        // A reference to packed or data, both of which outlive the loop over the cases.
        const Bytes& complete;
    };
    for (const Case& c : {Case{"SOURCE.DAT", "E", packed}, Case{"PACKED.DA_", "D", data}}) {
        SCOPED_TRACE(c.mode);
        hosted::InjectReadFailure(2, c.source);
        LzhResult r = RunLzh(Path(c.source), OldTarget(), c.mode);
        EXPECT_EQ(r.status, LZH_READ_FAILED);
        Bytes written = TargetBytes();
        EXPECT_EQ(r.targetSize, static_cast<std::int32_t>(written.size()));
        // Output reaches the file in whole blocks of 10240 bytes, and a block still being filled
        // when the read fails is dropped. Zero passes as well, for a run that had not yet filled
        // its first block.
        EXPECT_EQ(written.size() % 10240, 0u);
        EXPECT_LT(written.size(), c.complete.size());
        EXPECT_TRUE(std::equal(written.begin(), written.end(), c.complete.begin()));
    }
}

TEST_F(LzhExport, ShortWriteIsReported) {
    Bytes data = RandomBytes(30000, 8);
    Bytes packed = Pack(data);
    WriteFileBytes(Path("SOURCE.DAT"), data);
    WriteFileBytes(Path("PACKED.DA_"), packed);
    struct Case {
        const char* source;
        const char* mode;
        int nthWrite;
        std::int32_t expectedSize;
    };
    // The size reported includes the part of the block that did get written. The 30000 unpacked
    // bytes go out as 10240, 10240 and 9520, so a third write stopped after 100 bytes leaves 2 *
    // 10240 + 100 = 20580.
    const Case cases[] = {{"SOURCE.DAT", "E", 1, 100},
                          {"PACKED.DA_", "D", 1, 100},
                          {"PACKED.DA_", "D", 2, 10240 + 100},
                          {"PACKED.DA_", "D", 3, 20480 + 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + std::to_string(c.nthWrite));
        hosted::InjectShortWrite(c.nthWrite, 100, "TARGET.OUT");
        LzhResult r = RunLzh(Path(c.source), OldTarget(), c.mode);
        EXPECT_EQ(r.status, LZH_WRITE_FAILED);
        EXPECT_EQ(r.targetSize, c.expectedSize);
        hosted::ClearInjectedFaults();
    }
}

TEST_F(LzhExport, WithoutMemoryForItsBuffersNoFileIsTouched) {
    std::filesystem::path source = Source(100);
    hosted::LimitLargestFreeBlock(10239); // one byte short of a buffer
    LzhResult r = RunLzh(source, OldTarget(), "E");
    hosted::LimitLargestFreeBlock(std::nullopt);
    // The buffers are obtained before either file is opened. That is why the source size is -1
    // although the source exists, and why the old target keeps its bytes.
    EXPECT_EQ(r.status, LZH_NO_TARGET);
    EXPECT_EQ(r.sourceSize, -1);
    EXPECT_EQ(r.targetSize, -1);
    EXPECT_EQ(TargetBytes(), Bytes(50, 'o')) << "the earlier target stays";
    EXPECT_EQ(ReadFileBytes(source).size(), 100u);
}

TEST_F(LzhExport, TargetNamingTheSourceLeavesTheFileUntouched) {
    Bytes data = RandomBytes(5000, 2);
    WriteFileBytes(Path("SAME.DAT"), data);
    std::filesystem::create_directories(Path("sub"));
    // A hard link is a second name for the same file, and resolving paths does not reveal it;
    // comparing names alone would let the run empty its own source.
    std::filesystem::create_hard_link(Path("SAME.DAT"), Path("sub") / "LINK.DAT");
    std::filesystem::create_symlink(Path("SAME.DAT"), Path("sub") / "SYMLINK.DAT");
    const std::filesystem::path targets[] = {Path("SAME.DAT"), dir_ / "sub" / ".." / "SAME.DAT",
                                             Path("sub") / "LINK.DAT", Path("sub") / "SYMLINK.DAT"};
    for (const auto& target : targets) {
        // Z is no valid mode, but the status stays LZH_NO_TARGET: the test for the same file comes
        // before the mode is judged.
        for (const char* mode : {"E", "D", "Z"}) {
            SCOPED_TRACE(target.string() + " " + mode);
            LzhResult r = RunLzh(Path("SAME.DAT"), target, mode);
            EXPECT_EQ(r.status, LZH_NO_TARGET);
            EXPECT_EQ(r.sourceSize, 5000);
            EXPECT_EQ(r.targetSize, -1);
            EXPECT_EQ(ReadFileBytes(Path("SAME.DAT")), data);
        }
    }
}

TEST_F(LzhExport, EveryCutOfAStreamIsReportedAsReadTooFar) {
    Bytes data = RepetitiveBytes(700, 6);
    Bytes packed = Pack(data);
    ASSERT_GT(packed.size(), 20u);
    // Starts at 1 because a cut to nothing would be an empty source with another status. The last
    // cut lacks a single byte and must still be noticed.
    for (std::size_t length = 1; length < packed.size(); ++length) {
        SCOPED_TRACE(length);
        std::int32_t status = 0;
        Bytes out =
            Expand(Bytes(packed.begin(), packed.begin() + static_cast<long>(length)), &status);
        EXPECT_EQ(status, LZH_READ_OVERRUN);
        EXPECT_TRUE(out.empty()); // fewer than 10240 bytes were due: no block was written
    }
    EXPECT_EQ(Expand(packed), data);
}

TEST_F(LzhExport, CutLargeStreamKeepsTheBlocksDecodedBefore) {
    Bytes data = RepetitiveBytes(100000, 7);
    Bytes packed = Pack(data);
    // The header at the front survives the cut and still promises 100000 bytes, so the decoder
    // runs out of input before it reaches that count.
    packed.resize(packed.size() / 2);
    std::int32_t status = 0;
    Bytes out = Expand(packed, &status);
    EXPECT_EQ(status, LZH_READ_OVERRUN);
    EXPECT_EQ(out.size() % 10240, 0u);
    // Without this check an empty result would pass the two others, since 0 is a multiple of 10240
    // and an empty range equals any beginning.
    EXPECT_GT(out.size(), 0u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
}

TEST_F(LzhExport, DamagedStreamsEndWithoutHarm) {
    Bytes data = RepetitiveBytes(30000, 11);
    Bytes packed = Pack(data);
    // A header that promises more than the tokens hold.
    Bytes longer = packed;
    // The header holds the unpacked size with its lowest byte first, so one more in byte 2 adds
    // 65536: 30000 becomes 95536.
    longer[2] = static_cast<std::uint8_t>(longer[2] + 1);
    std::int32_t status = 0;
    Bytes out = Expand(longer, &status);
    EXPECT_EQ(status, LZH_READ_OVERRUN);
    // The tokens give about 30000 bytes, which fill two blocks; the third is never filled and so
    // never written.
    EXPECT_EQ(out.size(), 20480u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
    // A file that is not a packed stream at all.
    const char text[] = "This is not a packed file, only a few words of text.";
    // The first four characters, "This", are read as a size of 0x73696854, far more than the few
    // bytes behind them can yield. The length leaves out the terminating zero.
    out = Expand(Bytes(text, text + sizeof text - 1), &status);
    EXPECT_EQ(status, LZH_READ_OVERRUN);
    EXPECT_TRUE(out.empty());
    // Flipped bits in the middle change the bytes but never the header's count.
    Bytes flipped = packed;
    // Starting at 100 keeps the four header bytes intact.
    for (std::size_t i = 100; i < flipped.size(); i += 997)
        flipped[i] ^= 0x5A;
    out = Expand(flipped, &status);
    // Either outcome is right. A changed bit alters the tokens after it, which may use up the
    // input too early or still yield the 30000 bytes promised, only with other values.
    if (status == LZH_OK) {
        EXPECT_EQ(out.size(), data.size());
        EXPECT_NE(out, data);
    } else {
        EXPECT_EQ(status, LZH_READ_OVERRUN);
    }
}

TEST_F(LzhExport, SourceShorterThanAHeaderIsCutShort) {
    // Missing header bytes are not taken as zeros: even a few zero bytes count as a stream cut
    // short, not as one that unpacks to nothing.
    for (const Bytes& stream :
         {Bytes{0x00}, Bytes{0x00, 0x00}, Bytes{0x00, 0x00, 0x00}, Bytes{0x05, 0x00, 0x00}}) {
        std::int32_t status = 0;
        EXPECT_TRUE(Expand(stream, &status).empty());
        EXPECT_EQ(status, LZH_READ_OVERRUN);
    }
    // A complete header with no tokens behind it.
    std::int32_t status = 0;
    EXPECT_TRUE(Expand({0x05, 0x00, 0x00, 0x00}, &status).empty());
    EXPECT_EQ(status, LZH_READ_OVERRUN);
}

TEST_F(LzhExport, SourcesAroundTheBlockSizeArePackedCompletely) {
    // One byte below a block, exactly one, one byte above, and two; at the exact multiples the
    // data ends together with a full block.
    for (std::size_t size : {10239u, 10240u, 10241u, 20480u}) {
        SCOPED_TRACE(size);
        Bytes data = RandomBytes(size, 12);
        Bytes packed = Pack(data);
        // For 10241 the header bytes are 01 28 00 00, that is 1 + 40 * 256.
        std::uint32_t header = packed[0] | packed[1] << 8 | packed[2] << 16 | packed[3] << 24;
        EXPECT_EQ(header, size);
        EXPECT_TRUE(Expand(packed) == data);
    }
}

TEST_F(LzhExport, NullResultsAndTextsAreTolerated) {
    // Passes by returning: there is nowhere to put a result.
    LZH(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
    // A null source name is handled like a missing file, and the target is still created. The
    // temporary string behind c_str() lives until the call has returned.
    LZH(nullptr, Path("T").string().c_str(), "E", &status, &sourceSize, &targetSize);
    EXPECT_EQ(status, LZH_NO_SOURCE);
    EXPECT_EQ(sourceSize, -1);
    EXPECT_EQ(targetSize, 0);
}

TEST_F(LzhExport, CallsFromSeveralThreadsEachGetTheirWholeRun) {
    std::vector<Bytes> sources;
    for (int t = 0; t < 4; ++t) {
        sources.push_back(RepetitiveBytes(25000 + 3000 * t, 20 + t));
        WriteFileBytes(Path("IN" + std::to_string(t)), sources.back());
    }
    // Each thread changes only its own element, and the vector is read after all threads are
    // joined, so no lock is needed.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; what is captured by
        // reference lives until after the joins.
        threads.emplace_back([&, t] {
            std::string n = std::to_string(t);
            for (int round = 0; round < 3; ++round) {
                LzhResult packed = RunLzh(Path("IN" + n), Path("PK" + n), "E");
                LzhResult expanded = RunLzh(Path("PK" + n), Path("OUT" + n), "D");
                if (packed.status != LZH_OK || expanded.status != LZH_OK ||
                    ReadFileBytes(Path("OUT" + n)) != sources[t])
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
} // namespace lzh_test
