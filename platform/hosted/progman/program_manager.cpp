// The built-in Program Manager: the DDE server "PROGMAN" and its execute commands.
//
// Callers (installers) rely on:
// - CreateGroup(name[,groupfile]) creating the group, or making it the active group when a
//   group of that name (letters compared without case) exists; the group file argument is then
//   not looked at. A group file named without a path goes to the Windows directory; without the
//   argument the name is made from the group's name (its first eight letters and digits).
// - ReplaceItem(name) deleting that item of the active group and making the next AddItem take
//   its place; it fails when the active group has no such item.
// - AddItem(cmdline[,name[,iconpath[,iconindex[,x,y[,defdir[,hotkey[,minimize]]]]]]]) adding an
//   item to the active group (at most 50 per group). Without a name the item is called after
//   the program's file name without extension. The position x,y is checked but not kept: items
//   keep their order instead.
// - ShowGroup(name,command) with a command from 1 to 8; 1, 2, 3 and 5 make the group active.
// Several commands may stand in one execute string; they are carried out in order up to the
// first that fails, and the execute is acknowledged only when all of them were carried out.
// A command that fails leaves the groups as they were. Every command is recorded as received.
//
// Where the host differs: no window shows the groups; the groups live only in their files and
// are read again for every command, so what a command sees is always what is on disk.
#include "platform/hosted/progman/program_manager.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "platform/hosted/ddeml/dde_servers.h"
#include "platform/hosted/progman/progman_commands.h"
#include "platform/hosted/progman/progman_groups.h"
#include "platform/shared/ascii_text.h"

namespace hosted {

namespace {

struct PendingReplace {
    std::string groupFile; // folded
    std::size_t position = 0;
};

struct ProgramManagerState {
    bool running = true;
    bool refusing = false;
    std::string activeGroupFile; // folded; empty: no active group
    std::optional<PendingReplace> pendingReplace;
    win::DWORD responseTime = 0;
    std::vector<ProgramManagerCommand> record;
    std::function<void(const ProgramManagerCommand&)> listener;
};

ProgramManagerState& State() {
    static ProgramManagerState state;
    return state;
}

// A decimal number as Program Manager takes its integer arguments: an optional sign and digits
// that fit a 16-bit word.
std::optional<int> IntegerArgument(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // One sign only: "+-5" is no number.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int value = 0;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || stop != text.data() + text.size())
        return std::nullopt;
    if (value < -32768 || value > 65535) return std::nullopt;
    return value;
}

// An optional integer argument: absent or empty gives the default, anything but a number fails.
bool OptionalInteger(const std::vector<std::string>& arguments, std::size_t index,
                     std::optional<int>& value) {
    if (index >= arguments.size() || arguments[index].empty()) return true;
    value = IntegerArgument(arguments[index]);
    return value.has_value();
}

ProgmanGroup* GroupNamed(std::vector<ProgmanGroup>& groups, std::string_view name) {
    for (ProgmanGroup& group : groups)
        if (shared::SameAsciiText(group.name, name)) return &group;
    return nullptr;
}

ProgmanGroup* GroupInFile(std::vector<ProgmanGroup>& groups, std::string_view file) {
    for (ProgmanGroup& group : groups)
        if (shared::SameAsciiText(group.file, file)) return &group;
    return nullptr;
}

ProgmanGroup* ActiveGroup(std::vector<ProgmanGroup>& groups) {
    if (State().activeGroupFile.empty()) return nullptr;
    return GroupInFile(groups, State().activeGroupFile);
}

bool HasPath(std::string_view file) {
    return file.find_first_of("\\/:") != std::string_view::npos;
}

bool FileExists(const std::string& path) {
    return ReadWholeFile(path).has_value();
}

// A group file name made from the group's name: its first eight letters and digits in
// capitals, then a number in place of the last characters while the name is taken.
std::string DefaultGroupFile(std::string_view groupName, std::vector<ProgmanGroup>& groups) {
    std::string base;
    for (char c : groupName) {
        if (base.size() == 8) break;
        bool digit = c >= '0' && c <= '9';
        bool letter = shared::IsAsciiLetter(c);
        if (digit || letter) base.push_back(c);
    }
    base = base.empty() ? "GROUP" : shared::AsciiUpper(base);
    for (int n = 0; n < 100; ++n) {
        std::string stem = base;
        if (n > 0) {
            std::string number = std::to_string(n);
            stem = base.substr(0, std::min(base.size(), 8 - number.size())) + number;
        }
        std::string file = InWindowsDirectory(stem + ".GRP");
        if (GroupInFile(groups, file) == nullptr && !FileExists(file)) return file;
    }
    return {};
}

bool CreateGroup(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.size() > 2 || arguments[0].empty()) return false;
    const std::string& name = arguments[0];
    std::vector<ProgmanGroup> groups = LoadGroups();
    if (ProgmanGroup* existing = GroupNamed(groups, name)) {
        State().activeGroupFile = shared::AsciiUpper(existing->file);
        return true;
    }
    std::string file;
    if (arguments.size() == 2 && !arguments[1].empty())
        file = HasPath(arguments[1]) ? arguments[1] : InWindowsDirectory(arguments[1]);
    else
        file = DefaultGroupFile(name, groups);
    // A file that holds another group is not taken over.
    if (file.empty() || GroupInFile(groups, file) != nullptr) return false;

    // The slot that lists this file already (its group file was lost), else the first free one.
    std::vector<std::string> listed = ListedGroupFiles();
    int slot = 0;
    for (std::size_t i = 0; i < listed.size() && slot == 0; ++i)
        if (shared::SameAsciiText(listed[i], file)) slot = static_cast<int>(i + 1);
    for (std::size_t i = 0; i < listed.size() && slot == 0; ++i)
        if (listed[i].empty()) slot = static_cast<int>(i + 1);
    if (slot == 0) return false;

    ProgmanGroup group;
    group.slot = slot;
    group.file = file;
    group.name = name;
    const bool fileExisted = FileExists(file);
    if (!SaveGroupFile(group)) return false;
    if (!ListGroupFile(slot, file)) {
        // Unlisted, the group does not exist; a group file made for it alone goes again.
        if (!fileExisted) DeleteWholeFile(file);
        return false;
    }
    State().activeGroupFile = shared::AsciiUpper(file);
    return true;
}

bool ReplaceItem(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1 || arguments[0].empty()) return false;
    std::vector<ProgmanGroup> groups = LoadGroups();
    ProgmanGroup* group = ActiveGroup(groups);
    if (group == nullptr) return false;
    auto& items = group->items;
    auto item = std::find_if(items.begin(), items.end(), [&](const ProgmanItem& candidate) {
        return shared::SameAsciiText(candidate.name, arguments[0]);
    });
    if (item == items.end()) return false;
    std::size_t position = static_cast<std::size_t>(item - items.begin());
    items.erase(item);
    if (!SaveGroupFile(*group)) return false;
    State().pendingReplace = PendingReplace{shared::AsciiUpper(group->file), position};
    return true;
}

// The program's file name without its extension: "C:\KIVO\EDIT.EXE /X" gives "EDIT".
std::string ProgramTitle(std::string_view commandLine) {
    std::string_view program = commandLine.substr(0, commandLine.find(' '));
    std::size_t slash = program.find_last_of("\\/:");
    if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
    return std::string(program.substr(0, program.find('.')));
}

bool AddItem(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.size() > 9 || arguments[0].empty()) return false;
    ProgmanItem item;
    item.command = arguments[0];
    item.name =
        arguments.size() > 1 && !arguments[1].empty() ? arguments[1] : ProgramTitle(item.command);
    if (arguments.size() > 2) item.iconPath = arguments[2];
    std::optional<int> iconIndex, x, y, hotKey, minimize;
    if (!OptionalInteger(arguments, 3, iconIndex) || !OptionalInteger(arguments, 4, x) ||
        !OptionalInteger(arguments, 5, y) || !OptionalInteger(arguments, 7, hotKey) ||
        !OptionalInteger(arguments, 8, minimize))
        return false;
    item.iconIndex = iconIndex.value_or(0);
    if (arguments.size() > 6) item.defaultDirectory = arguments[6];
    item.hotKey = hotKey;
    if (minimize) item.minimize = *minimize != 0;

    std::vector<ProgmanGroup> groups = LoadGroups();
    ProgmanGroup* group = ActiveGroup(groups);
    if (group == nullptr || group->items.size() >= kMaxProgmanItems) return false;
    std::size_t position = group->items.size();
    const std::optional<PendingReplace>& pending = State().pendingReplace;
    if (pending && pending->groupFile == shared::AsciiUpper(group->file))
        position = std::min(pending->position, group->items.size());
    group->items.insert(group->items.begin() + static_cast<std::ptrdiff_t>(position), item);
    if (!SaveGroupFile(*group)) return false;
    State().pendingReplace.reset();
    return true;
}

bool ShowGroup(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) return false;
    std::optional<int> command = IntegerArgument(arguments[1]);
    if (!command || *command < 1 || *command > 8) return false;
    std::vector<ProgmanGroup> groups = LoadGroups();
    ProgmanGroup* group = GroupNamed(groups, arguments[0]);
    if (group == nullptr) return false;
    group->showCommand = *command;
    if (!SaveGroupFile(*group)) return false;
    if (*command == 1 || *command == 2 || *command == 3 || *command == 5)
        State().activeGroupFile = shared::AsciiUpper(group->file);
    return true;
}

bool CarryOut(const ProgmanCommand& command) {
    std::string name = shared::AsciiUpper(command.name);
    if (name == "CREATEGROUP") return CreateGroup(command.arguments);
    if (name == "REPLACEITEM") return ReplaceItem(command.arguments);
    if (name == "ADDITEM") return AddItem(command.arguments);
    if (name == "SHOWGROUP") return ShowGroup(command.arguments);
    return false;
}

void Record(std::string_view text, bool carriedOut) {
    ProgramManagerState& state = State();
    state.record.push_back(ProgramManagerCommand{std::string(text), carriedOut});
    if (state.listener) state.listener(state.record.back());
}

bool Answers(std::string_view topic) {
    return State().running && (topic.empty() || shared::SameAsciiText(topic, "PROGMAN"));
}

DdeExecuteReply Execute(std::string_view commands) {
    bool failed = !State().running || State().refusing;
    bool any = false;
    std::size_t position = 0;
    for (;;) {
        std::size_t start = 0;
        ProgmanCommand command;
        ProgmanParse step = ReadProgmanCommand(commands, position, start, command);
        if (step == ProgmanParse::End) break;
        if (step == ProgmanParse::Malformed) {
            Record(commands.substr(start), false);
            return DdeExecuteReply::Refused;
        }
        any = true;
        // After a failure the remaining commands are received but not carried out.
        bool done = !failed && CarryOut(command);
        failed = failed || !done;
        Record(commands.substr(start, position - start), done);
    }
    if (!any) Record(commands, false);
    return any && !failed ? DdeExecuteReply::Accepted : DdeExecuteReply::Refused;
}

win::DWORD ResponseTime() {
    return State().responseTime;
}

} // namespace

const BuiltInDdeServer& ProgramManagerDdeServer() {
    static const BuiltInDdeServer server{"PROGMAN", Answers, Execute, ResponseTime};
    return server;
}

void SetProgramManagerRunning(bool running) {
    ProgramManagerState& state = State();
    if (state.running == running) return;
    state.running = running;
    state.activeGroupFile.clear();
    state.pendingReplace.reset();
    if (!running) EndConversationsWith(ProgramManagerDdeServer());
}

bool ProgramManagerRunning() {
    return State().running;
}

const std::vector<ProgramManagerCommand>& ProgramManagerCommands() {
    return State().record;
}

void ClearProgramManagerCommands() {
    State().record.clear();
}

void SetProgramManagerListener(std::function<void(const ProgramManagerCommand&)> listener) {
    State().listener = std::move(listener);
}

void SetProgramManagerRefusesCommands(bool refusing) {
    State().refusing = refusing;
}

void SetProgramManagerResponseTime(win::DWORD milliseconds) {
    State().responseTime = milliseconds;
}

void ResetProgramManager() {
    SetProgramManagerRunning(true);
    State() = ProgramManagerState{};
}

} // namespace hosted
