// The ECU state manager's compile-time configuration: wake-up sources,
// go-down callers and RUN/POST_RUN users.
#include "EcuM_Cfg.h"

extern "C" {

#define ECUM_CFG_SOURCE(bit, hasChannel, channel, timeout) \
  {hasChannel, channel, ECUM_CFG_NO_RESET_REASON, timeout, FALSE, bit}
const EcuM_Cfg_dataWkupSrcStruct_tst EcuM_Cfg_idxWakeupSourcesPC_au32[ECUM_CFG_NUM_WKUP_SOURCES] = {
    ECUM_CFG_SOURCE(0x01u, FALSE, 0u, 0u),
    ECUM_CFG_SOURCE(0x02u, FALSE, 0u, 0u),
    ECUM_CFG_SOURCE(0x04u, FALSE, 0u, 0u),
    ECUM_CFG_SOURCE(0x08u, FALSE, 0u, 0u),
    ECUM_CFG_SOURCE(0x10u, FALSE, 0u, 0u),
    ECUM_CFG_SOURCE(0x20u, TRUE, 3u, 0u),    // CAN transceiver, ComMChannel_CAN0
    ECUM_CFG_SOURCE(0x40u, TRUE, 7u, 300u),  // FlexRay transceiver, ComMChannel_FR
    ECUM_CFG_SOURCE(0x80u, TRUE, 9u, 300u),  // ComMChannel_LIN0
};
#undef ECUM_CFG_SOURCE

const uint16 EcuM_Cfg_idxGoDownValidCallerArr_au16[ECUM_CFG_NUM_GODOWN_CALLERS] = {0u};
const uint16 EcuM_Cfg_flexUsers_au16[ECUM_CFG_NUM_FLEX_USERS] = {0u};

}  // extern "C"
