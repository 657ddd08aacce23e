// Fuzz target of the package list merge on arbitrary KIVO.CFG and KIVO.CFB contents.
//
// Input: one byte of flags (bit 0: KIVO.CFG exists, bit 1: KIVO.CFB exists), two bytes of the
// length of the KIVO.CFG contents (little-endian), those contents, then the KIVO.CFB contents.
// After MergePackageList (which reads both with ReadPackageLists): the merge reports success,
// KIVO.CFB is untouched, the work file is gone, and KIVO.CFG is a well-formed list holding the
// whole packages of the fresh list (names moved into the destination directory) followed by those
// of the previous one, at most 40, as counted here by a reader of the format written independently
// of the merge's.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "setup/packages/package_merge.h"
#include "setup/shell/session.h"

using fuzz_support::Check;

namespace {

constexpr std::size_t kHeader = 8;
constexpr std::size_t kRecord = 28;
constexpr std::size_t kEntry = 130;
constexpr int kMostPackages = 40;
constexpr int kMostPairs = 50;
const std::string kDestDir = "C:\\KIVO\\";

// The number of whole packages a reader that stops at the first fault finds in a list, from
// the first after the header, at most `wanted`.
int WholePackages(std::string_view list, int wanted) {
    std::size_t at = kHeader;
    int whole = 0;
    for (; whole < wanted; ++whole) {
        if (list.size() < at + kRecord) return whole;
        const int pairs = static_cast<unsigned char>(list[at + 27]);
        at += kRecord;
        if (pairs < 1 || pairs > kMostPairs) return whole;
        int pictures = 0;
        for (bool done = false; !done;) {
            if (list.size() < at + kEntry) return whole;
            const bool picture = list[at] == 'G';
            at += kEntry;
            if (picture) {
                if (++pictures > pairs) return whole;
            } else {
                if (pictures == 0) return whole;
                done = pictures == pairs;
            }
        }
    }
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string drive = [] {
        const std::string folder = fuzz_support::StartSmallMachine();
        setup::CreateSession();
        setup::Session().DestDir.assign(kDestDir);
        setup::Session().Caption.assign("SETUP");
        return folder;
    }();
    const std::string windows = drive + "/WINDOWS/";
    if (size < 3) return 0;
    const bool freshExists = (data[0] & 1) != 0;
    const bool previousExists = (data[0] & 2) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::size_t freshLength =
        std::min<std::size_t>(rest.size(), data[1] | static_cast<std::size_t>(data[2]) << 8);
    const std::string fresh(rest.substr(0, freshLength));
    const std::string previous(rest.substr(freshLength));

    std::remove((windows + "KIVO.CFG").c_str());
    std::remove((windows + "KIVO.CFB").c_str());
    if (freshExists) fuzz_support::WriteHostFile(windows + "KIVO.CFG", fresh);
    if (previousExists) fuzz_support::WriteHostFile(windows + "KIVO.CFB", previous);

    fuzz_support::AnswerMessageBoxesWithOk();
    Check(setup::MergePackageList(nullptr), "lists of any contents are merged and written");

    Check(!fuzz_support::HostFileExists(windows + setup::kMergedListWorkName),
          "no work file is left behind");
    if (previousExists)
        Check(fuzz_support::ReadHostFile(windows + "KIVO.CFB") == previous,
              "the previous list stays as it was");
    const std::string merged = fuzz_support::ReadHostFile(windows + "KIVO.CFG");
    Check(merged.size() >= kHeader, "the merged list has its header");
    Check(merged[6] == 1, "the merged list is flagged as merged");
    const int count = static_cast<unsigned char>(merged[7]);
    Check(count <= kMostPackages, "at most 40 packages");

    int freshWhole = 0;
    if (freshExists && fresh.size() >= kHeader) {
        Check(merged.compare(0, 6, fresh, 0, 6) == 0, "the fresh header's first bytes stay");
        freshWhole = WholePackages(
            fresh, std::min(kMostPackages, static_cast<int>(static_cast<unsigned char>(fresh[7]))));
    }
    int previousWhole = 0;
    if (previousExists && previous.size() >= kHeader)
        previousWhole = WholePackages(
            previous, std::min(kMostPackages - freshWhole,
                               static_cast<int>(static_cast<unsigned char>(previous[7]))));
    Check(count == freshWhole + previousWhole, "every whole package is kept, and no other");

    // The merged list is well formed: each record's pairs as a picture and a sound entry, to
    // the end of the file exactly; the fresh packages' pictures lie in the destination.
    std::size_t at = kHeader;
    for (int package = 0; package < count; ++package) {
        Check(merged.size() >= at + kRecord, "each record is whole");
        const int pairs = static_cast<unsigned char>(merged[at + 27]);
        Check(pairs >= 1 && pairs <= kMostPairs, "each record has 1 to 50 pairs");
        at += kRecord;
        for (int pair = 0; pair < pairs; ++pair) {
            Check(merged.size() >= at + 2 * kEntry, "each pair is whole");
            Check(merged[at] == 'G' && merged[at + kEntry] != 'G', "a picture, then a sound");
            // A previous package's entries are carried over byte for byte, whatever their
            // length byte says; a fresh picture's name has been made anew in the destination.
            const std::size_t length = static_cast<unsigned char>(merged[at + 1]);
            if (package < freshWhole)
                Check(length >= kDestDir.size() && length <= 128 &&
                          merged.compare(at + 2, kDestDir.size(), kDestDir) == 0,
                      "a fresh picture lies in the destination directory");
            at += 2 * kEntry;
        }
    }
    Check(at == merged.size(), "nothing follows the last package");
    return 0;
}
