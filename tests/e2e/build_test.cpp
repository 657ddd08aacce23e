// mopak2 build end to end: a set made from a build description, as folders and as images, is
// listed, tested, installed by the hosted setup program (unattended) and extracted, and all four
// agree; re-spanned sets (two diskettes onto one image, one onto three folders) install whole;
// two builds of the same inputs are the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;

using e2e::Mopak2;
using e2e::ToolRun;

bool Have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Description() {
    return std::string(SAMPLE_SOURCES) + "/../sample.build";
}

// The sample's library as its diskette carries it (stripped), for builds of the sample here.
std::string Library() {
    return std::string(SAMPLE_DISKS) + "/library/MOPAK2.DLL";
}

// Every file below folder with its bytes, by its path relative to it.
std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] =
                ReadFile(entry.path().string());
    return files;
}

// Installs the set from these diskettes (folders or images) into C:\KIVO, unattended.
int Install(e2e::SampleMachine& pc, const std::vector<std::string>& diskettes) {
    std::vector<std::string> options;
    for (const std::string& diskette : diskettes) {
        options.push_back("--diskette");
        options.push_back(diskette);
    }
    options.insert(options.end(),
                   {"--drive", "C=" + pc.Drive(), "--unattended", "--dest", "C:\\KIVO"});
    return pc.Run(options, pc.Root());
}

// What extract writes below out is what the installation wrote on drive C (the package list
// apart, which the installation merges and re-bases).
void ExpectExtractAsInstalled(const e2e::SampleMachine& pc, const std::string& out,
                              std::size_t files) {
    const std::map<std::string, std::string> extracted = Tree(out);
    EXPECT_EQ(extracted.size(), files);
    for (const auto& [path, bytes] : extracted) {
        SCOPED_TRACE(path);
        if (path == "WINDOWS/KIVO.CFG") continue;
        const std::string onC = path.rfind("PROG/", 0) == 0 ? "KIVO/" + path.substr(5) : path;
        ASSERT_TRUE(e2e::Exists(pc.OnC(onC)));
        EXPECT_EQ(bytes, ReadFile(pc.OnC(onC)));
    }
}

struct SetForm {
    const char* name;
    std::vector<std::string> options;
    const char* first; // the first diskette below the output folder
};

const SetForm kForms[] = {
    {"Folders", {}, "DISK1"},
    {"Images", {"--images"}, "disk1.img"},
};

class BuildTest : public ::testing::TestWithParam<SetForm> {};

// Built from the sample's description: list, test, an installation and extract agree.
TEST_P(BuildTest, ListTestInstallAndExtractAgree) {
    const SetForm& form = GetParam();
    if (!form.options.empty() && !Have("mformat")) GTEST_SKIP() << "mtools is not installed";
    e2e::SampleMachine pc;
    const std::string out = pc.Root() + "/set";
    std::vector<std::string> build = {"build", "--capacity", "2.88M", "--library", Library()};
    build.insert(build.end(), form.options.begin(), form.options.end());
    build.insert(build.end(), {Description(), out});
    ToolRun built = Mopak2(pc, build);
    ASSERT_EQ(built.exitCode, 0) << built.output;
    EXPECT_NE(built.output.find("14 files on 2 diskettes of 2.88M"), std::string::npos)
        << built.output;
    const std::string first = out + "/" + form.first;

    ToolRun tested = Mopak2(pc, {"test", first});
    ASSERT_EQ(tested.exitCode, 0) << tested.output;
    EXPECT_NE(tested.output.find("is whole: 14 files on 2 diskettes"), std::string::npos);
    EXPECT_EQ(tested.output.find("warning"), std::string::npos) << "TotalSize is exact";

    ToolRun listed = Mopak2(pc, {"list", first});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("Kivoshow Sample Setup, 14 files on 2 diskettes"),
              std::string::npos);

    const std::string second = out + "/" + (form.options.empty() ? "DISK2" : "disk2.img");
    ASSERT_EQ(Install(pc, {first, second}), 0) << pc.Output();
    EXPECT_EQ(ReadFile(pc.OnC("KIVO/KIVOSHOW.EXE")),
              ReadFile(std::string(SAMPLE_SOURCES) + "/KIVOSHOW.EXE"));
    EXPECT_EQ(ReadFile(pc.OnC("KIVO/STARS.BMP")),
              ReadFile(std::string(SAMPLE_SOURCES) + "/media/STARS.BMP"));
    EXPECT_EQ(ReadFile(pc.OnC("WINDOWS/SYSTEM/MOPAK2.DLL")), ReadFile(Library()));
    const e2e::PackageList packages = e2e::ReadPackageList(pc.OnC("WINDOWS/KIVO.CFG"));
    ASSERT_TRUE(packages.whole);
    ASSERT_EQ(packages.packages.size(), 3u);
    EXPECT_EQ(packages.packages[1].title, "Seaside");
    EXPECT_EQ(packages.packages[1].pairs[1].first, "C:\\KIVO\\SUNRISE.BMP");
    const e2e::IniFile progman = e2e::ReadIni(pc.OnC("WINDOWS/PROGMAN.INI"));
    EXPECT_FALSE(progman.empty());

    const std::string extracted = pc.Root() + "/extracted";
    ToolRun extract = Mopak2(pc, {"extract", first, extracted});
    ASSERT_EQ(extract.exitCode, 0) << extract.output;
    ExpectExtractAsInstalled(pc, extracted, 14);
}

// The same description and sources give the same bytes, folders and images alike.
TEST_P(BuildTest, TwoBuildsAreTheSameBytes) {
    const SetForm& form = GetParam();
    if (!form.options.empty() && !Have("mformat")) GTEST_SKIP() << "mtools is not installed";
    e2e::SampleMachine pc;
    std::vector<std::map<std::string, std::string>> trees;
    for (const char* name : {"/one", "/two"}) {
        std::vector<std::string> build = {"build", "-q",        "--capacity",
                                          "2.88M", "--library", Library()};
        build.insert(build.end(), form.options.begin(), form.options.end());
        build.insert(build.end(), {Description(), pc.Root() + name});
        ToolRun built = Mopak2(pc, build);
        ASSERT_EQ(built.exitCode, 0) << built.output;
        trees.push_back(Tree(pc.Root() + name));
    }
    ASSERT_EQ(trees[0].size(), form.options.empty() ? 15u : 2u);
    EXPECT_TRUE(trees[0] == trees[1]);
}

INSTANTIATE_TEST_SUITE_P(Forms, BuildTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample's two diskettes onto one 2.88 MB image: only the Disk numbers change, and the one
// image installs the whole product.
TEST(Respan, TwoDiskettesOntoOneImageInstallWhole) {
    if (!Have("mformat")) GTEST_SKIP() << "mtools is not installed";
    e2e::SampleMachine pc;
    const std::string out = pc.Root() + "/one";
    ToolRun built =
        Mopak2(pc, {"build", "--from-set", pc.Disk(1), "--capacity", "2.88M", "--images", out});
    ASSERT_EQ(built.exitCode, 0) << built.output;
    ASSERT_FALSE(e2e::Exists(out + "/disk2.img"));
    const std::string extracted = pc.Root() + "/extracted";
    ToolRun extract = Mopak2(pc, {"extract", out + "/disk1.img", extracted});
    ASSERT_EQ(extract.exitCode, 0) << extract.output;

    // Every file byte for byte as the old set had it; the script differs in its Disk lines only.
    const std::map<std::string, std::string> before = Tree(pc.Disk(1));
    const std::string unpacked = pc.Root() + "/unpacked";
    fs::create_directories(unpacked);
    ASSERT_EQ(std::system(("mcopy -m -i " + e2e::ShellCommand({out + "/disk1.img"}) + " ::/* " +
                           e2e::ShellCommand({unpacked}))
                              .c_str()),
              0);
    std::map<std::string, std::string> oldFiles = Tree(pc.Disk(1));
    for (const auto& [name, bytes] : Tree(pc.Disk(2)))
        oldFiles[name] = bytes;
    const std::map<std::string, std::string> newFiles = Tree(unpacked);
    ASSERT_EQ(newFiles.size(), oldFiles.size());
    for (const auto& [name, bytes] : oldFiles) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(newFiles.count(name));
        if (name != "SETUP.INI") {
            EXPECT_EQ(newFiles.at(name), bytes);
            continue;
        }
        std::string expected = bytes;
        for (int n = 9; n <= 14; ++n) {
            const std::string line = "Disk" + std::to_string(n) + "=2\r\n";
            const std::size_t at = expected.find(line);
            ASSERT_NE(at, std::string::npos);
            expected.replace(at, line.size(), "Disk" + std::to_string(n) + "=1\r\n");
        }
        EXPECT_EQ(newFiles.at(name), expected);
    }

    ASSERT_EQ(Install(pc, {out + "/disk1.img"}), 0) << pc.Output();
    ExpectExtractAsInstalled(pc, extracted, 14);
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// A set on one folder-diskette re-spanned onto three of a capacity in bytes, chosen so that the
// library and a first large file fill the first, and no two large files go together.
TEST(Respan, OneDisketteOntoThreeInstallsWhole) {
    e2e::SampleMachine pc;
    const std::int64_t library = static_cast<std::int64_t>(fs::file_size(Library()));
    const std::size_t large = static_cast<std::size_t>(library) + 10000;
    const std::string sources = pc.Root() + "/src";
    fs::create_directories(sources);
    for (int i = 1; i <= 3; ++i)
        std::ofstream(sources + "/BIG" + std::to_string(i) + ".DAT", std::ios::binary)
            << RandomBytes(large, static_cast<unsigned>(i));
    std::ofstream(sources + "/NOTES.TXT", std::ios::binary) << std::string(5000, 'n');
    const std::string description = pc.Root() + "/three.build";
    std::ofstream(description) << "[Requirements]\nCaption=Three\nDefaultPath=C:\\KIVO\n"
                                  "[Files]\nSource1=src/BIG*.DAT\nPath1=%PROG%\n"
                                  "Source2=src/NOTES.TXT\nPath2=%PROG%\nPacked2=yes\n"
                                  "[Group1]\nGroupCaption=Three\nGroupFile=THREE.GRP\n"
                                  "NumIcons=1\n[Icon1]\nCaption=Notes\n"
                                  "CommandLine=%PROG%NOTES.TXT\n";
    // One diskette that holds it all (a sanitizer build's library is larger than 2.88 MB).
    const std::string whole =
        std::to_string(library + 3 * static_cast<std::int64_t>(large) + 65536);
    ToolRun one = Mopak2(pc, {"build", "--capacity", whole, "--library", Library(), description,
                              pc.Root() + "/one"});
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_FALSE(e2e::Exists(pc.Root() + "/one/DISK2"));

    const std::string capacity = std::to_string(library + static_cast<std::int64_t>(large) + 8192);
    const std::string out = pc.Root() + "/three";
    ToolRun plan = Mopak2(pc, {"build", "--from-set", pc.Root() + "/one/DISK1", "--capacity",
                               capacity, "--dry-run", out});
    ASSERT_EQ(plan.exitCode, 0) << plan.output;
    EXPECT_NE(plan.output.find("onto 3 diskettes"), std::string::npos) << plan.output;
    EXPECT_FALSE(e2e::Exists(out)) << "a dry run writes nothing";
    ToolRun built =
        Mopak2(pc, {"build", "--from-set", pc.Root() + "/one/DISK1", "--capacity", capacity, out});
    ASSERT_EQ(built.exitCode, 0) << built.output;
    for (int d = 1; d <= 3; ++d)
        ASSERT_TRUE(e2e::Exists(out + "/DISK" + std::to_string(d)));
    EXPECT_TRUE(e2e::Exists(out + "/DISK1/BIG1.DAT"));
    EXPECT_TRUE(e2e::Exists(out + "/DISK2/BIG2.DAT"));
    EXPECT_TRUE(e2e::Exists(out + "/DISK3/BIG3.DAT"));
    EXPECT_TRUE(e2e::Exists(out + "/DISK3/NOTES.TX_"));
    ToolRun tested = Mopak2(pc, {"test", out + "/DISK1"});
    ASSERT_EQ(tested.exitCode, 0) << tested.output;
    EXPECT_EQ(tested.output.find("warning"), std::string::npos) << tested.output;

    ASSERT_EQ(Install(pc, {out + "/DISK1", out + "/DISK2", out + "/DISK3"}), 0) << pc.Output();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ReadFile(pc.OnC("KIVO/BIG" + std::to_string(i) + ".DAT")),
                  RandomBytes(large, static_cast<unsigned>(i)));
    EXPECT_EQ(ReadFile(pc.OnC("KIVO/NOTES.TXT")), std::string(5000, 'n'));
    const std::string extracted = pc.Root() + "/extracted";
    ToolRun extract = Mopak2(pc, {"extract", out + "/DISK1", extracted});
    ASSERT_EQ(extract.exitCode, 0) << extract.output;
    ExpectExtractAsInstalled(pc, extracted, 5);
}

} // namespace
