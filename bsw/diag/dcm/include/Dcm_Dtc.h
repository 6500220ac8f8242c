// What the DTC services of the diagnostic manager take from the
// configuration and the project: the shapes of the OBD mode 0x01 tables
// (which PIDs each range of 32 supports, the PIDs with their sizes, the data
// sources that fill them), the project's PID read and consents, the DTC
// setting callbacks and the generated DTC-setting mode check.
#pragma once

#include "Dcm.h"
#include "Dcm_Cfg.h"

typedef struct {
  uint32 BitMask_u32;    // bit 31 the first PID after the range start, bit 0 the next range
  uint8 StartIndex_u8;   // the range's first row in the PID table
  uint8 NumPids_u8;      // the range's rows in the PID table
} Dcm_Dsp_Mode1BitMask_Type;

typedef struct {
  uint8 Pid_Id_u8;
  uint8 Num_DataSourcePids_u8;
  uint16 DataSourcePid_ArrayIndex_u16;
  uint8 Pid_Size_u8;
} Dcm_Dsp_Mode1Pid_Type;

#define OBD_USE_DATA_SENDER_RECEIVER 0u
#define OBD_USE_DATA_SYNCH_CLIENT_SERVER 1u
#define OBD_USE_DATA_SYNCH_FNC 2u
typedef Std_ReturnType (*Dcm_GetPIDvalue_fp)(uint8* Data);
typedef struct {
  Dcm_GetPIDvalue_fp GetPIDvalue_pf;
  const void* ptr_supportinfo_pcs;
  uint8 PidUsePort;
  uint16 Length_data_u16;  // bits
  uint16 Pos_data_u16;     // bit position in the PID's data
  uint8 dataType_u8;
  uint8 dataEndianness_u8;
  uint8 SupportInfoBit_u8;
} Dcm_Dsp_Mode1DataSourcePid_Type;

extern "C" {
extern const Dcm_Dsp_Mode1BitMask_Type Dcm_Dsp_Mode1Bitmask_acs[DCM_OBD_NUM_PID_RANGES];
extern const Dcm_Dsp_Mode1Pid_Type Dcm_Dsp_Mode1PidArray_acs[DCM_OBD_NUM_PIDS];
extern const Dcm_Dsp_Mode1DataSourcePid_Type Dcm_Dsp_Mode1DataSourcePid_acs[DCM_OBD_NUM_PID_SOURCES];
// The project's read of PID 0x33 (barometric pressure) and its consent to
// clearing emission-related information.
Std_ReturnType DcmAppl_DcmDspPidData_33_ReadPressure(uint8* Data);
Std_ReturnType DcmAppl_OBD_Mode04(void);
// ControlDTCSetting: the project may refuse switching DTC setting off (NRC
// out), hears of every switch on with the Dem's result, and of the state.
Std_ReturnType DcmAppl_DisableDTCSetting(Dcm_NegativeResponseCodeType* Nrc);
void DcmAppl_EnableDTCSetting(uint8 DemResult);
void DcmAppl_DcmControlDtcSettingEnableStatus(boolean Enabled);
// The project's rule whether DTC setting may stay off, and the generated
// check over it (TRUE: may stay off; NRC out).
Std_ReturnType DcmAppl_UserDTCSettingEnableModeRuleService(void);
boolean Dcm_ControlDtcSettingModecheck_b(Dcm_NegativeResponseCodeType* Nrc);
}
