// Client-server calls of the RTE into the test clients and components, the
// communication-manager test client's limitation calls, the Dcm's FE55/FE56
// data writes and the unconnected services. Every trampoline is one line of
// the tables in Rte_ClientServer.h.
#include "Rte_ClientServer.h"

#include "ComM.h"
#include "Rte.h"

extern "C" {

// Table rows become C functions here: the kind column is pasted onto RTE_CS_PARAMS_ and
// RTE_CS_ARGS_, so one generator serves services with different signatures. Dcm services hand back
// the runnable's own result, whereas the NvM and LIN-transport notifications discard nothing but
// report RTE_E_OK after the call. The handwritten functions share global buffers with the rest of
// the RTE, and they store the value before they call or activate anything that may depend on it.
#define RTE_CS_DEFINE_DCM_DATA(kind, service, runnable) \
  Std_ReturnType Rte_Call_Dcm_DataServices_##service RTE_CS_PARAMS_##kind { return runnable RTE_CS_ARGS_##kind; }
// Both Dcm data tables use the same generator, so its #undef has to stay after the second
// expansion.
RTE_CS_DCM_DATA(RTE_CS_DEFINE_DCM_DATA)
RTE_CS_DCM_PERIODIC_DATA(RTE_CS_DEFINE_DCM_DATA)
#undef RTE_CS_DEFINE_DCM_DATA

#define RTE_CS_DEFINE_DCM_ROUTINE(kind, service, runnable)                                           \
  Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_##service RTE_CS_PARAMS_##kind { \
    return runnable RTE_CS_ARGS_##kind;                                                              \
  }
RTE_CS_DCM_ROUTINE(RTE_CS_DEFINE_DCM_ROUTINE)
#undef RTE_CS_DEFINE_DCM_ROUTINE

#define RTE_CS_DEFINE_NVM(block, runnable)                                                          \
  Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_##block##_Finished_JobFinished RTE_CS_PARAMS_NVM_JOB {  \
    RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_##runnable RTE_CS_ARGS_NVM_JOB;                \
    return RTE_E_OK;                                                                                \
  }
RTE_CS_NVM_JOB_FINISHED(RTE_CS_DEFINE_NVM)
#undef RTE_CS_DEFINE_NVM

#define RTE_CS_DEFINE_CHECKSUM(port, runnable)                                                 \
  boolean Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##port##_Callout RTE_CS_PARAMS_COM_CALLOUT {    \
    return RE_kvo_SBTLwiRte_Can_Client_##runnable RTE_CS_ARGS_COM_CALLOUT;                     \
  }
RTE_CS_CAN_CHECKSUM(RTE_CS_DEFINE_CHECKSUM)
#undef RTE_CS_DEFINE_CHECKSUM

#define RTE_CS_DEFINE_LINTP(port, runnable)                                          \
  Std_ReturnType Rte_Call_kvo_SBTLwiRte_LinTp_Client_RP_##port RTE_CS_PARAMS_LINTP { \
    runnable RTE_CS_ARGS_LINTP;                                                      \
    return RTE_E_OK;                                                                 \
  }
RTE_CS_LINTP(RTE_CS_DEFINE_LINTP)
#undef RTE_CS_DEFINE_LINTP

// The status copy is kept before the communication manager decides, so it
// holds a refused limitation too.
#define RTE_CS_DEFINE_COMM(port, copy, channel)                                  \
  boolean Rte_Ms_##copy##_Status;                                                \
  Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_##port(boolean Status) {  \
    Rte_Ms_##copy##_Status = Status;                                             \
    return ComM_LimitChannelToNoComMode(channel, Status);                        \
  }
RTE_CS_COMM_CHANNEL_LIMITATION(RTE_CS_DEFINE_COMM)
#undef RTE_CS_DEFINE_COMM

boolean Rte_Ms_000032_Status;
// Written by hand because the ECU-wide limitation has no channel argument and so doesn't fit the
// channel generator above.
Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ECUModeLimitation_CAN_0_User_0_LimitECUToNoComMode(
    boolean Status) {
  Rte_Ms_000032_Status = Status;
  return ComM_LimitECUToNoComMode(Status);
}

// Each buffer holds one value without a queue, so a later write replaces an earlier one.
uint32 Rte_Rx_000036_Data;
uint32 Rte_Rx_000037_Data;
uint32 Rte_Rx_000048_Data;
uint32 Rte_Rx_000049_Data;

// The result is that of the activation alone; the new value stays in the buffer even if the
// activation reports an error.
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(uint32 Data) {
  Rte_Rx_000036_Data = Data;
  // Activation comes after the store because the runnable may start at once and must find the new
  // value.
  return Rte_ActivateRE(&Rte_RE_CONTAINER_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE55_Waitpoint);
}

// FE56 has its own buffer and its own container, so a write here leaves a pending FE55 value
// untouched.
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(uint32 Data) {
  Rte_Rx_000037_Data = Data;
  return Rte_ActivateRE(&Rte_RE_CONTAINER_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE56_Waitpoint);
}

// No time base is connected to the port: the RTE's "unconnected" answer.
Std_ReturnType Rte_Call_SWC_GlobalTimeSync_RP_GTS_Slave_GetCurrentTime(StbM_TimeStampType*, StbM_UserDataType*) {
  // Neither output parameter is written, so a caller has to check the result before it uses the
  // time stamp or user data.
  return RTE_E_UNCONNECTED;
}

// Static storage makes this 0 until the setter is first called.
sint8 RTE_DemGetFaultDetectionCounter_ValueToReturn;

// The value is shared by the three events below: after a call with 5, all three counters read 5.
void RTE_DemGetFaultDetectionCounter_SetValueToReturn(sint8 value) {
  RTE_DemGetFaultDetectionCounter_ValueToReturn = value;
}

// The result is written through fdc unconditionally, so the caller must pass a valid pointer.
#define RTE_CS_DEFINE_FDC(event)                                                       \
  Std_ReturnType Rte_Call_CBFaultDetectCtr_##event##_GetFaultDetectionCounter(sint8* fdc) { \
    *fdc = RTE_DemGetFaultDetectionCounter_ValueToReturn;                              \
    return RTE_E_OK;                                                                   \
  }
RTE_CS_DEFINE_FDC(NVM_E_REQ_FAILED)
RTE_CS_DEFINE_FDC(NVM_E_INTEGRITY_FAILED)
RTE_CS_DEFINE_FDC(NVM_E_WRITE_PROTECTED)
#undef RTE_CS_DEFINE_FDC

void Rte_Ports_UserMode_P(uint8, uint8) {}

}  // extern "C"
