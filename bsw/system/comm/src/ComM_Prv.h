// The communication manager's RAM, its exclusive areas and what its parts
// share: the channel state machine (ComM_Channel.cpp) and the users,
// inhibition and partial networks (ComM_User.cpp).
#pragma once

#include "BswM.h"
#include "Com.h"
#include "ComM.h"
#include "ComM_Cfg.h"
#include "Dcm.h"
#include "Det.h"
#include "Nm.h"
#include "Os.h"

typedef boolean ComM_DiagnosticType;
typedef uint8 ComM_InhibitionType;
#define COMM_PREVENTWAKEUP 0u
#define COMM_LIMITTONOCOM 1u

// Passive wake-up requests of a channel.
#define COMM_ECUM_WAKEUP_INDICATED 0x01u
#define COMM_NM_RESTART_INDICATED 0x02u
#define COMM_NM_NETWORKSTART_INDICATED 0x04u

typedef struct {
  ComM_StateType ChannelState_e;
  uint32 LightTimeoutCtr_u32;
  uint16 MinFullComTimeoutCtr_u16;
  ComM_ModeType ChannelMode_u8;  // the mode of the state, requested from the bus
  ComM_ModeType BusSmMode_u8;    // the mode the bus state manager last reported
  uint8 UserRequestCtr_u8;
  uint8 PassiveRequestState_u8;
  uint8 PncRequestCtr_u8;
  ComM_InhibitionStatusType InhibitionReqStatus_u8;
  boolean NmNetworkRequestStatus_b;
  ComM_DiagnosticType DiagnosticRequestState_b;
  boolean CommunicationAllowed_b;
  boolean NmBusSleepIndicationStatus_b;
  boolean NmPrepareBusSleepIndicationStatus_b;
  boolean NmNetworkModeStatus_b;
} ComM_ChannelVarType;

typedef struct {
  uint16 WakeUpInhibitionCtr_u16;
  uint16 LimitToNoComCtr_u16;
  ComM_ModeType RequestedUserMode_t;
  ComM_ModeType IndicatedUserMode_t;
  uint8 numChannelsInFullCom_u8;
  uint8 numChannelsInSilentCom_u8;
  uint8 numChannelsInNoCom_u8;
} ComM_UserVarType;

typedef struct {
  ComM_PncModeType PncState_e;
  uint16 PrepareSleepTimer_u16;
  uint8 UserRequestCnt_u8;
  uint8 EIRACnt_u8;
  uint16 LimitToNoComCtr_u16;
  uint16 WakeUpInhibitionCtr_u16;
  uint8 ERACnt_u8;
  uint8 ActiveERACnt_u8;
  boolean ActiveERAStateOld_b;
  boolean WakeUpStatus_b;
} ComM_PncRamStructType;

typedef struct {
  boolean activeRequestState_b;
  boolean wakeupRequestState_b;
  boolean passiveRequestState_b;
  boolean activeERAState_b;
} ComM_PncEventStructType;

typedef struct {
  ComM_InitStatusType ComM_InitStatus;
  uint16 ComM_InhibitCounter_u16;
  uint8 ComM_EcuGroupClassification_u8;
  boolean ComM_LimitECUToNoCom_b;
} ComM_GlobalVarType;

extern "C" {
extern ComM_ChannelVarType ComM_ChannelStruct[COMM_NO_OF_CHANNELS];
extern ComM_UserVarType ComM_UserStruct[COMM_NO_OF_USERS];
extern ComM_PncRamStructType ComM_PncRamStruct[COMM_NO_OF_PNCS];
extern ComM_GlobalVarType ComM_GlobalStruct;
extern boolean ComM_EIRA_RxSigVal[COMM_NO_OF_EIRA_BUSES][COMM_NO_OF_PNCS];
extern boolean ComM_ERA_RxSigVal[COMM_NO_OF_ERA_CHANNELS][COMM_NO_OF_PNCS];
}

// Exclusive areas: each suspends and resumes all interrupts.
#define COMM_EXCLUSIVE_AREA(name)                                          \
  inline void SchM_Enter_ComM_##name(void) { Os_SuspendAllInterrupts(); } \
  inline void SchM_Exit_ComM_##name(void) { Os_ResumeAllInterrupts(); }
COMM_EXCLUSIVE_AREA(Channel)
COMM_EXCLUSIVE_AREA(ChannelNoNest)
COMM_EXCLUSIVE_AREA(UserNoNest)
COMM_EXCLUSIVE_AREA(LimitationNoNest)
COMM_EXCLUSIVE_AREA(PNCNoNest)
COMM_EXCLUSIVE_AREA(PNC1NoNest)
COMM_EXCLUSIVE_AREA(EIRANoNest)
COMM_EXCLUSIVE_AREA(ERANoNest)
#undef COMM_EXCLUSIVE_AREA

namespace comm {

inline void ReportError(uint8 serviceId, uint8 errorId) {
  (void)Det_ReportError(COMM_MODULE_ID, COMM_INSTANCE_ID, serviceId, errorId);
}

inline bool IsInitialised() { return ComM_GlobalStruct.ComM_InitStatus == COMM_INIT; }

// Adds or removes one inhibition of the given type on the channel's direct
// users, on its partial-network clusters and on their users.
void TranslateInhibitionStatus(NetworkHandleType channel, ComM_InhibitionType type, boolean status);

// Sets up the user and partial-network RAM (part of ComM_Init).
void InitUsersAndPncs();

}  // namespace comm
