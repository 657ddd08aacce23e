// A virtual PC ready for an installation: diskettes in A:, the destination C:\KIVO made (as the
// setup dialog makes it before Start), a fresh installer session pointing at the script on the
// first diskette, and a scripted user who answers Yes to questions and OK to everything else.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/hosted/progman/program_manager.h"
#include "platform/hosted/user/system_parameters.h"
#include "platform/user.h"
#include "setup/install/install_driver.h"
#include "setup/shell/session.h"
#include "tests/support/virtual_pc.h"

namespace install_fixture {

// Text with DOS line ends.
inline std::string Dos(const std::string& lines) {
    std::string text;
    for (char c : lines) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

class Installation : public test_support::VirtualPcTest {
  protected:
    void SetUp() override {
        FreshFrontEnd();
        hosted::ResetProgramManager();
        hosted::ResetScreenSaverSettings();
        pc.MakeFolder("C:\\KIVO");
    }
    // A scripted front end with an empty record, answering through `answer`.
    void FreshFrontEnd() {
        hosted::UseScriptedFrontEnd();
        hosted::SetMessageBoxHandler([this](const hosted::MessageBoxEvent& box) {
            if (answer) return answer(box);
            return (box.type & 0x0F) == win::MB_YESNO ? win::IDYES : win::IDOK;
        });
    }
    void TearDown() override {
        hosted::SetMessageBoxHandler(nullptr);
        hosted::ResetProgramManager();
        setup::ReleaseSession();
    }

    // Puts a file on diskette n.
    void Disk(int n, const std::string& name, const std::string& contents) {
        test_support::VirtualPc::WriteHostFile(pc.DisketteFolder(n) + "/" + name, contents);
    }
    void Script(const std::string& lines) { Disk(1, "SETUP.INI", Dos(lines)); }

    // Starts the session as the program and its dialog leave it at Start, then installs.
    void Install() {
        setup::CreateSession();
        setup::SetupSession& session = setup::Session();
        session.Caption.assign("Kivo Setup");
        session.ScriptPath.assign("A:\\SETUP.INI");
        session.SourceDir.assign("A:");
        session.DestDir.assign("C:\\KIVO");
        setup::RunInstall(nullptr);
    }

    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const hosted::MessageBoxEvent& box : hosted::MessageBoxesShown())
            texts.push_back(box.text);
        return texts;
    }
    static std::vector<std::string> ProgmanReceived() {
        std::vector<std::string> texts;
        for (const hosted::ProgramManagerCommand& command : hosted::ProgramManagerCommands())
            texts.push_back(command.text);
        return texts;
    }
    std::string Read(const std::string& dosPath) const {
        return pc.Exists(dosPath) ? pc.ReadFile(dosPath) : std::string("<missing>");
    }

    // Decides the message boxes when set; else Yes to questions and OK to the rest.
    std::function<int(const hosted::MessageBoxEvent&)> answer;
};

} // namespace install_fixture
