// The frame of the MOPAK2 library: what it does at load and unload (nothing of its own).
#include "mopak2.h"

extern "C" MOPAK2_API int WEP(int) { return 1; }
