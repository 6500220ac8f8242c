// The test layer's I-PDU groups for the start-up group vector: only sets
// their bits; the caller applies the vector.
#include "BswM.h"
#include "Com.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"

extern "C" {

void SBTLwiRte_StartAllIpduGroups(uint8* IPduGrpVctr_au8) {
  // Groups 2, 13 to 27, 30 to 43, 46, 51, 52 and 59 to 62.
  static constexpr Com_IpduGroupIdType kGroups[] = {13u, 14u, 15u, 30u, 31u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u,
                                                    24u, 25u, 26u, 27u, 51u, 52u, 59u, 60u, 61u, 62u, 37u, 38u,
                                                    46u, 2u,  41u, 39u, 42u, 43u, 40u, 34u, 35u, 36u, 32u, 33u};
  for (const Com_IpduGroupIdType g : kGroups) Com_SetIpduGroup(IPduGrpVctr_au8, g, TRUE);
}

void SBTLwiRte_Init(void) { SBTLwiRte_StartAllIpduGroups(BswM_IPduGrpVctr_au8); }

}  // extern "C"
