// The setup program on Windows: the system's start-up code calls WinMain, which runs the
// installer's main routine (it reads no command line) and gives its exit code.
#include "platform/types.h"
#include "setup/shell/startup.h"

extern "C" int WIN_CALLBACK WinMain(win::HINSTANCE /*instance*/, win::HINSTANCE /*previous*/,
                                    char* /*commandLine*/, int /*show*/) {
    return setup::SetupMain();
}
