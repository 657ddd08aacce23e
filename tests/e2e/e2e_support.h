// Runs the hosted setup program on copies of the sample diskettes in a temporary folder and
// reads what it left: files, INI files and package lists, on the host side.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// A temporary folder holding DISK1, DISK2 (copies of the sample diskettes) and C (the hard
// disk, with WINDOWS and WINDOWS\SYSTEM). Removed at the end.
class SampleMachine {
  public:
    SampleMachine();
    ~SampleMachine();
    SampleMachine(const SampleMachine&) = delete;
    SampleMachine& operator=(const SampleMachine&) = delete;

    const std::string& Root() const { return root_; }
    std::string Disk(int n) const { return root_ + "/DISK" + std::to_string(n); }
    std::string Drive() const { return root_ + "/C"; }
    // The host path of a path below drive C:, written with slashes ("WINDOWS/WIN.INI").
    std::string OnC(const std::string& path) const { return Drive() + "/" + path; }

    // The launcher's options that describe this machine: diskettes 1 and 2 for drive A, drive
    // C, and the front end.
    std::vector<std::string> Options(const std::string& frontEnd) const;
    // Runs setup from DISK1 with an answers file; gives its exit code. The transcript and the
    // program's output are kept in Transcript() and Output().
    int RunWithAnswers(const std::string& answers);
    // Runs setup with these options in folder (DISK1 when empty), as RunWithAnswers does;
    // environment holds NAME=VALUE settings for it, each a word of the shell.
    int Run(const std::vector<std::string>& options, const std::string& folder = "",
            const std::string& environment = "");
    std::string Transcript() const;
    std::string Output() const;

  private:
    std::string root_;
};

std::string ReadFile(const std::string& hostPath);
bool Exists(const std::string& hostPath);

// An INI file as sections of keys, names in capitals, values as written.
using IniFile = std::map<std::string, std::map<std::string, std::string>>;
IniFile ReadIni(const std::string& hostPath);
std::string IniValue(const IniFile& ini, const std::string& section, const std::string& key);

// A package list file, taken apart.
struct PackageList {
    std::vector<std::uint8_t> header;
    struct Package {
        std::string title;
        std::vector<std::pair<std::string, std::string>> pairs; // picture, sound
    };
    std::vector<Package> packages;
    bool whole = false; // every announced package was there, and nothing after it
};
PackageList ReadPackageList(const std::string& hostPath);

// The shell command line of argv (each argument quoted).
std::string ShellCommand(const std::vector<std::string>& argv);

// A run of the mopak2 tool with the arguments, standard input empty, its output (both streams)
// kept in the machine's folder and read back.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};
ToolRun Mopak2(const SampleMachine& pc, const std::vector<std::string>& arguments);

} // namespace e2e
