// The fixture of the profile file tests: a virtual PC (tests/support/virtual_pc.h) named pc,
// whose drives A: and C: hold the test's files and whose Windows directory is C:\WINDOWS.
// A Windows build takes tests/win32/profile_fixture.h instead: the same members over the drives
// that the test run maps in the Wine prefix, and the system's own Windows directory.
#pragma once

#ifdef _WIN32
#include "tests/win32/profile_fixture.h"
#else

#include <sys/stat.h>

#include <string>

#include "tests/support/virtual_pc.h"

namespace profile_test {

class ProfileFiles : public test_support::VirtualPcTest {
  protected:
    // The name a test passes to the profile functions: here the virtual PC's own.
    static const char* Dos(const char* name) { return name; }
    // Makes a file read-only as its owner would on the host: no write permission.
    void MakeReadOnly(const char* dosPath) {
        ASSERT_EQ(::chmod(pc.HostPath(dosPath).c_str(), 0444), 0) << dosPath;
    }
};

} // namespace profile_test

#endif
