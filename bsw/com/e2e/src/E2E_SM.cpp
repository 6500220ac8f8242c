// E2E state machine: NODATA until the first usable status, then INIT, VALID
// or INVALID by the OK and ERROR counts of the last WindowSize statuses.
#include "E2E_SM.h"

namespace {

// Smooths single check results by keeping the latest ones in a ring buffer and counting its OK and
// ERROR entries. E2E_SMCheckInit must run first to fill the caller's buffer; each E2E_SMCheck then
// enters one status, except in NODATA, and compares the counts with the limits of the current
// state. VALID and INVALID can alternate, but E2E_SMCheck never leads back to INIT.
void enterWindow(E2E_SMCheckStateType& s, uint8 windowSize, E2E_PCheckStatusType status) {
  uint8& slot = s.ProfileStatusWindow[s.WindowTopIndex];
  if (slot != status) {
    // The overwritten entry leaves its count before the new one is added: an ERROR replacing an OK
    // turns counts of 2 and 1 into 1 and 2. The zero tests keep a count from wrapping to 255.
    if (slot == E2E_P_OK && s.OkCount > 0u) {
      --s.OkCount;
    } else if (slot == E2E_P_ERROR && s.ErrorCount > 0u) {
      --s.ErrorCount;
    }
    if (status == E2E_P_OK) {
      ++s.OkCount;
    } else if (status == E2E_P_ERROR) {
      ++s.ErrorCount;
    }
    slot = status;
  }
  s.WindowTopIndex = static_cast<uint8>((s.WindowTopIndex + 1u) % windowSize);
}

}  // namespace

extern "C" {

Std_ReturnType E2E_SMCheckInit(E2E_SMCheckStateType* StatePtr, const E2E_SMConfigType* ConfigPtr) {
  if (StatePtr == nullptr || ConfigPtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  if (StatePtr->ProfileStatusWindow == nullptr) {
    return E2E_E_INPUTERR_WRONG;
  }
  for (uint8 i = 0; i < ConfigPtr->WindowSize; ++i) {
    // Counts neither as OK nor as ERROR, so unfilled slots do not affect the limits.
    StatePtr->ProfileStatusWindow[i] = E2E_P_NOTAVAILABLE;
  }
  StatePtr->WindowTopIndex = 0u;
  StatePtr->OkCount = 0u;
  StatePtr->ErrorCount = 0u;
  StatePtr->SMState = E2E_SM_NODATA;
  return E2E_E_OK;
}

Std_ReturnType E2E_SMCheck(E2E_PCheckStatusType ProfileStatus, const E2E_SMConfigType* ConfigPtr,
                           E2E_SMCheckStateType* StatePtr) {
  if (ConfigPtr == nullptr || StatePtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_SMConfigType& c = *ConfigPtr;
  E2E_SMCheckStateType& s = *StatePtr;
  // WindowSize must not be 0 because enterWindow divides by it, and the index must lie inside the
  // buffer it writes to.
  if (c.WindowSize == 0u || s.SMState > E2E_SM_INVALID || s.ProfileStatusWindow == nullptr ||
      s.WindowTopIndex >= c.WindowSize) {
    return E2E_E_INPUTERR_WRONG;
  }
  switch (s.SMState) {
    case E2E_SM_DEINIT:
      return E2E_E_WRONGSTATE;
    case E2E_SM_NODATA:
      // The status that ends NODATA is not entered into the window; counting starts with the next
      // call.
      if (ProfileStatus != E2E_P_ERROR && ProfileStatus != E2E_P_NONEWDATA) {
        s.SMState = E2E_SM_INIT;
      }
      break;
    case E2E_SM_INIT:
      enterWindow(s, c.WindowSize, ProfileStatus);
      // INIT lasts while errors are within the limit but OKs are too few.
      if (s.ErrorCount <= c.MaxErrorStateInit && s.OkCount >= c.MinOkStateInit) {
        s.SMState = E2E_SM_VALID;
      } else if (s.ErrorCount > c.MaxErrorStateInit) {
        s.SMState = E2E_SM_INVALID;
      }
      break;
    case E2E_SM_VALID:
      enterWindow(s, c.WindowSize, ProfileStatus);
      // VALID is also lost without errors, when other statuses such as NONEWDATA push too many OKs
      // out.
      if (s.ErrorCount > c.MaxErrorStateValid || s.OkCount < c.MinOkStateValid) {
        s.SMState = E2E_SM_INVALID;
      }
      break;
    default:  // INVALID
      enterWindow(s, c.WindowSize, ProfileStatus);
      if (s.ErrorCount <= c.MaxErrorStateInvalid && s.OkCount >= c.MinOkStateInvalid) {
        s.SMState = E2E_SM_VALID;
      }
      break;
  }
  return E2E_E_OK;
}

}  // extern "C"
