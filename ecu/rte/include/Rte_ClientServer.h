// Client-server calls of the RTE: the basic software's calls into the test
// clients and components (data and routine services of the Dcm, DoIP
// routing activation, NVRAM job ends, Com callouts, LIN transport), the
// communication-manager test client's limitation calls, the Dcm's FE55/FE56
// data writes, the unconnected time port, the fault-detection-counter stubs
// and the instance records of the components.
//
// Each trampoline passes its arguments unchanged to its runnable and returns
// the runnable's result; those of runnables without a result return 0. The
// tables below give (kind, service, runnable); the kinds give the parameter
// list, the argument list and whether the runnable has a result.
#pragma once

#include "ComStack_Types.h"
#include "Dcm_Types.h"
#include "NvM_Types.h"
#include "StbM_Types.h"
#include "Std_Types.h"

// Parameter lists and argument lists of the kinds.
#define RTE_CS_PARAMS_DID_COND_SYNC (Dcm_NegativeResponseCodeType * ErrorCode)
// The parentheses belong to both macros of a kind: a name followed by the PARAMS macro is a
// complete declaration, and a name followed by the ARGS macro is a complete call. The names and
// their order have to match within each pair, because the call uses the parameters that the other
// macro has named.
#define RTE_CS_ARGS_DID_COND_SYNC (ErrorCode)
// There is no ErrorCode here, so a synchronous read can report a failure through its return value
// alone. Data comes without a length, and the runnable has to know how many bytes the buffer
// holds.
#define RTE_CS_PARAMS_DID_READ_SYNC (uint8 * Data)
#define RTE_CS_ARGS_DID_READ_SYNC (Data)
// Data is const because the bytes come from the request; ErrorCode is where the runnable puts the
// reason for a refusal.
#define RTE_CS_PARAMS_DID_WRITE_SYNC (const uint8* Data, Dcm_NegativeResponseCodeType* ErrorCode)
#define RTE_CS_ARGS_DID_WRITE_SYNC (Data, ErrorCode)
// An asynchronous service may be called several times for one request, and OpStatus tells the
// runnable whether a call starts the work, continues it or cancels it. That is what sets this kind
// apart from DID_COND_SYNC.
#define RTE_CS_PARAMS_DID_COND_ASYNC (Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType * ErrorCode)
#define RTE_CS_ARGS_DID_COND_ASYNC (OpStatus, ErrorCode)
// OpStatus comes before Data here, while the asynchronous writes below have Data first. Each ARGS
// macro has to follow the order of its own kind.
#define RTE_CS_PARAMS_DID_READ_ASYNC (Dcm_OpStatusType OpStatus, uint8 * Data)
#define RTE_CS_ARGS_DID_READ_ASYNC (OpStatus, Data)
// Used by identifier 3000 alone, the one whose length can vary. Its length comes from a service of
// its own, since the read service has no way to return it.
#define RTE_CS_PARAMS_DID_LEN_ASYNC (Dcm_OpStatusType OpStatus, uint16 * DataLength)
#define RTE_CS_ARGS_DID_LEN_ASYNC (OpStatus, DataLength)
// For data of a fixed length: the size is not passed, and the runnable has to know it.
#define RTE_CS_PARAMS_DID_WRITE_ASYNC \
  (const uint8* Data, Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* ErrorCode)
#define RTE_CS_ARGS_DID_WRITE_ASYNC (Data, OpStatus, ErrorCode)
// The counterpart of DID_LEN_ASYNC for writing, again used just by identifier 3000. DataLength is
// passed by value between Data and OpStatus, since the runnable cannot know the size beforehand.
#define RTE_CS_PARAMS_DID_WRITE_ASYNC_VAR \
  (const uint8* Data, uint16 DataLength, Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* ErrorCode)
#define RTE_CS_ARGS_DID_WRITE_ASYNC_VAR (Data, DataLength, OpStatus, ErrorCode)
// Without OpStatus a runnable cannot tell a first call from a repeated one, so giving control back
// has to be finished in a single call. The other control services take OpStatus.
#define RTE_CS_PARAMS_IO_RETURN (Dcm_NegativeResponseCodeType * ErrorCode)
#define RTE_CS_ARGS_IO_RETURN (ErrorCode)
// The same list as DID_COND_ASYNC under a second name, serving both freezing and resetting. A
// change to one of the two kinds does not reach the other.
#define RTE_CS_PARAMS_IO_ASYNC (Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType * ErrorCode)
#define RTE_CS_ARGS_IO_ASYNC (OpStatus, ErrorCode)
// ControlStateInfo holds the value to set and comes without a length, so its size is an agreement
// between the Dcm configuration and the runnable.
#define RTE_CS_PARAMS_IO_ADJUST \
  (const uint8* ControlStateInfo, Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* ErrorCode)
#define RTE_CS_ARGS_IO_ADJUST (ControlStateInfo, OpStatus, ErrorCode)
// Starting and stopping routine 0x0200 share this kind. In1 and In2 have the same type, and so do
// Out1 and Out2, so a swap in the ARGS macro would still compile and hand over the wrong values.
#define RTE_CS_PARAMS_RC_0200_START                                                                      \
  (uint8 In1, uint8 In2, Dcm_OpStatusType OpStatus, uint8 * Out1, uint8 * Out2,                         \
   Dcm_NegativeResponseCodeType * ErrorCode)
#define RTE_CS_ARGS_RC_0200_START (In1, In2, OpStatus, Out1, Out2, ErrorCode)
// Asking for the results sends no input, so the list is that of the start without In1 and In2.
#define RTE_CS_PARAMS_RC_0200_RESULTS \
  (Dcm_OpStatusType OpStatus, uint8 * Out1, uint8 * Out2, Dcm_NegativeResponseCodeType * ErrorCode)
#define RTE_CS_ARGS_RC_0200_RESULTS (OpStatus, Out1, Out2, ErrorCode)
// Routine 0x0201 works on byte arrays instead of single bytes. The length is passed as a pointer,
// so the runnable can change it as well as read it, and it must not be mistaken for the plain
// DataLength value of DID_WRITE_ASYNC_VAR.
#define RTE_CS_PARAMS_RC_0201_START                                                           \
  (const uint8* In, Dcm_OpStatusType OpStatus, uint8* Out, uint16* currentDataLength,        \
   Dcm_NegativeResponseCodeType* ErrorCode)
#define RTE_CS_ARGS_RC_0201_START (In, OpStatus, Out, currentDataLength, ErrorCode)
// As for routine 0x0200, this is the start list without its input; the length stays a pointer.
#define RTE_CS_PARAMS_RC_0201_RESULTS \
  (Dcm_OpStatusType OpStatus, uint8 * Out, uint16 * currentDataLength, Dcm_NegativeResponseCodeType * ErrorCode)
#define RTE_CS_ARGS_RC_0201_RESULTS (OpStatus, Out, currentDataLength, ErrorCode)
// The runnables of this kind return nothing, so the 0 from the trampoline says that the call was
// made and nothing about the job. The outcome of the job is in JobResult.
#define RTE_CS_PARAMS_NVM_JOB (uint8 ServiceId, NvM_RequestResultType JobResult)
#define RTE_CS_ARGS_NVM_JOB (ServiceId, JobResult)
// The checksum callouts return a boolean, not a Std_ReturnType. TRUE is 1 whereas E_OK is 0, so a
// test written for one kind of result reads the other the wrong way round.
#define RTE_CS_PARAMS_COM_CALLOUT (PduIdType Id, const uint8* Ptr_Data)
#define RTE_CS_ARGS_COM_CALLOUT (Id, Ptr_Data)
// Shared by receive, transmit and both indications. The buffer is writable and has no length, so
// its size is an agreement between caller and runnable, and the runnables have no result to pass
// back.
#define RTE_CS_PARAMS_LINTP (uint8 * Buffer)
#define RTE_CS_ARGS_LINTP (Buffer)

// Diagnostic data services: X(kind, service suffix after Rte_Call_Dcm_DataServices_, runnable).
#define RTE_CS_DCM_DATA(X)                                                                                         \
  X(DID_COND_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_0_ConditionCheckRead, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_CCRead) \
  X(DID_READ_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_0_ReadData, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_Read)           \
  X(DID_COND_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_1_ConditionCheckRead, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_CCRead) \
  X(DID_READ_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_1_ReadData, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_Read)           \
  X(DID_COND_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_2_ConditionCheckRead, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_CCRead) \
  X(DID_READ_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_2_ReadData, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_Read)           \
  X(DID_COND_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_3_ConditionCheckRead, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_CCRead) \
  X(DID_READ_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_3_ReadData, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_Read)           \
  X(DID_COND_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_4_ConditionCheckRead, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_CCRead) \
  X(DID_READ_SYNC, DcmDspData_SBTLwiRte_DoIP_D019_4_ReadData, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_Read)           \
  X(DID_COND_ASYNC, SBTLwiRte_DcmDspData_1000_1_ConditionCheckRead, RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_CCR)   \
  X(DID_READ_ASYNC, SBTLwiRte_DcmDspData_1000_1_ReadData, RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_RData)           \
  X(DID_WRITE_ASYNC, SBTLwiRte_DcmDspData_1000_1_WriteData, RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_WData)         \
  X(DID_COND_ASYNC, SBTLwiRte_DcmDspData_1000_2_ConditionCheckRead, RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_CCR)   \
  X(DID_READ_ASYNC, SBTLwiRte_DcmDspData_1000_2_ReadData, RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_RData)           \
  X(DID_WRITE_ASYNC, SBTLwiRte_DcmDspData_1000_2_WriteData, RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_WData)         \
  X(DID_COND_ASYNC, SBTLwiRte_DcmDspData_3000_1_ConditionCheckRead, RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_CCR)   \
  X(DID_READ_ASYNC, SBTLwiRte_DcmDspData_3000_1_ReadData, RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_RData)           \
  X(DID_LEN_ASYNC, SBTLwiRte_DcmDspData_3000_1_ReadDataLength, RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_RDataLen)   \
  X(DID_WRITE_ASYNC_VAR, SBTLwiRte_DcmDspData_3000_1_WriteData, RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_WData)     \
  X(DID_COND_ASYNC, SBTLwiRte_DcmDspData_FE33_1_ConditionCheckRead, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_CCR)   \
  X(DID_READ_ASYNC, SBTLwiRte_DcmDspData_FE33_1_ReadData, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_RData)           \
  X(DID_WRITE_ASYNC, SBTLwiRte_DcmDspData_FE33_1_WriteData, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_WData)         \
  X(IO_ASYNC, SBTLwiRte_DcmDspData_FE88_FreezeCurrentState, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_FreezeCurrentState) \
  X(DID_READ_ASYNC, SBTLwiRte_DcmDspData_FE88_ReadData, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_RData)               \
  X(IO_ASYNC, SBTLwiRte_DcmDspData_FE88_ResetToDefault, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_ResetToDefault)     \
  X(IO_RETURN, SBTLwiRte_DcmDspData_FE88_ReturnControlToECU, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_ReturnControlToECU) \
  X(IO_ADJUST, SBTLwiRte_DcmDspData_FE88_ShortTermAdjustment, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_ShortTermAdjustment) \
  X(IO_ASYNC, SBTLwiRte_DcmDspData_FE89_1_FreezeCurrentState, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_FreezeCurrentState) \
  X(DID_READ_ASYNC, SBTLwiRte_DcmDspData_FE89_1_ReadData, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_RData)           \
  X(IO_ASYNC, SBTLwiRte_DcmDspData_FE89_1_ResetToDefault, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_ResetToDefault) \
  X(IO_RETURN, SBTLwiRte_DcmDspData_FE89_1_ReturnControlToECU, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_ReturnControlToECU) \
  X(IO_ADJUST, SBTLwiRte_DcmDspData_FE89_1_ShortTermAdjustment, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_1_ShortTermAdjustment) \
  X(IO_ASYNC, SBTLwiRte_DcmDspData_FE89_2_FreezeCurrentState, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_FreezeCurrentState) \
  X(DID_READ_ASYNC, SBTLwiRte_DcmDspData_FE89_2_ReadData, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_RData)           \
  X(IO_ASYNC, SBTLwiRte_DcmDspData_FE89_2_ResetToDefault, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_ResetToDefault) \
  X(IO_RETURN, SBTLwiRte_DcmDspData_FE89_2_ReturnControlToECU, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_ReturnControlToECU) \
  X(IO_ADJUST, SBTLwiRte_DcmDspData_FE89_2_ShortTermAdjustment, RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_2_ShortTermAdjustment)

// The periodic identifier F211's services, apart: X(kind, service suffix, runnable).
#define RTE_CS_DCM_PERIODIC_DATA(X) \
  X(DID_COND_SYNC, SBTLwiRte_DcmDspData_Periodic_F211_ConditionCheckRead, RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_CCR) \
  X(DID_READ_SYNC, SBTLwiRte_DcmDspData_Periodic_F211_ReadData, RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_RData)   \
  X(DID_WRITE_SYNC, SBTLwiRte_DcmDspData_Periodic_F211_WriteData, RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_WData)

// Routine services: X(kind, service suffix after Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_, runnable).
#define RTE_CS_DCM_ROUTINE(X)                                                                              \
  X(RC_0200_START, 0x0200_Start, RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0200_Start)                       \
  X(RC_0200_START, 0x0200_Stop, RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0200_Stop)                         \
  X(RC_0200_RESULTS, 0x0200_RequestResults, RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0200_RequestResults)   \
  X(RC_0201_START, 0x0201_Start, RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_Start)                       \
  X(RC_0201_START, 0x0201_Stop, RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_Stop)                         \
  X(RC_0201_RESULTS, 0x0201_RequestResults, RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_RequestResults)

// NVRAM job ends: X(block, runnable suffix after RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_).
#define RTE_CS_NVM_JOB_FINISHED(X)                     \
  X(Block1_Byte1, Block1_Byte1)                       \
  X(Block2_Byte2, Block2_Byte2)                       \
  X(Block3_Byte4, Block3_Byte4)                       \
  X(Block4_MaxSectorSize, Block4_MaxSectorSize)       \
  X(Block_Dataset, Block_Dataset)                     \
  X(Block_Redundant, Block_Redundant)

// The CAN test client's checksum callouts: X(port infix, runnable suffix).
#define RTE_CS_CAN_CHECKSUM(X)   \
  X(Com_Checksum, Checksum)       \
  X(Com_Checksum_SG_0, Checksum_SG_0) \
  X(Com_Checksum_SG_1, Checksum_SG_1) \
  X(Com_Checksum_SG_2, Checksum_SG_2) \
  X(Com_Checksum_SG_3, Checksum_SG_3) \
  X(Com_Checksum_SG_4, Checksum_SG_4)

// The LIN transport test client: X(port suffix, runnable).
#define RTE_CS_LINTP(X)                                                                             \
  X(Rte_SBTLwiRte_CddToLinTp_Recieve_TxRxBuffer, RE_Rte_SBTLwiRte_CddToLinTp_Recieve)               \
  X(Rte_SBTLwiRte_CddToLinTp_RxIndication_TxRxIndication, RE_Rte_SBTLwiRte_CddToLinTp_RxIndication) \
  X(Rte_SBTLwiRte_CddToLinTp_Transmit_TxRxBuffer, RE_Rte_SBTLwiRte_CddToLinTp_Transmit)             \
  X(Rte_SBTLwiRte_CddToLinTp_TxConfirmation_TxRxIndication, RE_Rte_SBTLwiRte_CddToLinTp_TxConfirmation)

// The communication-manager test client's channel limitations:
// X(port, sent-value copy number, channel); its ECU limitation stands apart.
#define RTE_CS_COMM_CHANNEL_LIMITATION(X)                                        \
  X(ComM_ChannelLimitation_CAN_0_User_0_LimitChannelToNoComMode, 000028, 3u)    \
  X(ComM_ChannelLimitation_CAN_0_User_1_LimitChannelToNoComMode, 000029, 3u)    \
  X(ComM_ChannelLimitation_CAN_1_User_0_LimitChannelToNoComMode, 000030, 4u)    \
  X(ComM_ChannelLimitation_CAN_1_User_1_LimitChannelToNoComMode, 000031, 4u)

// The instance records of the components: X(component, component prototype).
// Those of ComM and WdgM carry their mode-switch services; the others hold
// a dummy byte.
#define RTE_CS_DUMMY_INSTANCES(X)                                       \
  X(BswM, CPT_BswM)                                                     \
  X(Dcm, CPT_Dcm)                                                       \
  X(Dem, CPT_Dem)                                                       \
  X(Dlt, CPT_Dlt)                                                       \
  X(DoIP, CPT_DoIP)                                                     \
  X(EcuM, CPT_EcuM)                                                     \
  X(FiM, CPT_FiM)                                                       \
  X(NvM, CPT_NvM)                                                       \
  X(StbM, CPT_StbM)                                                     \
  X(SWC_End2End, CPT_SWC_End2End)                                       \
  X(SWC_End2End_Prof6, CPT_SWC_End2End_Prof6)                           \
  X(SWC_SomeIp_SR_Srlzd, CPT_SWC_SomeIp_SR_Srlzd)                       \
  X(SWC_GlobalTimeSync, CPT_SWC_GlobalTimeSync)                         \
  X(SWC_ComMUser, CPT_SWC_ComMUser)                                     \
  X(SWC_DcmUser, CPT_SWC_DcmUser)                                       \
  X(SWC_DemUser, CPT_SWC_DemUser)                                       \
  X(SWC_DoIPUser, CPT_SWC_DoIPUser)                                     \
  X(SWC_FiMUser, CPT_SWC_FiMUser)                                       \
  X(SWC_NvMUser, CPT_SWC_NvMUser)                                       \
  X(kvo_ComXfAdp, CPT_kvo_ComXfAdp)                                     \
  X(kvo_SomeIpXfAdp, CPT_kvo_SomeIpXfAdp)                               \
  X(kvo_SBTLwiRte_BswM_Client, CPT_kvo_SBTLwiRte_BswM_Client)           \
  X(kvo_SBTLwiRte_Can_Client, CPT_kvo_SBTLwiRte_Can_Client)             \
  X(kvo_SBTLwiRte_ComM_Client, CPT_kvo_SBTLwiRte_ComM_Client)           \
  X(kvo_SBTLwiRte_Dcm_Client, CPT_kvo_SBTLwiRte_Dcm_Client)             \
  X(kvo_SBTLwiRte_Dem_Client, CPT_kvo_SBTLwiRte_Dem_Client)             \
  X(kvo_SBTLwiRte_Dlt_Client, CPT_kvo_SBTLwiRte_Dlt_Client)             \
  X(kvo_SBTLwiRte_DoIP_Client, CPT_kvo_SBTLwiRte_DoIP_Client)           \
  X(kvo_SBTLwiRte_EcuM_Client, CPT_kvo_SBTLwiRte_EcuM_Client)           \
  X(kvo_SBTLwiRte_Eth_Client, CPT_kvo_SBTLwiRte_Eth_Client)             \
  X(kvo_SBTLwiRte_FiM_Client, CPT_kvo_SBTLwiRte_FiM_Client)             \
  X(kvo_SBTLwiRte_Fr_Client, CPT_kvo_SBTLwiRte_Fr_Client)               \
  X(kvo_SBTLwiRte_GTS_Slave_Client, CPT_kvo_SBTLwiRte_GTS_Slave_Client) \
  X(kvo_SBTLwiRte_IpduM_Client, CPT_kvo_SBTLwiRte_IpduM_Client)         \
  X(kvo_SBTLwiRte_LinTp_Client, CPT_kvo_SBTLwiRte_LinTp_Client)         \
  X(kvo_SBTLwiRte_Lin_Client, CPT_kvo_SBTLwiRte_Lin_Client)             \
  X(kvo_SBTLwiRte_NvM_Client, CPT_kvo_SBTLwiRte_NvM_Client)             \
  X(kvo_SBTLwiRte_SD_Client, CPT_kvo_SBTLwiRte_SD_Client)               \
  X(kvo_SBTLwiRte_DoIP, CPT_kvo_SBTLwiRte_DoIP)                         \
  X(kvo_SBTLwiRte_TestEngine, CPT_kvo_SBTLwiRte_TestEngine)             \
  X(kvo_SBTLwiRte_CmdTrigger, CPT_kvo_SBTLwiRte_CmdTrigger)

// A struct without members is not valid in standard C, so one unused byte gives each component
// without port services a record with an address.
typedef struct {
  uint8 Rte_Dummy;
} Rte_CDS_Dummy;

// One mode-switch service held as a function pointer, so that the component can call through its
// instance record instead of naming the RTE function.
typedef struct {
  Std_ReturnType (*Switch_currentMode)(uint8 mode);
} Rte_PDS_ComM_ComM_CurrentMode_P;

typedef struct {
  // Valid indices are 0 to 16, although the member is named after a single user. A definition with
  // fewer than 17 initialisers leaves null pointers in the remaining entries, and a call through
  // one of those would crash.
  Rte_PDS_ComM_ComM_CurrentMode_P UM_ComMUser_CAN_0_User_0[17];
} Rte_CDS_ComM;

// The acknowledgement stands before the switch, and a definition that lists its initialisers by
// position has to keep that order. The two pointers have different types, so a swap does not
// compile.
typedef struct {
  Std_ReturnType (*SwitchAck_currentMode)(void);
  Std_ReturnType (*Switch_currentMode)(uint8 mode);
} Rte_PDS_WdgM_WdgM_IndividualMode_P;

typedef struct {
  // A single entry and not an array as in Rte_CDS_ComM, so it is reached by name and without an
  // index.
  Rte_PDS_WdgM_WdgM_IndividualMode_P mode_WdgMSupervisedEntity_Bsw;
} Rte_CDS_WdgM;

extern "C" {

// One row declares both the trampoline and its runnable with the same parameter list, which is
// what allows the arguments to be passed on unchanged. The row for reading FE88 gives
// Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_ReadData and
// RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_RData, both with (Dcm_OpStatusType OpStatus, uint8*
// Data). C linkage leaves the parameter types out of the symbol, so a runnable defined without
// this header could have another list and still link.
#define RTE_CS_DECLARE_DCM_DATA(kind, service, runnable)                      \
  Std_ReturnType Rte_Call_Dcm_DataServices_##service RTE_CS_PARAMS_##kind;    \
  Std_ReturnType runnable RTE_CS_PARAMS_##kind;
// The kind in each row picks the signature, so changing how a service is called means changing its
// kind here, and the declarations follow. The periodic table has rows of the same shape and goes
// through the same macro.
RTE_CS_DCM_DATA(RTE_CS_DECLARE_DCM_DATA)
RTE_CS_DCM_PERIODIC_DATA(RTE_CS_DECLARE_DCM_DATA)
#undef RTE_CS_DECLARE_DCM_DATA

#define RTE_CS_DECLARE_DCM_ROUTINE(kind, service, runnable)                                         \
  Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_##service RTE_CS_PARAMS_##kind; \
  Std_ReturnType runnable RTE_CS_PARAMS_##kind;
RTE_CS_DCM_ROUTINE(RTE_CS_DECLARE_DCM_ROUTINE)
#undef RTE_CS_DECLARE_DCM_ROUTINE

#define RTE_CS_DECLARE_NVM(block, runnable)                                                         \
  Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_##block##_Finished_JobFinished RTE_CS_PARAMS_NVM_JOB;   \
  void RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_##runnable RTE_CS_PARAMS_NVM_JOB;
RTE_CS_NVM_JOB_FINISHED(RTE_CS_DECLARE_NVM)
#undef RTE_CS_DECLARE_NVM

#define RTE_CS_DECLARE_CHECKSUM(port, runnable)                                               \
  boolean Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##port##_Callout RTE_CS_PARAMS_COM_CALLOUT;    \
  boolean RE_kvo_SBTLwiRte_Can_Client_##runnable RTE_CS_PARAMS_COM_CALLOUT;
RTE_CS_CAN_CHECKSUM(RTE_CS_DECLARE_CHECKSUM)
#undef RTE_CS_DECLARE_CHECKSUM

#define RTE_CS_DECLARE_LINTP(port, runnable)                                        \
  Std_ReturnType Rte_Call_kvo_SBTLwiRte_LinTp_Client_RP_##port RTE_CS_PARAMS_LINTP; \
  void runnable RTE_CS_PARAMS_LINTP;
RTE_CS_LINTP(RTE_CS_DECLARE_LINTP)
#undef RTE_CS_DECLARE_LINTP

#define RTE_CS_DECLARE_COMM(port, copy, channel)                                   \
  Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_##port(boolean Status);     \
  extern boolean Rte_Ms_##copy##_Status;
RTE_CS_COMM_CHANNEL_LIMITATION(RTE_CS_DECLARE_COMM)
#undef RTE_CS_DECLARE_COMM
Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ECUModeLimitation_CAN_0_User_0_LimitECUToNoComMode(
    boolean Status);
// Goes with the ECU limitation port declared just above and continues the numbers 000028 to 000031
// of the channel ports. That port has no channel to name, so it does not fit the rows of the
// table. In the table, two users share a channel, 3 for CAN_0 and 4 for CAN_1, yet each port has
// its own copy.
extern boolean Rte_Ms_000032_Status;

// The DoIP test component's routing activation (activation type 0xFF).
Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationAuthentication(boolean* Authentified,
                                                                              const uint8* ReqData, uint8* ResData);
// ResData is writable here, while the routing functions in DoIP_User.h take it as const, so the
// function pointer types differ and one cannot stand in for the other without a cast.
Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationConfirmation(boolean* Confirmed, const uint8* ReqData,
                                                                            uint8* ResData);

// The Dcm's data identifiers FE55 and FE56: the written data (activating
// the test client's waitpoints) and the data read back.
extern uint32 Rte_Rx_000036_Data;
// The four buffers have the uint32 type of the Data argument in the two writes below, so a value
// is stored without conversion. Their numbers are not consecutive: 000036 and 000037 are followed
// by 000048 and 000049.
extern uint32 Rte_Rx_000037_Data;
extern uint32 Rte_Rx_000048_Data;
extern uint32 Rte_Rx_000049_Data;
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(uint32 Data);
// The client's waitpoints for FE55 and FE56 have separate rows in RTE_RE_CONTAINERS of Rte.h, each
// with its own activation flag, so a write to one identifier can be told from a write to the
// other.
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(uint32 Data);

// The global-time test component's time port, not connected.
Std_ReturnType Rte_Call_SWC_GlobalTimeSync_RP_GTS_Slave_GetCurrentTime(StbM_TimeStampType* timeStampPtr,
                                                                       StbM_UserDataType* userDataPtr);

// Fault-detection-counter stubs of the NVRAM events; no caller here.
extern sint8 RTE_DemGetFaultDetectionCounter_ValueToReturn;
// A single variable is declared for the three getters below, so there is no separate value for
// each event. In AUTOSAR a fault detection counter runs from -128, passed, to 127, failed, which
// is the full range of sint8.
void RTE_DemGetFaultDetectionCounter_SetValueToReturn(sint8 value);
// The counter comes back through fdc, and the return value just says whether the call worked. A
// counter of 0 is a valid reading and must not be taken for E_OK.
Std_ReturnType Rte_Call_CBFaultDetectCtr_NVM_E_REQ_FAILED_GetFaultDetectionCounter(sint8* fdc);
Std_ReturnType Rte_Call_CBFaultDetectCtr_NVM_E_INTEGRITY_FAILED_GetFaultDetectionCounter(sint8* fdc);
Std_ReturnType Rte_Call_CBFaultDetectCtr_NVM_E_WRITE_PROTECTED_GetFaultDetectionCounter(sint8* fdc);
// Returns nothing, so a caller cannot learn from it whether the mode was taken, unlike the switch
// functions in the records above, which return a Std_ReturnType.
void Rte_Ports_UserMode_P(uint8 User, uint8 Mode);

// Instance records.
#define RTE_CS_DECLARE_INSTANCE(component, prototype) \
  extern const Rte_CDS_Dummy Rte_Inst_##component;    \
  extern const Rte_CDS_Dummy* const Rte_Self_##prototype;
// Each row yields two names: for BswM the record Rte_Inst_BswM and the pointer Rte_Self_CPT_BswM,
// one named after the component and the other after its prototype. In C++ a constant at file level
// is private to its source file unless it was declared extern, so the file that defines these has
// to include this header. ComM and WdgM must stay out of the table, because their records have
// other types and a row would clash with the declarations below.
RTE_CS_DUMMY_INSTANCES(RTE_CS_DECLARE_INSTANCE)
#undef RTE_CS_DECLARE_INSTANCE
extern const Rte_CDS_ComM Rte_Inst_ComM;
// The first const protects the record and the second the pointer, so the pointer can be neither
// redirected nor used to change the services at run time.
extern const Rte_CDS_ComM* const Rte_Self_CPT_ComM;
extern const Rte_CDS_WdgM Rte_Inst_WdgM;
// Typed as Rte_CDS_WdgM and not as the dummy record, so that the component can reach its two mode
// services through this pointer.
extern const Rte_CDS_WdgM* const Rte_Self_CPT_WdgM;
}
