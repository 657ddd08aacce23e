// The package list file KIVO.CFG (and its backups): an 8-byte header, then for each package a
// 28-byte record followed by its pairs, each pair a 130-byte picture entry and a 130-byte sound
// entry. 16-bit values are little-endian. Records and entries are decoded and encoded byte by
// byte, so the layout in memory never has to match the layout in the file.
//
// This file holds only the format: the tables, reading packages from a stream of bytes and
// writing a whole list to one. Opening files, messages and the merge live in package_merge.h.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/types.h"

namespace setup {

constexpr int kPackageHeaderSize = 8;
constexpr int kPackageRecordSize = 28;
constexpr int kNameEntrySize = 130;
constexpr int kMaxPackages = 40;
constexpr int kMaxPairs = 50;
constexpr int kNameCapacity = 128;
constexpr int kTitleCapacity = 20;
// Header byte 6 is set to 1 in every merged file; byte 7 is the package count.
constexpr int kHeaderFlagOffset = 6;
constexpr int kHeaderCountOffset = 7;
constexpr win::BYTE kPictureKind = 'G';

struct PackageRecord {
    win::BYTE tag;              // offset 0, not interpreted
    win::WORD value;            // offset 1, not interpreted
    win::BYTE reserved[3];      // offset 3, not interpreted
    win::BYTE titleLength;      // offset 6
    char title[kTitleCapacity]; // offset 7
    win::BYTE pairCount;        // offset 27, 1 to 50
};

struct NameEntry {
    win::BYTE kind;   // 'G' marks a picture; any other value a sound
    win::BYTE length; // 0 to 128
    char name[kNameCapacity];
};

// The merge's tables. Package slot i (counted from 0) holds its record in records[i] and its
// k-th pair in pictures[i][k] and sounds[i][k]; the entries are allocated by the owner of the
// tables. The record after the last slot is a spare that is cleared but never used.
struct PackageTables {
    win::BYTE header[kPackageHeaderSize];
    PackageRecord records[kMaxPackages + 1];
    NameEntry* pictures[kMaxPackages][kMaxPairs];
    NameEntry* sounds[kMaxPackages][kMaxPairs];
};

// A record as a slot holds it before any file is read: 'P', 15, three zeros, an empty title
// of 20 blanks, no pairs.
PackageRecord EmptyPackageRecord();
// An entry as allocated before reading: kind blank, empty name.
void ClearNameEntry(NameEntry& entry);
// Header to eight zeros, every record (the spare included) to the empty record. The entry
// pointers are left alone.
void ClearPackageTables(PackageTables& tables);

// Tables whose every pair slot has its picture and sound entry, held in one block with them, for
// programs that build a list in memory (the installer's merge takes its entries from the heap one
// by one instead). Cleared as ClearPackageTables and ClearNameEntry leave them.
struct PackageTablesWithEntries {
    PackageTables tables;
    NameEntry entries[kMaxPackages][kMaxPairs][2];
};
std::unique_ptr<PackageTablesWithEntries> MakePackageTablesWithEntries();

// A record and an entry from and to their bytes in a package list file.
using RecordBytes = std::span<win::BYTE, kPackageRecordSize>;
using EntryBytes = std::span<win::BYTE, kNameEntrySize>;
void DecodePackageRecord(std::span<const win::BYTE, kPackageRecordSize> bytes,
                         PackageRecord& record);
void EncodePackageRecord(const PackageRecord& record, RecordBytes bytes);
void DecodeNameEntry(std::span<const win::BYTE, kNameEntrySize> bytes, NameEntry& entry);
void EncodeNameEntry(const NameEntry& entry, EntryBytes bytes);

// The name of an entry; a length above 128 is taken as 128.
std::string_view EntryName(const NameEntry& entry);
// Replaces the name, cut to 128 characters; the bytes after it are zeroed.
void SetEntryName(NameEntry& entry, std::string_view name);
// The name becomes directory followed by the old name's file part (what follows its last
// backslash or colon), cut to 128 characters; an empty name becomes the directory itself.
void RebaseEntryName(NameEntry& entry, std::string_view directory);

// Fills the whole buffer; false when fewer bytes came (end of file or a failed read).
using ReadBytes = std::function<bool(std::span<win::BYTE> buffer)>;
// Writes all the bytes; false when they were not all written.
using WriteBytes = std::function<bool(std::span<const win::BYTE> bytes)>;
using ProgressStep = std::function<void()>;

// Why reading a file's packages stopped.
enum class PackageReadEnd {
    Complete,      // every package asked for was read, or the tables were full
    EndedEarly,    // the file ended inside a record or an entry
    BadPairCount,  // a record's pair count was 0 or above 50
    BrokenPairing, // a sound came before any picture, or more pictures than pairs
};

struct PackageReadResult {
    int packagesRead; // whole packages stored, starting at the first slot asked for
    PackageReadEnd end;
};

// Reads up to `wanted` packages into the slots from firstSlot on, never past the last slot.
// Each entry is read in turn, with progress() before each; a picture starts the next pair and
// a sound completes the current one, and the package is done when the sound of its last pair
// has come. When rebaseDirectory is given, every name is rebased on it. A package that cannot
// be read whole is not counted, its slot is cleared again, and reading stops there: a file is
// taken up to its first fault.
PackageReadResult ReadPackages(PackageTables& tables, int firstSlot, int wanted,
                               const ReadBytes& read, const std::string_view* rebaseDirectory,
                               const ProgressStep& progress);

// Writes the header and the packages named by its count (at most 40), each record followed by
// its pairs, with progress() after each pair. False as soon as a write falls short.
bool WritePackageList(const PackageTables& tables, const WriteBytes& write,
                      const ProgressStep& progress);

} // namespace setup
