#include "Fr_Hw.h"

// Indexed by provider id; each entry is the address of a provider variable.
Fr_HwProvider* const* const Fr_HwProviders[1] = {&Fr_Virtual_HwProviderPtr};

Fr_HwProvider* Fr_GetHwProvider(uint32 ProviderID) { return Mcal_GetHwProvider(Fr_HwProviders, ProviderID); }

Fr_Hw* Fr_GetHw(Fr_Hwp_UpCall UpCall, int Context, uint32 ProviderID, uint32 HwId, uint32 FallbackProviderID,
                uint32 FallbackHwId) {
  return Mcal_GetHw(Fr_HwProviders, ProviderID, HwId, FallbackProviderID, FallbackHwId, UpCall, Context);
}
