// mkcfg: writes a package list file (KIVO.CFG) from a text description.
//
// The description holds, one statement a line ('#' starts a comment line):
//   header TEXT          the six leading header bytes (TEXT padded with zeros, at most 6)
//   flag N               header byte 6 (default 0)
//   package TITLE        starts a package (title up to 20 characters, may hold blanks)
//   pair PICTURE SOUND   one picture and sound pair of the current package (1 to 50 pairs)
// At most 40 packages. The file is written with the installer's own package list writer.
#include <fstream>
#include <iostream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "setup/packages/package_format.h"

namespace {

struct Pair {
    std::string picture;
    std::string sound;
};

struct Package {
    std::string title;
    std::vector<Pair> pairs;
};

// Filled by ReadDescription and read by WriteList, which narrows the flag and the counts to single
// bytes and so depends on the limits checked while reading.
struct Description {
    std::string header;
    // Kept as an int so that -1 or 256 can still be seen and refused before the value is cut to
    // one byte.
    int flag = 0;
    std::vector<Package> packages;
};

bool Fail(const std::string& file, int line, const std::string& cause) {
    std::cerr << "mkcfg: " << file;
    if (line > 0) std::cerr << ":" << line;
    std::cerr << ": " << cause << "\n";
    return false;
}

// Takes up where the extraction of the statement word stopped: leading blanks go, inner and
// trailing ones stay. "package  My Show" gives "My Show", and a statement with nothing after it
// gives "".
std::string Rest(std::istringstream& words) {
    std::string rest;
    std::getline(words, rest);
    std::size_t first = rest.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : rest.substr(first);
}

// Stops at the first bad statement, when the description may already be partly filled; use it only
// after a true result.
bool ReadDescription(const std::string& file, Description& description) {
    std::ifstream in(file);
    if (!in) return Fail(file, 0, "cannot be opened");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // With CRLF line ends getline can leave the '\r', which Rest would otherwise carry into a
        // title or the header.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string word;
        // Extraction fails on a blank line, and it skips leading blanks, so an indented '#' also
        // starts a comment.
        if (!(words >> word) || word[0] == '#') continue;
        if (word == "header") {
            description.header = Rest(words);
            if (description.header.size() > 6)
                return Fail(file, number, "the header text holds at most 6 characters");
        } else if (word == "flag") {
            if (!(words >> description.flag) || description.flag < 0 || description.flag > 255)
                return Fail(file, number, "flag needs a number from 0 to 255");
        } else if (word == "package") {
            Package package;
            package.title = Rest(words);
            if (package.title.size() > setup::kTitleCapacity)
                return Fail(file, number, "a package title holds at most 20 characters");
            // Testing for equality is enough because packages are added one at a time, each after
            // this test.
            if (static_cast<int>(description.packages.size()) == setup::kMaxPackages)
                return Fail(file, number, "more than 40 packages");
            description.packages.push_back(package);
        } else if (word == "pair") {
            Pair pair;
            // Extraction splits at blanks, so unlike a title a name cannot hold one.
            if (!(words >> pair.picture >> pair.sound))
                return Fail(file, number, "pair needs a picture name and a sound name");
            if (pair.picture.size() > setup::kNameCapacity ||
                pair.sound.size() > setup::kNameCapacity)
                return Fail(file, number, "a name holds at most 128 characters");
            // Must come before the calls of back() below, which are undefined on an empty vector.
            if (description.packages.empty())
                return Fail(file, number, "pair comes before any package");
            if (static_cast<int>(description.packages.back().pairs.size()) == setup::kMaxPairs)
                return Fail(file, number, "more than 50 pairs in one package");
            description.packages.back().pairs.push_back(pair);
        } else {
            return Fail(file, number, "unknown statement '" + word + "'");
        }
    }
    // Only the end of the file shows that a package got no pair, so no line number is given.
    for (const Package& package : description.packages)
        if (package.pairs.empty())
            return Fail(file, 0, "package '" + package.title + "' has no pair");
    return true;
}

bool WriteList(const Description& description, const std::string& target) {
    const auto made = setup::MakePackageTablesWithEntries();
    setup::PackageTables* tables = &made->tables;
    // A text of 4 characters sets bytes 0 to 3 and leaves bytes 4 and 5 as the tables were made.
    for (std::size_t c = 0; c < 6 && c < description.header.size(); ++c)
        tables->header[c] = static_cast<win::BYTE>(description.header[c]);
    tables->header[setup::kHeaderFlagOffset] = static_cast<win::BYTE>(description.flag);
    tables->header[setup::kHeaderCountOffset] = static_cast<win::BYTE>(description.packages.size());
    for (std::size_t i = 0; i < description.packages.size(); ++i) {
        const Package& package = description.packages[i];
        setup::PackageRecord& record = tables->records[i];
        record.titleLength = static_cast<win::BYTE>(package.title.size());
        for (std::size_t c = 0; c < package.title.size(); ++c)
            record.title[c] = package.title[c];
        record.pairCount = static_cast<win::BYTE>(package.pairs.size());
        // Picture and sound of a pair go under the same i and k, which keeps them matched. Neither
        // index is checked here; ReadDescription has bounded both.
        for (std::size_t k = 0; k < package.pairs.size(); ++k) {
            tables->pictures[i][k]->kind = setup::kPictureKind;
            setup::SetEntryName(*tables->pictures[i][k], package.pairs[k].picture);
            tables->sounds[i][k]->kind = 'S';
            setup::SetEntryName(*tables->sounds[i][k], package.pairs[k].sound);
        }
    }
    // Binary mode keeps a byte of value 10 from being expanded to two on Windows. An existing
    // target is emptied here.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(target, 0, "cannot be created");
    bool written = setup::WritePackageList(
        *tables,
        [&out](std::span<const win::BYTE> bytes) {
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(out);
        },
        [] {});
    // Closing flushes what is still buffered, so the stream is tested afterwards to catch a write
    // that fails only then.
    out.close();
    if (!written || !out) return Fail(target, 0, "cannot be written");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << "usage: mkcfg DESCRIPTION.txt KIVO.CFG\n"
                     "Writes a package list file from a text description:\n"
                     "  header TEXT, flag N, package TITLE, pair PICTURE SOUND\n";
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: mkcfg DESCRIPTION.txt KIVO.CFG\n";
        return 2;
    }
    Description description;
    // A rejected description ends the program before the target is opened, so an earlier list file
    // stays as it was. Exit code 1 means a failed read or write, 2 a wrong call.
    if (!ReadDescription(argv[1], description)) return 1;
    return WriteList(description, argv[2]) ? 0 : 1;
}
