// This ECU's LIN driver configuration: one controller at 19200 bit/s on
// virtual controller 0.
#include "Lin.h"

namespace {
const Lin_ControllerConfigType kControllers[1] = {
    {0, 19200, FALSE, 1u, 0u, 0u, 0u, 0u},
};
}  // namespace

extern "C" const Lin_ConfigType Lin_ConfigData = {1u, kControllers, 0u};
