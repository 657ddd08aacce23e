// The setup program on the hosted platform: the launcher builds the virtual PC from its options
// (drives, diskettes, directories, front end; see --help) and runs the installer's main
// routine, which reads no command line of its own.
#include "platform/hosted/machine/launcher.h"
#include "setup/shell/setup_dialog.h"
#include "setup/shell/startup.h"

int main(int argc, char** argv) {
    hosted::HostedProgram program;
    program.main = setup::SetupMain;
    program.fileOnDriveA = "SETUP.INI";
    program.destinationField = setup::kDestinationField;
    program.startButton = setup::kStartButton;
    program.fileField = setup::kCurrentFileField;
    program.exitCodesHelp = setup::ExitCodesHelp();
    program.version = KIVO_SETUP_VERSION;
    return hosted::RunHostedProgram(argc, argv, program);
}
