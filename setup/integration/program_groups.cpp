#include "setup/integration/program_groups.h"

#include <string_view>

#include "platform/user.h"
#include "setup/integration/progman_commands.h"
#include "setup/integration/script_values.h"
#include "setup/shell/install_log.h"
#include "setup/shell/script.h"
#include "setup/shell/session.h"

namespace setup {

namespace {

// Holds the conversation with Program Manager and sends it the script's commands.
void SendGroupsAndIcons(win::HCONV conversation) {
    const int numGroups = ReadScriptInt("Requirements", "NumGroups");
    Session().GroupCount = static_cast<win::SHORT>(numGroups);
    ComposeProgmanCommands(
        numGroups, InstalledScriptValues(), [conversation](const ProgmanCommand& command) {
            ExecuteProgmanCommand(conversation, command.text.c_str(), command.timeout);
        });
}

} // namespace

win::HDDEDATA WIN_CALLBACK DdeClientCallback(win::UINT, win::UINT, win::HCONV, win::HSZ, win::HSZ,
                                             win::HDDEDATA data, win::ULONG_PTR, win::ULONG_PTR) {
    return data;
}

void ExecuteProgmanCommand(win::HCONV conversation, const char* command, win::DWORD timeout) {
    const std::string_view text = command;
    const win::HDDEDATA result =
        win::DdeClientTransaction(command, static_cast<win::DWORD>(text.size() + 1), conversation,
                                  nullptr, win::CF_TEXT, win::XTYP_EXECUTE, timeout, nullptr);
    LogLine("Program Manager " + std::string(text) +
            (result != nullptr ? ": carried out" : ": not carried out"));
}

bool CreateProgramGroups(win::HWND owner) {
    bool done = false;
    win::DWORD instance = 0;
    if (win::DdeInitialize(&instance, DdeClientCallback, win::APPCMD_CLIENTONLY, 0) !=
        win::DMLERR_NO_ERROR)
        return false;
    const win::HSZ service = win::DdeCreateStringHandle(instance, kProgmanName, win::CP_WINANSI);
    const win::HSZ topic = service != nullptr
                               ? win::DdeCreateStringHandle(instance, kProgmanName, win::CP_WINANSI)
                               : nullptr;
    if (service != nullptr && topic != nullptr) {
        const win::HCONV conversation = win::DdeConnect(instance, service, topic, nullptr);
        if (conversation == nullptr) {
            LogLine("Program Manager: no conversation, no group created");
            SetupSession& session = Session();
            session.MessageText.assign(kDdeConnectFailedText);
            win::MessageBox(owner, session.MessageText.c_str(), session.Caption.c_str(),
                            win::MB_OK | win::MB_ICONINFORMATION);
        } else {
            SendGroupsAndIcons(conversation);
            win::DdeDisconnect(conversation);
            done = true;
        }
    }
    if (topic != nullptr) win::DdeFreeStringHandle(instance, topic);
    if (service != nullptr) win::DdeFreeStringHandle(instance, service);
    win::DdeUninitialize(instance);
    return done;
}

} // namespace setup
