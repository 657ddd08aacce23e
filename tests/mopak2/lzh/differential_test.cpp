// The library's codec against the reference copy of the straightforward codec (reference/): for
// sample files and generated data, packing and expanding give the same bytes, the same status
// and the same sizes; so do damaged and cut streams, failing reads and short writes, where the
// target holds the same flushed blocks. The parallel packer gives the reference's packed bytes
// with every number of search threads from 1 to 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lzh_test_support.h"
#include "mopak2.h"
#include "mopak2/lzh/parallel_pack.h"
#include "platform/hosted/dosfs/faults.h"
#include "reference/reference_lzh.h"

namespace lzh_test {
namespace {

// What one call leaves behind: its three results and the target's bytes.
struct Outcome {
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
    Bytes target;
};

using Export = void (*)(const char*, const char*, const char*, std::int32_t*, std::int32_t*,
                        std::int32_t*);

Outcome RunExport(Export run, const std::filesystem::path& source,
                  const std::filesystem::path& target, const char* mode) {
    Outcome o{0x5A5A, 0x5A5A, 0x5A5A, {}};
    run(source.string().c_str(), target.string().c_str(), mode, &o.status, &o.sourceSize,
        &o.targetSize);
    o.target = ReadFileBytes(target);
    return o;
}

// Compares two outcomes; the bytes are compared by length and first difference, so that a
// failure message stays short.
void ExpectSame(const Outcome& library, const Outcome& reference) {
    EXPECT_EQ(library.status, reference.status);
    EXPECT_EQ(library.sourceSize, reference.sourceSize);
    EXPECT_EQ(library.targetSize, reference.targetSize);
    ASSERT_EQ(library.target.size(), reference.target.size());
    auto diff =
        std::mismatch(library.target.begin(), library.target.end(), reference.target.begin());
    EXPECT_TRUE(diff.first == library.target.end())
        << "first difference at byte " << (diff.first - library.target.begin());
}

// Text of words and repeated stretches.
Bytes Text(std::size_t size, std::uint32_t seed) {
    return RepetitiveBytes(size, seed);
}

// Runs of one byte, of lengths from 1 to 300.
Bytes Runs(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        auto value = static_cast<std::uint8_t>(random() % 4 == 0 ? 0x20 : random());
        std::size_t length = 1 + random() % 300;
        for (std::size_t i = 0; i < length && bytes.size() < size; ++i)
            bytes.push_back(value);
    }
    return bytes;
}

// A short pattern (period 1 to 9) repeated, changing now and then.
Bytes ShortPeriods(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes;
    Bytes pattern;
    while (bytes.size() < size) {
        if (pattern.empty() || random() % 500 == 0) {
            pattern.resize(1 + random() % 9);
            for (auto& b : pattern)
                b = static_cast<std::uint8_t>('a' + random() % 4);
        }
        bytes.push_back(pattern[bytes.size() % pattern.size()]);
    }
    return bytes;
}

// Few distinct symbols with very uneven frequencies, so that the model grows deep and rebuilds
// often.
Bytes Skewed(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::geometric_distribution<int> pick(0.5);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(std::min(pick(random), 40) * 5);
    return bytes;
}

// A fixed byte and then a two-byte counter, most significant byte first: every string of a
// tree is greater than all earlier ones, and each tree is one long chain. step -1 counts down
// (every string less than all earlier ones); flipEvery > 0 turns the direction round after that
// many counts; noiseEvery > 0 puts a random byte in after about that many counts.
Bytes Counter(std::size_t size, int step, int flipEvery, int noiseEvery, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes;
    std::uint32_t n = 0x1234;
    for (int count = 1; bytes.size() < size; ++count) {
        bytes.push_back('#');
        bytes.push_back(static_cast<std::uint8_t>(n >> 8));
        bytes.push_back(static_cast<std::uint8_t>(n));
        n = (n + static_cast<std::uint32_t>(step)) & 0xFFFF;
        if (flipEvery > 0 && count % flipEvery == 0) step = -step;
        if (noiseEvery > 0 && static_cast<int>(random() % static_cast<unsigned>(noiseEvery)) == 0)
            bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    bytes.resize(size);
    return bytes;
}

// Runs of a byte of growing length, each closed by another byte; and 59 equal bytes then a
// random one: long common beginnings that fall just short of the whole 60 bytes.
Bytes GrowingRuns(std::size_t size) {
    Bytes bytes;
    for (std::size_t run = 1; bytes.size() < size; run = run % 59 + 1) {
        bytes.insert(bytes.end(), run, 'a');
        bytes.push_back('b');
    }
    bytes.resize(size);
    return bytes;
}

Bytes FiftyNineOfSixty(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        bytes.insert(bytes.end(), 59, 'x');
        bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    bytes.resize(size);
    return bytes;
}

// Copies of earlier stretches (up to 4096 bytes back, 3 to 400 bytes long) with a changed byte
// now and then: long matches from every distance whose positions inside find strings that agree
// with them for many bytes, the same 60 bytes met again, and copies of copies.
Bytes MutatedCopies(std::size_t size, std::uint32_t seed, unsigned changeEvery) {
    std::mt19937 random(seed);
    Bytes bytes = Text(2000, seed);
    while (bytes.size() < size) {
        std::size_t back = 1 + random() % std::min<std::size_t>(bytes.size(), 4096);
        std::size_t length = 3 + random() % 398;
        std::size_t from = bytes.size() - back;
        for (std::size_t i = 0; i < length && bytes.size() < size; ++i) {
            std::uint8_t b = bytes[from + i];
            if (random() % changeEvery == 0) b = static_cast<std::uint8_t>('a' + random() % 26);
            bytes.push_back(b);
        }
    }
    return bytes;
}

// Counters taking turns, each one behind '#' and its tag byte, with the value in two bytes, most
// significant first; counter i moves by steps[i] a round (up or down). Counters with different
// tags make separate chains in the tree of '#', counters with the same tag chains inside each
// other's range, whose neighbours agree with the new string further than the chain's end does.
// Every `period` rounds (0: never) all counters start again, so that whole 60-byte strings recur
// and take over older nodes, the ends of chains among them; a random byte now and then (about
// every noiseEvery rounds, 0: never) breaks the chains.
struct Counters {
    std::vector<std::uint8_t> tags;
    std::vector<int> steps;
    std::vector<std::uint32_t> starts;
    int period = 0;
    int noiseEvery = 0;
};

Bytes TurnTakingCounters(std::size_t size, const Counters& c, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes;
    for (int round = 0; bytes.size() < size; ++round) {
        int n = c.period > 0 ? round % c.period : round;
        for (std::size_t i = 0; i < c.tags.size(); ++i) {
            auto value = static_cast<std::uint32_t>(static_cast<int>(c.starts[i]) + c.steps[i] * n);
            bytes.push_back('#');
            bytes.push_back(c.tags[i]);
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
            bytes.push_back(static_cast<std::uint8_t>(value));
        }
        if (c.noiseEvery > 0 && random() % static_cast<unsigned>(c.noiseEvery) == 0)
            bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    bytes.resize(size);
    return bytes;
}

// Counters of random number (1 to 6), tags from a few values, steps, starts, periods and noise.
Counters RandomCounters(std::uint32_t seed) {
    std::mt19937 random(seed);
    Counters c;
    const int count = 1 + static_cast<int>(random() % 6);
    const std::uint8_t tags[] = {0x00, 0x23, 0x7F, 0xFF};
    const int steps[] = {1, -1, 2, -2, 3, -5, 17, -256, 255};
    for (int i = 0; i < count; ++i) {
        c.tags.push_back(tags[random() % 4]);
        c.steps.push_back(steps[random() % 9]);
        c.starts.push_back(random() & 0xFFFF);
    }
    const int periods[] = {0, 0, 37, 150, 600, 1500};
    c.period = periods[random() % 6];
    const int noise[] = {0, 0, 0, 25, 200};
    c.noiseEvery = noise[random() % 5];
    return c;
}

// A rising counter behind "#C" and, after every `every` counts, a block of "#C", the counter's
// high byte, 1 and fillLength bytes `fill`: the block sorts below the counter's strings and lies
// on their path, and each copy of it that is 60 bytes or more takes the place of the one before,
// newer now than the end of the counter's chain and as near a match for the next count.
Bytes ChainWithRecurringBlock(std::size_t size, int every, std::uint8_t fill,
                              std::size_t fillLength) {
    Bytes bytes;
    std::uint8_t high = 0x10;
    auto block = [&] {
        bytes.insert(bytes.end(), {'#', 'C', high, 0x01});
        bytes.insert(bytes.end(), fillLength, fill);
    };
    block();
    std::uint8_t low = 2;
    for (int count = 1; bytes.size() < size; ++count) {
        bytes.insert(bytes.end(), {'#', 'C', high, low});
        if (++low == 0xFE) {
            low = 2;
            ++high;
        }
        if (count % every == 0) block();
    }
    bytes.resize(size);
    return bytes;
}

// Records of `record` bytes, each '#', a tag, a two-byte counter (most significant byte first)
// and '.' up to the record's size, for `count` counters in turn; with sameTag all behind one tag,
// inside one another's range, else with tags spread over 0 to 255. Deep trees whose insertions
// take the way along the strings' order from the copy or from the last string of the same two
// first bytes, and whose matches come from the path above the new place.
Bytes Records(std::size_t size, unsigned record, unsigned count, bool sameTag) {
    Bytes bytes;
    for (std::uint32_t n = 0; bytes.size() < size; ++n) {
        for (unsigned k = 0; k < count; ++k) {
            const std::uint32_t value = sameTag ? n + k * 65536 / count : n;
            bytes.insert(bytes.end(),
                         {'#', static_cast<std::uint8_t>(sameTag ? 'A' : k * 256 / count),
                          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
            bytes.insert(bytes.end(), record - 4, '.');
        }
    }
    bytes.resize(size);
    return bytes;
}

// Rounds n = 0, 1, ... each writing 0x23, hi, n mod 256 for `count` values of hi spread over 0
// to 255.
Bytes InterleavedCounters(std::size_t size, unsigned count) {
    Bytes bytes;
    for (std::uint32_t n = 0; bytes.size() < size; ++n)
        for (unsigned k = 0; k < count; ++k)
            bytes.insert(bytes.end(), {0x23, static_cast<std::uint8_t>(k * 256 / count),
                                       static_cast<std::uint8_t>(n)});
    bytes.resize(size);
    return bytes;
}

struct Input {
    std::string name;
    Bytes bytes;
};

std::vector<Input> GeneratedInputs() {
    std::vector<Input> inputs;
    const std::size_t sizes[] = {1, 2, 3, 59, 60, 61, 4036, 4097, 10240, 10241, 65536, 250000};
    for (std::size_t size : sizes) {
        auto seed = static_cast<std::uint32_t>(size);
        std::string n = std::to_string(size);
        inputs.push_back({"random_" + n, RandomBytes(size, seed)});
        inputs.push_back({"text_" + n, Text(size, seed)});
        inputs.push_back({"runs_" + n, Runs(size, seed)});
        inputs.push_back({"periods_" + n, ShortPeriods(size, seed)});
    }
    // The hardest inputs for the match search: trees that are chains, in either order, with
    // turns and interruptions, ending at several points of the look-ahead.
    for (std::size_t size : {std::size_t{4097}, std::size_t{20011}, std::size_t{30000}}) {
        auto seed = static_cast<std::uint32_t>(size);
        std::string n = std::to_string(size);
        inputs.push_back({"counter_up_" + n, Counter(size, 1, 0, 0, seed)});
        inputs.push_back({"counter_down_" + n, Counter(size, -1, 0, 0, seed)});
        inputs.push_back({"counter_turning_" + n, Counter(size, 1, 700, 0, seed)});
        inputs.push_back({"counter_step_300_" + n, Counter(size, 300, 0, 0, seed)});
        inputs.push_back({"counter_noisy_" + n, Counter(size, 1, 0, 150, seed)});
        inputs.push_back({"counter_noisy_turning_" + n, Counter(size, -1, 97, 40, seed)});
    }
    // Spaces near the start, behind bytes below and above the space: the first strings match
    // the spaces before the data, which enter the trees farthest first.
    for (const char* start : {"\r\n\r\n", "", "A", "\x7f\x01"}) {
        for (std::size_t spaces : {std::size_t{1}, std::size_t{20}, std::size_t{70}}) {
            Bytes bytes(start, start + std::strlen(start));
            bytes.insert(bytes.end(), spaces, 0x20);
            Bytes text = Text(3000, static_cast<std::uint32_t>(spaces));
            bytes.insert(bytes.end(), text.begin(), text.end());
            inputs.push_back({"spaces_" + std::to_string(spaces) + "_after_" +
                                  std::to_string(std::strlen(start)),
                              bytes});
        }
    }
    {
        // Two counters in turn, one always below the other: two chains in each tree.
        Bytes bytes;
        for (std::uint32_t n = 0; bytes.size() < 30000; ++n) {
            for (std::uint8_t high : {0x00, 0xFF}) {
                bytes.push_back('#');
                bytes.push_back(high);
                bytes.push_back(static_cast<std::uint8_t>(n >> 8));
                bytes.push_back(static_cast<std::uint8_t>(n));
            }
        }
        inputs.push_back({"two_counters_30000", bytes});
    }
    {
        // Several chains in one tree, each taking a chain end of its own, more of them than the
        // tree remembers, in both directions, recurring whole, broken by noise, and inside one
        // another's range.
        struct Case {
            const char* name;
            Counters counters;
        };
        const Case cases[] = {
            {"three_chains_up", {{0x00, 0x80, 0xFF}, {1, 1, 1}, {0, 0, 0}, 0, 0}},
            {"three_chains_up_and_down",
             {{0x00, 0x80, 0xFF}, {1, -1, 1}, {0, 0xFFFF, 0x8000}, 0, 0}},
            {"six_chains",
             {{0x10, 0x20, 0x30, 0x40, 0x50, 0x60},
              {1, -1, 2, -3, 1, 5},
              {0, 0, 0, 0, 0, 0},
              0,
              0}},
            {"two_chains_recurring", {{0x00, 0xFF}, {1, 1}, {0, 0}, 300, 0}},
            {"two_chains_recurring_often", {{0x00, 0xFF}, {1, -1}, {0x1234, 0x1234}, 37, 0}},
            {"three_chains_noisy", {{0x00, 0x80, 0xFF}, {1, 1, -1}, {0, 0x4000, 0xFFFF}, 0, 30}},
            {"chains_inside_one_another", {{0x41, 0x41}, {2, 2}, {0, 1}, 0, 0}},
            {"chains_meeting", {{0x41, 0x41}, {1, -1}, {0, 0xFFFF}, 0, 0}},
            {"chains_with_neighbours_nearer",
             {{0x41, 0x41, 0x41}, {1, 1, 1}, {0, 0x0100, 0x0180}, 0, 0}},
            {"chains_by_high_byte", {{0x00, 0xFF}, {256, -256}, {0x0011, 0xFF22}, 0, 0}},
            // A node newer than a chain's end moves onto its path when an older one leaves,
            // and agrees with the next string as far as the end does.
            {"six_chains_in_one_range",
             {{0x41, 0x41, 0x41, 0x41, 0x41, 0x41},
              {17, -5, -2, 1, 3, -2},
              {24663, 0, 21473, 56729, 256, 0},
              600,
              0}},
        };
        for (const Case& c : cases)
            inputs.push_back({c.name, TurnTakingCounters(30000, c.counters, 1)});
        for (int every : {5, 13})
            for (std::size_t fillLength : {std::size_t{56}, std::size_t{58}})
                inputs.push_back({"chain_with_recurring_block_" + std::to_string(every) + "_" +
                                      std::to_string(fillLength),
                                  ChainWithRecurringBlock(30000, every, 'z', fillLength)});
        for (std::uint32_t seed = 1; seed <= 16; ++seed)
            inputs.push_back({"random_chains_" + std::to_string(seed),
                              TurnTakingCounters(20000 + 1000 * seed, RandomCounters(seed), seed)});
    }
    {
        struct Case {
            unsigned record;
            unsigned count;
            bool sameTag;
        };
        const Case cases[] = {{4, 4, false},   {4, 8, false},   {4, 4, true},   {4, 16, true},
                              {16, 1, false},  {33, 1, false},  {16, 8, false}, {70, 4, false},
                              {100, 1, false}, {8, 8, false},   {6, 4, false},  {8, 4, true},
                              {16, 4, true},   {16, 32, false}, {8, 8, true},   {24, 8, false},
                              {64, 6, false}};
        for (const Case& c : cases)
            inputs.push_back({"records_" + std::to_string(c.record) + "_" +
                                  std::to_string(c.count) + (c.sameTag ? "_one_tag" : ""),
                              Records(40000, c.record, c.count, c.sameTag)});
        for (unsigned count : {3u, 12u, 32u, 256u})
            inputs.push_back({"interleaved_counters_" + std::to_string(count),
                              InterleavedCounters(40000, count)});
    }
    inputs.push_back({"growing_runs_100000", GrowingRuns(100000)});
    inputs.push_back({"mutated_copies_200000", MutatedCopies(200000, 31, 50)});
    inputs.push_back({"rarely_mutated_copies_200000", MutatedCopies(200000, 32, 2000)});
    inputs.push_back({"59_of_60_100000", FiftyNineOfSixty(100000, 5)});
    inputs.push_back({"skewed_300000", Skewed(300000, 7)});
    inputs.push_back({"spaces_5000", Bytes(5000, 0x20)});
    inputs.push_back({"zeros_70000", Bytes(70000, 0)});
    Bytes all(256 * 40);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i);
    inputs.push_back({"every_byte_value", all});
    return inputs;
}

class Differential : public TempDirTest {
  protected:
    void TearDown() override {
        hosted::ClearInjectedFaults();
        TempDirTest::TearDown();
    }

    // Packs source with both codecs and compares; then expands the packed file with both and
    // compares. Gives the packed bytes.
    Bytes PackAndExpandAlike(const std::filesystem::path& source) {
        Outcome library = RunExport(::LZH, source, Path("LIB.PK_"), "E");
        Outcome reference = RunExport(lzh_reference::LZH, source, Path("REF.PK_"), "E");
        {
            SCOPED_TRACE("pack");
            ExpectSame(library, reference);
        }
        ExpandAlike(Path("REF.PK_"));
        return reference.target;
    }

    void ExpandAlike(const std::filesystem::path& packed) {
        SCOPED_TRACE("expand");
        ExpectSame(RunExport(::LZH, packed, Path("LIB.OUT"), "D"),
                   RunExport(lzh_reference::LZH, packed, Path("REF.OUT"), "D"));
    }

    void ExpandAlike(const Bytes& packed) {
        WriteFileBytes(Path("STREAM.PK_"), packed);
        ExpandAlike(Path("STREAM.PK_"));
    }
};

TEST_F(Differential, CorpusFilesPackAndExpandAlike) {
    const std::vector<std::string> names = CorpusFileNames();
    if (names.empty()) GTEST_SKIP() << "no corpus configured";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = CorpusFolder() / name;
        // The file was there when the build was configured: gone now is a failure.
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file << " is missing";
        PackAndExpandAlike(file);
    }
}

TEST_F(Differential, GeneratedInputsPackAndExpandAlike) {
    for (const Input& input : GeneratedInputs()) {
        SCOPED_TRACE(input.name);
        WriteFileBytes(Path("SOURCE.DAT"), input.bytes);
        Bytes packed = PackAndExpandAlike(Path("SOURCE.DAT"));
        EXPECT_EQ(ReadFileBytes(Path("LIB.OUT")), input.bytes);
        EXPECT_GT(packed.size(), 4u);
    }
}

// Streams that end too early, have bytes changed, or are no stream at all: both codecs stop
// with the same status after writing the same blocks.
TEST_F(Differential, DamagedStreamsExpandAlike) {
    Bytes data = Text(200000, 11);
    WriteFileBytes(Path("SOURCE.DAT"), data);
    Bytes packed = PackAndExpandAlike(Path("SOURCE.DAT"));
    ASSERT_GT(packed.size(), 20480u);
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4},
                            std::size_t{5}, std::size_t{100}, packed.size() / 2, std::size_t{10240},
                            std::size_t{10241}, packed.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        ExpandAlike(Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
    std::mt19937 random(3);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("changed bytes, round " + std::to_string(round));
        Bytes damaged = packed;
        for (int n = 0; n < 1 + round % 4; ++n)
            damaged[4 + random() % (damaged.size() - 4)] ^=
                static_cast<std::uint8_t>(1 + random() % 255);
        ExpandAlike(damaged);
    }
    for (std::int32_t header : {0, -1, -70000, 1 << 30}) {
        SCOPED_TRACE("garbage with header " + std::to_string(header));
        Bytes garbage = RandomBytes(25000, static_cast<std::uint32_t>(header));
        for (int i = 0; i < 4; ++i)
            garbage[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(header) >> (8 * i));
        ExpandAlike(garbage);
    }
    Bytes extra = packed;
    extra.insert(extra.end(), 5000, 0xA5);
    ExpandAlike(extra);
}

// A read of the source that fails, or a write of the target that falls short, at each of the
// first calls: the same status and the same blocks in the target.
TEST_F(Differential, FailingReadsAndShortWritesAlike) {
    struct Source {
        const char* name;
        Bytes bytes;
    };
    const Source sources[] = {{"text", Text(120000, 21)}, {"random", RandomBytes(45000, 22)}};
    for (const Source& s : sources) {
        WriteFileBytes(Path("SOURCE.DAT"), s.bytes);
        PackAndExpandAlike(Path("SOURCE.DAT"));
        const std::filesystem::path packed = Path("REF.PK_");
        for (const char* mode : {"E", "D"}) {
            const std::filesystem::path source = mode[0] == 'E' ? Path("SOURCE.DAT") : packed;
            const std::string sourcePart = source.filename().string();
            for (int nth = 1; nth <= 13; ++nth) {
                SCOPED_TRACE(std::string(s.name) + " " + mode + " read " + std::to_string(nth));
                hosted::InjectReadFailure(nth, sourcePart);
                Outcome library = RunExport(::LZH, source, Path("LIB.OUT"), mode);
                hosted::ClearInjectedFaults();
                hosted::InjectReadFailure(nth, sourcePart);
                Outcome reference = RunExport(lzh_reference::LZH, source, Path("REF.OUT"), mode);
                hosted::ClearInjectedFaults();
                ExpectSame(library, reference);
            }
            for (int nth = 1; nth <= 13; ++nth) {
                for (long kept : {0L, 100L}) {
                    SCOPED_TRACE(std::string(s.name) + " " + mode + " write " +
                                 std::to_string(nth) + " keeping " + std::to_string(kept));
                    hosted::InjectShortWrite(nth, kept, "LIB.OUT");
                    Outcome library = RunExport(::LZH, source, Path("LIB.OUT"), mode);
                    hosted::ClearInjectedFaults();
                    hosted::InjectShortWrite(nth, kept, "REF.OUT");
                    Outcome reference =
                        RunExport(lzh_reference::LZH, source, Path("REF.OUT"), mode);
                    hosted::ClearInjectedFaults();
                    ExpectSame(library, reference);
                }
            }
        }
    }
}

// The reference's packed bytes of data.
Bytes ReferencePacked(const std::filesystem::path& dir, const Bytes& data) {
    WriteFileBytes(dir / "PSOURCE.DAT", data);
    Outcome reference = RunExport(lzh_reference::LZH, dir / "PSOURCE.DAT", dir / "PREF.PK_", "E");
    EXPECT_EQ(reference.status, LZH_OK);
    return reference.target;
}

// The parallel packer's bytes against the reference's, by length and first difference.
void ExpectSamePacked(const Bytes& parallel, const Bytes& reference) {
    ASSERT_EQ(parallel.size(), reference.size());
    auto diff = std::mismatch(parallel.begin(), parallel.end(), reference.begin());
    EXPECT_TRUE(diff.first == parallel.end())
        << "first difference at byte " << (diff.first - parallel.begin());
}

// Rings far smaller than the defaults: the source's ring wraps every 4096 bytes and a searcher
// runs at most 256 positions ahead of the coder, so that the threads wait on one another all the
// time.
constexpr lzh::PackRings kSmallRings{4096, 256};

TEST_F(Differential, ParallelPackerPacksCorpusAlike) {
    const std::vector<std::string> names = CorpusFileNames();
    if (names.empty()) GTEST_SKIP() << "no corpus configured";
    // The first 128 KiB of each file, and every file whole once in all (the rings wrap in the
    // larger ones), each with a number of threads of its own.
    Bytes all;
    unsigned turn = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Bytes data = ReadFileBytes(CorpusFolder() / name);
        ASSERT_FALSE(data.empty()) << name << " is missing or empty";
        all.insert(all.end(), data.begin(), data.end());
        ExpectSamePacked(lzh::PackBufferParallel(data.data(), data.size(), 1 + turn % 8),
                         ReferencePacked(dir_, data));
        data.resize(std::min<std::size_t>(data.size(), 128 * 1024));
        const Bytes reference = ReferencePacked(dir_, data);
        for (unsigned threads = 1; threads <= 8; ++threads) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            ExpectSamePacked(lzh::PackBufferParallel(data.data(), data.size(), threads), reference);
        }
        ExpectSamePacked(
            lzh::PackBufferParallel(data.data(), data.size(), 1 + (turn + 3) % 8, kSmallRings),
            reference);
        ++turn;
    }
    // The files one after another: the 1 MiB ring wraps twice.
    SCOPED_TRACE("all files in one");
    const Bytes reference = ReferencePacked(dir_, all);
    for (unsigned threads : {3u, 8u})
        ExpectSamePacked(lzh::PackBufferParallel(all.data(), all.size(), threads), reference);
}

TEST_F(Differential, ParallelPackerPacksGeneratedInputsAlike) {
    unsigned turn = 0;
    for (const Input& input : GeneratedInputs()) {
        SCOPED_TRACE(input.name);
        const Bytes reference = ReferencePacked(dir_, input.bytes);
        // Every number of threads on the inputs up to 40000 bytes, a quarter of them with the
        // small rings; on the larger ones a quarter of the numbers, and another quarter with the
        // small rings.
        const bool large = input.bytes.size() > 40000;
        for (unsigned threads = 1; threads <= 8; ++threads) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            const unsigned pick = (threads + turn) % 4;
            if (!large || pick == 0)
                ExpectSamePacked(
                    lzh::PackBufferParallel(input.bytes.data(), input.bytes.size(), threads),
                    reference);
            if (pick == (large ? 2u : 1u))
                ExpectSamePacked(lzh::PackBufferParallel(input.bytes.data(), input.bytes.size(),
                                                         threads, kSmallRings),
                                 reference);
        }
        ++turn;
    }
}

TEST_F(Differential, ParallelPackerOfNothing) {
    // A size of 0 gives the header alone, as the encoder does; a source that gives nothing
    // behind a size gives the header and no code.
    EXPECT_EQ(lzh::PackBufferParallel(nullptr, 0, 4), (Bytes{0, 0, 0, 0}));
    struct Empty final : lzh::PackSource, lzh::PackTarget {
        std::int32_t Read(std::uint8_t*, std::int32_t) override { return 0; }
        std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override {
            written.insert(written.end(), bytes, bytes + count);
            return count;
        }
        Bytes written;
    } empty;
    EXPECT_EQ(lzh::PackParallel(7, empty, empty, 3), LZH_OK);
    EXPECT_EQ(empty.written, (Bytes{7, 0, 0, 0}));
}

// A source whose read fails, and a target whose write falls short, at each of the first calls:
// the run stops with the status of the failure, and every thread ends.
TEST_F(Differential, ParallelPackerStopsAtFailures) {
    const Bytes data = Text(300000, 23);
    const Bytes reference = ReferencePacked(dir_, data);
    struct Faulty final : lzh::PackSource, lzh::PackTarget {
        const Bytes* data = nullptr;
        std::size_t taken = 0;
        int readsLeft = -1;  // the read after this many fails; -1: none fails
        int writesLeft = -1; // the write after this many falls short
        Bytes written;
        std::int32_t Read(std::uint8_t* bytes, std::int32_t count) override {
            if (readsLeft == 0) return -1;
            if (readsLeft > 0) --readsLeft;
            const std::size_t n = std::min(data->size() - taken, static_cast<std::size_t>(count));
            std::copy_n(data->begin() + static_cast<std::ptrdiff_t>(taken), n, bytes);
            taken += n;
            return static_cast<std::int32_t>(n);
        }
        std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override {
            if (writesLeft == 0) return count / 2;
            if (writesLeft > 0) --writesLeft;
            written.insert(written.end(), bytes, bytes + count);
            return count;
        }
    };
    const int blocks = static_cast<int>(reference.size() / 10240);
    ASSERT_GE(blocks, 2);
    for (int nth = 0; nth < 6; ++nth) {
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE("call " + std::to_string(nth) + ", threads " + std::to_string(threads));
            Faulty reading;
            reading.data = &data;
            reading.readsLeft = nth;
            EXPECT_EQ(lzh::PackParallel(static_cast<std::int32_t>(data.size()), reading, reading,
                                        threads, kSmallRings),
                      LZH_READ_FAILED);
            if (nth > blocks) continue; // the last write is that of the partial block
            Faulty writing;
            writing.data = &data;
            writing.writesLeft = nth;
            EXPECT_EQ(lzh::PackParallel(static_cast<std::int32_t>(data.size()), writing, writing,
                                        threads),
                      LZH_WRITE_FAILED);
            // What was written before the short write is the stream's beginning.
            ASSERT_LE(writing.written.size(), reference.size());
            EXPECT_TRUE(
                std::equal(writing.written.begin(), writing.written.end(), reference.begin()));
        }
    }
    // The same source without faults packs alike.
    Faulty whole;
    whole.data = &data;
    EXPECT_EQ(lzh::PackParallel(static_cast<std::int32_t>(data.size()), whole, whole, 5), LZH_OK);
    ExpectSamePacked(whole.written, reference);
}

} // namespace
} // namespace lzh_test
