// The DTC filter: the diagnostic manager sets the criteria, the Dem main
// function evaluates them 25 events a cycle, the diagnostic manager reads
// the count or the matching DTCs one by one and is told pending while the
// evaluation has not reached them. One filter; a new one replaces the
// running one at any time, and a run that overlaps it records nothing.
#include "Dem_DtcInfo.h"
#include "Dem_Prv.h"

Dem_DTCFilterState Dem_DTCFilter;
uint32 Dem_DTCFilterMatching[DEM_DTCFILTER_MATCHING_WORDS];

namespace {
constexpr uint8 kSidSetDtcFilter = 0x13u;
constexpr uint8 kSidGetNextFilteredDtcAndFdc = 0x3Bu;
constexpr uint16 kEventsPerRun = 25u;
constexpr uint16 kIdsPerReaderCall = 50u;

// Past the last DTC, or no filter (0).
boolean IsIteratorValid(Dem_DtcIdType it) { return Dem_isDtcIdValid(it); }

boolean FdcInFilterRange(sint8 fdc) { return fdc > 0 && fdc < 127; }

// Next matching DTC from the reader's position: 0 with its id, 1 when
// there is none (no filter or all read), 3 while the evaluation has not
// decided the DTC or after 50 ids without a match.
uint8 Dem_GetNextFilteredDTCID(Dem_DtcIdType* dtcId) {
  for (uint16 n = 0u; n < kIdsPerReaderCall; ++n) {
    Dem_Lock();
    const Dem_DtcIdType it = Dem_DTCFilter.retrieveIt;
    if (!IsIteratorValid(it)) {
      Dem_Unlock();
      return DEM_FILTERED_NO_MATCHING_ELEMENT;
    }
    if (it == Dem_DTCFilter.searchIt) {
      Dem_Unlock();
      return DEM_FILTERED_PENDING;
    }
    Dem_DTCFilter.retrieveIt = static_cast<Dem_DtcIdType>(it + 1u);
    const boolean match = Dem_BitArrayIsBitSet(Dem_DTCFilterMatching, it);
    Dem_Unlock();
    if (match) {
      *dtcId = it;
      return DEM_FILTERED_OK;
    }
  }
  return DEM_FILTERED_PENDING;
}
}  // namespace

void Dem_DtcFilterInit(void) {
  Dem_DTCFilter.searchIt = 0u;
  Dem_DTCFilter.retrieveIt = 0u;
  Dem_DTCFilter.isNewFilterCriteria = TRUE;
}

boolean Dem_DTCFilterMatches(Dem_DtcIdType dtcId) {
  const Dem_DTCFilterState& f = Dem_DTCFilter;
  if (f.DTCStatusMask != 0u) {
    boolean valid = FALSE;
    const Dem_UdsStatusByteType st = Dem_DtcStatusByteRetrieveWithOrigin(dtcId, f.DTCOrigin, &valid);
    if (!valid || (st & f.DTCStatusMask) == 0u) {
      return FALSE;
    }
  }
  if (f.DTCKind != DEM_DTC_KIND_ALL_DTCS && Dem_DtcGetKind(dtcId) != f.DTCKind) {
    return FALSE;
  }
  if (!Dem_DtcUsesOrigin(dtcId, f.DTCOrigin)) {
    return FALSE;
  }
  if (f.FilterWithSeverity == DEM_FILTER_WITH_SEVERITY_YES && (Dem_DtcGetSeverity(dtcId) & f.DTCSeverityMask) == 0u) {
    return FALSE;
  }
  if (f.FilterForFaultDetectionCounter == DEM_FILTER_FOR_FDC_YES &&
      !FdcInFilterRange(Dem_DtcFaultDetectionRetrieve(dtcId))) {
    return FALSE;
  }
  return TRUE;
}

void Dem_DTCFilterMainFunction(void) {
  Dem_Lock();
  Dem_DTCFilter.isNewFilterCriteria = FALSE;
  Dem_DtcIdType it = Dem_DTCFilter.searchIt;
  Dem_Unlock();
  uint16 budget = kEventsPerRun;
  while (budget > 0u && IsIteratorValid(it)) {
    // No DTC of this configuration is suppressed: each costs its events.
    const uint16 cost = Dem_DtcIdGetNumberOfEvents(it);
    if (cost > budget && budget != kEventsPerRun) {
      break;  // left for the next run; a run's first DTC is always evaluated
    }
    budget = (cost >= budget) ? uint16{0u} : static_cast<uint16>(budget - cost);
    const boolean match = Dem_DTCFilterMatches(it);
    Dem_Lock();
    if (Dem_DTCFilter.isNewFilterCriteria) {
      budget = 0u;
    } else {
      if (match) {
        Dem_BitArraySetBit(Dem_DTCFilterMatching, it);
        ++Dem_DTCFilter.numberOfMatchingDTCs;
      }
      Dem_DTCFilter.searchIt = static_cast<Dem_DtcIdType>(it + 1u);
      it = Dem_DTCFilter.searchIt;
    }
    Dem_Unlock();
  }
}

extern "C" {

Dem_ReturnSetFilterType Dem_SetDTCFilter(uint8 DTCStatusMask, Dem_DTCKindType DTCKind, Dem_DTCFormatType DTCFormat,
                                         Dem_DTCOriginType DTCOrigin, Dem_FilterWithSeverityType FilterWithSeverity,
                                         Dem_DTCSeverityType DTCSeverityMask,
                                         Dem_FilterForFDCType FilterForFaultDetectionCounter) {
  Dem_ReturnSetFilterType result = DEM_FILTER_ACCEPTED;
  Dem_Lock();
  // The earlier filter is gone even when this one is refused; so is its
  // count, which a reader would otherwise take for this filter's.
  Dem_DtcFilterInit();
  Dem_DTCFilter.numberOfMatchingDTCs = 0u;
  if (!Dem_EvMemIsDtcOriginValid(&DTCOrigin)) {
    Dem_DetReport(kSidSetDtcFilter, DEM_E_WRONG_PARAM);
    result = DEM_WRONG_FILTER;
  } else if (DTCFormat == DEM_DTC_FORMAT_OBD) {
    result = DEM_WRONG_FILTER;
  } else {
    Dem_DTCFilter.DTCStatusMask = DTCStatusMask;
    Dem_DTCFilter.DTCKind = DTCKind;
    Dem_DTCFilter.DTCFormat = DTCFormat;
    Dem_DTCFilter.DTCOrigin = DTCOrigin;
    Dem_DTCFilter.FilterWithSeverity = FilterWithSeverity;
    Dem_DTCFilter.DTCSeverityMask = DTCSeverityMask;
    Dem_DTCFilter.FilterForFaultDetectionCounter = FilterForFaultDetectionCounter;
    Dem_DTCFilter.searchIt = 1u;
    Dem_DTCFilter.retrieveIt = 1u;
    for (uint32& w : Dem_DTCFilterMatching) {
      w = 0u;
    }
  }
  Dem_Unlock();
  return result;
}

Dem_ReturnGetNumberOfFilteredDTCType Dem_GetNumberOfFilteredDTC(uint16* NumberOfFilteredDTC) {
  if (NumberOfFilteredDTC == nullptr) {
    return DEM_NUMBER_FAILED;
  }
  Dem_Lock();
  const boolean running = IsIteratorValid(Dem_DTCFilter.searchIt);
  const uint16 count = Dem_DTCFilter.numberOfMatchingDTCs;
  Dem_Unlock();
  if (running) {
    return DEM_NUMBER_PENDING;
  }
  *NumberOfFilteredDTC = count;
  return DEM_NUMBER_OK;
}

Dem_ReturnGetNextFilteredDTCType Dem_GetNextFilteredDTC(uint32* DTC, Dem_UdsStatusByteType* DTCStatus) {
  if (DTC == nullptr || DTCStatus == nullptr) {
    return DEM_FILTERED_NO_MATCHING_ELEMENT;
  }
  Dem_DtcIdType id = 0u;
  const uint8 r = Dem_GetNextFilteredDTCID(&id);
  if (r == DEM_FILTERED_OK) {
    *DTCStatus = Dem_DtcStatusByteRetrieve(id);
    *DTC = Dem_DtcGetCode(id);
  }
  return r;
}

Dem_ReturnGetNextFilteredDTCType Dem_GetNextFilteredDTCAndFDC(uint32* DTC, sint8* DTCFaultDetectionCounter) {
  if (DTC == nullptr || DTCFaultDetectionCounter == nullptr) {
    Dem_DetReport(kSidGetNextFilteredDtcAndFdc, DEM_E_PARAM_POINTER);
    return DEM_FILTERED_NO_MATCHING_ELEMENT;
  }
  Dem_DtcIdType id = 0u;
  const uint8 r = Dem_GetNextFilteredDTCID(&id);
  if (r == DEM_FILTERED_OK) {
    *DTCFaultDetectionCounter = Dem_DtcFaultDetectionRetrieve(id);
    *DTC = Dem_DtcGetCode(id);
  }
  return r;
}

Dem_ReturnGetNextFilteredDTCType Dem_GetNextFilteredDTCAndSeverity(uint32* DTC, Dem_UdsStatusByteType* DTCStatus,
                                                                   Dem_DTCSeverityType* DTCSeverity,
                                                                   uint8* DTCFunctionalUnit) {
  if (DTC == nullptr || DTCStatus == nullptr || DTCSeverity == nullptr || DTCFunctionalUnit == nullptr) {
    return DEM_FILTERED_NO_MATCHING_ELEMENT;
  }
  Dem_DtcIdType id = 0u;
  const uint8 r = Dem_GetNextFilteredDTCID(&id);
  if (r == DEM_FILTERED_OK) {
    *DTCStatus = Dem_DtcStatusByteRetrieve(id);
    *DTCSeverity = Dem_DtcGetSeverity(id);
    *DTCFunctionalUnit = Dem_DtcGetFuncUnit(id);
    *DTC = Dem_DtcGetCode(id);
  }
  return r;
}

}  // extern "C"
