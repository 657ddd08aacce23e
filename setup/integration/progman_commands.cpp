#include "setup/integration/progman_commands.h"

namespace setup {

namespace {

constexpr int kValueCapacity = 254;
constexpr int kIconNumCapacity = 4;

} // namespace

void ComposeProgmanCommands(int numGroups, const ScriptValues& script,
                            const std::function<void(const ProgmanCommand&)>& send) {
    std::string lastGroupCaption;
    bool lastGroupCreated = false; // a CreateGroup went out for the group read last
    for (int group = 1; group <= numGroups; ++group) {
        const std::string groupSection = "Group" + std::to_string(group);
        const std::string groupCaption = script.text(groupSection, "GroupCaption", kValueCapacity);
        lastGroupCaption = groupCaption;
        lastGroupCreated = false;
        if (groupCaption.empty()) continue;
        const std::string groupFile = script.text(groupSection, "GroupFile", kValueCapacity);
        if (groupFile.empty()) continue;
        const int numIcons = script.number(groupSection, "NumIcons");
        for (int icon = 1; icon <= numIcons; ++icon) {
            send({"[CreateGroup(" + groupCaption + "," + groupFile + ")]", kProgmanTimeout});
            lastGroupCreated = true;
            const std::string iconSection = "Icon" + std::to_string(icon);
            const std::string caption = script.text(iconSection, "Caption", kValueCapacity);
            if (caption.empty()) continue;
            std::string commandLine = script.text(iconSection, "CommandLine", kValueCapacity);
            if (commandLine.empty()) continue;
            commandLine = script.expand(commandLine);
            const std::string iconFile =
                script.expand(script.text(iconSection, "IconFile", kValueCapacity));
            const std::string iconNum = script.text(iconSection, "IconNum", kIconNumCapacity);
            send({"[ReplaceItem(" + caption + ")]", kProgmanTimeout, false});
            send({"[AddItem(" + commandLine + "," + caption + "," + iconFile + "," + iconNum + ")]",
                  kProgmanTimeout});
            send({"[ShowGroup(" + groupCaption + ",1)]", kShowGroupPerIconTimeout});
        }
    }
    send({"[ShowGroup(" + lastGroupCaption + ",1)]", kProgmanTimeout, lastGroupCreated});
}

} // namespace setup
