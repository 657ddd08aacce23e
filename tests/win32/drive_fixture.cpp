// The part of the Windows drive fixture that needs the system's own header, kept out of the
// tests, whose names the header's macros would replace.
#include "tests/win32/drive_fixture.h"

#include <windows.h>

namespace dosfs_test {

bool DriveTest::ClearAttributes(const std::string& path) {
    return ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

} // namespace dosfs_test
