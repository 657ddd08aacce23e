// Fuzz target of the LZH export's expansion: any bytes, taken as a packed file, expand without
// fault to a defined outcome, and the sizes it reports are those of the files.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "mopak2.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz_support::WorkFolder() + "/PACKED";
    const std::string output = fuzz_support::WorkFolder() + "/OUTPUT";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz_support::WriteHostFile(input, bytes);

    std::int32_t status = 0, sourceSize = 0, targetSize = 0;
    LZH(input.c_str(), output.c_str(), "D", &status, &sourceSize, &targetSize);
    // Only success, a stream read past its end or an empty source can come out of a readable
    // source and a writable target.
    Check(status == LZH_OK || status == LZH_READ_OVERRUN || status == LZH_EMPTY_SOURCE,
          "expanding gives success, a read overrun or an empty source");
    Check(sourceSize == static_cast<std::int32_t>(size), "the source size is the file's");
    const std::string expanded = fuzz_support::ReadHostFile(output);
    Check(targetSize == static_cast<std::int32_t>(expanded.size()),
          "the target size is the file's");
    if (status == LZH_EMPTY_SOURCE) Check(size == 0 && expanded.empty(), "empty only when empty");
    if (status == LZH_READ_OVERRUN)
        Check(expanded.size() % 10240 == 0, "a failed run keeps whole flushed blocks only");
    if (status == LZH_OK && size >= 4) {
        // The header's count decides the length; the last match may run up to 59 bytes past it.
        const std::int32_t unpacked = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
            static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24);
        if (unpacked <= 0)
            Check(expanded.empty(), "a count of 0 or below gives an empty target");
        else
            Check(static_cast<std::int64_t>(expanded.size()) >= unpacked &&
                      static_cast<std::int64_t>(expanded.size()) < std::int64_t{unpacked} + 60,
                  "a complete expansion holds the header's count of bytes");
    }
    return 0;
}
