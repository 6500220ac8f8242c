// Helpers shared by the profiles of the E2E library.
#pragma once

#include "E2E.h"

namespace e2e_prv {

inline uint8 rev(uint8 v) { return E2E_BitReverseLookupTable[v]; }

// Header fields of profiles 6 and 7: most significant byte first, each byte
// bit-reversed.
template <typename T>
inline void writeReversed(uint8* dst, T value) {
  for (unsigned i = 0; i < sizeof(T); ++i) {
    dst[i] = rev(static_cast<uint8>(value >> (8u * (sizeof(T) - 1u - i))));
  }
}

template <typename T>
inline T readReversed(const uint8* src) {
  T value = 0;
  for (unsigned i = 0; i < sizeof(T); ++i) {
    value = static_cast<T>((value << 8u) | rev(src[i]));
  }
  return value;
}

inline uint8 incSat(uint8 v, uint8 limit) { return v < limit ? static_cast<uint8>(v + 1u) : limit; }

// Counter evaluation of profiles 1 and 2 after a correct CRC: the counter runs
// modulo `modulo`; MaxDeltaCounter and NoNewOrRepeatedDataCounter saturate at
// `limit`. Returns the status; the state is updated in place.
template <typename State, typename Config>
inline uint8 evaluateCounter(State& s, const Config& c, uint8 counter, uint8 modulo, uint8 limit,
                             uint8 stInitial, uint8 stRepeated, uint8 stWrongSeq, uint8 stOk,
                             uint8 stOkSomeLost, uint8 stSync) {
  if (s.WaitForFirstData) {
    s.WaitForFirstData = FALSE;
    s.MaxDeltaCounter = c.MaxDeltaCounterInit;
    s.LastValidCounter = counter;
    return stInitial;
  }
  const uint8 delta = static_cast<uint8>((counter + modulo - (s.LastValidCounter % modulo)) % modulo);
  if (delta == 0u) {
    s.NoNewOrRepeatedDataCounter = incSat(s.NoNewOrRepeatedDataCounter, limit);
    return stRepeated;
  }
  if (delta > s.MaxDeltaCounter) {
    s.NoNewOrRepeatedDataCounter = 0u;
    s.SyncCounter = c.SyncCounterInit;
    if (s.SyncCounter > 0u) {
      s.MaxDeltaCounter = c.MaxDeltaCounterInit;
      s.LastValidCounter = counter;
    }
    return stWrongSeq;
  }
  s.MaxDeltaCounter = c.MaxDeltaCounterInit;
  s.LastValidCounter = counter;
  s.LostData = static_cast<uint8>(delta - 1u);
  uint8 status = (delta == 1u) ? stOk : stOkSomeLost;
  if (s.NoNewOrRepeatedDataCounter > c.MaxNoNewOrRepeatedData) {
    s.SyncCounter = c.SyncCounterInit;
    status = stSync;
  } else if (s.SyncCounter > 0u) {
    s.SyncCounter = static_cast<uint8>(s.SyncCounter - 1u);
    status = stSync;
  }
  s.NoNewOrRepeatedDataCounter = 0u;
  return status;
}

// Mapping of the profile 5, 6 and 7 statuses (their values agree except
// ERROR, which maps like every unknown value).
inline E2E_PCheckStatusType mapP567(Std_ReturnType checkReturn, uint8 status) {
  if (checkReturn != E2E_E_OK) {
    return E2E_P_ERROR;
  }
  switch (status) {
    case 0u:  // OK
    case 32u: // OKSOMELOST
      return E2E_P_OK;
    case 1u:
      return E2E_P_NONEWDATA;
    case 8u:
      return E2E_P_REPEATED;
    case 64u:
      return E2E_P_WRONGSEQUENCE;
    default:  // ERROR and every unknown value
      return E2E_P_ERROR;
  }
}

// Mapping of the profile 1 and 2 statuses (same values in both profiles).
inline E2E_PCheckStatusType mapP12(Std_ReturnType checkReturn, uint8 status, boolean profileBehavior) {
  if (checkReturn != E2E_E_OK || !profileBehavior) {
    return E2E_P_ERROR;
  }
  switch (status) {
    case 0u:  // OK
    case 3u:  // SYNC
    case 6u:  // OKSOMELOST
      return E2E_P_OK;
    case 1u:
      return E2E_P_NONEWDATA;
    case 4u:  // INITIAL
    case 7u:  // WRONGSEQUENCE
      return E2E_P_WRONGSEQUENCE;
    case 5u:
      return E2E_P_REPEATED;
    default:  // WRONGCRC and every unknown value
      return E2E_P_ERROR;
  }
}

}  // namespace e2e_prv
