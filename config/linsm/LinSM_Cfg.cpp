// This ECU's LIN state manager configuration: network 9 with schedules 0 to
// 10, a confirmation timeout of 50 main-function calls and no sleep support.
#include "LinSM.h"

namespace {
const LinSm_SchdTableCfgType kSchedules[11] = {{0u}, {1u}, {2u}, {3u}, {4u}, {5u},
                                               {6u}, {7u}, {8u}, {9u}, {10u}};
}  // namespace

extern "C" {

const LinSm_ChnlCfgType LinSm_Chnl_acs[1] = {
    {kSchedules, LINTRCV_TRCV_MODE_SLEEP, 50u, 9u, 11u, 0u},
};
const uint8 LinSm_NoOfChannels_u8 = 1u;
const LinSM_ConfigType LinSM_Config = {0u};

uint8 LinSM_GlobalToLocalMappingSwitch(NetworkHandleType channel) { return channel == 9u ? 0u : 0xFFu; }
uint8 LinSM_Configure_ValidChannels(NetworkHandleType channel) { return channel == 9u ? 1u : 0u; }

}  // extern "C"
