// mopak2 extract and list on the sample diskettes, as folders and as images: the files extract
// writes below its folder are those that an installation of the sample writes, byte for byte
// and with their time stamps, and the listing names what the installation did.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;

constexpr const char* kFirstInstallation = "key enter\n"
                                           "answer ok diskette 2\n"
                                           "answer ok\n";

using e2e::Mopak2;
using e2e::ToolRun;

// Every file below folder, by its path relative to it.
std::map<std::string, fs::path> FilesBelow(const std::string& folder) {
    std::map<std::string, fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = entry.path();
    return files;
}

long long ModifiedSeconds(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtime) : -1;
}

// The place on drive C where an installation to C:\KIVO puts what extract puts at path.
std::string OnDriveC(const std::string& path) {
    if (path.rfind("PROG/", 0) == 0) return "KIVO/" + path.substr(5);
    return path;
}

bool Have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A 2.88 MB image of a diskette folder, made with mtools (the library on the first sample
// diskette is larger than 1.44 MB in a sanitizer build).
void MakeImage(const std::string& folder, const std::string& image) {
    const std::string make = "mformat -C -f 2880 -i " + test_support::ShellQuote(image) +
                             " :: && cd " + test_support::ShellQuote(folder) +
                             " && mcopy -s -m -i " + test_support::ShellQuote(image) + " * ::";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

// The rows of a JSON file that a jq filter gives as arrays, each array's values as text.
std::vector<std::vector<std::string>> Rows(const e2e::SampleMachine& pc, const std::string& json,
                                           const std::string& filter) {
    const std::string out = pc.Root() + "/jq-output.txt";
    const std::string command =
        "jq -r " + test_support::ShellQuote(filter + " | map(tostring) | join(\"\\t\")") + " " +
        test_support::ShellQuote(json) + " >" + test_support::ShellQuote(out);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(ReadFile(out));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

// The host path of a DOS path on drive C of the sample machine.
std::string HostOfC(const e2e::SampleMachine& pc, std::string dos) {
    EXPECT_EQ(dos.rfind("C:\\", 0), 0u) << dos;
    dos.erase(0, 3);
    for (char& c : dos)
        if (c == '\\') c = '/';
    return pc.OnC(dos);
}

// Every file extract wrote below out is the one the installation to C:\KIVO wrote.
void ExpectAsInstalled(const e2e::SampleMachine& pc, const std::string& out,
                       const std::string& packageList) {
    const std::map<std::string, fs::path> extracted = FilesBelow(out);
    ASSERT_EQ(extracted.size(), 14u) << "every file of the script's list";
    for (const auto& [path, file] : extracted) {
        SCOPED_TRACE(path);
        const std::string installed = pc.OnC(OnDriveC(path));
        ASSERT_TRUE(e2e::Exists(installed));
        if (path == "WINDOWS/KIVO.CFG") {
            // The installation goes on to merge the package list and re-base its names on
            // C:\KIVO; extract leaves the list as the diskette holds it.
            EXPECT_EQ(ReadFile(file.string()), ReadFile(packageList));
            continue;
        }
        EXPECT_EQ(ReadFile(file.string()), ReadFile(installed));
        // The installer keeps the source's stamp at the two-second steps of DOS.
        EXPECT_LE(std::llabs(ModifiedSeconds(file) - ModifiedSeconds(installed)), 2);
    }
    EXPECT_TRUE(extracted.count("WINDOWS/SYSTEM/MOPAK2.DLL"));
    EXPECT_TRUE(extracted.count("WINDOWS/KIVO.SCR"));
}

TEST(Extract, WritesTheFilesOfAnInstallation) {
    e2e::SampleMachine pc;
    ASSERT_EQ(pc.RunWithAnswers(kFirstInstallation), 0) << pc.Output();
    const std::string out = pc.Root() + "/extracted";

    ToolRun run = Mopak2(pc, {"extract", pc.Disk(1), out});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(
        run.output.find("extract: 14 files written below " + out + " (4 copied, 10 expanded, "),
        std::string::npos)
        << run.output;
    ExpectAsInstalled(pc, out, pc.Disk(1) + "/KIVO.CFG");
}

// The first diskette as an image, the second as a folder: setup installs from them, and what
// list tells (as JSON and as a table) and extract writes is what the installation did.
TEST(Extract, ListAndExtractOfAnImageAndAFolderMatchAnInstallation) {
    if (!Have("mformat") || !Have("jq")) GTEST_SKIP() << "mtools or jq is not installed";
    e2e::SampleMachine pc;
    const std::string image = pc.Root() + "/disk1.img";
    MakeImage(pc.Disk(1), image);
    const std::vector<std::string> diskettes = {"--diskette", image, "--diskette", pc.Disk(2)};
    std::vector<std::string> options = diskettes;
    options.insert(options.end(),
                   {"--drive", "C=" + pc.Drive(), "--unattended", "--dest", "C:\\KIVO"});
    ASSERT_EQ(pc.Run(options, pc.Root()), 0) << pc.Output();

    std::vector<std::string> list = {"list", "--json"};
    list.insert(list.end(), diskettes.begin(), diskettes.end());
    ToolRun json = Mopak2(pc, list);
    ASSERT_EQ(json.exitCode, 0) << json.output;
    const std::string listing = pc.Root() + "/listing.json";
    std::ofstream(listing) << json.output;
    list.erase(list.begin() + 1);
    ToolRun text = Mopak2(pc, list);
    ASSERT_EQ(text.exitCode, 0) << text.output;
    std::vector<std::vector<std::string>> textRows;
    {
        std::istringstream lines(text.output);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::vector<std::string> row;
            for (std::string word; words >> word;)
                row.push_back(word);
            textRows.push_back(row);
        }
    }
    auto inText = [&](const std::vector<std::string>& row) {
        return std::find(textRows.begin(), textRows.end(), row) != textRows.end();
    };

    // Every file: installed where the listing says, with its unpacked size and time stamp, and
    // in the table with the same facts.
    std::set<std::string> expectedOnC = {pc.OnC("WINDOWS/PROGMAN.INI"), pc.OnC("WINDOWS/WIN.INI")};
    const auto files = Rows(pc, listing,
                            ".files[] | [.diskette, .name, (if .packed then \"packed\" else "
                            "\"plain\" end), .size, .unpackedSize, .time, .target, "
                            ".extractPath]");
    ASSERT_EQ(files.size(), 14u);
    for (const auto& file : files) {
        SCOPED_TRACE(file[6]);
        ASSERT_EQ(file.size(), 8u);
        const std::string installed = HostOfC(pc, file[6]);
        expectedOnC.insert(installed);
        ASSERT_TRUE(e2e::Exists(installed));
        EXPECT_EQ(std::to_string(fs::file_size(installed)), file[4]);
        EXPECT_EQ(file[2] == "packed", file[1].back() == '_');
        // The installer keeps the diskette's stamp at the two-second steps of DOS; the merge
        // rewrites the package list.
        std::tm listed{};
        ASSERT_NE(::strptime(file[5].c_str(), "%Y-%m-%dT%H:%M:%S", &listed), nullptr) << file[5];
        listed.tm_isdst = -1;
        if (file[6] != "C:\\WINDOWS\\KIVO.CFG") {
            EXPECT_LE(std::llabs(ModifiedSeconds(installed) - std::mktime(&listed)), 2);
        }
        EXPECT_EQ(pc.OnC(OnDriveC(file[7])), installed) << "extract's place for it";
        const std::string date = file[5].substr(0, 10);
        const std::string time = file[5].substr(11);
        EXPECT_TRUE(
            inText({file[0], file[1], file[2], file[3], file[4], date, time, file[6], file[7]}))
            << text.output;
    }

    // The groups are the group files Program Manager wrote, item by item.
    const auto items = Rows(pc, listing,
                            ".groups[] | . as $g | .items[] | [$g.caption, $g.file, .caption, "
                            ".commandLine, .iconFile, .iconIndex]");
    ASSERT_EQ(items.size(), 4u);
    std::map<std::string, int> itemsOfFile;
    for (const auto& item : items) {
        SCOPED_TRACE(item[2]);
        const std::string groupFile = pc.OnC("WINDOWS/" + item[1]);
        expectedOnC.insert(groupFile);
        const e2e::IniFile group = e2e::ReadIni(groupFile);
        EXPECT_EQ(e2e::IniValue(group, "Group", "Name"), item[0]);
        const std::string section = "Item" + std::to_string(++itemsOfFile[item[1]]);
        EXPECT_EQ(e2e::IniValue(group, section, "Name"), item[2]);
        EXPECT_EQ(e2e::IniValue(group, section, "Command"), item[3]);
        EXPECT_EQ(e2e::IniValue(group, section, "IconPath"), item[4]);
        EXPECT_EQ(e2e::IniValue(group, section, "IconIndex"), item[5]);
    }
    EXPECT_TRUE(inText({"Read", "Me:", "C:\\WINDOWS\\NOTEPAD.EXE", "C:\\KIVO\\README.TXT", "(icon",
                        "0", "of", "C:\\WINDOWS\\NOTEPAD.EXE)"}))
        << text.output;

    // The INI entries are in the files the installation wrote.
    const auto entries =
        Rows(pc, listing, ".iniEntries[] | [.kind, .file, .section, .key, .value]");
    ASSERT_EQ(entries.size(), 5u);
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry[3]);
        const std::string file =
            entry[0] == "file" ? HostOfC(pc, entry[1]) : pc.OnC("WINDOWS/WIN.INI");
        expectedOnC.insert(file);
        EXPECT_EQ(e2e::IniValue(e2e::ReadIni(file), entry[2], entry[3]), entry[4]);
    }

    // Nothing else was written to drive C.
    std::set<std::string> onC;
    for (const auto& [path, file] : FilesBelow(pc.Drive()))
        onC.insert(file.string());
    EXPECT_EQ(onC, expectedOnC);

    // The packages are those of the merged list of a first installation.
    const auto packages = Rows(pc, listing, ".packageList.packages[] | [.title, .pairs]");
    const e2e::PackageList merged = e2e::ReadPackageList(pc.OnC("WINDOWS/KIVO.CFG"));
    ASSERT_EQ(packages.size(), merged.packages.size());
    for (std::size_t i = 0; i < packages.size(); ++i) {
        EXPECT_EQ(packages[i][0], merged.packages[i].title);
        EXPECT_EQ(packages[i][1], std::to_string(merged.packages[i].pairs.size()));
    }
    EXPECT_TRUE(inText({"Package", "list", "C:\\WINDOWS\\KIVO.CFG", "(File3,", "KIVO.CFG", "on",
                        "diskette", "1):", "3", "packages,", "complete"}))
        << text.output;

    // The sizes add up to the script's TotalSize.
    const auto totals = Rows(pc, listing,
                             "[.format, .totals.files, .totals.installedSize, .totals.totalSize, "
                             ".totals.difference]");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0][0], "1");
    EXPECT_EQ(totals[0][1], "14");
    EXPECT_EQ(totals[0][2], totals[0][3]);
    EXPECT_EQ(totals[0][4], "0");

    std::vector<std::string> extract = {"extract"};
    extract.insert(extract.end(), diskettes.begin(), diskettes.end());
    extract.push_back(pc.Root() + "/extracted");
    ToolRun run = Mopak2(pc, extract);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectAsInstalled(pc, pc.Root() + "/extracted", pc.Disk(1) + "/KIVO.CFG");
}

TEST(Extract, DisketteCasesAndMissingDiskettes) {
    e2e::SampleMachine pc;
    // Diskettes copied onto the host in small letters, and given in order by name.
    const std::string lower = pc.Root() + "/second";
    fs::create_directory(lower);
    for (const auto& entry : fs::directory_iterator(pc.Disk(2))) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fs::copy_file(entry.path(), lower + "/" + name);
    }
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::size_t files;
        const char* message;
    };
    const std::string script = pc.Disk(1) + "/SETUP.INI";
    const std::vector<Case> cases = {
        {"diskettes named, the second in small letters",
         {"extract", "--diskette", pc.Disk(1), "--diskette", lower, script, pc.Root() + "/a"},
         0,
         14,
         "14 files written"},
        {"the second diskette not given",
         {"extract", "--diskette", pc.Disk(1), script, pc.Root() + "/b"},
         15,
         8,
         "diskette 2: KIVOSHOW.EX_: the diskette is missing: 1 was given with --diskette"},
        {"a folder without a script",
         {"extract", lower, pc.Root() + "/c"},
         13,
         0,
         "second: holds no SETUP.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run = Mopak2(pc, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        const std::string dest = c.arguments.back();
        EXPECT_EQ(fs::exists(dest) ? FilesBelow(dest).size() : 0u, c.files);
    }
    // Once written, the files stay unless -f is given.
    const std::string first = pc.Root() + "/a/PROG/README.TXT";
    fs::resize_file(first, 3);
    ToolRun again = Mopak2(
        pc, {"extract", "--diskette", pc.Disk(1), "--diskette", lower, script, pc.Root() + "/a"});
    EXPECT_EQ(again.exitCode, 10);
    EXPECT_NE(again.output.find("/a/PROG/README.TXT: already exists (give -f to replace it)"),
              std::string::npos);
    EXPECT_EQ(fs::file_size(first), 3u);
    ToolRun forced = Mopak2(pc, {"extract", "-f", "-q", "--diskette", pc.Disk(1), "--diskette",
                                 lower, script, pc.Root() + "/a"});
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_EQ(forced.output, "") << "-q: no summary";
    EXPECT_EQ(ReadFile(first), ReadFile(pc.Disk(1) + "/README.TXT"));
}

// The script's target paths as the installer reads them: the leading macro in either case, a
// drive letter, one that would climb out of the folder, and entries that are skipped.
TEST(Extract, TargetPathsOfTheScript) {
    e2e::SampleMachine pc;
    const std::string disk = pc.Root() + "/ONE";
    fs::create_directory(disk);
    std::ofstream(disk + "/A.TXT") << "plain text\r\n";
    std::ofstream(disk + "/P.SRC") << "a text to be packed\r\n";
    ASSERT_EQ(Mopak2(pc, {"pack", disk + "/P.SRC", "-o", disk + "/P.TX_"}).exitCode, 0);
    std::ofstream(disk + "/SETUP.INI")
        << "[Requirements]\r\nNumFiles=6\r\n[Files]\r\n"
           "File1=A.TXT\r\nPath1=%prog%sub\\A.TXT\r\nDisk1=1\r\n"
           "File2=a.txt\r\nPath2=C:\\OTHER\\B.TXT\r\nDisk2=1\r\n"
           "File3=A.TXT\r\nPath3=%WIN%..\\..\\EVIL.TXT\r\nDisk3=1\r\n"
           "File4=A.TXT\r\nPath4=%SYS%X.TXT\r\nDisk4=0\r\n"
           "Path5=%PROG%NONAME.TXT\r\nDisk5=1\r\n"
           "File6=p.tx_\r\nPath6=%SYS%\\P.TXT\r\nDisk6=1\r\n";
    const std::string out = pc.Root() + "/out";
    ToolRun run = Mopak2(pc, {"extract", disk, out});
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find("File3 (A.TXT): its target %WIN%..\\..\\EVIL.TXT leads outside"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("3 files written below " + out +
                              " (2 copied, 1 expanded, 45 bytes); 2 entries skipped, 1 failed"),
              std::string::npos)
        << run.output;
    std::map<std::string, std::string> files;
    for (const auto& [path, file] : FilesBelow(out))
        files[path] = ReadFile(file.string());
    const std::map<std::string, std::string> expected = {
        {"PROG/sub/A.TXT", "plain text\r\n"},
        {"C/OTHER/B.TXT", "plain text\r\n"},
        {"WINDOWS/SYSTEM/P.TXT", "a text to be packed\r\n"},
    };
    EXPECT_EQ(files, expected);
    EXPECT_FALSE(fs::exists(pc.Root() + "/EVIL.TXT"));
}

} // namespace
