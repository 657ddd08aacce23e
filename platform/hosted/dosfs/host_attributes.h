// DOS file attributes on host files.
//
// Read-only is the host's owner write permission (clear: read-only; setting read-only clears
// every write bit, clearing it sets the owner's). Directory is what the host says. Hidden,
// system and archive are kept the way Samba keeps them: in the extended attribute
// user.DOSATTRIB, in its binary form (an attribute text "0x..", a version and the attribute
// word). On a host file system without extended attributes they fall back to the execute
// bits, as Samba's "map archive", "map system" and "map hidden" do: owner execute is archive,
// group execute is system, others' execute is hidden (for files only; a directory needs its
// execute bits and keeps them).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

namespace hosted {

// The DOS attributes of a host file or directory, or the DOS error that prevents reading them.
win::WORD ReadDosAttributes(const std::string& hostPath, win::WORD* attributes);
// The same for a file whose status (stat, links followed) the caller has just had.
win::WORD ReadDosAttributes(const std::string& hostPath, const struct stat& info,
                            win::WORD* attributes);
// Stores the read-only, hidden, system and archive bits of attributes on a host file or
// directory; returns a DOS error code.
win::WORD WriteDosAttributes(const std::string& hostPath, win::WORD attributes);

// The user.DOSATTRIB value that stores attributes, keeping what else an earlier value held
// (version 3, 4 and 5 values keep their version and their other fields; anything else is
// replaced by a new version 3 value).
std::string EncodeDosAttrib(const std::string& previous, std::uint32_t attributes);
// The attribute word of a user.DOSATTRIB value (any version Samba writes), or nothing when the
// value cannot be read or holds no attribute word.
std::optional<std::uint32_t> DecodeDosAttrib(const std::string& value);

// For tests: treat every host file system as one without extended attributes.
void UseModeBitsForAttributes(bool on);

} // namespace hosted
