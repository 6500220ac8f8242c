#include "Can_Hw.h"

// Indexed by provider id; each entry is the address of a provider variable.
Can_HwProvider* const* const Can_HwProviders[1] = {&Can_Virtual_HwProviderPtr};

Can_HwProvider* Can_GetHwProvider(uint32 ProviderID) { return Mcal_GetHwProvider(Can_HwProviders, ProviderID); }

Can_Hw* Can_GetHw(Can_Hwp_UpCall UpCall, uint32 Context, uint32 ProviderID, uint32 HwId, uint32 FallbackProviderID,
                  uint32 FallbackHwId) {
  return Mcal_GetHw(Can_HwProviders, ProviderID, HwId, FallbackProviderID, FallbackHwId, UpCall, Context);
}
