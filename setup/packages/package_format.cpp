/*
 * Translates package lists between a byte stream and in-memory tables, reaching the stream through
 * read and write callbacks. Reading decodes a package's record into its slot, then takes entries
 * one at a time, using each entry's kind byte to decide which pair it belongs to. A package that
 * fails partway is wiped from its slot, so the slots counted in the result hold whole packages.
 * Writing walks the same tables in slot order, led by the count in the header, so that count must
 * be right before the write starts.
 */
#include "setup/packages/package_format.h"

#include <algorithm>
#include <cstring>

namespace setup {

namespace {

// The fields sit back to back: the title takes bytes 7 to 26, and the pair count at 27 ends the
// 28-byte record. The 16-bit value starts at an odd offset, one reason to go by these offsets and
// not by the struct's layout.
constexpr int kRecordValueOffset = 1;
constexpr int kRecordReservedOffset = 3;
constexpr int kRecordTitleLengthOffset = 6;
constexpr int kRecordTitleOffset = 7;
constexpr int kRecordPairCountOffset = 27;
constexpr int kEntryLengthOffset = 1;
constexpr int kEntryNameOffset = 2;

// Undoes a partly read package. Entry pointers may be null, so each is tested before it is
// cleared.
void ClearSlot(PackageTables& tables, int slot) {
    tables.records[slot] = EmptyPackageRecord();
    for (int pair = 0; pair < kMaxPairs; ++pair) {
        if (tables.pictures[slot][pair] != nullptr) ClearNameEntry(*tables.pictures[slot][pair]);
        if (tables.sounds[slot][pair] != nullptr) ClearNameEntry(*tables.sounds[slot][pair]);
    }
}

// Reads the entries of the package in `slot` whose record has just been read.
PackageReadEnd ReadPairs(PackageTables& tables, int slot, const ReadBytes& read,
                         const std::string_view* rebaseDirectory, const ProgressStep& progress) {
    const int pairCount = tables.records[slot].pairCount;
    // The count comes from the file and bounds the indexes below, so it must be in range before
    // any entry is stored.
    if (pairCount < 1 || pairCount > kMaxPairs) return PackageReadEnd::BadPairCount;
    win::BYTE bytes[kNameEntrySize];
    int pictures = 0;
    // With a pair count of 2, the entries picture, sound, picture, sound end the loop at the
    // second sound. Two sounds in a row after the first picture go to the same entry, and the
    // later one stays.
    for (;;) {
        if (progress) progress();
        if (!read(bytes)) return PackageReadEnd::EndedEarly;
        const bool isPicture = bytes[0] == kPictureKind;
        if (isPicture) {
            // Tested before the increment, so the index pictures - 1 never passes pairCount - 1,
            // at most 49.
            if (pictures == pairCount) return PackageReadEnd::BrokenPairing;
            ++pictures;
        } else if (pictures == 0) {
            // Without a picture the sound's index would be -1.
            return PackageReadEnd::BrokenPairing;
        }
        NameEntry* entry =
            isPicture ? tables.pictures[slot][pictures - 1] : tables.sounds[slot][pictures - 1];
        // An entry without memory is still consumed and counted, which keeps the stream and the
        // pairing in step.
        if (entry != nullptr) {
            DecodeNameEntry(bytes, *entry);
            if (rebaseDirectory != nullptr) RebaseEntryName(*entry, *rebaseDirectory);
        }
        if (!isPicture && pictures == pairCount) return PackageReadEnd::Complete;
    }
}

} // namespace

PackageRecord EmptyPackageRecord() {
    PackageRecord record{};
    record.tag = 'P';
    record.value = 15;
    record.titleLength = 0;
    std::memset(record.title, ' ', sizeof record.title);
    record.pairCount = 0;
    return record;
}

void ClearNameEntry(NameEntry& entry) {
    entry.kind = ' ';
    entry.length = 0;
    std::memset(entry.name, 0, sizeof entry.name);
}

void ClearPackageTables(PackageTables& tables) {
    std::memset(tables.header, 0, sizeof tables.header);
    for (PackageRecord& record : tables.records)
        record = EmptyPackageRecord();
}

// The tables point into the entries of the same heap object. Handing on the unique_ptr is fine,
// but a copy of the struct would still point at the original's entries.
std::unique_ptr<PackageTablesWithEntries> MakePackageTablesWithEntries() {
    auto made = std::make_unique<PackageTablesWithEntries>();
    ClearPackageTables(made->tables);
    for (int i = 0; i < kMaxPackages; ++i)
        for (int k = 0; k < kMaxPairs; ++k) {
            made->tables.pictures[i][k] = &made->entries[i][k][0];
            made->tables.sounds[i][k] = &made->entries[i][k][1];
            ClearNameEntry(made->entries[i][k][0]);
            ClearNameEntry(made->entries[i][k][1]);
        }
    return made;
}

void DecodePackageRecord(std::span<const win::BYTE, kPackageRecordSize> bytes,
                         PackageRecord& record) {
    record.tag = bytes[0];
    // Low byte first: bytes 34 12 (hex) give 0x1234.
    record.value =
        static_cast<win::WORD>(bytes[kRecordValueOffset] | (bytes[kRecordValueOffset + 1] << 8));
    std::memcpy(record.reserved, bytes.data() + kRecordReservedOffset, sizeof record.reserved);
    record.titleLength = bytes[kRecordTitleLengthOffset];
    std::memcpy(record.title, bytes.data() + kRecordTitleOffset, sizeof record.title);
    record.pairCount = bytes[kRecordPairCountOffset];
}

void EncodePackageRecord(const PackageRecord& record, RecordBytes bytes) {
    bytes[0] = record.tag;
    bytes[kRecordValueOffset] = static_cast<win::BYTE>(record.value & 0xFF);
    bytes[kRecordValueOffset + 1] = static_cast<win::BYTE>(record.value >> 8);
    std::memcpy(bytes.data() + kRecordReservedOffset, record.reserved, sizeof record.reserved);
    bytes[kRecordTitleLengthOffset] = record.titleLength;
    std::memcpy(bytes.data() + kRecordTitleOffset, record.title, sizeof record.title);
    bytes[kRecordPairCountOffset] = record.pairCount;
}

// The length is kept as read, even above 128; EntryName does the limiting.
void DecodeNameEntry(std::span<const win::BYTE, kNameEntrySize> bytes, NameEntry& entry) {
    entry.kind = bytes[0];
    entry.length = bytes[kEntryLengthOffset];
    std::memcpy(entry.name, bytes.data() + kEntryNameOffset, sizeof entry.name);
}

void EncodeNameEntry(const NameEntry& entry, EntryBytes bytes) {
    bytes[0] = entry.kind;
    bytes[kEntryLengthOffset] = entry.length;
    std::memcpy(bytes.data() + kEntryNameOffset, entry.name, sizeof entry.name);
}

// The view points into the entry, so it lasts only as long as the entry and changes when the name
// is overwritten.
std::string_view EntryName(const NameEntry& entry) {
    return std::string_view(entry.name, std::min<std::size_t>(entry.length, kNameCapacity));
}

// The old name is zeroed before the copy, so `name` must not be a view into this same entry. A
// name of 128 characters leaves no terminating zero; the length alone marks its end.
void SetEntryName(NameEntry& entry, std::string_view name) {
    const std::size_t length = std::min<std::size_t>(name.size(), kNameCapacity);
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, name.data(), length);
    entry.length = static_cast<win::BYTE>(length);
}

void RebaseEntryName(NameEntry& entry, std::string_view directory) {
    const std::string_view name = EntryName(entry);
    const std::size_t separator = name.find_last_of("\\:");
    const std::string_view filePart =
        separator == std::string_view::npos ? name : name.substr(separator + 1);
    // The file part still points into the entry, so the new name is built here first. Each half is
    // at most 128 characters, which the buffer holds in full before SetEntryName cuts the result.
    char rebased[2 * kNameCapacity];
    const std::size_t directoryLength = std::min<std::size_t>(directory.size(), kNameCapacity);
    std::memcpy(rebased, directory.data(), directoryLength);
    std::memcpy(rebased + directoryLength, filePart.data(), filePart.size());
    SetEntryName(entry, std::string_view(rebased, directoryLength + filePart.size()));
}

PackageReadResult ReadPackages(PackageTables& tables, int firstSlot, int wanted,
                               const ReadBytes& read, const std::string_view* rebaseDirectory,
                               const ProgressStep& progress) {
    PackageReadResult result{0, PackageReadEnd::Complete};
    win::BYTE bytes[kPackageRecordSize];
    // Running out of slots still counts as Complete: from slot 38 with 5 wanted, two packages are
    // read. Callers compare packagesRead with what they asked for to notice the rest.
    for (int slot = firstSlot; slot < kMaxPackages && result.packagesRead < wanted; ++slot) {
        if (!read(bytes)) {
            result.end = PackageReadEnd::EndedEarly;
            return result;
        }
        DecodePackageRecord(bytes, tables.records[slot]);
        const PackageReadEnd end = ReadPairs(tables, slot, read, rebaseDirectory, progress);
        if (end != PackageReadEnd::Complete) {
            // The record was decoded into the slot before its pairs were checked, so it has to be
            // cleared along with the entries.
            ClearSlot(tables, slot);
            result.end = end;
            return result;
        }
        ++result.packagesRead;
    }
    return result;
}

bool WritePackageList(const PackageTables& tables, const WriteBytes& write,
                      const ProgressStep& progress) {
    if (!write(tables.header)) return false;
    const int count = std::min<int>(tables.header[kHeaderCountOffset], kMaxPackages);
    win::BYTE record[kPackageRecordSize];
    win::BYTE entry[kNameEntrySize];
    NameEntry blank;
    ClearNameEntry(blank);
    for (int slot = 0; slot < count; ++slot) {
        EncodePackageRecord(tables.records[slot], record);
        if (!write(record)) return false;
        // Limits the index to the pair slots that exist, whatever count the record holds.
        const int pairs = std::min<int>(tables.records[slot].pairCount, kMaxPairs);
        for (int pair = 0; pair < pairs; ++pair) {
            const NameEntry* picture = tables.pictures[slot][pair];
            const NameEntry* sound = tables.sounds[slot][pair];
            // A missing entry is written as a blank one, so every pair still takes two 130-byte
            // entries in the file.
            EncodeNameEntry(picture != nullptr ? *picture : blank, entry);
            if (!write(entry)) return false;
            EncodeNameEntry(sound != nullptr ? *sound : blank, entry);
            if (!write(entry)) return false;
            if (progress) progress();
        }
    }
    return true;
}

} // namespace setup
