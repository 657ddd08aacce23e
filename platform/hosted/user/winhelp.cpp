// WinHelp: the front end shows that the help file was asked for, at which context, and
// whether the file exists.
#include <sys/stat.h>

#include <vector>

#include "platform/hosted/dosfs/host_path.h"
#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/user/window_system.h"

namespace hosted {
namespace {

// Each WinHelp call becomes a HelpEvent that is appended to one process-wide list, written as a
// line to the transcript and handed to the current front end. The list is a function-local static,
// built on first use. HelpRequests returns a reference to that same list, so a caller holding it
// sees later requests arrive and ClearHelpRequests empty it.
std::vector<HelpEvent>& Requests() {
    static std::vector<HelpEvent> requests;
    return requests;
}

bool FileExists(const std::string& dosName) {
    auto host = HostPathOf(dosName, Charset::Ansi);
    struct stat info {};
    // The host path is tested before it is dereferenced, and S_ISREG makes a directory of that
    // name count as no file.
    return host && ::stat(host->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

const std::vector<HelpEvent>& HelpRequests() {
    return Requests();
}
void ClearHelpRequests() {
    Requests().clear();
}

} // namespace hosted

namespace win {

BOOL WinHelp(HWND, const char* helpFile, UINT command, DWORD data) {
    hosted::HelpEvent help{helpFile == nullptr ? "" : helpFile, command, data, false};
    // A null or empty name skips the lookup and leaves fileExists false.
    help.fileExists = !help.file.empty() && hosted::FileExists(help.file);
    hosted::Requests().push_back(help);
    std::string line = "help " + hosted::Quoted(help.file);
    if (command == HELP_CONTEXT)
        line += " at context " + std::to_string(data);
    else if (command == HELP_QUIT)
        line += " closed";
    else
        line += " command " + std::to_string(command);
    if (command != HELP_QUIT) line += help.fileExists ? " (the file exists)" : " (no such file)";
    hosted::RecordEvent(line);
    hosted::CurrentFrontEnd().ShowHelp(help);
    return TRUE;
}

} // namespace win
