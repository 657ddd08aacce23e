#include "setup/integration/program_groups.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/user.h"
#include "setup/integration/progman_commands.h"
#include "setup/shell/script_values.h"
#include "setup/shell/install_log.h"
#include "setup/shell/setup_script.h"
#include "setup/shell/session.h"

namespace setup {

namespace {

std::string DdemlErrorText(win::UINT error) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", error);
    return std::string("DDEML error ") + text;
}

// Sends the command and logs its outcome: a command that must succeed and did not is a
// problem; one that may fail (a ReplaceItem) is an ordinary line either way. False for a
// problem.
bool SendCommand(win::DWORD instance, win::HCONV conversation, const ProgmanCommand& command) {
    const bool carriedOut =
        ExecuteProgmanCommand(conversation, command.text.c_str(), command.timeout);
    // Read (and so reset) also after a success, so that a later failure reports its own cause.
    const win::UINT error = win::DdeGetLastError(instance);
    if (carriedOut || !command.mustSucceed) {
        LogLine("Program Manager " + command.text +
                (carriedOut ? ": carried out" : ": not carried out"));
        return true;
    }
    if (error == win::DMLERR_NOTPROCESSED)
        LogProblem("Program Manager refused " + command.text);
    else if (error == win::DMLERR_EXECACKTIMEOUT)
        LogProblem("Program Manager did not answer " + command.text + " within " +
                   std::to_string(command.timeout) + " ms");
    else
        LogProblem("Program Manager did not carry out " + command.text + " (" +
                   DdemlErrorText(error) + ")");
    return false;
}

// Holds the conversation with Program Manager and sends it the script's commands. False when
// one that must succeed did not; the others are sent all the same.
bool SendGroupsAndIcons(win::DWORD instance, win::HCONV conversation) {
    const ScriptValues script = InstalledScriptValues();
    const int numGroups = ReadRequirements(script).numGroups;
    Session().GroupCount = static_cast<win::SHORT>(numGroups);
    bool allCarriedOut = true;
    ComposeProgmanCommands(numGroups, script, [&](const ProgmanCommand& command) {
        if (!SendCommand(instance, conversation, command)) allCarriedOut = false;
    });
    return allCarriedOut;
}

} // namespace

win::HDDEDATA WIN_CALLBACK DdeClientCallback(win::UINT, win::UINT, win::HCONV, win::HSZ, win::HSZ,
                                             win::HDDEDATA data, win::ULONG_PTR, win::ULONG_PTR) {
    return data;
}

bool ExecuteProgmanCommand(win::HCONV conversation, const char* command, win::DWORD timeout) {
    const std::string_view text = command;
    return win::DdeClientTransaction(command, static_cast<win::DWORD>(text.size() + 1),
                                     conversation, nullptr, win::CF_TEXT, win::XTYP_EXECUTE,
                                     timeout, nullptr) != nullptr;
}

bool CreateProgramGroups(win::HWND owner) {
    win::DWORD instance = 0;
    const win::UINT started =
        win::DdeInitialize(&instance, DdeClientCallback, win::APPCMD_CLIENTONLY, 0);
    if (started != win::DMLERR_NO_ERROR) {
        LogProblem("Program Manager not reached: DDE could not be started (" +
                   DdemlErrorText(started) + "), no group created");
        return false;
    }
    bool done = false;
    const win::HSZ service = win::DdeCreateStringHandle(instance, kProgmanName, win::CP_WINANSI);
    const win::HSZ topic = service != nullptr
                               ? win::DdeCreateStringHandle(instance, kProgmanName, win::CP_WINANSI)
                               : nullptr;
    if (service == nullptr || topic == nullptr) {
        LogProblem(std::string("Program Manager not reached: no DDE string handle for ") +
                   kProgmanName + " (" + DdemlErrorText(win::DdeGetLastError(instance)) +
                   "), no group created");
    } else {
        const win::HCONV conversation = win::DdeConnect(instance, service, topic, nullptr);
        if (conversation == nullptr) {
            LogProblem("Program Manager did not answer: no group created");
            SetupSession& session = Session();
            session.MessageText.assign(kDdeConnectFailedText);
            win::MessageBox(owner, session.MessageText.c_str(), session.Caption.c_str(),
                            win::MB_OK | win::MB_ICONINFORMATION);
        } else {
            done = SendGroupsAndIcons(instance, conversation);
            win::DdeDisconnect(conversation);
        }
    }
    if (topic != nullptr) win::DdeFreeStringHandle(instance, topic);
    if (service != nullptr) win::DdeFreeStringHandle(instance, service);
    win::DdeUninitialize(instance);
    return done;
}

} // namespace setup
