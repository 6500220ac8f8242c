// The fixed frame of the RTE: activation of data-triggered runnables, the
// queue services and their descriptors, a byte copy, and services without
// effect. Result codes are those of Rte_Types.h.
#pragma once

#include "Os_Types.h"
#include "Rte_Tasks.h"
#include "Rte_Types.h"

typedef TaskType Rte_TaskRefType;
typedef const void* Rte_ConstDataPtr;
typedef void* Rte_VarDataPtr;
typedef uint8 Rte_EventType;
typedef uint8 Rte_NrWaitingTasks;
typedef uint8 Rte_TaskArrayIndex;

// A data-triggered runnable: its activation flag and, where it has one, the
// task to activate.
typedef struct {
  Rte_TaskRefType task;
  // A pointer and not the flag itself, so that the container can be a constant while the flag it
  // leads to still changes.
  Rte_REActCounterType* acnt;
} Rte_REContainerType;
typedef const Rte_REContainerType* Rte_REContainerRefType;

// Kept in notification_type of Rte_QCmnType. A service that is handed the common part can tell
// from this value which larger descriptor surrounds it, so it has to agree with the type the
// descriptor was defined as.
typedef uint8 Rte_NotificationType;
#define RTE_DRA 0u
#define RTE_WOWP 1u
#define RTE_TASK 2u
#define RTE_ARE 3u
#define RTE_EV 4u
#define RTE_MSI 5u

// The changing half of a queue, kept apart from its descriptor, which the services see as const.
typedef struct {
  uint8* in;
  uint8* out;
  // In a ring, in and out are equal both when it is empty and when it is full; this count tells
  // the two apart. It has the width of queue_size, so the count of a full queue fits.
  uint16 used;
  uint8 lost_data;
} Rte_QDynType;

typedef struct {
  // Rte_QCmnRefType points to const, but this member points to writable state, so a service can
  // still move the positions and the count through it.
  Rte_QDynType* dynamic;
  boolean copy;
  uint16 queue_size;
  uint16 element_size;
  uint8* buffer_start;
  uint8* buffer_end;
  Rte_NotificationType notification_type;
} Rte_QCmnType;
typedef const Rte_QCmnType* Rte_QCmnRefType;

typedef struct {
  // Has to stay the first member, here and in the two types below: the address of the descriptor
  // is then also the address of its common part, which is what the queue services take.
  Rte_QCmnType cmn;
  Rte_TaskRefType task;
} Rte_QTaskType;

typedef struct {
  Rte_QCmnType cmn;
  Rte_REContainerRefType re;
} Rte_QREType;

typedef struct {
  Rte_QCmnType cmn;
  Rte_TaskRefType task;
  uint16 mask;
  Rte_REActCounterType* acnt;
  // The counter and the pending count are reached through pointers since they change, while
  // msiLimit is a fixed setting stored by value.
  uint16* msiCounter;
  uint16* msiPending;
  uint16 msiLimit;
} Rte_QMSIType;

// Shared state of Rte_SetEvent, Rte_WaitWithTimeout and Rte_DecrementWaitingCount, which all take
// it as a writable pointer.
typedef struct {
  uint8 pending;
  Rte_NrWaitingTasks count;
  Rte_TaskArrayIndex firstWaitingTask;
} Rte_WaitableDatum;

// The containers of the data-triggered runnables: Rte_RE_CONTAINER_<name>,
// each pointing at the activation flag Rte_ActCount_<name>.
#define RTE_RE_CONTAINERS(X) \
  X(CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth) \
  X(CPT_SWC_SomeIp_SR_Srlzd_DRE_RE_SWC_SomeIP_SR_Srlzd) \
  X(CPT_SWC_End2End_Prof6_DRE_RE_SWC_End2End_Prof6) \
  X(SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd) \
  X(SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd) \
  X(SWCI11_DRE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2) \
  X(CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Enable) \
  X(CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Disable) \
  X(CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed) \
  X(CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Eth_CommunicationAllowed) \
  X(CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_EcuM_Mode_PrepareShutdown) \
  X(CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_Lin_CommunicationAllowed) \
  X(CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_0) \
  X(CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_PduGroupSwitch) \
  X(CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_CommunicationAllowed) \
  X(CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_DoIP_Eth_CommunicationAllowed) \
  X(CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinTp_CommunicationAllowed) \
  X(CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Gateway) \
  X(CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_MRF) \
  X(CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_SRF) \
  X(CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Sporadic) \
  X(CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagRequest) \
  X(CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagResponse) \
  X(CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_SD_CommunicationAllowed) \
  X(CPT_kvo_SBTLwiRte_TestEngine_DRE_kvo_SBTLwiRte_TestEngine_Req) \
  X(CPT_kvo_SBTLwiRte_CmdTrigger_DRE_kvo_SBTLwiRte_CmdTrigger_Resp) \
  X(CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE56_Waitpoint) \
  X(CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE55_Waitpoint)

extern "C" {
#define RTE_DECLARE_CONTAINER(name) extern const Rte_REContainerType Rte_RE_CONTAINER_##name;
// This declares the containers without creating them, so a new row in the table also needs a
// definition of its container and its flag.
RTE_RE_CONTAINERS(RTE_DECLARE_CONTAINER)
#undef RTE_DECLARE_CONTAINER

// 1 between SchM_Init and SchM_Deinit.
extern boolean SchM_Initialized;
// Nesting count of RTE_RESOURCE taken by the queue services.
extern uint16 Rte_ResourceCount;

Std_ReturnType Rte_ActivateRE(Rte_REContainerRefType c);
// No length is passed; the size of an element stands in element_size of the descriptor, and data
// must point to that many bytes.
Std_ReturnType Rte_WriteQueue(Rte_QCmnRefType q, Rte_ConstDataPtr data);
Std_ReturnType Rte_ReadQueue(Rte_QCmnRefType q, Rte_VarDataPtr data);
// The length is 16 bits wide: 65535 is the most one call can copy, and a length of 65536 would
// arrive as 0.
void Rte_memcpy(void* dst, const void* src, uint16 length);

void Rte_MainFunction(void);
Std_ReturnType Rte_SetEvent(Rte_WaitableDatum* datum, Rte_EventType event);
Std_ReturnType Rte_WaitWithTimeout(Rte_WaitableDatum* datum, Rte_EventType event, const TickType timeout);
void Rte_DecrementWaitingCount(Rte_WaitableDatum* datum, Rte_TaskArrayIndex idx, Rte_EventType event);
Rte_TaskArrayIndex Rte_GetCurrentTaskIndex(TaskType* taskRef);
}
