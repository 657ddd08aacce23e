/*
 * Gives the fuzz targets their files, their input parts and a running virtual PC. The work
 * folder's path is made once and shared: the machine's drive C: is built below it, and an exit
 * handler deletes it. Setup errors end in Fail, which aborts, so exit handlers do not run and the
 * folder stays.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/machine/machine.h"
#include "platform/user.h"

namespace fuzz_support {
namespace {

namespace fs = std::filesystem;

void RemoveWorkFolder() {
    // The error code overload keeps a failed removal from throwing while the process exits.
    std::error_code ignored;
    fs::remove_all(WorkFolder(), ignored);
}

} // namespace

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::vector<std::string> parts(count);
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Once the last part is reached, zero bytes are kept as text: with count 2, "a", 0, "b",
        // 0, "c" gives "a" and "b\0c". A count of 0 is valid only with empty input.
        if (text[i] == '\0' && part + 1 < count) {
            ++part;
            continue;
        }
        parts[part] += text[i];
    }
    return parts;
}

std::string UpToZero(const std::string& text) {
    // Without a zero byte, find gives npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
}

const std::string& WorkFolder() {
    // Never destroyed: the handler that removes the folder at exit still needs its name.
    static const std::string* folder = [] {
        std::string pattern = (fs::temp_directory_path() / "kivo-fuzz-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a work folder in /tmp");
        auto* name = new std::string(pattern);
        std::atexit(RemoveWorkFolder);
        return name;
    }();
    return *folder;
}

void WriteHostFile(const std::string& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing flushes the buffer, so the test below also catches writes that fail late.
    out.close();
    if (!out) Fail("cannot write " + path);
}

std::string ReadHostFile(const std::string& path) {
    // A file that cannot be opened reads as empty, just like an empty one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HostFileExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::string StartSmallMachine() {
    const std::string drive = WorkFolder() + "/C";
    std::error_code failed;
    fs::create_directories(drive + "/WINDOWS/SYSTEM", failed);
    if (failed) Fail("cannot make " + drive + ": " + failed.message());
    hosted::MachineDescription machine;
    machine.drives = {{'C', drive}};
    machine.currentDrive = 'C';
    machine.programFileName = "C:\\SETUP.EXE";
    machine.frontEnd = "scripted";
    std::string error;
    if (!hosted::StartMachine(machine, &error)) Fail("the virtual PC cannot start: " + error);
    AnswerMessageBoxesWithOk();
    return drive;
}

void AnswerMessageBoxesWithOk() {
    hosted::UseScriptedFrontEnd();
    hosted::SetMessageBoxHandler([](const hosted::MessageBoxEvent&) { return win::IDOK; });
}

} // namespace fuzz_support
