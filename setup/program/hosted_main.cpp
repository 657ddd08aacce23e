// The setup program on the hosted platform: the launcher builds the virtual PC from its options
// (drives, directories, front end; see --help) and runs the installer's main routine, which
// reads no command line of its own.
//
// Besides the launcher's options this program takes the set of diskettes for drive A:
// "--diskette DIR", once per diskette in order. The first is in the drive at the start; the
// front end changes the diskette when the installation asks for another (the console with F5,
// an answers file with "answer ok diskette N").
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosted/diskettes.h"
#include "platform/hosted/launcher.h"
#include "setup/shell/startup.h"

namespace {

std::vector<std::string> diskettes;

int RunWithDiskettes() {
    if (!diskettes.empty()) {
        std::string error;
        if (!hosted::SetDiskettes(diskettes, &error)) {
            std::fprintf(stderr, "setup: %s\n", error.c_str());
            return 2;
        }
    }
    return setup::SetupMain();
}

std::string Absolute(const std::string& folder) {
    std::error_code failed;
    std::filesystem::path path = std::filesystem::absolute(folder, failed);
    return failed ? folder : path.lexically_normal().string();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> launcherArguments = {argv[0]};
    bool programGiven = false;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--diskette") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "setup: --diskette needs a folder\n");
                return 2;
            }
            diskettes.push_back(Absolute(argv[++i]));
            continue;
        }
        if (argument.rfind("--diskette=", 0) == 0) {
            diskettes.push_back(Absolute(std::string(argument.substr(11))));
            continue;
        }
        if (argument == "--program" || argument.rfind("--program=", 0) == 0) programGiven = true;
        if (argument == "--help" || argument == "-h") help = true;
        launcherArguments.push_back(argv[i]);
    }
    // The program is started from the first diskette.
    std::string program = "--program=A:\\SETUP.EXE";
    if (!diskettes.empty() && !programGiven) launcherArguments.push_back(program.data());

    const int exitCode = hosted::RunHostedProgram(static_cast<int>(launcherArguments.size()),
                                                  launcherArguments.data(), RunWithDiskettes);
    if (help)
        std::printf("\nThe setup program also takes:\n"
                    "  --diskette DIR       a diskette for drive A: (repeatable, in order; the\n"
                    "                       first is in the drive at the start, and the front\n"
                    "                       end changes it when setup asks for another)\n");
    return exitCode;
}
