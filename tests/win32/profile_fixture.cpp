// The Windows profile file tests' fixture (profile_fixture.h). The system's header stays out of
// the header and of the platform's, whose names its macros would replace.
#include "tests/win32/profile_fixture.h"

#include <windows.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace profile_test {

namespace {

std::string WindowsDirectory() {
    char buffer[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryA(buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (upper(text[i]) != upper(prefix[i])) return false;
    }
    return true;
}

// The Windows name of a DOS name of the tests: C:\WINDOWS is the Windows directory, the rest
// of C: is T:, A: is U:; names without a drive stay as they are.
std::string Mapped(std::string_view name) {
    if (StartsWithNoCase(name, "C:\\WINDOWS") && (name.size() == 10 || name[10] == '\\'))
        return WindowsDirectory() + std::string(name.substr(10));
    std::string mapped(name);
    if (mapped.size() >= 2 && mapped[1] == ':') {
        if (mapped[0] == 'C' || mapped[0] == 'c')
            mapped[0] = 'T';
        else if (mapped[0] == 'A' || mapped[0] == 'a')
            mapped[0] = 'U';
    }
    return mapped;
}

} // namespace

std::string TestDrives::HostPath(std::string_view dosPath) const {
    return Mapped(dosPath);
}

void TestDrives::WriteFile(std::string_view dosPath, std::string_view contents) {
    const std::string path = HostPath(dosPath);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    if (StartsWithNoCase(dosPath, "C:\\WINDOWS\\")) {
        // The system's own file (WIN.INI) is put back as it was after the test.
        SystemFile saved{path, std::nullopt};
        if (std::filesystem::exists(path, ignored)) saved.contents = ReadFile(dosPath);
        systemFiles_.push_back(std::move(saved));
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.close();
        ASSERT_TRUE(out.good()) << "cannot write " << path;
    }
    // As a file the hosted tests put on a drive: no DOS attributes.
    ASSERT_NE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL), 0) << path;
}

std::string TestDrives::ReadFile(std::string_view dosPath) const {
    const std::string path = HostPath(dosPath);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

bool TestDrives::Exists(std::string_view dosPath) const {
    std::error_code ignored;
    return std::filesystem::exists(HostPath(dosPath), ignored);
}

void TestDrives::RemoveSystemFiles() {
    // The last written first, so that a file written twice gets its first contents back.
    for (auto file = systemFiles_.rbegin(); file != systemFiles_.rend(); ++file) {
        ::SetFileAttributesA(file->path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (file->contents) {
            std::ofstream out(file->path, std::ios::binary | std::ios::trunc);
            out << *file->contents;
            if (!out.good()) ADD_FAILURE() << "cannot put back " << file->path;
        } else {
            ::DeleteFileA(file->path.c_str());
        }
    }
    systemFiles_.clear();
}

void ProfileFiles::SetUp() {
    DriveTest::SetUp();
    if (HasFatalFailure()) return;
    char current[MAX_PATH] = {};
    const DWORD length = ::GetCurrentDirectoryA(sizeof current, current);
    savedDirectory_.assign(current, length < sizeof current ? length : 0);
    ASSERT_NE(::SetCurrentDirectoryA("U:\\"), 0) << "cannot change to U:\\";
}

void ProfileFiles::TearDown() {
    if (!savedDirectory_.empty()) ::SetCurrentDirectoryA(savedDirectory_.c_str());
    pc.RemoveSystemFiles();
    DriveTest::TearDown();
}

const char* ProfileFiles::Dos(const char* name) {
    static std::deque<std::string> names;
    return names.emplace_back(Mapped(name)).c_str();
}

void ProfileFiles::MakeReadOnly(const char* dosPath) {
    ASSERT_NE(::SetFileAttributesA(pc.HostPath(dosPath).c_str(), FILE_ATTRIBUTE_READONLY), 0)
        << dosPath;
}

} // namespace profile_test
