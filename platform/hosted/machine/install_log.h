// The installation log's settings moved to kernel/install_log.h, beside the service they
// configure; this name stays until the last includer outside platform/ uses the new one.
#pragma once

#include "platform/hosted/kernel/install_log.h"
