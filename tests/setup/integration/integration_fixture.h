// A virtual PC with the scripted front end and a fresh installer session whose destination is
// C:\KIVO\ and whose script is the installed copy C:\KIVO\SETUP.INI.
#pragma once

#include <string>

#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/progman/program_manager.h"
#include "platform/user.h"
#include "setup/shell/session.h"
#include "tests/support/virtual_pc.h"

namespace integration_fixture {

class InstalledScript : public test_support::VirtualPcTest {
  protected:
    void SetUp() override {
        hosted::UseScriptedFrontEnd();
        hosted::ResetProgramManager();
        setup::CreateSession();
        setup::Session().Caption.assign("Kivo Setup");
        setup::Session().DestDir.assign("C:\\KIVO\\");
        setup::Session().ScriptPath.assign("C:\\KIVO\\SETUP.INI");
        pc.MakeFolder("C:\\KIVO");
    }
    void TearDown() override {
        hosted::SetMessageBoxHandler(nullptr);
        hosted::ResetProgramManager();
        setup::ReleaseSession();
    }
    // Writes the installed script; lines are separated by CR LF as on DOS.
    void Script(const std::string& lines) {
        std::string text;
        for (char c : lines) {
            if (c == '\n') text += '\r';
            text += c;
        }
        pc.WriteFile("C:\\KIVO\\SETUP.INI", text);
    }
};

} // namespace integration_fixture
