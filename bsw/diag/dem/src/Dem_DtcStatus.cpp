// The status byte of a DTC, computed from its events' status bytes whenever
// it is asked for (it is not stored), and the service that reads it.
#include "Dem_DtcInfo.h"
#include "Dem_Prv.h"

Dem_UdsStatusByteType Dem_DtcStatusByteRetrieve(Dem_DtcIdType dtcId) {
  if (!Dem_isDtcIdValid(dtcId)) {
    return DEM_ISO14229BYTE_INITVALUE;
  }
  boolean any = FALSE;
  uint8 acc = 0u;
  for (Dem_EventIdListIterator it = Dem_EventIdListIteratorNewFromDtcId(dtcId); Dem_EventIdListIteratorIsValid(&it);
       Dem_EventIdListIteratorNext(&it)) {
    const Dem_EventIdType ev = Dem_EventIdListIteratorCurrent(&it);
    if (!Dem_EvtIsSuppressed(ev)) {
      acc = static_cast<uint8>(acc | Dem_EvtGetIsoByte(ev));
      any = TRUE;
    }
  }
  if (!any) {
    return DEM_ISO14229BYTE_INITVALUE;
  }
  // Not completed only where no event failed in the same scope.
  if ((acc & DEM_UDS_STATUS_TFTOC) != 0u) {
    acc = static_cast<uint8>(acc & ~DEM_UDS_STATUS_TNCTOC);
  }
  if ((acc & DEM_UDS_STATUS_TFSLC) != 0u) {
    acc = static_cast<uint8>(acc & ~DEM_UDS_STATUS_TNCSLC);
  }
  return acc;
}

// No per-origin status is kept: every origin reads the events' bytes.
Dem_UdsStatusByteType Dem_DtcStatusByteRetrieveWithOrigin(Dem_DtcIdType dtcId, Dem_DTCOriginType,
                                                          boolean* DtcStatusIsValid) {
  *DtcStatusIsValid = TRUE;
  return Dem_DtcStatusByteRetrieve(dtcId);
}

extern "C" {

Dem_ReturnGetStatusOfDTCType Dem_GetStatusOfDTC(uint32 DTC, Dem_DTCKindType DTCKind, Dem_DTCOriginType DTCOrigin,
                                                Dem_UdsStatusByteType* DTCStatus) {
  const Dem_DtcIdType dtcId = Dem_DtcIdFromDtcCode(DTC);
  if (dtcId == 0u) {
    return DEM_STATUS_WRONG_DTC;
  }
  if (!Dem_EvMemIsDtcOriginValid(&DTCOrigin)) {
    return DEM_STATUS_WRONG_DTCORIGIN;
  }
  if (!Dem_DtcUsesOrigin(dtcId, DTCOrigin)) {
    return DEM_STATUS_WRONG_DTC;
  }
  if (DTCKind != DEM_DTC_KIND_ALL_DTCS && DTCKind != Dem_DtcGetKind(dtcId)) {
    return DEM_STATUS_WRONG_DTCKIND;
  }
  boolean valid = FALSE;
  const Dem_UdsStatusByteType status = Dem_DtcStatusByteRetrieveWithOrigin(dtcId, DTCOrigin, &valid);
  if (!valid || DTCStatus == nullptr) {
    return DEM_STATUS_FAILED;
  }
  *DTCStatus = status;
  return DEM_STATUS_OK;
}

}  // extern "C"
