#include "Eth_Hw.h"

// Indexed by provider id; each entry is the address of a provider variable.
Eth_HwProvider* const* const Eth_HwProviders[2] = {&RealEth_HwProviderPtr, &Eth_Virtual_HwProviderPtr};

Eth_HwProvider* Eth_GetHwProvider(uint32 ProviderID) { return Mcal_GetHwProvider(Eth_HwProviders, ProviderID); }

Eth_Hw* Eth_GetHw(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 ProviderID, uint32 HwId, uint32 FallbackProviderID,
                  uint32 FallbackHwId) {
  return Mcal_GetHw(Eth_HwProviders, ProviderID, HwId, FallbackProviderID, FallbackHwId, UpCall, Context);
}
