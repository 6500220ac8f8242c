/* Comparisons of the index sort, one per function id. */
#ifndef KVO_SRVEXT_CFG_H
#define KVO_SRVEXT_CFG_H

#include "Std_Types.h"

#ifdef __cplusplus
extern "C" {
#endif
/* Negative when the element designated by idxA_u32 sorts before the one of
 * idxB_u32, 0 when equal, positive when after. */
sint32 kvo_SrvExt_SortCompare(uint8 FuncId_u8, const void* list_pv, uint32 idxA_u32, uint32 idxB_u32);
#ifdef __cplusplus
}
#endif

#endif
