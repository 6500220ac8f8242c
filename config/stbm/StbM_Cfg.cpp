// The time bases of this ECU.
#include "StbM_Cfg.h"

extern "C" {
const StbM_SynchronizedTimeBase_tst StbM_Cfg_SynchronizedTimeBaseArray_ast[STBM_NUM_TIMEBASES] = {
    // id, counter, sync-loss timeout, clear-leap count, future / past leap thresholds,
    // notification mask and callback, offset reference, Ethernet domain and controller,
    // external counter, global time master, storage, state
    {13u, periodic_1msec_Counter, 0u, 500000000u, 1u, 2u, 0u, 2u, 0u, 0u, nullptr, 0u, FALSE, 0xFFu, FALSE,
     FALSE, NO_STORAGE, SLAVE},
    {0u, periodic_1msec_Counter, 1u, 750000000u, 1u, 0u, 1000000u, 0u, 1000000u, 0u, nullptr, 0u, FALSE, 0xFFu,
     FALSE, FALSE, NO_STORAGE, SLAVE},
    {17u, nullptr, 0u, 500000u, 1u, 0u, 1000000u, 0u, 1000000u, 0u, nullptr, 0u, FALSE, 0xFFu, FALSE, FALSE,
     NO_STORAGE, SLAVE},
};
}
