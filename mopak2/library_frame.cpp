// The frame of the MOPAK2 library: what it does at load and unload (nothing of its own).
#include "mopak2.h"

extern "C" MOPAK2_API int MOPAK2_CALL WEP(int) {
    return 1;
}
