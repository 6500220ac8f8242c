// Services of this module that are not built yet: their handlers answer
// "service not supported" and their init functions have nothing to reset.
// What a session change resets in them is nothing either, for now.
#include "Dcm_Prv.h"

#define DCM_NOT_SUPPORTED(name)                                                                \
  extern "C" Std_ReturnType name(Dcm_SrvOpStatusType, Dcm_MsgContextType*,                     \
                                 Dcm_NegativeResponseCodeType* nrc) {                          \
    *nrc = DCM_E_SERVICENOTSUPPORTED;                                                          \
    return E_NOT_OK;                                                                           \
  }
#define DCM_NOTHING_TO_RESET(name) \
  extern "C" void name(void) {}

#define DCM_LATER_HANDLERS(X)                        \
  X(Dcm_DcmReadDataByPeriodicIdentifier)             \
  X(Dcm_DcmDspCustReadMemoryByAddress)               \
  X(Dcm_DcmDspCustWriteMemoryByAddress)              \
  X(Dcm_DcmSecurityAccess)                           \
  X(Dcm_DcmControlDTCSetting)                        \
  X(Dcm_DcmClearDiagnosticInformation)               \
  X(Dcm_DcmReadDTCInformation)                       \
  X(Dcm_DcmRoutineControl)                           \
  X(Dcm_DcmReadDataByIdentifier)                     \
  X(Dcm_DcmWriteDataByIdentifier)                    \
  X(Dcm_DcmDDDI)                                     \
  X(Dcm_DcmInputOutputControlByIdentifier)           \
  X(Dcm_DcmCommunicationControl)                     \
  X(Dcm_DcmObdMode01)                                \
  X(Dcm_DcmObdMode37A)                               \
  X(Dcm_DcmObdMode04)                                \
  X(Dcm_Dsp_ReportNumberOfDTC)                       \
  X(Dcm_Dsp_ReportSupportedDTC)                      \
  X(Dcm_Dsp_ReportDTCSnapshotRecordIdentification)   \
  X(Dcm_Dsp_ReportDataRecordByDTCNumber)             \
  X(Dcm_Dsp_ReportDTCBySeverityMaskRecord)           \
  X(Dcm_Dsp_ReportSeverityOfDTC)

#define DCM_LATER_INITS(X)   \
  X(Dcm_Dsp_RdpiIni)         \
  X(Dcm_Dsp_SecaIni)         \
  X(Dcm_Dsp_CDTCSIni)        \
  X(Dcm_Dsp_CDIIni)          \
  X(Dcm_Dsp_ReadDTCInfo_Ini) \
  X(Dcm_Dsp_RC_Ini)          \
  X(Dcm_Dsp_RdbiIni)         \
  X(Dcm_Dcm_WDBIInit)        \
  X(Dcm_DDDI_Ini)            \
  X(Dcm_Dsp_IOCBI_Ini)       \
  X(Dcm_DcmObdMode04_Ini)

DCM_LATER_HANDLERS(DCM_NOT_SUPPORTED)
DCM_LATER_INITS(DCM_NOTHING_TO_RESET)

void Dcm_SessionChangeResets(uint8, uint8) {}
