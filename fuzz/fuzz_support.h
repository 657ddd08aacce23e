// Helpers the fuzz targets share: splitting an input into parts, a work folder that lives
// only while the process runs, and a small virtual PC on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_support {

// Stops the process with a message on standard error, so that the fuzzer records the input
// as a crash and a replay names what went wrong.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool holds, const char* what) {
    if (!holds) Fail(what);
}

// The input cut at its zero bytes into at most `count` parts (the last part keeps any further
// zero bytes); missing parts are empty.
std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count);
// A text as a C caller hands it over: up to its first zero byte.
std::string UpToZero(const std::string& text);

// A folder of its own for this process, made on first use and removed when the process ends
// normally (a crashing input leaves it behind for a look).
const std::string& WorkFolder();

void WriteHostFile(const std::string& path, std::string_view contents);
std::string ReadHostFile(const std::string& path);
bool HostFileExists(const std::string& path);

// Starts a virtual PC whose drive C: is the folder C below the work folder, holding
// C:\WINDOWS and C:\WINDOWS\SYSTEM, with the scripted front end answering every message box
// with OK. Returns the host folder of drive C:.
std::string StartSmallMachine();
// Clears the scripted front end's record of message boxes (which grows with every box shown)
// and answers every box with OK again.
void AnswerMessageBoxesWithOk();

} // namespace fuzz_support
