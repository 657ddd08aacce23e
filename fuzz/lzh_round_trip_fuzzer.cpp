// Fuzz target of the LZH export's packing: any bytes pack and expand back to themselves, and
// each call reports the sizes of its files.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "mopak2.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string plain = fuzz_support::WorkFolder() + "/PLAIN";
    const std::string packed = fuzz_support::WorkFolder() + "/PACKED";
    const std::string again = fuzz_support::WorkFolder() + "/AGAIN";
    // The explicit size keeps zero bytes in the input from ending it early.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz_support::WriteHostFile(plain, bytes);

    std::int32_t status = 0, sourceSize = 0, targetSize = 0;
    LZH(plain.c_str(), packed.c_str(), "E", &status, &sourceSize, &targetSize);
    // With nothing packed there is nothing to expand, so the round trip ends here; a single byte
    // is the shortest input that goes through both calls.
    if (size == 0) {
        Check(status == LZH_EMPTY_SOURCE && targetSize == 0, "an empty file is not packed");
        return 0;
    }
    Check(status == LZH_OK, "packing a readable file succeeds");
    Check(sourceSize == static_cast<std::int32_t>(size), "the packed call's source size");
    // Kept aside because the expanding call reuses the same three variables, and its source size
    // has to match this value.
    const std::int32_t packedSize = targetSize;
    Check(packedSize == static_cast<std::int32_t>(fuzz_support::ReadHostFile(packed).size()),
          "the packed call's target size is the file's");

    LZH(packed.c_str(), again.c_str(), "D", &status, &sourceSize, &targetSize);
    Check(status == LZH_OK, "expanding a packed file succeeds");
    Check(sourceSize == packedSize, "the expanding call reads the whole packed file");
    // This tests only the length the call reports. The comparison after it reads the file itself,
    // so a right count over wrong or missing bytes still fails.
    Check(targetSize == static_cast<std::int32_t>(size), "expanding gives the original length");
    Check(fuzz_support::ReadHostFile(again) == bytes, "expanding gives the original bytes");
    return 0;
}
