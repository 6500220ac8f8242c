// Helpers shared by the profiles of the E2E library.
#pragma once

#include <limits>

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

// The protect state of every profile after its initialisation: the counter
// starts at 0.
template <typename State>
inline Std_ReturnType protectInit(State* s) {
  if (s == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  s->Counter = 0u;
  return E2E_E_OK;
}

// The check state of profiles 5 to 7 after their initialisation: the counter
// at its largest value, so that a first counter of 0 follows it, and the
// status ERROR.
template <typename State>
inline Std_ReturnType checkInitP567(State* s, decltype(State::Status) error) {
  if (s == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  s->Counter = std::numeric_limits<decltype(State::Counter)>::max();
  s->Status = error;
  return E2E_E_OK;
}

inline uint8 incSat(uint8 v, uint8 limit) { return v < limit ? static_cast<uint8>(v + 1u) : limit; }

// Profiles 1 and 2 share their status values.
static_assert(E2E_P01STATUS_OK == E2E_P02STATUS_OK && E2E_P01STATUS_NONEWDATA == E2E_P02STATUS_NONEWDATA &&
              E2E_P01STATUS_WRONGCRC == E2E_P02STATUS_WRONGCRC && E2E_P01STATUS_SYNC == E2E_P02STATUS_SYNC &&
              E2E_P01STATUS_INITIAL == E2E_P02STATUS_INITIAL && E2E_P01STATUS_REPEATED == E2E_P02STATUS_REPEATED &&
              E2E_P01STATUS_OKSOMELOST == E2E_P02STATUS_OKSOMELOST &&
              E2E_P01STATUS_WRONGSEQUENCE == E2E_P02STATUS_WRONGSEQUENCE);

// Check state of profiles 1 and 2 after their initialisation.
template <typename State>
inline void initCheckStateP12(State& s) {
  s.LastValidCounter = 0u;
  s.MaxDeltaCounter = 0u;
  s.WaitForFirstData = TRUE;
  s.NewDataAvailable = TRUE;
  s.LostData = 0u;
  s.Status = E2E_P01STATUS_NONEWDATA;
  s.SyncCounter = 0u;
  s.NoNewOrRepeatedDataCounter = 0u;
}

// Start of a profile 1 or 2 check once its inputs are accepted: the allowed
// counter step grows by one per call, saturating at `limit`. A call without
// new data ends here with NONEWDATA (returns false).
template <typename State>
inline bool takeNewDataP12(State& s, uint8 limit) {
  s.MaxDeltaCounter = incSat(s.MaxDeltaCounter, limit);
  if (!s.NewDataAvailable) {
    s.NoNewOrRepeatedDataCounter = incSat(s.NoNewOrRepeatedDataCounter, limit);
    s.Status = E2E_P01STATUS_NONEWDATA;
    return false;
  }
  return true;
}

// Counter evaluation of profiles 1 and 2 after a correct CRC: the counter runs
// modulo `modulo`; MaxDeltaCounter and NoNewOrRepeatedDataCounter saturate at
// `limit`. Returns the status; the state is updated in place.
template <typename State, typename Config>
inline uint8 evaluateCounterP12(State& s, const Config& c, uint8 counter, uint8 modulo, uint8 limit) {
  if (s.WaitForFirstData) {
    s.WaitForFirstData = FALSE;
    s.MaxDeltaCounter = c.MaxDeltaCounterInit;
    s.LastValidCounter = counter;
    return E2E_P01STATUS_INITIAL;
  }
  const uint8 delta = static_cast<uint8>((counter + modulo - (s.LastValidCounter % modulo)) % modulo);
  if (delta == 0u) {
    s.NoNewOrRepeatedDataCounter = incSat(s.NoNewOrRepeatedDataCounter, limit);
    return E2E_P01STATUS_REPEATED;
  }
  if (delta > s.MaxDeltaCounter) {
    s.NoNewOrRepeatedDataCounter = 0u;
    s.SyncCounter = c.SyncCounterInit;
    if (s.SyncCounter > 0u) {
      s.MaxDeltaCounter = c.MaxDeltaCounterInit;
      s.LastValidCounter = counter;
    }
    return E2E_P01STATUS_WRONGSEQUENCE;
  }
  s.MaxDeltaCounter = c.MaxDeltaCounterInit;
  s.LastValidCounter = counter;
  s.LostData = static_cast<uint8>(delta - 1u);
  uint8 status = (delta == 1u) ? E2E_P01STATUS_OK : E2E_P01STATUS_OKSOMELOST;
  if (s.NoNewOrRepeatedDataCounter > c.MaxNoNewOrRepeatedData) {
    s.SyncCounter = c.SyncCounterInit;
    status = E2E_P01STATUS_SYNC;
  } else if (s.SyncCounter > 0u) {
    s.SyncCounter = static_cast<uint8>(s.SyncCounter - 1u);
    status = E2E_P01STATUS_SYNC;
  }
  s.NoNewOrRepeatedDataCounter = 0u;
  return status;
}

// Profiles 5, 6 and 7 share every status value except ERROR.
static_assert(E2E_P05STATUS_OK == E2E_P06STATUS_OK && E2E_P05STATUS_OK == E2E_P07STATUS_OK &&
              E2E_P05STATUS_NONEWDATA == E2E_P06STATUS_NONEWDATA &&
              E2E_P05STATUS_NONEWDATA == E2E_P07STATUS_NONEWDATA &&
              E2E_P05STATUS_REPEATED == E2E_P06STATUS_REPEATED && E2E_P05STATUS_REPEATED == E2E_P07STATUS_REPEATED &&
              E2E_P05STATUS_OKSOMELOST == E2E_P06STATUS_OKSOMELOST &&
              E2E_P05STATUS_OKSOMELOST == E2E_P07STATUS_OKSOMELOST &&
              E2E_P05STATUS_WRONGSEQUENCE == E2E_P06STATUS_WRONGSEQUENCE &&
              E2E_P05STATUS_WRONGSEQUENCE == E2E_P07STATUS_WRONGSEQUENCE);

// Counter verdict of profiles 5, 6 and 7 after a correct CRC. The counter
// wraps at the width of Counter; the received counter is taken over whatever
// the verdict.
template <typename State, typename Counter>
inline void checkCounterP567(State& s, Counter counter, Counter maxDelta) {
  const Counter delta = static_cast<Counter>(counter - s.Counter);
  if (delta == 1u) {
    s.Status = E2E_P05STATUS_OK;
  } else if (delta == 0u) {
    s.Status = E2E_P05STATUS_REPEATED;
  } else if (delta > maxDelta) {
    s.Status = E2E_P05STATUS_WRONGSEQUENCE;
  } else {
    s.Status = E2E_P05STATUS_OKSOMELOST;
  }
  s.Counter = counter;
}

// Mapping of the profile 5, 6 and 7 statuses; ERROR, whose value differs,
// maps like every unknown value.
inline E2E_PCheckStatusType mapP567(Std_ReturnType checkReturn, uint8 status) {
  if (checkReturn != E2E_E_OK) {
    return E2E_P_ERROR;
  }
  switch (status) {
    case E2E_P05STATUS_OK:
    case E2E_P05STATUS_OKSOMELOST:
      return E2E_P_OK;
    case E2E_P05STATUS_NONEWDATA:
      return E2E_P_NONEWDATA;
    case E2E_P05STATUS_REPEATED:
      return E2E_P_REPEATED;
    case E2E_P05STATUS_WRONGSEQUENCE:
      return E2E_P_WRONGSEQUENCE;
    default:  // ERROR and every unknown value
      return E2E_P_ERROR;
  }
}

// Mapping of the profile 1 and 2 statuses.
inline E2E_PCheckStatusType mapP12(Std_ReturnType checkReturn, uint8 status, boolean profileBehavior) {
  if (checkReturn != E2E_E_OK || !profileBehavior) {
    return E2E_P_ERROR;
  }
  switch (status) {
    case E2E_P01STATUS_OK:
    case E2E_P01STATUS_SYNC:
    case E2E_P01STATUS_OKSOMELOST:
      return E2E_P_OK;
    case E2E_P01STATUS_NONEWDATA:
      return E2E_P_NONEWDATA;
    case E2E_P01STATUS_INITIAL:
    case E2E_P01STATUS_WRONGSEQUENCE:
      return E2E_P_WRONGSEQUENCE;
    case E2E_P01STATUS_REPEATED:
      return E2E_P_REPEATED;
    default:  // WRONGCRC and every unknown value
      return E2E_P_ERROR;
  }
}

}  // namespace e2e_prv
