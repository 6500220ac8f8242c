// The job list of this ECU's cluster: two jobs per cycle, the even one at
// macrotick 0 for the static segment, the odd one at macrotick 4030 for the
// dynamic segment. The frame lists follow the frames' cycle filters; each
// list is processed in the order given.
#include "FrIf_Cfg.h"

namespace {

#define END FRIF_JOB_LIST_END
// Static segment, by cycle mod 8 (cycles 0 and 4 share the mod-4 list).
constexpr uint8 kTxStatic0[] = {6, 7, 9, 12, 8, 18, 19, 1, 4, 5, 3, 2, 0, 16, 11, END};
constexpr uint8 kRxStatic0[] = {41, 33, 39, 40, 24, 38, 27, 23, 25, 28, 37, END};
constexpr uint8 kTxStatic1[] = {6, 7, 9, 12, 8, 18, 19, 3, 2, 0, 13, 10, END};
constexpr uint8 kRxStatic1[] = {41, 24, 38, 27, 23, 26, 36, 32, END};
constexpr uint8 kTxStatic2[] = {6, 7, 9, 12, 8, 18, 19, 1, 4, 5, 3, 2, 0, 11, 17, END};
constexpr uint8 kRxStatic2[] = {41, 33, 39, 40, 24, 38, 27, 23, 34, 25, 31, END};
constexpr uint8 kTxStatic3[] = {6, 7, 9, 12, 8, 18, 19, 3, 2, 0, 14, 10, END};
constexpr uint8 kRxStatic3[] = {41, 24, 38, 27, 23, 35, 26, 30, END};
constexpr uint8 kTxStatic5[] = {6, 7, 9, 12, 8, 18, 19, 3, 2, 0, 15, 10, END};
constexpr uint8 kRxStatic5[] = {41, 24, 38, 27, 23, 26, 29, 36, END};
constexpr uint8 kTxStatic6[] = {6, 7, 9, 12, 8, 18, 19, 1, 4, 5, 3, 2, 0, 11, END};
constexpr uint8 kRxStatic6[] = {41, 33, 39, 40, 24, 38, 27, 23, 34, 25, END};
constexpr uint8 kTxStatic7[] = {6, 7, 9, 12, 8, 18, 19, 3, 2, 0, 10, END};
constexpr uint8 kRxStatic7[] = {41, 24, 38, 27, 23, 35, 26, END};
// Dynamic segment, by cycle parity.
constexpr uint8 kTxDynEven[] = {22, 21, 20, END};
constexpr uint8 kRxDynEven[] = {43, 42, END};
constexpr uint8 kTxDynOdd[] = {20, END};
constexpr uint8 kRxDynOdd[] = {44, 42, END};
#undef END

constexpr const uint8* kTxStatic[8] = {kTxStatic0, kTxStatic1, kTxStatic2, kTxStatic3,
                                       kTxStatic0, kTxStatic5, kTxStatic6, kTxStatic7};
constexpr const uint8* kRxStatic[8] = {kRxStatic0, kRxStatic1, kRxStatic2, kRxStatic3,
                                       kRxStatic0, kRxStatic5, kRxStatic6, kRxStatic7};

constexpr uint16 kDynamicMacrotick = 4030u;

}  // namespace

// Jobs 2c and 2c+1 of cycle c.
#define FRIF_JOBS(c)                                                                                      \
  {kTxStatic[(c) % 8], nullptr, kRxStatic[(c) % 8], 0u, 2 * (c), (c)},                                    \
  {((c) % 2 == 0) ? kTxDynEven : kTxDynOdd, nullptr, ((c) % 2 == 0) ? kRxDynEven : kRxDynOdd,             \
   kDynamicMacrotick, 2 * (c) + 1, (c)}
#define FRIF_JOBS8(c)                                                                          \
  FRIF_JOBS(c), FRIF_JOBS((c) + 1), FRIF_JOBS((c) + 2), FRIF_JOBS((c) + 3), FRIF_JOBS((c) + 4), \
      FRIF_JOBS((c) + 5), FRIF_JOBS((c) + 6), FRIF_JOBS((c) + 7)

extern "C" {
const FrIf_JobList_t FrIf_JobList_as[FRIF_NUM_JOBS] = {
    FRIF_JOBS8(0), FRIF_JOBS8(8), FRIF_JOBS8(16), FRIF_JOBS8(24),
    FRIF_JOBS8(32), FRIF_JOBS8(40), FRIF_JOBS8(48), FRIF_JOBS8(56),
};
}
