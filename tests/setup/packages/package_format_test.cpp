/*
 * Runs the package list code over byte vectors held in memory, so no disk is involved. A test
 * builds its input with package_bytes, hands it out through ReaderOver, lets ReadPackages fill a
 * Tables object, and then looks at the slots, the reason the reading ended and the position
 * reached. Serialise goes the other way and turns the tables back into bytes. The position belongs
 * to the test rather than to the reader, so a header and the packages behind it can be read by two
 * readers in turn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "setup/packages/package_format.h"
#include "tests/setup/packages/package_bytes.h"

namespace {

using package_bytes::Bytes;

// Tables whose 4000 entries live in one block owned by the fixture.
struct Tables {
    // Sized in full before the body takes addresses: a vector that grew later would move its
    // entries and leave the table pointers dangling. The size is 2 * 40 * 50, a picture and a
    // sound for each pair.
    Tables() : entries(2 * setup::kMaxPackages * setup::kMaxPairs) {
        setup::ClearPackageTables(tables);
        // Pictures and sounds alternate in the block. Slot 0 pair 0 gets entries 0 and 1, pair 1
        // gets 2 and 3, and slot 1 starts at entry 100.
        std::size_t next = 0;
        for (int slot = 0; slot < setup::kMaxPackages; ++slot)
            for (int pair = 0; pair < setup::kMaxPairs; ++pair) {
                tables.pictures[slot][pair] = &entries[next++];
                tables.sounds[slot][pair] = &entries[next++];
                // A cleared entry has the kind ' ', not the zero that the vector gave it, so the
                // clearing is needed even on new memory.
                setup::ClearNameEntry(*tables.pictures[slot][pair]);
                setup::ClearNameEntry(*tables.sounds[slot][pair]);
            }
    }
    setup::PackageTables tables{};
    // The tables point into this block, so a copied Tables would still refer to the entries of the
    // one it was copied from.
    std::vector<setup::NameEntry> entries;
};

// A reader over a byte vector that gives nothing once the bytes run out.
setup::ReadBytes ReaderOver(const Bytes& bytes, std::size_t& position) {
    // Both captures are references: the bytes and the position must outlive the reader. Sharing
    // the position lets a later reader go on where an earlier one stopped.
    return [&bytes, &position](std::span<win::BYTE> buffer) {
        // The subtraction cannot wrap, because the position only moves forward by amounts that
        // fit. With 10 bytes left and 28 asked for, the buffer stays untouched and the position
        // jumps to the end.
        if (bytes.size() - position < buffer.size()) {
            position = bytes.size();
            return false;
        }
        std::copy_n(bytes.begin() + static_cast<long>(position), buffer.size(), buffer.begin());
        position += buffer.size();
        return true;
    };
}

Bytes Serialise(const setup::PackageTables& tables) {
    Bytes out;
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and so does not
    // compile in a function that returns Bytes.
    EXPECT_TRUE(setup::WritePackageList(
        tables,
        [&out](std::span<const win::BYTE> bytes) {
            out.insert(out.end(), bytes.begin(), bytes.end());
            return true;
        },
        nullptr));
    return out;
}

TEST(PackageFormat, ReadThenWriteGivesTheSameBytes) {
    std::vector<package_bytes::Package> packages = package_bytes::Numbered("Pk", 3, 2, "C:\\P\\");
    // The two bytes of the value differ, so swapping them would show: the file holds 0x34, then
    // 0x12.
    packages[0].value = 0x1234;
    packages[1].tag = 'Q';
    packages[1].reserved[0] = 7;
    packages[1].reserved[2] = 9;
    // The resize keeps the two numbered pairs and adds 48 copies of the given one, which fills the
    // package to the limit of 50 pairs.
    packages[2].pairs.resize(50, {"C:\\X.BMP", "C:\\X.WAV"});
    const Bytes file =
        package_bytes::File(package_bytes::Header({1, 2, 3, 4, 5, 6}, 0, 3), packages);

    Tables t;
    std::size_t position = 0;
    // ReadPackages expects to start at a record, so the header is taken first. This moves the
    // shared position to 8.
    ASSERT_TRUE(ReaderOver(file, position)(t.tables.header));
    int entriesRead = 0;
    const setup::PackageReadResult result = setup::ReadPackages(
        t.tables, 0, 3, ReaderOver(file, position), nullptr, [&entriesRead] { ++entriesRead; });
    EXPECT_EQ(result.packagesRead, 3);
    EXPECT_EQ(result.end, setup::PackageReadEnd::Complete);
    // The callback runs once for each entry, not once for each pair: 54 pairs give 108 calls.
    EXPECT_EQ(entriesRead, 2 * (2 + 2 + 50));
    // Nothing may be left over: 8 header bytes, 3 records of 28 and 108 entries of 130 make 14132.
    EXPECT_EQ(position, file.size());
    EXPECT_EQ(t.tables.records[0].value, 0x1234);
    EXPECT_EQ(t.tables.records[2].pairCount, 50);
    EXPECT_EQ(Serialise(t.tables), file);
}

TEST(PackageFormat, EmptySlotAndEmptyEntryValues) {
    const setup::PackageRecord empty = setup::EmptyPackageRecord();
    win::BYTE bytes[setup::kPackageRecordSize];
    setup::EncodePackageRecord(empty, bytes);
    // In order: tag, value with its low byte first, three reserved bytes, title length 0, twenty
    // spaces of title, pair count 0. That makes 28 bytes.
    const Bytes expected = {'P', 15,  0,   0,   0,   0,   0,   ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0};
    EXPECT_EQ(Bytes(bytes, bytes + setup::kPackageRecordSize), expected);

    setup::NameEntry entry;
    // The name goes in first so that the clearing has something to undo.
    setup::SetEntryName(entry, "something");
    setup::ClearNameEntry(entry);
    EXPECT_EQ(entry.kind, ' ');
    EXPECT_EQ(entry.length, 0);
}

TEST(PackageFormat, RebasedNames) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // What follows the last backslash or colon is kept and put behind the directory; a name with
    // nothing there becomes the directory alone. The last case overflows: 8 characters of
    // directory and 125 of name make 133, of which 128 fit, so five are cut from the end.
    const std::vector<Case> cases = {
        {"C:\\OLD\\PICS\\SUN.BMP", "C:\\KIVO\\SUN.BMP"},
        {"A:SUN.BMP", "C:\\KIVO\\SUN.BMP"},
        {"SUN.BMP", "C:\\KIVO\\SUN.BMP"},
        {"", "C:\\KIVO\\"},
        {"C:\\OLD\\", "C:\\KIVO\\"},
        {"A:\\X:Y\\Z.WAV", "C:\\KIVO\\Z.WAV"},
        {"D:\\" + std::string(125, 'L'), ("C:\\KIVO\\" + std::string(125, 'L')).substr(0, 128)},
    };
    for (const Case& c : cases) {
        setup::NameEntry entry;
        setup::ClearNameEntry(entry);
        // Set after the clearing, which would put ' ' back. The check below shows that rebasing
        // leaves the kind alone.
        entry.kind = 'G';
        setup::SetEntryName(entry, c.name);
        setup::RebaseEntryName(entry, "C:\\KIVO\\");
        EXPECT_EQ(setup::EntryName(entry), c.expected) << c.name;
        EXPECT_EQ(entry.kind, 'G');
        // A shorter new name must not leave the end of the old one behind: the first case shrinks
        // from 19 characters to 15. When the name fills the field, the loop has nothing to check.
        for (int i = entry.length; i < setup::kNameCapacity; ++i)
            ASSERT_EQ(entry.name[i], '\0') << c.name;
    }
}

TEST(PackageFormat, RebasingHappensOnlyWhenAsked) {
    const Bytes file = package_bytes::File(package_bytes::Header({}, 0, 1),
                                           {{"One", {{"A:SUN.BMP", "B:\\S\\RAIN.WAV"}}}});
    for (bool rebase : {false, true}) {
        Tables t;
        // No header is read here, so the position starts behind it.
        std::size_t position = setup::kPackageHeaderSize;
        const std::string_view directory = "C:\\KIVO\\";
        // A null directory leaves the names as the file has them.
        setup::ReadPackages(t.tables, 0, 1, ReaderOver(file, position),
                            rebase ? &directory : nullptr, nullptr);
        EXPECT_EQ(setup::EntryName(*t.tables.pictures[0][0]),
                  rebase ? "C:\\KIVO\\SUN.BMP" : "A:SUN.BMP");
        EXPECT_EQ(setup::EntryName(*t.tables.sounds[0][0]),
                  rebase ? "C:\\KIVO\\RAIN.WAV" : "B:\\S\\RAIN.WAV");
    }
}

// A file that breaks the format is taken up to its last whole package before the fault.
TEST(PackageFormat, MalformedFilesAreTakenUpToTheirFirstFault) {
    const package_bytes::Package good{"Good", {{"G1.BMP", "S1.WAV"}, {"G2.BMP", "S2.WAV"}}};
    struct Case {
        const char* what;
        Bytes tail; // what follows one good package
        setup::PackageReadEnd end;
    };
    // Writes a record with the given pair count and then whatever entries the caller adds. Nothing
    // makes the two agree, which is how the broken packages are made.
    auto withRecord = [&](std::uint8_t pairCount, auto&& entries) {
        Bytes bytes;
        package_bytes::AppendRecord(bytes, good, pairCount);
        entries(bytes);
        return bytes;
    };
    const std::vector<Case> cases = {
        {"pair count 0",
         withRecord(0, [](Bytes& b) { package_bytes::AppendEntry(b, 'S', "S.WAV"); }),
         setup::PackageReadEnd::BadPairCount},
        {"pair count 51",
         withRecord(51,
                    [](Bytes& b) {
                        // All 51 pairs are really there, so the count itself is the fault and not
                        // a lack of bytes.
                        for (int i = 0; i < 51; ++i) {
                            package_bytes::AppendEntry(b, 'G', "G.BMP");
                            package_bytes::AppendEntry(b, 'S', "S.WAV");
                        }
                    }),
         setup::PackageReadEnd::BadPairCount},
        {"sound before any picture",
         withRecord(1,
                    [](Bytes& b) {
                        package_bytes::AppendEntry(b, 'S', "S.WAV");
                        package_bytes::AppendEntry(b, 'G', "G.BMP");
                    }),
         setup::PackageReadEnd::BrokenPairing},
        {"more pictures than pairs",
         withRecord(2,
                    [](Bytes& b) {
                        // The third picture already has no pair to go to. The others keep the
                        // bytes from running out, which would be a different ending.
                        for (int i = 0; i < 40; ++i)
                            package_bytes::AppendEntry(b, 'G', "G.BMP");
                    }),
         setup::PackageReadEnd::BrokenPairing},
        {"small g is a sound, so a sound comes first",
         withRecord(1,
                    [](Bytes& b) {
                        package_bytes::AppendEntry(b, 'g', "G.BMP");
                        package_bytes::AppendEntry(b, 'S', "S.WAV");
                    }),
         setup::PackageReadEnd::BrokenPairing},
        {"ends inside a record", Bytes(10, 'P'), setup::PackageReadEnd::EndedEarly},
        {"ends between packages", Bytes(), setup::PackageReadEnd::EndedEarly},
        {"ends inside an entry",
         withRecord(2,
                    [](Bytes& b) {
                        package_bytes::AppendEntry(b, 'G', "G.BMP");
                        // Leaves 50 of the 130 bytes of the second entry.
                        b.resize(b.size() + 50, 'x');
                    }),
         setup::PackageReadEnd::EndedEarly},
        {"ends after the picture of the last pair",
         withRecord(1, [](Bytes& b) { package_bytes::AppendEntry(b, 'G', "G.BMP"); }),
         setup::PackageReadEnd::EndedEarly},
    };
    for (const Case& c : cases) {
        // The header is empty, so the first record is at position 0.
        Bytes file = package_bytes::File({}, {good});
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        // Announce more packages than there are, so that only the fault can end the reading.
        Tables t;
        std::size_t position = 0;
        const setup::PackageReadResult result =
            setup::ReadPackages(t.tables, 0, 5, ReaderOver(file, position), nullptr, nullptr);
        EXPECT_EQ(result.packagesRead, 1) << c.what;
        EXPECT_EQ(result.end, c.end) << c.what;
        EXPECT_LE(position, file.size()) << c.what;
        // The last entry of the good package must survive the fault that follows it.
        EXPECT_EQ(setup::EntryName(*t.tables.sounds[0][1]), "S2.WAV") << c.what;
        // The slot of the broken package is as empty as before any reading.
        win::BYTE record[setup::kPackageRecordSize];
        win::BYTE empty[setup::kPackageRecordSize];
        // Compared in encoded form, so that every byte of the record counts.
        setup::EncodePackageRecord(t.tables.records[1], record);
        setup::EncodePackageRecord(setup::EmptyPackageRecord(), empty);
        EXPECT_EQ(Bytes(record, record + sizeof record), Bytes(empty, empty + sizeof empty))
            << c.what;
        // Some cases store a picture in this slot before the fault is met, so the reader has to
        // clear it again.
        EXPECT_EQ(t.tables.pictures[1][0]->length, 0) << c.what;
    }
}

// Within the table, the entry loop takes what comes in the order picture, sound: a sound
// completes the pair of the picture before it, and the package ends with the sound of its
// last pair even when an earlier pair lacked its sound.
TEST(PackageFormat, ASecondPictureStartsTheNextPair) {
    Bytes file;
    package_bytes::Package p{"Loose", {}};
    // Two pairs are announced but only three entries follow. G1 goes to pair 0, G2 to pair 1, and
    // S2 completes pair 1, which is the last, so the package ends there.
    package_bytes::AppendRecord(file, p, 2);
    package_bytes::AppendEntry(file, 'G', "G1.BMP");
    package_bytes::AppendEntry(file, 'G', "G2.BMP");
    package_bytes::AppendEntry(file, 'S', "S2.WAV");
    // Read correctly only if the loose package ended at exactly the right byte.
    package_bytes::AppendPackage(file, {"Next", {{"N.BMP", "N.WAV"}}});
    Tables t;
    std::size_t position = 0;
    const setup::PackageReadResult result =
        setup::ReadPackages(t.tables, 0, 2, ReaderOver(file, position), nullptr, nullptr);
    EXPECT_EQ(result.packagesRead, 2);
    EXPECT_EQ(setup::EntryName(*t.tables.pictures[0][1]), "G2.BMP");
    EXPECT_EQ(t.tables.sounds[0][0]->length, 0);
    EXPECT_EQ(setup::EntryName(*t.tables.sounds[1][0]), "N.WAV");
}

TEST(PackageFormat, ReadingStopsAtTheLastSlot) {
    const Bytes file = package_bytes::File({}, package_bytes::Numbered("P", 5, 1, ""));
    Tables t;
    std::size_t position = 0;
    // Slots 37, 38 and 39 are left, so three of the five packages are read. A full table counts as
    // a complete reading.
    const setup::PackageReadResult result =
        setup::ReadPackages(t.tables, 37, 5, ReaderOver(file, position), nullptr, nullptr);
    EXPECT_EQ(result.packagesRead, 3);
    EXPECT_EQ(result.end, setup::PackageReadEnd::Complete);
    EXPECT_EQ(setup::EntryName(*t.tables.pictures[39][0]), "P3P1.BMP");
}

TEST(PackageFormat, WritingStopsAtAShortWriteAndNeverPassesFortyPackages) {
    Tables t;
    // The count in the header is more than the table holds, so the writer has to stop at 40 by
    // itself.
    t.tables.header[setup::kHeaderCountOffset] = 200;
    for (int slot = 0; slot < setup::kMaxPackages; ++slot)
        t.tables.records[slot].pairCount = 1;
    const Bytes all = Serialise(t.tables);
    EXPECT_EQ(all.size(), 8u + 40u * (28u + 260u));

    int writes = 0;
    EXPECT_FALSE(setup::WritePackageList(
        t.tables, [&writes](std::span<const win::BYTE>) { return ++writes < 5; }, nullptr));
    EXPECT_EQ(writes, 5);
}

} // namespace
