// The two ends of a run that works on byte streams rather than on files: the parallel packer
// and the expansion to nowhere read from a PackSource, and the packer writes to a PackTarget.
#pragma once

#include <cstdint>

namespace lzh {

// The source of a run.
class PackSource {
  public:
    // Reads up to count bytes into bytes: gives how many were read, 0 once the source is used
    // up, a negative number when the read failed.
    virtual std::int32_t Read(std::uint8_t* bytes, std::int32_t count) = 0;

  protected:
    ~PackSource() = default;
};

// The target of a packing run.
class PackTarget {
  public:
    // Writes count bytes; gives how many were written (fewer is a failure).
    virtual std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) = 0;

  protected:
    ~PackTarget() = default;
};

} // namespace lzh
