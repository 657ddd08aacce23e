// An owner for an open file handle: the handle is closed with _lclose when its owner goes, on
// every path out of the code that opened it.
#pragma once

#include <utility>

#include "platform/file.h"

namespace win {

class FileHandle {
  public:
    FileHandle() = default;
    explicit FileHandle(HFILE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, HFILE_ERROR)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, HFILE_ERROR);
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HFILE Handle() const { return handle_; }
    bool IsOpen() const { return handle_ != HFILE_ERROR; }
    // The place for a service that hands back a new handle through a pointer (DosOpen,
    // DosCreate); a handle held before is closed first.
    HFILE* Receive() {
        Close();
        return &handle_;
    }
    // Closes the handle now: what _lclose gives (0, or HFILE_ERROR when the close fails, which
    // for a file written to can mean that its last bytes were not written); 0 when none is open.
    HFILE Close() {
        if (handle_ == HFILE_ERROR) return 0;
        return _lclose(std::exchange(handle_, HFILE_ERROR));
    }

  private:
    HFILE handle_ = HFILE_ERROR;
};

} // namespace win
