// Simulated hardware is found through providers. Every driver family derives
// its provider class from MCAL_HwProvider and adds GetHardware(...); a
// constant table per family, indexed by provider id, holds the addresses of
// the provider variables that each simulated-hardware module sets during
// static construction.
#pragma once

#include <cstddef>
#include <utility>

#include "Std_Types.h"

class MCAL_HwProvider {
 public:
  virtual ~MCAL_HwProvider() = default;
  // Whether the provider can deliver hardware HwId. Both questions have the
  // same answer; the lookup asks the second.
  virtual bool IsHardwareHere(uint32 HwId) = 0;
  virtual bool IsHardwarePresent(uint32 HwId) = 0;
};

// The provider of ProviderID, or null when the id is not below the table's
// length (or its variable is not set yet).
template <class P, std::size_t N>
P* Mcal_GetHwProvider(P* const* const (&table)[N], uint32 ProviderID) {
  if (ProviderID >= N || table[ProviderID] == nullptr) return nullptr;
  return *table[ProviderID];
}

// The lookup with fallback: the primary provider's hardware when it is
// present there; otherwise the fallback provider's fallback hardware when that
// is present; else null. Without a primary provider the fallback is not
// tried. The leading GetHardware arguments (up-call, context) come last here.
template <class P, std::size_t N, class... A>
auto Mcal_GetHw(P* const* const (&table)[N], uint32 ProviderID, uint32 HwId, uint32 FallbackProviderID,
                uint32 FallbackHwId, A... args) -> decltype(std::declval<P&>().GetHardware(args..., HwId)) {
  P* primary = Mcal_GetHwProvider(table, ProviderID);
  if (primary == nullptr) return nullptr;
  if (primary->IsHardwarePresent(HwId)) return primary->GetHardware(args..., HwId);
  P* fallback = Mcal_GetHwProvider(table, FallbackProviderID);
  if (fallback != nullptr && fallback->IsHardwarePresent(FallbackHwId)) {
    return fallback->GetHardware(args..., FallbackHwId);
  }
  return nullptr;
}
