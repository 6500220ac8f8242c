// The RTE stand-in's client-server calls: no server is connected. The Dcm's
// services answer "unconnected", the NVRAM job ends and LIN transport calls
// return 0, the checksum callouts let Com send, the limitation calls keep
// their status copies and reach nothing.
#include "Rte_ClientServer.h"
#include "Rte_Types.h"

extern "C" {

// kind selects both the parameter list and the matching argument list. Both bring their own
// parentheses, which is why the function head and the Rte_CsUnused call show none. The runnable
// column is not used here, but the macro must accept it because the list passes three values per
// entry.
#define RTE_STUB_CS_UNCONNECTED(kind, service, runnable) \
  Std_ReturnType Rte_Call_Dcm_DataServices_##service RTE_CS_PARAMS_##kind { \
    Rte_CsUnused RTE_CS_ARGS_##kind;                                         \
    return RTE_E_UNCONNECTED;                                                \
  }
// The data and periodic data lists share this macro and so the same name prefix. A service that
// stood in both would be defined twice.
RTE_CS_DCM_DATA(RTE_STUB_CS_UNCONNECTED)
RTE_CS_DCM_PERIODIC_DATA(RTE_STUB_CS_UNCONNECTED)
#undef RTE_STUB_CS_UNCONNECTED

#define RTE_STUB_CS_ROUTINE(kind, service, runnable)                                                  \
  Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_##service RTE_CS_PARAMS_##kind { \
    Rte_CsUnused RTE_CS_ARGS_##kind;                                                                  \
    return RTE_E_UNCONNECTED;                                                                         \
  }
RTE_CS_DCM_ROUTINE(RTE_STUB_CS_ROUTINE)
#undef RTE_STUB_CS_ROUTINE

#define RTE_STUB_CS_NVM(block, runnable)                                                           \
  Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_##block##_Finished_JobFinished RTE_CS_PARAMS_NVM_JOB { \
    Rte_CsUnused RTE_CS_ARGS_NVM_JOB;                                                              \
    return RTE_E_OK;                                                                               \
  }
RTE_CS_NVM_JOB_FINISHED(RTE_STUB_CS_NVM)
#undef RTE_STUB_CS_NVM

#define RTE_STUB_CS_CHECKSUM(port, runnable)                                                \
  boolean Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##port##_Callout RTE_CS_PARAMS_COM_CALLOUT { \
    Rte_CsUnused RTE_CS_ARGS_COM_CALLOUT;                                                   \
    return TRUE;                                                                            \
  }
RTE_CS_CAN_CHECKSUM(RTE_STUB_CS_CHECKSUM)
#undef RTE_STUB_CS_CHECKSUM

#define RTE_STUB_CS_LINTP(port, runnable)                                            \
  Std_ReturnType Rte_Call_kvo_SBTLwiRte_LinTp_Client_RP_##port RTE_CS_PARAMS_LINTP { \
    Rte_CsUnused RTE_CS_ARGS_LINTP;                                                  \
    return RTE_E_OK;                                                                 \
  }
RTE_CS_LINTP(RTE_STUB_CS_LINTP)
#undef RTE_STUB_CS_LINTP

#define RTE_STUB_CS_COMM(port, copy, channel)                                    \
  boolean Rte_Ms_##copy##_Status;                                                \
  Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_##port(boolean Status) {  \
    Rte_Ms_##copy##_Status = Status;                                             \
    return RTE_E_UNCONNECTED;                                                    \
  }
RTE_CS_COMM_CHANNEL_LIMITATION(RTE_STUB_CS_COMM)
#undef RTE_STUB_CS_COMM
boolean Rte_Ms_000032_Status;
// Behaves like the channel limitation calls above: the wish is recorded, yet the answer is still
// "unconnected". A caller that checks the result sees a failed call, while the copy shows what was
// last asked for.
Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ECUModeLimitation_CAN_0_User_0_LimitECUToNoComMode(
    boolean Status) {
  Rte_Ms_000032_Status = Status;
  return RTE_E_UNCONNECTED;
}

// These start at 0. The first two hold the last value written by the two functions below; a new
// write replaces the old value without notice.
uint32 Rte_Rx_000036_Data;
uint32 Rte_Rx_000037_Data;
uint32 Rte_Rx_000048_Data;
uint32 Rte_Rx_000049_Data;
// Unlike the service calls, the write reports RTE_E_OK, because storing the value is all it has to
// do.
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(uint32 Data) {
  Rte_Rx_000036_Data = Data;
  return RTE_E_OK;
}
// FE56 belongs to buffer 37 as FE55 does to 36. Both are uint32, so a mix-up would compile.
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(uint32 Data) {
  Rte_Rx_000037_Data = Data;
  return RTE_E_OK;
}

// Neither the time stamp nor the user data is written, so a caller must check the result before
// using them. The parameters are unnamed because the body does not touch them.
Std_ReturnType Rte_Call_SWC_GlobalTimeSync_RP_GTS_Slave_GetCurrentTime(StbM_TimeStampType*, StbM_UserDataType*) {
  return RTE_E_UNCONNECTED;
}

}  // extern "C"
