// Case-insensitive lookup of the entries of host directories, with the names of each directory
// kept between lookups, so that looking up many names in one large directory (an installation
// creating thousands of files) costs no scan of the directory per name.
//
// What is kept for a directory is used only while the directory's identity and time stamps
// (device, inode, change and modification times in nanoseconds) are those seen when the names
// were read: any change of its entries by another program makes the next lookup read the
// directory again. Changes that this file system makes itself (create, delete, rename, make
// directory) update the kept names in place, between a stamp taken before the change and one
// taken after it, so that they cost no new scan either. On a host whose directory time stamps
// are coarser than the interval between two changes, a change by another program in the same
// tick as one of ours can stay unseen until the directory changes again; current Linux file
// systems give every change that follows a stamp query a fresh fine-grained time.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace hosted {

// The host name of an entry of the directory that matches name (UTF-8) without regard to case:
// among several, the first in byte order; nullopt when there is none. The exact spelling is not
// tried first here (MatchEntry does that).
// directoryInfo, when given, is what stat says of the directory, as the caller has just had it
// (the lookup of a path has examined every directory on its way).
std::optional<std::string> CaseInsensitiveEntry(const std::string& directoryHostPath,
                                                std::string_view name,
                                                const struct stat* directoryInfo = nullptr);

// A change of a directory's entries by this file system, announced before it is made.
class EntryChange {
  public:
    // directoryInfo, when given, is what stat says of the directory, as the caller has just had
    // it (the lookup of the name that is to change has examined the directory on its way).
    explicit EntryChange(std::string directoryHostPath, const struct stat* directoryInfo = nullptr);
    // After the change succeeded: the entry name was added or removed.
    void Added(const std::string& name);
    void Removed(const std::string& name);

  private:
    std::string directory_;
    bool namesCurrent_; // the kept names were those on disk just before the change
};

// Forgets every kept name (tests; a drive mapped anew).
void ForgetKeptNames();

} // namespace hosted
