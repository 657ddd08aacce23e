// The test fixture's virtual PC: temporary folders, the machine started on them, file helpers.
#include "tests/support/virtual_pc.h"

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/hosted/dosfs/faults.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;

// Gives the new folder's path, or an empty string after a recorded failure; the constructor and
// destructor both test for that. mkdtemp replaces the six X's in place, so pattern itself ends up
// holding the real name.
std::string MakeTemporaryRoot() {
    std::string pattern = (fs::temp_directory_path() / "vpc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
        return {};
    }
    return pattern;
}

} // namespace

// Without a root it returns early and started_ is not set from a start, so a test should check
// Started() before using the machine.
VirtualPc::VirtualPc(const Setup& setup) : root_(MakeTemporaryRoot()) {
    if (root_.empty()) return;
    std::error_code failed;
    fs::create_directories(root_ + "/C/WINDOWS/SYSTEM", failed);
    machine_.drives = {{'A', DisketteFolder(1)}, {'C', root_ + "/C"}};
    machine_.currentDrive = 'A';
    // The current directory (the root), C:\WINDOWS and C:\WINDOWS\SYSTEM are the description's
    // own defaults.
    machine_.programFileName = "A:\\SETUP.EXE";
    machine_.screenWidth = 640;
    machine_.screenHeight = 480;
    // Tests play the user themselves: never take over the terminal they run from.
    machine_.frontEnd = "scripted";
    // Runs after the defaults and before the start, so a test's choice wins: the startup tests set
    // windowsDirectory to "C:\" here.
    if (setup) setup(machine_);
    std::string error;
    started_ = hosted::StartMachine(machine_, &error);
    if (!started_) ADD_FAILURE() << "the virtual PC in " << root_ << " cannot start: " << error;
}

// The machine is stopped before the folders its drives map to are deleted. Stopping and clearing
// the faults also happen when no root could be made.
VirtualPc::~VirtualPc() {
    hosted::StopMachine();
    hosted::ClearInjectedFaults();
    if (root_.empty()) return;
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// Ignores the letter's case and gives an empty string for an unmapped drive, which HostPath
// reports. The casts to unsigned char matter because toupper is undefined for negative values.
std::string VirtualPc::DriveFolder(char letter) const {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const auto& [drive, folder] : machine_.drives)
        if (static_cast<char>(std::toupper(static_cast<unsigned char>(drive))) == letter)
            return folder;
    return {};
}

// Makes the folder on first use; an existing one keeps its contents. Number 2 gives DISK2 under
// the root.
std::string VirtualPc::DisketteFolder(int number) {
    std::string folder = root_ + "/DISK" + std::to_string(number);
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) ADD_FAILURE() << "cannot make " << folder << ": " << failed.message();
    return folder;
}

// Only the mapping of A: changes, so files on the diskette taken out are still there when it is
// inserted again.
void VirtualPc::InsertDiskette(int number) {
    std::string folder = DisketteFolder(number);
    Restart([&](hosted::MachineDescription& machine) {
        for (auto& [drive, hostFolder] : machine.drives)
            if (drive == 'A') hostFolder = folder;
    });
}

std::string VirtualPc::HostPath(std::string_view dosPath) const {
    if (dosPath.size() < 3 || dosPath[1] != ':' || dosPath[2] != '\\') {
        ADD_FAILURE() << "\"" << dosPath << "\" is not a DOS path X:\\...";
        return {};
    }
    std::string folder = DriveFolder(dosPath[0]);
    if (folder.empty()) {
        ADD_FAILURE() << "drive " << dosPath[0] << ": of " << dosPath << " is not mapped";
        return {};
    }
    std::string rest(dosPath.substr(3));
    for (char& c : rest)
        if (c == '\\') c = '/';
    return rest.empty() ? folder : folder + "/" + rest;
}

void VirtualPc::WriteHostFile(const std::string& hostPath, std::string_view contents) {
    std::error_code failed;
    fs::create_directories(fs::path(hostPath).parent_path(), failed);
    std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing flushes the buffer, so the check below also catches a late write error, as well as a
    // failed open.
    file.close();
    if (!file) ADD_FAILURE() << "cannot write " << hostPath;
}

void VirtualPc::WriteFile(std::string_view dosPath, std::string_view contents) {
    std::string host = HostPath(dosPath);
    if (!host.empty()) WriteHostFile(host, contents);
}

std::string VirtualPc::ReadHostFile(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << hostPath;
        return {};
    }
    std::ostringstream contents;
    // An empty file sets the fail bit of contents here, but str() still gives the empty string.
    contents << file.rdbuf();
    return contents.str();
}

std::string VirtualPc::ReadFile(std::string_view dosPath) const {
    std::string host = HostPath(dosPath);
    return host.empty() ? std::string() : ReadHostFile(host);
}

// True for folders as well as files; a host error counts as not there.
bool VirtualPc::Exists(std::string_view dosPath) const {
    std::string host = HostPath(dosPath);
    std::error_code ignored;
    return !host.empty() && fs::exists(host, ignored);
}

void VirtualPc::MakeFolder(std::string_view dosPath) {
    std::string host = HostPath(dosPath);
    std::error_code failed;
    if (!host.empty()) fs::create_directories(host, failed);
    // After a bad path failed is still clear, so HostPath's failure is not reported twice.
    if (failed) ADD_FAILURE() << "cannot make " << host << ": " << failed.message();
}

// Changes are made to machine_ itself, so they add up over later restarts; a null change starts
// the same description again.
bool VirtualPc::Restart(const Setup& change) {
    if (change) change(machine_);
    std::string error;
    started_ = hosted::StartMachine(machine_, &error);
    if (!started_) ADD_FAILURE() << "the virtual PC in " << root_ << " cannot start: " << error;
    return started_;
}

} // namespace test_support
