/*
 * Turns the numbered sections and keys of a setup script into records, and holds the rules by
 * which a record counts as usable. The values come only through the ScriptValues passed in, so the
 * same rules serve whatever script stands behind it. ReadFileEntry and ReadIniValues judge while
 * they read; ReadGroup and ReadIcon return what they find, and GroupHasItems and IconIsAdded judge
 * it afterwards.
 */
#include "setup/shell/setup_script.h"

#include "setup/shell/script.h"

namespace setup {

ScriptRequirements ReadRequirements(const ScriptValues& script) {
    ScriptRequirements requirements;
    requirements.caption = script.text("Requirements", "Caption", kCaptionCapacity);
    if (requirements.caption.empty()) requirements.caption = kDefaultCaption;
    requirements.defaultPath = script.text("Requirements", "DefaultPath", kDefaultPathCapacity);
    if (requirements.defaultPath.empty()) requirements.defaultPath = kDefaultDestination;
    // Eleven characters just hold -2147483648. A longer text is cut before it is converted:
    // 123456789012 becomes 12345678901, which is out of range and gives 0.
    requirements.totalSize =
        ScriptTextToLong(script.text("Requirements", "TotalSize", kTotalSizeCapacity));
    requirements.numFiles = script.number("Requirements", "NumFiles");
    requirements.numGroups = script.number("Requirements", "NumGroups");
    requirements.numIni = script.number("Requirements", "NumINI");
    return requirements;
}

bool HasRequirements(const ScriptValues& script) {
    // Calling an unset function would throw, so a ScriptValues without one counts as having no
    // such section.
    return script.hasSection && script.hasSection("Requirements");
}

FileEntrySkip ReadFileEntry(const ScriptValues& script, int number, ScriptFileEntry& entry) {
    const std::string n = std::to_string(number);
    // Clears what an earlier entry left, since the reading may stop before every field is set.
    entry = ScriptFileEntry{};
    entry.name = script.text("Files", "File" + n, kFileNameCapacity);
    if (entry.name.empty()) return FileEntrySkip::NoName;
    entry.target = script.text("Files", "Path" + n, kTargetPathCapacity);
    if (entry.target.empty()) return FileEntrySkip::NoTarget;
    entry.disk = script.number("Files", "Disk" + n);
    if (entry.disk <= 0) return FileEntrySkip::NoDiskette;
    return FileEntrySkip::None;
}

ScriptGroup ReadGroup(const ScriptValues& script, int number) {
    const std::string section = "Group" + std::to_string(number);
    ScriptGroup group;
    group.caption = script.text(section, "GroupCaption", kGroupValueCapacity);
    group.file = script.text(section, "GroupFile", kGroupValueCapacity);
    group.numIcons = script.number(section, "NumIcons");
    return group;
}

ScriptIcon ReadIcon(const ScriptValues& script, int number) {
    const std::string section = "Icon" + std::to_string(number);
    ScriptIcon icon;
    icon.caption = script.text(section, "Caption", kGroupValueCapacity);
    icon.commandLine = script.text(section, "CommandLine", kGroupValueCapacity);
    icon.startupDir = script.text(section, "StartupDir", kGroupValueCapacity);
    icon.iconFile = script.text(section, "IconFile", kGroupValueCapacity);
    // Read as text and cut, not converted: 12345 becomes 1234.
    icon.iconNum = script.text(section, "IconNum", kIconNumCapacity);
    return icon;
}

bool GroupHasItems(const ScriptGroup& group) {
    return !group.caption.empty() && !group.file.empty() && group.numIcons >= 1;
}

bool IconIsAdded(const ScriptIcon& icon) {
    return !icon.caption.empty() && !icon.commandLine.empty();
}

bool ReadIniValues(const ScriptValues& script, int number, ScriptIniValues& values) {
    const std::string section = "INI" + std::to_string(number);
    values = ScriptIniValues{};
    values.file = script.text(section, "INIFile", kIniValueCapacity);
    if (values.file.empty()) return false;
    values.section = script.text(section, "AppName", kIniValueCapacity);
    if (values.section.empty()) return false;
    values.key = script.text(section, "KeyName", kIniValueCapacity);
    if (values.key.empty()) return false;
    values.value = script.text(section, "Entry", kIniValueCapacity);
    // Only true vouches for the record; after false, the fields read before the gap are still
    // filled.
    return !values.value.empty();
}

} // namespace setup
