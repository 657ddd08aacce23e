// Fuzz target of the LZH export: any input expands without fault to a defined outcome, and any
// input packs and expands back to itself.
//
//   lzh_expand_fuzzer [libFuzzer options] [CORPUS_FOLDER]
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "mopak2.h"

namespace {

namespace fs = std::filesystem;

// The folder of the three work files of one input. It exists only while the input runs, since
// libFuzzer ends without running exit handlers; a failing input leaves it behind with its files.
const fs::path& WorkFolder() {
    static const fs::path folder =
        fs::temp_directory_path() / ("lzh_fuzz_" + std::to_string(std::random_device{}()));
    return folder;
}

void WriteBytes(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

struct Outcome {
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
};

Outcome Run(const fs::path& source, const fs::path& target, const char* mode) {
    Outcome o;
    LZH(source.string().c_str(), target.string().c_str(), mode, &o.status, &o.sourceSize,
        &o.targetSize);
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path input = WorkFolder() / "input";
    const fs::path output = WorkFolder() / "output";
    const fs::path again = WorkFolder() / "again";
    fs::create_directories(WorkFolder());
    WriteBytes(input, data, size);

    // As a packed stream: only success, an empty source or a cut stream can come out.
    Outcome expanded = Run(input, output, "D");
    if (expanded.status != LZH_OK && expanded.status != LZH_READ_OVERRUN &&
        expanded.status != LZH_EMPTY_SOURCE)
        std::abort();
    if (expanded.sourceSize != static_cast<std::int32_t>(size)) std::abort();

    // As plain data: packing and expanding gives it back.
    Outcome packed = Run(input, output, "E");
    if (size == 0) {
        if (packed.status != LZH_EMPTY_SOURCE) std::abort();
    } else {
        if (packed.status != LZH_OK) std::abort();
        Outcome back = Run(output, again, "D");
        if (back.status != LZH_OK ||
            ReadBytes(again) != std::vector<std::uint8_t>(data, data + size))
            std::abort();
    }
    std::error_code ignored;
    fs::remove_all(WorkFolder(), ignored);
    return 0;
}
