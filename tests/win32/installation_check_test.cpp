// What SETUP.EXE left behind on a Windows machine (run under Wine by setup_e2e.sh, after it has
// driven the installation of the sample diskettes): the files and their stamps, the merged
// package list, the INI entries and the screen saver as the system reads them back, and the
// Start Menu links that the system's Program Manager made of the groups and items.
//
// The run is described by the environment: KIVO_DEST (the destination typed into the dialog,
// ending in a backslash), KIVO_DISKS (the folder holding the diskettes DISK1 and DISK2 that were
// installed), KIVO_PRODUCT (the sample product's sources) and KIVO_SETUP_EXIT (the exit code
// SETUP.EXE ended with).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

// The project's declarations before the system's headers, whose macros would rewrite them.
#include "setup/packages/package_format.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    EXPECT_NE(value, nullptr) << name << " is not set";
    return value != nullptr ? value : "";
}

std::string Folder(UINT (*query)(LPSTR, UINT)) {
    char buffer[MAX_PATH] = {};
    query(buffer, sizeof buffer);
    std::string folder = buffer;
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

std::string WindowsFolder() {
    return Folder([](LPSTR b, UINT n) { return ::GetWindowsDirectoryA(b, n); });
}
std::string SystemFolder() {
    return Folder([](LPSTR b, UINT n) { return ::GetSystemDirectoryA(b, n); });
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The DOS date and time words of a file's last write, as the installer stamps them.
std::pair<WORD, WORD> DosStamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << path;
    FILETIME local{};
    ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    WORD date = 0;
    WORD time = 0;
    ::FileTimeToDosDateTime(&local, &date, &time);
    return {date, time};
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
    return text;
}

class InstallationCheck : public ::testing::Test {
  protected:
    const std::string dest = Setting("KIVO_DEST");
    const std::string disks = Setting("KIVO_DISKS");
    const std::string product = Setting("KIVO_PRODUCT");
    const std::string setupExit = Setting("KIVO_SETUP_EXIT");
    const std::string windows = WindowsFolder();
    const std::string system = SystemFolder();
};

TEST_F(InstallationCheck, EveryFileIsInPlaceWithItsContentsAndTheStampOfItsDiskette) {
    struct Installed {
        const char* disk;
        const char* diskName;
        const char* source; // below the product's folder
        std::string target;
    };
    const Installed files[] = {
        {"DISK1", "README.TXT", "README.TXT", dest + "README.TXT"},
        {"DISK1", "KIVOHELP.HL_", "KIVOHELP.HLP", dest + "KIVOHELP.HLP"},
        {"DISK1", "SUNRISE.BM_", "media/SUNRISE.BMP", dest + "SUNRISE.BMP"},
        {"DISK1", "BIRDS.WA_", "media/BIRDS.WAV", dest + "BIRDS.WAV"},
        {"DISK1", "WAVES.BM_", "media/WAVES.BMP", dest + "WAVES.BMP"},
        {"DISK1", "SURF.WA_", "media/SURF.WAV", dest + "SURF.WAV"},
        {"DISK2", "KIVOSHOW.EX_", "KIVOSHOW.EXE", dest + "KIVOSHOW.EXE"},
        {"DISK2", "KIVOEDIT.EX_", "KIVOEDIT.EXE", dest + "KIVOEDIT.EXE"},
        {"DISK2", "KIVO.SC_", "KIVO.SCR", windows + "KIVO.SCR"},
        {"DISK2", "STARS.BM_", "media/STARS.BMP", dest + "STARS.BMP"},
        {"DISK2", "OWL.WA_", "media/OWL.WAV", dest + "OWL.WAV"},
        {"DISK2", "LICENSE.TXT", "LICENSE.TXT", dest + "LICENSE.TXT"},
    };
    for (const Installed& file : files) {
        ASSERT_TRUE(Exists(file.target)) << file.target << " was not installed";
        EXPECT_EQ(ReadFile(file.target), ReadFile(product + "/" + file.source)) << file.target;
        const std::string onDiskette = disks + "/" + file.disk + "/" + file.diskName;
        EXPECT_EQ(DosStamp(file.target), DosStamp(onDiskette))
            << file.target << " does not carry the date and time of " << onDiskette;
    }
    EXPECT_EQ(ReadFile(system + "MOPAK2.DLL"), ReadFile(disks + "/DISK1/MOPAK2.DLL"))
        << "the library goes to the system directory";
    EXPECT_EQ(DosStamp(system + "MOPAK2.DLL"), DosStamp(disks + "/DISK1/MOPAK2.DLL"));
    EXPECT_FALSE(Exists(dest + "SETUP.INI")) << "the script's installed copy is removed";
}

TEST_F(InstallationCheck, ThePackageListIsMergedAndRebasedOnTheDestination) {
    const std::string list = ReadFile(windows + "KIVO.CFG");
    ASSERT_GE(list.size(), static_cast<std::size_t>(setup::kPackageHeaderSize));
    const auto* bytes = reinterpret_cast<const win::BYTE*>(list.data());
    EXPECT_EQ(list.substr(0, 6), "KIVO01");
    EXPECT_EQ(bytes[setup::kHeaderFlagOffset], 1) << "a merged list";
    ASSERT_EQ(bytes[setup::kHeaderCountOffset], 3) << "the three packages of the sample";
    ASSERT_GE(list.size(),
              static_cast<std::size_t>(setup::kPackageHeaderSize + setup::kPackageRecordSize +
                                       2 * setup::kNameEntrySize));
    setup::PackageRecord record{};
    setup::DecodePackageRecord(std::span<const win::BYTE, setup::kPackageRecordSize>(
                                   bytes + setup::kPackageHeaderSize, setup::kPackageRecordSize),
                               record);
    EXPECT_EQ(std::string(record.title, record.titleLength), "Sunrise");
    EXPECT_EQ(record.pairCount, 1);
    setup::NameEntry picture{};
    setup::NameEntry sound{};
    const win::BYTE* entries = bytes + setup::kPackageHeaderSize + setup::kPackageRecordSize;
    using Entry = std::span<const win::BYTE, setup::kNameEntrySize>;
    setup::DecodeNameEntry(Entry(entries, setup::kNameEntrySize), picture);
    setup::DecodeNameEntry(Entry(entries + setup::kNameEntrySize, setup::kNameEntrySize), sound);
    EXPECT_EQ(std::string(setup::EntryName(picture)), dest + "SUNRISE.BMP");
    EXPECT_EQ(std::string(setup::EntryName(sound)), dest + "BIRDS.WAV");
    EXPECT_FALSE(Exists(windows + "KIVO.CFB")) << "nothing to keep on a first installation";
}

TEST_F(InstallationCheck, TheIniEntriesReadBackThroughTheSystem) {
    // The screen saver's two entries are set through SystemParametersInfo (next test), which
    // Windows NT and Wine keep in the user's profile rather than in WIN.INI (Wine maps none of
    // WIN.INI's [windows] keys onto it), so they are read back through the system call.
    char value[MAX_PATH] = {};
    ::GetProfileStringA("Kivoshow", "InstallDir", "", value, sizeof value);
    EXPECT_EQ(std::string(value), dest);
    ::GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, sizeof value,
                               (windows + "SYSTEM.INI").c_str());
    EXPECT_EQ(Lower(value), Lower(windows + "KIVO.SCR"));
    ::GetPrivateProfileStringA("Settings", "Packages", "", value, sizeof value,
                               (dest + "KIVO.INI").c_str());
    EXPECT_EQ(Lower(value), Lower(windows + "KIVO.CFG"));
}

// This program runs after SETUP.EXE has ended: what it reads is what the system kept, not only
// the live setting of the installer's session.
TEST_F(InstallationCheck, TheScreenSaverTakesTheScriptsSettings) {
    UINT timeout = 0;
    BOOL active = FALSE;
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0));
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_EQ(timeout, 300u);
    EXPECT_TRUE(active);
}

struct Link {
    std::string path;
    std::string icon;
    int iconIndex = -1;
};

Link ReadLink(const std::string& file) {
    Link link;
    IShellLinkA* shellLink = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&shellLink))))
        return link;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(
            shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        std::wstring wide(file.begin(), file.end());
        if (SUCCEEDED(persist->Load(wide.c_str(), STGM_READ))) {
            char text[MAX_PATH] = {};
            if (SUCCEEDED(shellLink->GetPath(text, sizeof text, nullptr, 0))) link.path = text;
            text[0] = '\0';
            if (SUCCEEDED(shellLink->GetIconLocation(text, sizeof text, &link.iconIndex)))
                link.icon = text;
        }
        persist->Release();
    }
    shellLink->Release();
    return link;
}

TEST_F(InstallationCheck, ProgramManagerMadeTheGroupsAndItemsAsStartMenuLinks) {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    char programs[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, 0, programs)));
    const std::string folder = std::string(programs) + "\\";
    struct Item {
        const char* link;
        std::string program;
    };
    const Item items[] = {
        {"Kivoshow\\Kivoshow.lnk", dest + "KIVOSHOW.EXE"},
        {"Kivoshow\\Kivoshow Editor.lnk", dest + "KIVOEDIT.EXE"},
        {"Kivoshow Shows\\Kivoshow.lnk", dest + "KIVOSHOW.EXE"},
    };
    for (const Item& item : items) {
        const std::string file = folder + item.link;
        ASSERT_TRUE(Exists(file)) << file << " was not made";
        const Link link = ReadLink(file);
        EXPECT_EQ(Lower(link.path), Lower(item.program)) << file;
        EXPECT_EQ(Lower(link.icon), Lower(item.program)) << file;
        EXPECT_EQ(link.iconIndex, 0) << file;
    }
    // The item whose command line holds an argument (the notepad with the read-me file): Wine's
    // Program Manager looks the whole command line up as one file name and refuses the item,
    // where Windows' Program Manager makes it. The installer carries on either way, and its exit
    // code tells whether every item was made: 0 with the item, 6 (a step after the copy failed)
    // without it.
    const bool readMeMade = Exists(folder + "Kivoshow\\Read Me.lnk");
    EXPECT_EQ(setupExit, readMeMade ? "0" : "6");
    ::CoUninitialize();
}

} // namespace
