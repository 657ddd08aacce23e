// MOPAK2.DLL as a Windows host calls it: loaded with LoadLibrary, every export found by name and
// by ordinal (the same address both ways), called through the Windows calling convention, and
// its text results taken over as automation strings (BSTRs), as a Visual Basic host takes a
// String result.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

using TextExport = BSTR(WINAPI*)(const char*);
using TextExport2 = BSTR(WINAPI*)(const char*, const char*);
using Int16Export = std::int16_t(WINAPI*)(const char*);
using Int16Export2 = std::int16_t(WINAPI*)(const char*, const char*);
using Int32Export = std::int32_t(WINAPI*)(const char*);
using Int32Export2 = std::int32_t(WINAPI*)(const char*, const char*);
using SetAttributesExport = std::int16_t(WINAPI*)(const char*, std::int16_t);
using LzhExport = void(WINAPI*)(const char*, const char*, const char*, std::int32_t*, std::int32_t*,
                                std::int32_t*);
using WepExport = int(WINAPI*)(int);

// One row of the export table, pairing the plain name with the ordinal that must lead to the same
// address.
struct ExportEntry {
    const char* name;
    int ordinal;
};

// Hosts may bind by number, so the ordinals are part of the contract: renumbering an entry would
// break them even if its name still worked.
constexpr ExportEntry kExports[] = {
    {"WEP", 1},
    {"LZH", 2},
    {"DELFILE", 3},
    {"RENFILE", 4},
    {"GETFILESIZE", 5},
    {"FILEEXIST", 6},
    {"COPYFILE", 7},
    {"RETRIEVEFILENAME", 8},
    {"RETRIEVEFILEPATH", 9},
    {"FILEDATE", 10},
    {"FILEEXTENSION", 11},
    {"FSEARCH", 12},
    {"FATTRIBDESCR", 13},
    {"FATTRIBVAL", 14},
    {"FILESETATTRIB", 15},
    {"DISKFREESPACE", 16},
    {"DISKSPACE", 17},
};

// The folder of this program, where the build puts MOPAK2.DLL too.
std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder = path;
    // The closing backslash is kept, so a file name can be appended directly. Without any
    // backslash, npos + 1 wraps to 0 and the folder is empty.
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The bytes of an automation string, which the caller owns and frees.
std::string TakeText(BSTR text) {
    EXPECT_NE(text, nullptr) << "a text export gave no automation string";
    if (text == nullptr) return "<none>";
    // A BSTR is declared as wide characters, but these exports fill it with single-byte text. The
    // length is therefore taken in bytes; SysStringLen would give half of it.
    std::string bytes(reinterpret_cast<const char*>(text), ::SysStringByteLen(text));
    ::SysFreeString(text);
    return bytes;
}

// Loads the library and makes a fresh folder for each test, then unloads the one and removes the
// other. Tests reach exports through ByName or ByOrdinal and name their files through Path.
class DllExportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = ::LoadLibraryA((ProgramFolder() + "MOPAK2.DLL").c_str());
        ASSERT_NE(library_, nullptr) << "MOPAK2.DLL cannot be loaded from " << ProgramFolder()
                                     << " (error " << ::GetLastError() << ")";
        char temp[MAX_PATH] = {};
        ::GetTempPathA(sizeof temp, temp);
        // The process id and the test's name keep runs and tests from sharing a folder. dir_ ends
        // in a backslash, which Path relies on; tests that need the bare folder cut it off.
        dir_ = std::string(temp) + "mopak2-exports-" + std::to_string(::GetCurrentProcessId()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr)) << "cannot make " << dir_;
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when an assertion in SetUp failed, so the handle may
        // still be null.
        if (library_ != nullptr) ::FreeLibrary(library_);
        WIN32_FIND_DATAA entry{};
        HANDLE search = ::FindFirstFileA((dir_ + "*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                // Attributes are reset before the deletion because DeleteFile refuses a read-only
                // file, and a file left behind would keep RemoveDirectory from succeeding.
                const std::string path = dir_ + entry.cFileName;
                ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileA(path.c_str());
            } while (::FindNextFileA(search, &entry));
            ::FindClose(search);
        }
        ::RemoveDirectoryA(dir_.c_str());
    }

    // Function must match the export's real parameters, result and WINAPI convention: the cast
    // checks none of them, and on 32-bit Windows a mismatch upsets the stack.
    template <typename Function> Function ByName(const char* name) {
        FARPROC entry = ::GetProcAddress(library_, name);
        EXPECT_NE(entry, nullptr) << name << " is not exported by name";
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entry));
    }
    template <typename Function> Function ByOrdinal(int ordinal) {
        // MAKEINTRESOURCE puts the number in the low word of the pointer, which is how
        // GetProcAddress tells an ordinal from a name.
        FARPROC entry = ::GetProcAddress(library_, MAKEINTRESOURCEA(ordinal));
        EXPECT_NE(entry, nullptr) << "ordinal " << ordinal << " is not exported";
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entry));
    }

    std::string Path(const std::string& name) const { return dir_ + name; }
    // The assertion inside returns from this helper alone; the calling test goes on with the
    // failure recorded.
    void WriteFile(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps line ends as given, so the sizes the exports report equal the length
        // of bytes.
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good()) << "cannot write " << Path(name);
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    HMODULE library_ = nullptr;
    std::string dir_;
};

TEST_F(DllExportsTest, EveryExportHasItsOrdinalAndItsPlainName) {
    for (const ExportEntry& entry : kExports) {
        FARPROC byName = ::GetProcAddress(library_, entry.name);
        FARPROC byOrdinal = ::GetProcAddress(library_, MAKEINTRESOURCEA(entry.ordinal));
        ASSERT_NE(byName, nullptr) << entry.name;
        EXPECT_EQ(byName, byOrdinal) << entry.name << " is not ordinal " << entry.ordinal;
    }
    // The 32-bit names are not decorated with the size of the arguments.
    EXPECT_EQ(::GetProcAddress(library_, "LZH@24"), nullptr);
    // On 32-bit Windows the decoration would be @24, for six pointers of four bytes each.
    EXPECT_EQ(::GetProcAddress(library_, "_LZH@24"), nullptr);
    EXPECT_EQ(ByOrdinal<WepExport>(1)(0), 1);
}

TEST_F(DllExportsTest, NameParts) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
    };
    // The directory runs through the last backslash or colon, so directory and name joined give
    // the path back. The extension starts at a dot in the name and includes it: FILE. gives a lone
    // dot, while the dot in DIR.OLD does not count.
    const Case cases[] = {
        {"C:\\DIR\\FILE.TXT", "C:\\DIR\\", "FILE.TXT", ".TXT"},
        {"C:FILE", "C:", "FILE", ""},
        {"C:\\DIR.OLD\\FILE", "C:\\DIR.OLD\\", "FILE", ""},
        {"FILE.", "", "FILE.", "."},
        {"README", "", "README", ""},
        {"A/B\\C", "A/B\\", "C", ""},
    };
    auto directoryByName = ByName<TextExport>("RETRIEVEFILEPATH");
    // Mixing lookups by name and by number exercises both ways of binding: 8 is RETRIEVEFILENAME,
    // 11 is FILEEXTENSION.
    auto nameByOrdinal = ByOrdinal<TextExport>(8);
    auto extensionByOrdinal = ByOrdinal<TextExport>(11);
    for (const Case& c : cases) {
        EXPECT_EQ(TakeText(directoryByName(c.path)), c.directory) << c.path;
        EXPECT_EQ(TakeText(nameByOrdinal(c.path)), c.name) << c.path;
        EXPECT_EQ(TakeText(extensionByOrdinal(c.path)), c.extension) << c.path;
    }
    // An empty result is an automation string of length 0, not a null one.
    BSTR empty = ByOrdinal<TextExport>(9)("README");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(::SysStringByteLen(empty), 0u);
    ::SysFreeString(empty);
}

TEST_F(DllExportsTest, AttributesInWordsAndValues) {
    WriteFile("PLAIN.TXT", "x");
    auto describe = ByName<TextExport>("FATTRIBDESCR");
    auto value = ByOrdinal<Int16Export>(14);
    auto set = ByOrdinal<SetAttributesExport>(15);
    const std::string plain = Path("PLAIN.TXT");
    EXPECT_EQ(set(plain.c_str(), 0), 0);
    // Windows clears every bit; Wine keeps the archive bit on every file whatever is set, and
    // the exports report what the system has.
    const DWORD cleared = ::GetFileAttributesA(plain.c_str()) & 0x3F;
    EXPECT_TRUE(cleared == 0 || cleared == FILE_ATTRIBUTE_ARCHIVE) << cleared;
    EXPECT_EQ(TakeText(describe(plain.c_str())), cleared == 0 ? "Normal" : "Archive");
    EXPECT_EQ(value(plain.c_str()), static_cast<std::int16_t>(cleared));
    // 0x21 is read-only (0x01) plus archive (0x20), and the description joins the two words in
    // that order with a slash.
    EXPECT_EQ(set(plain.c_str(), 0x21), 0);
    EXPECT_EQ(TakeText(describe(plain.c_str())), "Read-only/Archive");
    EXPECT_EQ(value(plain.c_str()), 0x21);
    // Clearing must also work on a file that is read-only at the time.
    EXPECT_EQ(set(plain.c_str(), 0), 0);
    EXPECT_EQ(TakeText(describe(dir_.substr(0, dir_.size() - 1).c_str())), "Directory");
    EXPECT_EQ(TakeText(describe(Path("MISSING.TXT").c_str())), "error");
    // Failures are negative and so cannot be mistaken for attribute bits: -2 when the file is
    // missing, -3 when its folder is.
    EXPECT_EQ(value(Path("MISSING.TXT").c_str()), -2);
    EXPECT_EQ(value(Path("NODIR\\MISSING.TXT").c_str()), -3);
}

TEST_F(DllExportsTest, ExistenceSizeDeleteAndRename) {
    WriteFile("ONE.BAT", "echo");
    WriteFile("HIDDEN.TXT", "h");
    ASSERT_TRUE(::SetFileAttributesA(Path("HIDDEN.TXT").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Success is -1 and failure 0, the values of True and False in Visual Basic. FILEEXIST accepts
    // wildcards, but passes over hidden files and folders.
    auto exists = ByName<Int16Export>("FILEEXIST");
    EXPECT_EQ(exists(Path("ONE.BAT").c_str()), -1);
    EXPECT_EQ(exists(Path("*.BAT").c_str()), -1);
    EXPECT_EQ(exists(Path("*.EXE").c_str()), 0);
    EXPECT_EQ(exists(Path("HIDDEN.TXT").c_str()), 0);
    EXPECT_EQ(exists(dir_.substr(0, dir_.size() - 1).c_str()), 0);

    auto size = ByOrdinal<Int32Export>(5);
    EXPECT_EQ(size(Path("ONE.BAT").c_str()), 4);
    // The size is given for a hidden file too, although FILEEXIST denies it.
    EXPECT_EQ(size(Path("HIDDEN.TXT").c_str()), 1);
    EXPECT_EQ(size(Path("MISSING").c_str()), -1);

    auto rename = ByOrdinal<Int16Export2>(4);
    EXPECT_EQ(rename(Path("ONE.BAT").c_str(), Path("TWO.BAT").c_str()), -1);
    // Renaming onto an existing file is refused and leaves the source in place, which the first
    // deletion below depends on.
    EXPECT_EQ(rename(Path("TWO.BAT").c_str(), Path("HIDDEN.TXT").c_str()), 0);
    auto remove = ByName<Int16Export>("DELFILE");
    EXPECT_EQ(remove(Path("TWO.BAT").c_str()), -1);
    // The file is already gone, so the second deletion reports 0.
    EXPECT_EQ(remove(Path("TWO.BAT").c_str()), 0);
}

TEST_F(DllExportsTest, CopyKeepsAnExistingTargetAndCopiesBlockEdges) {
    auto copy = ByName<Int32Export2>("COPYFILE");
    // The lengths are an empty file, 10240 bytes, and one byte more, which a copy in blocks of
    // 10240 has to carry over into a second, nearly empty block.
    for (std::size_t length : {std::size_t{0}, std::size_t{10240}, std::size_t{10241}}) {
        const std::string bytes(length, 'k');
        std::string source = std::to_string(length);
        std::string target = source;
        // The same number with S or T in front names source and target, as in S10240 and T10240.
        source.insert(0, 1, 'S');
        target.insert(0, 1, 'T');
        WriteFile(source, bytes);
        EXPECT_EQ(copy(Path(source).c_str(), Path(target).c_str()), -1) << length;
        EXPECT_EQ(ReadFile(target), bytes) << length;
    }
    WriteFile("KEEP", "old");
    // This uses the source the loop left behind. The target exists, so the copy reports 0 and the
    // old contents must survive.
    EXPECT_EQ(copy(Path("S10240").c_str(), Path("KEEP").c_str()), 0);
    EXPECT_EQ(ReadFile("KEEP"), "old");
    EXPECT_EQ(copy(Path("MISSING").c_str(), Path("NEW").c_str()), 0);
}

TEST_F(DllExportsTest, FileDateIsADayCount) {
    WriteFile("OLD.TXT", "1980");
    // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs; the contents are not touched.
    HANDLE file = ::CreateFileA(Path("OLD.TXT").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A DOS date packs years since 1980 from bit 9, the month from bit 5 and the day below. File
    // times are kept in UTC, so the local stamp is converted before it is set.
    FILETIME local{};
    FILETIME utc{};
    // 1 January 1980, 00:00, local time: the earliest date a DOS stamp holds.
    ASSERT_TRUE(::DosDateTimeToFileTime((0 << 9) | (1 << 5) | 1, 0, &local));
    ::LocalFileTimeToFileTime(&local, &utc);
    ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &utc));
    ::CloseHandle(file);
    auto date = ByOrdinal<Int32Export>(10);
    // Days are counted from 30 December 1899, as in automation dates: 80 years of 365 days are
    // 29200, 19 leap days make 29219, and the two days before 1 January 1900 make 29221.
    EXPECT_EQ(date(Path("OLD.TXT").c_str()), 29221);
    // A missing file gives a value far outside the dates a DOS stamp can hold.
    EXPECT_EQ(date(Path("MISSING.TXT").c_str()), -999999);
}

TEST_F(DllExportsTest, SearchAlongADirectoryList) {
    WriteFile("A.DLL", "a");
    auto search = ByName<TextExport2>("FSEARCH");
    const std::string folder = dir_.substr(0, dir_.size() - 1);
    // The list is split at semicolons and the first folder lacks the file, so the search must go
    // on to the second. A backslash is added when the folder has none, and the next line shows
    // that it is not doubled.
    EXPECT_EQ(TakeText(search("A.DLL", ("C:\\NOWHERE;" + folder).c_str())), folder + "\\A.DLL");
    EXPECT_EQ(TakeText(search("A.DLL", ("C:\\NOWHERE;" + dir_).c_str())), dir_ + "A.DLL");
    EXPECT_EQ(TakeText(search("B.DLL", folder.c_str())), "");
    // A name that already carries its full path is found without any list.
    EXPECT_EQ(TakeText(search(Path("A.DLL").c_str(), "")), Path("A.DLL"));
}

TEST_F(DllExportsTest, DiskSpaceOfDriveLetters) {
    auto total = ByName<Int32Export>("DISKSPACE");
    auto free = ByOrdinal<Int32Export>(16);
    // Text that does not begin with a drive letter gives -1.
    EXPECT_EQ(total(""), -1);
    EXPECT_EQ(total("1"), -1);
    // The letter may be lower case, and what follows it may be missing, a colon or a whole path.
    // The test needs a drive C: on the machine.
    EXPECT_GT(total("c"), 0);
    // Zero is allowed, since a full disk has no free space.
    EXPECT_GE(free("C:\\TEMP"), 0);
    EXPECT_GE(total("C:"), free("C:"));
}

TEST_F(DllExportsTest, LzhPacksAndExpandsAFile) {
    std::string text;
    // The numbers repeat every 37 lines, so the text packs well. It comes to 68187 bytes, more
    // than 16 bits can count, which also tests the 32-bit sizes.
    for (int i = 0; i < 3000; ++i) {
        text += "line ";
        text += std::to_string(i % 37);
        text += " of the sample\r\n";
    }
    WriteFile("PLAIN.TXT", text);
    auto lzh = ByOrdinal<LzhExport>(2);
    std::int32_t status = 0, sourceSize = 0, targetSize = 0;
    // E packs and d, below, expands. The outcome comes back through the three pointers, with -1 as
    // the status for success.
    lzh(Path("PLAIN.TXT").c_str(), Path("PLAIN.TX_").c_str(), "E", &status, &sourceSize,
        &targetSize);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(sourceSize, static_cast<std::int32_t>(text.size()));
    EXPECT_GT(targetSize, 0);
    EXPECT_LT(targetSize, sourceSize);
    // The next call overwrites targetSize, so the packed size is saved here to compare with what
    // expanding reads as its source.
    const std::int32_t packedSize = targetSize;
    ByName<LzhExport>("LZH")(Path("PLAIN.TX_").c_str(), Path("BACK.TXT").c_str(), "d", &status,
                             &sourceSize, &targetSize);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(sourceSize, packedSize);
    EXPECT_EQ(targetSize, static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(ReadFile("BACK.TXT"), text);
    // With a missing source, the status and both sizes are still written, replacing the values of
    // the successful call before.
    lzh(Path("MISSING").c_str(), Path("EMPTY").c_str(), "E", &status, &sourceSize, &targetSize);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(sourceSize, -1);
    EXPECT_EQ(targetSize, 0);
}

} // namespace
