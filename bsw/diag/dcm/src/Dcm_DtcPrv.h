// The DTC services of the diagnostic manager: ReadDTCInformation with its
// shared sub-function state, ClearDiagnosticInformation, ControlDTCSetting
// and the OBD modes. What the core calls of them and what tests look at.
#pragma once

#include "Dcm_Prv.h"

typedef enum { DSP_RDTC_UNINIT = 0, DSP_RDTC_INIT = 1, DSP_RDTC_CALLSERVICE = 2 } Dcm_DspRDTCStates_ten;
typedef enum {
  DSP_RDTC_SFUNINIT = 0,
  DSP_RDTC_SFINIT = 1,
  DSP_RDTC_SFCALCNUMDTC = 2,
  DSP_RDTC_GETFFSIZE = 3,
  DSP_RDTC_UPDATEDISABLED = 4,
  DSP_RDTC_SFFILLRESP = 5
} Dcm_DspRDTCSubFuncStates_ten;
typedef enum { DCM_DSP_MODE04_UNINIT = 0, DCM_DSP_MODE04_INIT = 1, DCM_DSP_MODE04_CLEAR = 2 } Dcm_DspObdMode04States_ten;

// ReadDTCInformation: DTCs a list call takes at most, record numbers a
// record call asks at most, before it yields to the next cycle.
// Negative response codes of these services beyond the core's.
#define DCM_E_RESPONSETOOLONG 0x14u
#define DCM_E_GENERALPROGRAMMINGFAILURE 0x72u

#define DCM_RDTC_DTCS_PER_CALL 20u
#define DCM_RDTC_RECORDS_PER_CALL 10u
// The sub-function rows the dispatch searches.
#define DCM_RDTC_NUM_SUBFUNCTIONS 14u

// ClearDiagnosticInformation keeps its progress in the dispatcher's
// operation status.
#define DCM_CDI_PARAMS_CHECKED 4u
#define DCM_CDI_CLEARING 5u

extern "C" {
extern Dcm_DspRDTCStates_ten Dcm_DspRDTCState_en;
extern Dcm_DspRDTCSubFuncStates_ten Dcm_DspRDTCSubFunc_en;
extern uint8 Dcm_idxDspRDTCTab_u8;
extern boolean Dcm_DspCDTCStatus_b;
extern Dcm_DspObdMode04States_ten Dcm_stDspObdMode04State_en;
}

// DTC setting back on when the session no longer allows it off (every
// session change, a preemption), and when the project rule refuses it
// (every cycle).
void Dcm_ControlDtcSettingExit(void);
void Dcm_CDTCModeStatusCheck(void);
