// Builds package list files byte by byte, the way the product writes them, so that tests can
// state their input and their expected output as plain bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace package_bytes {

using Bytes = std::vector<std::uint8_t>;

struct Pair {
    std::string picture;
    std::string sound;
};

struct Package {
    std::string title;
    std::vector<Pair> pairs;
    std::uint8_t tag = 'P';
    std::uint16_t value = 15;
    std::uint8_t reserved[3] = {0, 0, 0};
};

// The 8-byte header: six carried bytes, the flag, the count.
inline Bytes Header(const Bytes& firstSix, std::uint8_t flag, std::uint8_t count) {
    Bytes header(firstSix);
    header.resize(6, 0);
    header.push_back(flag);
    header.push_back(count);
    return header;
}

inline void AppendRecord(Bytes& out, const Package& package, std::uint8_t pairCount) {
    out.push_back(package.tag);
    out.push_back(static_cast<std::uint8_t>(package.value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(package.value >> 8));
    out.insert(out.end(), package.reserved, package.reserved + 3);
    out.push_back(static_cast<std::uint8_t>(package.title.size()));
    std::string title = package.title;
    title.resize(20, ' ');
    out.insert(out.end(), title.begin(), title.end());
    out.push_back(pairCount);
}

inline void AppendEntry(Bytes& out, std::uint8_t kind, const std::string& name) {
    out.push_back(kind);
    out.push_back(static_cast<std::uint8_t>(name.size()));
    std::string field = name;
    field.resize(128, '\0');
    out.insert(out.end(), field.begin(), field.end());
}

inline void AppendPackage(Bytes& out, const Package& package) {
    AppendRecord(out, package, static_cast<std::uint8_t>(package.pairs.size()));
    for (const Pair& pair : package.pairs) {
        AppendEntry(out, 'G', pair.picture);
        AppendEntry(out, 'S', pair.sound);
    }
}

inline Bytes File(const Bytes& header, const std::vector<Package>& packages) {
    Bytes out(header);
    for (const Package& package : packages)
        AppendPackage(out, package);
    return out;
}

// n packages titled prefix1, prefix2, ..., each with pairsEach pairs of names under folder.
inline std::vector<Package> Numbered(const std::string& prefix, int n, int pairsEach,
                                     const std::string& folder) {
    std::vector<Package> packages;
    for (int i = 1; i <= n; ++i) {
        Package package;
        package.title = prefix + std::to_string(i);
        for (int k = 1; k <= pairsEach; ++k)
            package.pairs.push_back(
                {folder + prefix + std::to_string(i) + "P" + std::to_string(k) + ".BMP",
                 folder + prefix + std::to_string(i) + "S" + std::to_string(k) + ".WAV"});
        packages.push_back(package);
    }
    return packages;
}

} // namespace package_bytes
