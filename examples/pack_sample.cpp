// Packs one file of the sample product for a Windows build's setup diskettes, with the LZH
// export of the MOPAK2.DLL the diskettes carry:
//
//     pack_sample SOURCE TARGET
//
// Exit codes: 0 packed, 1 the export reported a failure (its status is named), 2 wrong usage.
#include <cstdint>
#include <cstdio>

#include "mopak2.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack_sample SOURCE TARGET\n");
        return 2;
    }
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
    LZH(argv[1], argv[2], "E", &status, &sourceSize, &targetSize);
    if (status != LZH_OK) {
        std::fprintf(stderr, "pack_sample: packing %s into %s failed with status %d\n", argv[1],
                     argv[2], static_cast<int>(status));
        return 1;
    }
    std::printf("%s (%d bytes) -> %s (%d bytes)\n", argv[1], static_cast<int>(sourceSize),
                argv[2], static_cast<int>(targetSize));
    return 0;
}
