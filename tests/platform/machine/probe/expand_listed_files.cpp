// A hosted program for the tests: inside its virtual PC it reads the setup script beside
// itself through the profile functions and expands every packed file the script lists with
// the LZH export of MOPAK2.DLL from the system directory, as the installer does.
//
// Script: [Files] NumFiles=n, File<i>=name on the diskette, Path<i>=full DOS target path.
// Exit code 0 when every file was expanded; otherwise the cause is printed and the code says
// where it failed (3 no script name, 4 no files, 5 library, 6 entry, 7 an expansion).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/hosted/machine/launcher.h"
#include "platform/kernel.h"

namespace {

using LzhEntry = void (*)(const char*, const char*, const char*, std::int32_t*, std::int32_t*,
                          std::int32_t*);

int ExpandListedFiles() {
    char program[256];
    if (win::GetModuleFileName(0, program, sizeof program) == 0) return 3;
    std::string script = program;
    std::size_t exe = script.find(".EXE");
    if (exe == std::string::npos) return 3;
    script = script.substr(0, exe) + ".INI";
    std::string diskette = script.substr(0, script.rfind('\\') + 1);

    int count = static_cast<std::int16_t>(
        win::GetPrivateProfileInt("Files", "NumFiles", 0, script.c_str()));
    if (count <= 0) {
        std::fprintf(stderr, "%s lists no files\n", script.c_str());
        return 4;
    }
    char system[255];
    win::GetSystemDirectory(system, sizeof system);
    std::string library = std::string(system) + "\\MOPAK2.DLL";
    for (int i = 1; i <= count; ++i) {
        char name[15], target[255];
        std::string file = "File" + std::to_string(i), path = "Path" + std::to_string(i);
        win::GetPrivateProfileString("Files", file.c_str(), "", name, sizeof name, script.c_str());
        win::GetPrivateProfileString("Files", path.c_str(), "", target, sizeof target,
                                     script.c_str());
        win::HINSTANCE module = win::LoadLibrary(library.c_str());
        if (module <= 32) {
            std::fprintf(stderr, "LoadLibrary(%s) gave %u\n", library.c_str(),
                         static_cast<unsigned>(module));
            return 5;
        }
        auto lzh = reinterpret_cast<LzhEntry>(win::GetProcAddress(module, "LZH"));
        if (lzh == nullptr) {
            win::FreeLibrary(module);
            std::fprintf(stderr, "%s has no LZH export\n", library.c_str());
            return 6;
        }
        std::int32_t status = 0, sourceSize = 0, targetSize = 0;
        std::string source = diskette + name;
        lzh(source.c_str(), target, "D", &status, &sourceSize, &targetSize);
        win::FreeLibrary(module);
        if (status != -1) {
            std::fprintf(stderr, "expanding %s into %s gave status %d\n", source.c_str(), target,
                         static_cast<int>(status));
            return 7;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return hosted::RunHostedProgram(argc, argv, ExpandListedFiles);
}
