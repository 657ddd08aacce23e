// A host string factory for tests: keeps every string it is given and hands out its number.
#pragma once

#include <string>
#include <vector>

#include "mopak2.h"

namespace fileutil_test {

class RecordedStrings {
  public:
    RecordedStrings() { previous_ = MOPAK2_SetHostStringFactory(&Make); }
    ~RecordedStrings() {
        MOPAK2_SetHostStringFactory(previous_);
        Strings().clear();
    }
    RecordedStrings(const RecordedStrings&) = delete;
    RecordedStrings& operator=(const RecordedStrings&) = delete;

    // The text of a handle that an export returned ("<no string>" for 0 or an unknown one).
    static std::string Text(HostString handle) {
        if (handle == 0 || handle > Strings().size()) return "<no string>";
        return Strings()[handle - 1];
    }

  private:
    static std::vector<std::string>& Strings() {
        static std::vector<std::string> strings;
        return strings;
    }
    static HostString Make(const char* chars, uint16_t length) {
        Strings().emplace_back(chars, length);
        return static_cast<HostString>(Strings().size());
    }
    HostStringFactory previous_ = nullptr;
};

} // namespace fileutil_test
