// This ECU's OBD mode 0x01 tables: range 0x00-0x1F announces the next range,
// range 0x20-0x3F supports PID 0x33, one byte read by the project.
#include "Dcm_Dtc.h"

extern "C" {
const Dcm_Dsp_Mode1BitMask_Type Dcm_Dsp_Mode1Bitmask_acs[DCM_OBD_NUM_PID_RANGES] = {
    {0x00000001u, 0u, 0u}, {0x00002000u, 0u, 1u}, {0u, 0u, 0u}, {0u, 0u, 0u},
    {0u, 0u, 0u},          {0u, 0u, 0u},          {0u, 0u, 0u}, {0u, 0u, 0u},
};
const Dcm_Dsp_Mode1Pid_Type Dcm_Dsp_Mode1PidArray_acs[DCM_OBD_NUM_PIDS] = {{0x33u, 1u, 0u, 1u}};
const Dcm_Dsp_Mode1DataSourcePid_Type Dcm_Dsp_Mode1DataSourcePid_acs[DCM_OBD_NUM_PID_SOURCES] = {
    {DcmAppl_DcmDspPidData_33_ReadPressure, nullptr, OBD_USE_DATA_SYNCH_FNC, 8u, 0u, 1u, 2u, 0u}};
}
