/*
 * Gives an end-to-end test a throwaway machine and the means to look at what was done to it. A
 * machine is a temporary folder with copies of the sample's two diskettes and a drive C; setup and
 * the mopak2 tool run against it through the shell, their output kept in files in that folder. The
 * readers then load files whole and turn INI files and package lists into values to compare. The
 * folder goes with the object, so results must be read while it lives.
 */
#include "tests/e2e/e2e_support.h"

#include "tests/support/terminal.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

} // namespace

SampleMachine::SampleMachine() {
    std::string pattern = (fs::temp_directory_path() / "setup-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
        return;
    }
    // mkdtemp has replaced the X's in place. Set only now, so that an empty root_ means there is
    // no folder, and the destructor removes nothing.
    root_ = pattern;
    std::error_code failed;
    for (int n : {1, 2}) {
        fs::copy(std::string(SAMPLE_DISKS) + "/DISK" + std::to_string(n), Disk(n),
                 fs::copy_options::recursive, failed);
        if (failed) ADD_FAILURE() << "cannot copy diskette " << n << ": " << failed.message();
    }
    fs::create_directories(Drive() + "/WINDOWS/SYSTEM", failed);
    if (failed) ADD_FAILURE() << "cannot make " << Drive() << ": " << failed.message();
}

SampleMachine::~SampleMachine() {
    if (root_.empty()) return;
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::vector<std::string> SampleMachine::Options(const std::string& frontEnd) const {
    return {"--diskette", Disk(1),        "--diskette",  Disk(2),
            "--drive",    "C=" + Drive(), "--front-end", frontEnd};
}

std::string ShellCommand(const std::vector<std::string>& argv) {
    return test_support::ShellCommand(argv);
}

ToolRun Mopak2(const SampleMachine& pc, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {MOPAK2_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string outputFile = pc.Root() + "/mopak2-output.txt";
    const std::string command =
        ShellCommand(argv) + " >" + ShellCommand({outputFile}) + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    ToolRun run;
    // A tool ended by a signal, or never started, leaves exitCode at its initial value.
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.output = ReadFile(outputFile);
    return run;
}

int SampleMachine::RunWithAnswers(const std::string& answers) {
    const std::string answersFile = root_ + "/answers.txt";
    // The unnamed stream closes at the end of this statement, so the answers are on disk before
    // setup starts.
    std::ofstream(answersFile) << answers;
    return Run(Options("answers:" + answersFile));
}

// The environment goes into the command unquoted, as NAME=value words ahead of the program; a
// value with spaces must come already quoted.
int SampleMachine::Run(const std::vector<std::string>& options, const std::string& folder,
                       const std::string& environment) {
    std::error_code ignored;
    // Otherwise a run that writes no transcript would leave the previous run's to be read.
    fs::remove(root_ + "/transcript.txt", ignored);
    std::vector<std::string> argv = {SETUP_PROGRAM};
    for (const std::string& option : options)
        argv.push_back(option);
    const std::string command =
        "cd " + ShellCommand({folder.empty() ? Disk(1) : folder}) + " && " + environment +
        " HOSTED_TRANSCRIPT=" + ShellCommand({root_ + "/transcript.txt"}) + " " +
        ShellCommand(argv) + " >" + ShellCommand({root_ + "/output.txt"}) + " 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status)) {
        ADD_FAILURE() << "setup did not end normally: " << command;
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string SampleMachine::Transcript() const {
    return ReadFile(root_ + "/transcript.txt");
}
std::string SampleMachine::Output() const {
    return ReadFile(root_ + "/output.txt");
}

// A file that cannot be opened reads as an empty string, just like an empty one; Exists tells them
// apart.
std::string ReadFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& hostPath) {
    return fs::exists(hostPath);
}

// Section and key names are stored in upper case, values as written. A repeated section adds to
// the earlier one, and the last of repeated keys wins.
IniFile ReadIni(const std::string& hostPath) {
    IniFile ini;
    std::istringstream lines(ReadFile(hostPath));
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = Upper(Trim(line.substr(1, line.size() - 2)));
            // Enters the section even if no key follows, so that it counts as present.
            ini[section];
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Splits at the first equals sign: "Path = a=b" gives PATH the value "a=b".
        ini[section][Upper(Trim(line.substr(0, equals)))] = Trim(line.substr(equals + 1));
    }
    return ini;
}

// What is missing comes back as a text naming it, which a failed comparison then shows.
std::string IniValue(const IniFile& ini, const std::string& section, const std::string& key) {
    auto s = ini.find(Upper(section));
    if (s == ini.end()) return "<no section " + section + ">";
    auto k = s->second.find(Upper(key));
    if (k == s->second.end()) return "<no key " + key + ">";
    return k->second;
}

// An 8-byte header, its last byte the number of packages, then for each a 28-byte record and its
// pairs of 260 bytes. One package with two pairs takes 8 + 28 + 520 = 556 bytes.
PackageList ReadPackageList(const std::string& hostPath) {
    const std::string bytes = ReadFile(hostPath);
    PackageList list;
    if (bytes.size() < 8) return list;
    list.header.assign(bytes.begin(), bytes.begin() + 8);
    std::size_t at = 8;
    // A name's length is in its second byte and its text follows. The caller must first check that
    // the entry lies within the file.
    auto name = [&](std::size_t entry) {
        const std::size_t length = static_cast<unsigned char>(bytes[entry + 1]);
        return bytes.substr(entry + 2, length);
    };
    for (int p = 0; p < list.header[7]; ++p) {
        if (at + 28 > bytes.size()) return list;
        PackageList::Package package;
        const std::size_t titleLength = static_cast<unsigned char>(bytes[at + 6]);
        package.title = bytes.substr(at + 7, titleLength);
        const int pairs = static_cast<unsigned char>(bytes[at + 27]);
        at += 28;
        for (int k = 0; k < pairs; ++k) {
            // A package cut off here is dropped, while those before it stay in the list.
            if (at + 260 > bytes.size()) return list;
            package.pairs.emplace_back(name(at), name(at + 130));
            at += 260;
        }
        list.packages.push_back(package);
    }
    // Reached only when no record was cut short; bytes left over after the last one also make the
    // list not whole.
    list.whole = at == bytes.size();
    return list;
}

} // namespace e2e
