// The basic-software mode manager: the services that other modules call and
// the generated runnables of its mode-request and mode-notification ports.
#pragma once

#include "BswM_Types.h"
#include "ComM_Types.h"
#include "Com_Types.h"
#include "Dcm_Types.h"
#include "EcuM_Types.h"
#include "NmStack_Types.h"
#include "NvM_Types.h"
#include "Os_Types.h"
#include "Sd_Types.h"
#include "Lin_GeneralTypes.h"

// The configuration pointer handed to BswM_Init is not used.
typedef struct {
  // C requires a struct to have at least one member, so this byte keeps the type complete although
  // nothing is configured through it.
  uint8 dummy;
} BswM_ConfigType;

// Mode-request runnables (deferred and immediate): each reads its RTE
// mode-request buffer and requests that mode for its user.
#define BSWM_SWC_REQUEST_RUNNABLES(X)                                          \
  X(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed) \
  X(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Enable) \
  X(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Disable) \
  X(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_DoIP_Eth_CommunicationAllowed) \
  X(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Eth_CommunicationAllowed) \
  X(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_CommunicationAllowed) \
  X(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_PduGroupSwitch)     \
  X(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Gateway) \
  X(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_SD_CommunicationAllowed) \
  X(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_EcuM_Mode_PrepareShutdown) \
  X(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_Lin_CommunicationAllowed) \
  X(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_0) \
  X(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagRequest) \
  X(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagResponse) \
  X(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_MRF) \
  X(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_SRF) \
  X(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Sporadic) \
  X(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinTp_CommunicationAllowed)

// Mode-notification runnables: each requests its fixed user and mode.
#define BSWM_SWC_NOTIFICATION_RUNNABLES(X)                                                      \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Invalidate_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Invalidate_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Can0_Tx_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Can0_Tx_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Eth0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED)     \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Eth0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Flexray_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED)  \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Flexray_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_IpduM_Basic_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_IpduM_Basic_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Lin0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED)     \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Lin0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_SD_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED)       \
  X(BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_SD_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED)   \
  X(BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Activated_SBTLWIRTE_IPDU_ACTIVATED) \
  X(BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED)

// Together with the vendor id and the three version numbers, this supplies the fields of the
// AUTOSAR Std_VersionInfoType. The two ids are 16 bits wide there, but each version number is only
// 8, so a version part must stay at or below 255.
#define BSWM_MODULE_ID 42u
#define BSWM_VENDOR_ID 0x7FFFu
#define BSWM_SW_MAJOR_VERSION 1u
#define BSWM_SW_MINOR_VERSION 0u
#define BSWM_SW_PATCH_VERSION 0u

// Development errors.
#define BSWM_E_NO_INIT 1u
// AUTOSAR error reports carry an error code and a service id as two separate 8-bit values. The two
// lists here overlap, so a number means something only with its field: 5 as an error is a mode out
// of range, 5 as a service is the CanSM state report.
#define BSWM_E_NULL_POINTER 2u
// User and mode have separate codes, so a report tells which argument of a request was rejected.
#define BSWM_E_REQ_USER_OUT_OF_RANGE 4u
#define BSWM_E_REQ_MODE_OUT_OF_RANGE 5u
#define BSWM_E_QUEUE_FULL 252u

// Service ids.
#define BSWM_SID_GETVERSIONINFO 1u
// The ids have gaps and need not be contiguous, so do not use them as an array index or renumber
// them to close the gaps.
#define BSWM_SID_REQUESTMODE 2u
#define BSWM_SID_CANSM_CURRENTSTATE 5u
#define BSWM_SID_LINSM_CURRENTSTATE 9u
#define BSWM_SID_FRSM_CURRENTSTATE 12u
#define BSWM_SID_ETHSM_CURRENTSTATE 13u
#define BSWM_SID_COMM_CURRENTMODE 14u
#define BSWM_SID_WDGM_REQUESTPARTITIONRESET 17u
#define BSWM_SID_COMM_CURRENTPNCMODE 21u
#define BSWM_SID_NVM_CURRENTJOBMODE 23u
// Shares the value 252 with BSWM_E_QUEUE_FULL without conflict, since one is a service id and the
// other an error code. It also still fits in 8 bits.
#define BSWM_SID_QUEUE 252u

// How a request source is evaluated: in the main function or at once.
typedef enum { BSWM_DEFERRED = 0, BSWM_IMMEDIATE = 1 } BswM_ReqProcessing_ten;

// Pairs the processing kind of one request source with its run-time state. A zero-filled record
// means deferred and nothing accepted yet, because BSWM_DEFERRED is 0 and FALSE is 0. Keep the
// member order if records are initialised by position.
typedef struct {
  BswM_ReqProcessing_ten ReqProcessing_en;
  // Without this flag, a source that has reported nothing could not be told from one that reported
  // a mode whose value is 0.
  boolean ModeReqVld_bl;  // a mode was accepted from this source
} BswM_ModeManagement_tst;

// Holds 0 to 255, so a value of 256 would wrap to 0 and address another cluster. C++ accepts a
// repeated typedef only for the same type, so any other declaration of this name must change along
// with it.
typedef uint8 PNCHandleType;

extern "C" {
// Called once by the ECU state manager in start-up phase two.
void BswM_Init(const BswM_ConfigType* ConfigPtr);
void BswM_DeInit(void);
// Cyclic work, called from the 10 ms task.
void BswM_MainFunction(void);
// The caller provides the structure, and the result comes back only through it, as there is no
// return value.
void BswM_GetVersionInfo(Std_VersionInfoType* VersionInfo);

// Request ports with rules.
void BswM_CanSM_CurrentState(NetworkHandleType Network, CanSM_BswMCurrentStateType CurrentState);
// Despite the parameter's name, AUTOSAR has ComM report here the mode that the channel is in now.
void BswM_ComM_CurrentMode(NetworkHandleType Network, ComM_ModeType RequestedMode);
// The first argument is a partial network cluster, not a network. Both handles are 8-bit integers
// in AUTOSAR, so the compiler does not notice if one is passed for the other.
void BswM_ComM_CurrentPNCMode(PNCHandleType PNC, ComM_PncModeType RequestedMode);
void BswM_EthSM_CurrentState(NetworkHandleType Network, EthSM_NetworkModeStateType CurrentState);
void BswM_FrSM_CurrentState(NetworkHandleType Network, FrSM_BswM_StateType CurrentState);
void BswM_LinSM_CurrentState(NetworkHandleType Network, LinSM_ModeType CurrentState);
// Keyed by the NvM service that started the job, not by a block. Results of single blocks go to
// BswM_NvM_CurrentBlockMode, which has no rules.
void BswM_NvM_CurrentJobMode(uint8 ServiceId, NvM_RequestResultType CurrentJobMode);
// The general port for requests that have no dedicated function. User and mode are both plain
// integers in AUTOSAR, so swapped arguments compile without a warning.
void BswM_RequestMode(BswM_UserType Requesting_user, BswM_ModeType Requested_mode);
void BswM_WdgM_RequestPartitionReset(Os_ApplicationType Application);

// Request ports without configured rules: they accept anything and do nothing.
void BswM_ComM_InitiateReset(void);
// Removing this or one of the other ports without rules would still break the link of any module
// that calls it.
void BswM_Dcm_CommunicationMode_CurrentState(NetworkHandleType Network,
                                             Dcm_CommunicationModeType RequestedMode);
void BswM_Dcm_ApplicationUpdated(void);
void BswM_EcuM_CurrentState(EcuM_StateType CurrentState);
void BswM_EcuM_CurrentWakeup(EcuM_WakeupSourceType Source, EcuM_WakeupStatusType State);
void BswM_EcuM_RequestedState(EcuM_StateType State, EcuM_RunStatusType CurrentStatus);
void BswM_J1939DcmBroadcastStatus(uint16 NetworkMask);
void BswM_J1939Nm_StateChangeNotification(NetworkHandleType Network, uint8 Node,
                                          Nm_StateType NmState);
void BswM_LinSM_CurrentSchedule(NetworkHandleType Network, LinIf_SchHandleType CurrentSchedule);
void BswM_LinTp_RequestMode(NetworkHandleType Network, LinTp_Mode LinTpRequestedMode);
void BswM_NvM_CurrentBlockMode(NvM_BlockIdType Block, NvM_RequestResultType CurrentBlockMode);
void BswM_Sd_ClientServiceCurrentState(uint16 SdClientServiceHandleId,
                                       Sd_ClientServiceCurrentStateType CurrentClientState);
void BswM_Sd_ConsumedEventGroupCurrentState(
    uint16 SdConsumedEventGroupHandleId,
    Sd_ConsumedEventGroupCurrentStateType ConsumedEventGroupState);
void BswM_Sd_EventHandlerCurrentState(uint16 SdEventHandlerHandleId,
                                      Sd_EventHandlerCurrentStateType EventHandlerStatus);

// The I-PDU group vector that the mode manager applies, and its
// reception deadline-monitoring vector. The start-up fills the first.
extern Com_IpduGroupVector BswM_IPduGrpVctr_au8;
// In AUTOSAR this type is a byte array with one bit per I-PDU group: group 10 is byte 1, bit 2.
// Being an array, it cannot be copied by assignment. The flag below is tied to the other vector,
// not to this one.
extern Com_IpduGroupVector BswM_DM_IPduGrpVctr_au8;
// An action changed BswM_IPduGrpVctr_au8 since it was last applied.
extern boolean BswM_PduGrpSwt_b;

// The semicolon belongs to the macro because the lists put no separator between their entries;
// without it the declarations would run together.
#define BSWM_DECLARE_RUNNABLE(name) void name(void);
// The two lists expand to 18 request and 22 notification prototypes, 40 in all. A name added to a
// list is declared here without further edits, but still needs a definition with exactly that
// name. The expansion stays inside the extern "C" block, so the symbols are not mangled and C code
// can call them by their plain names.
BSWM_SWC_REQUEST_RUNNABLES(BSWM_DECLARE_RUNNABLE)
BSWM_SWC_NOTIFICATION_RUNNABLES(BSWM_DECLARE_RUNNABLE)
#undef BSWM_DECLARE_RUNNABLE
}
