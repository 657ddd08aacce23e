#include "setup/integration/progman_commands.h"

#include "setup/shell/setup_script.h"

namespace setup {

void ComposeProgmanCommands(int numGroups, const ScriptValues& script,
                            const std::function<void(const ProgmanCommand&)>& send) {
    std::string lastGroupCaption;
    bool lastGroupCreated = false; // a CreateGroup went out for the group read last
    for (int number = 1; number <= numGroups; ++number) {
        const ScriptGroup group = ReadGroup(script, number);
        lastGroupCaption = group.caption;
        lastGroupCreated = false;
        if (!GroupHasItems(group)) continue;
        for (int item = 1; item <= group.numIcons; ++item) {
            send({"[CreateGroup(" + group.caption + "," + group.file + ")]", kProgmanTimeout});
            lastGroupCreated = true;
            const ScriptIcon icon = ReadIcon(script, item);
            if (!IconIsAdded(icon)) continue;
            const std::string commandLine = script.expand(icon.commandLine);
            const std::string iconFile = script.expand(icon.iconFile);
            send({"[ReplaceItem(" + icon.caption + ")]", kProgmanTimeout, false});
            send({"[AddItem(" + commandLine + "," + icon.caption + "," + iconFile + "," +
                      icon.iconNum + ")]",
                  kProgmanTimeout});
            send({"[ShowGroup(" + group.caption + ",1)]", kShowGroupPerIconTimeout});
        }
    }
    send({"[ShowGroup(" + lastGroupCaption + ",1)]", kProgmanTimeout, lastGroupCreated});
}

} // namespace setup
