// A set of setup diskettes as users bring them: folders of files or FAT12 diskette images
// (.img, .ima) in any mix, the setup script on the first, the others named in order or found
// beside the first by their number (DISK2 beside DISK1, disk2.img beside disk1.img).
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "host_files.h"

namespace mopak2_tool {

// Whether an operand of list or test names a set rather than a packed file: a folder, a file
// named SETUP.INI (in any case) or a diskette image (.img, .ima).
bool IsSetOperand(const std::string& operand);

// A file of a diskette, found on the host.
struct DisketteFile {
    std::string path;  // the host path (an image's file in its copy)
    std::string shown; // "diskette 2 (disk2.img): KIVOSHOW.EX_", for messages
    struct stat info {};
};

class DisketteSet {
  public:
    // Finds the script: operand is a SETUP.INI file (or any script file), a diskette folder or
    // an image that holds SETUP.INI; when operand is empty, diskette 1 of given holds it. The
    // diskettes are given in order, diskette 1 first; when none are given, the operand's
    // diskette is the first and the others are found beside it. A failure has the exit code of
    // a script that cannot be found (13) or of an image that cannot be read (14).
    Outcome Open(const std::string& operand, const std::vector<std::string>& given);

    const std::string& ScriptPath() const { return script_; }
    // The script as the user knows it: its path, or "diskette 1 (disk1.img): SETUP.INI".
    const std::string& ScriptShown() const { return scriptShown_; }

    // Where diskette number is (the folder or image given or found; empty when none is) and,
    // when it cannot be used, why (as Folder tells it).
    struct State {
        std::string path;
        bool image = false;
        Outcome problem;
    };
    State StateOf(int number);
    // "diskette 2 (DISK2)" once the diskette is found, else "diskette 2".
    std::string Label(int number);
    // The folder of files of diskette number (an image is copied out the first time). A
    // failure (15: no such diskette, 14: an image that cannot be read) tells the cause only,
    // without the label.
    Outcome Folder(int number, std::string& folder);
    // The file of a DOS name (ANSI; matched level by level without regard to case) on diskette
    // number. A failure names the diskette and the file: 15 or 14 as Folder, 16 when the
    // diskette lacks the file.
    Outcome Find(int number, const std::string& dosName, DisketteFile& file);
    // The name of a file on a diskette as it is shown: "diskette 2 (disk2.img): KIVOSHOW.EX_".
    std::string Shown(int number, const std::string& dosName);

  private:
    struct Disk {
        bool looked = false;
        std::string path;   // the folder or image given or found; empty when there is none
        std::string folder; // its folder of files, once opened
        Outcome failure;    // why it has no folder
    };
    Disk& Look(int number);
    Outcome Unpack(const std::string& image, std::string& folder);
    Outcome Beside(int number, std::string& path) const;

    std::vector<std::string> given_;
    std::string first_; // diskette 1 when none are given: a folder or an image
    std::map<int, Disk> disks_;
    std::map<std::string, std::string> unpacked_; // image -> its folder of files
    std::string script_;
    std::string scriptShown_;
};

} // namespace mopak2_tool
