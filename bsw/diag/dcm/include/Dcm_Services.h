// The service handlers and their init functions that the service tables
// name. Handlers keep the contract of the dispatcher: operation status in,
// message context, NRC out; E_OK, E_NOT_OK, DCM_E_PENDING or DCM_E_FORCE_RCRRP.
#pragma once

#include "Dcm_Lcfg.h"

// Handlers of this module and of the project.
#define DCM_SERVICE_HANDLERS(X)      \
  X(Dcm_DcmTesterPresent)            \
  X(Dcm_DcmDiagnosticSessionControl) \
  X(Dcm_DcmEcuReset)                 \
  X(Dcm_DcmTestCDSrvWaitPend)        \
  X(Dcm_DcmTestCDSrvSegmentedTx)     \
  X(Dcm_DcmTestCDSrvSegmentedRx)     \
  X(Dcm_DcmTestCDSrvPageBuf)         \
  X(Dcm_DcmTestService)              \
  X(Dcm_DcmTestResetToDefaultSes)    \
  X(Dcm_DcmSecurityAccess)           \
  X(Dcm_DcmDspCustReadMemoryByAddress) \
  X(Dcm_DcmDspCustWriteMemoryByAddress) \
  X(Dcm_DcmReadDataByIdentifier)        \
  X(Dcm_DcmWriteDataByIdentifier)       \
  X(Dcm_DcmReadDataByPeriodicIdentifier) \
  X(Dcm_DcmDDDI)                        \
  X(Dcm_DcmInputOutputControlByIdentifier) \
  X(Dcm_DcmRoutineControl)              \
  X(Dcm_DcmCommunicationControl)

// The DTC services (ReadDTCInformation with its sub-functions,
// ClearDiagnosticInformation, ControlDTCSetting, the OBD modes).
#define DCM_DTC_HANDLERS(X)                        \
  X(Dcm_DcmReadDTCInformation)                     \
  X(Dcm_Dsp_ReportNumberOfDTC)                     \
  X(Dcm_Dsp_ReportSupportedDTC)                    \
  X(Dcm_Dsp_ReportDTCSnapshotRecordIdentification) \
  X(Dcm_Dsp_ReportDataRecordByDTCNumber)           \
  X(Dcm_Dsp_ReportDTCBySeverityMaskRecord)         \
  X(Dcm_Dsp_ReportSeverityOfDTC)                   \
  X(Dcm_DcmClearDiagnosticInformation)             \
  X(Dcm_DcmControlDTCSetting)                      \
  X(Dcm_DcmObdMode01)                              \
  X(Dcm_DcmObdMode37A)                             \
  X(Dcm_DcmObdMode04)

#define DCM_DECLARE_HANDLER(name) \
  Std_ReturnType name(Dcm_SrvOpStatusType, Dcm_MsgContextType*, Dcm_NegativeResponseCodeType*);

extern "C" {
DCM_SERVICE_HANDLERS(DCM_DECLARE_HANDLER)
DCM_DTC_HANDLERS(DCM_DECLARE_HANDLER)
void Dcm_Dsp_ReadDTCInfo_Ini(void);
void Dcm_Dsp_CDIIni(void);
void Dcm_Dsp_CDTCSIni(void);
void Dcm_DcmObdMode04_Ini(void);
void Dcm_Dsp_DscIni(void);
void Dcm_Dsp_SecaIni(void);
void Dcm_Dsp_EcuReset_Ini(void);
void Dcm_Dsp_RdbiIni(void);
void Dcm_Dcm_WDBIInit(void);
void Dcm_Dsp_RdpiIni(void);
void Dcm_Dsp_RC_Ini(void);
void Dcm_DDDI_Ini(void);
void Dcm_Dsp_IOCBI_Ini(void);
}
