// The LIN state manager: the services that other modules call.
#pragma once

#include "BswM_Types.h"
#include "ComM_Types.h"
#include "ComStack_Types.h"
#include "Lin_GeneralTypes.h"
#include "Std_Types.h"

#define LINSM_MODULE_ID 141u

typedef uint8 LinSm_StateType;
#define LINSM_UNINIT 0u
#define LINSM_INIT 1u

typedef boolean LinSm_ConfirmationType;

typedef struct {
  LinIf_SchHandleType SchdIndexRef;
} LinSm_SchdTableCfgType;

typedef struct {
  const LinSm_SchdTableCfgType* SchdTable_acs;
  LinTrcv_TrcvModeType TrcvPassiveMode;
  // Counted in calls of LinSM_MainFunction, not in a unit of time.
  uint32 TOutDuration_u32;
  uint8 ComM_ChnlIndex_u8;
  uint8 NoOfSchdTab;
  // 1 selects the go-to-sleep command and the wake-up; with any other value sleeping means the
  // NULL schedule and waking is immediate.
  uint8 SleepSupport;
} LinSm_ChnlCfgType;

typedef struct LinSM_ConfigType_s {
  uint8 ActiveSet_u8;
} LinSM_ConfigType;

typedef struct {
  LinSM_ModeType ChnlState;
  // One counter serves all three supervisions, which works because LinSm_Request_Status admits one
  // request at a time.
  uint32 TimeOutCounter;
  uint8 TimeoutFlag;
  uint8 ChannelFlag;
  // The last confirmed schedule, which is also what the mode manager is told after a refused or
  // timed-out request.
  uint8 StoredSchdTab;
  uint8 LinSm_SchdReq_E_NOT_OK;
  // Has a meaning only together with a confirmation bit in TimeoutFlag; the old value stays here
  // after a supervision ends.
  uint8 LinSm_Conf_Status;
  uint8 LinSm_Request_Status;
  // 1 while a requested NULL schedule stands for going to sleep, so that its confirmation ends
  // communication.
  uint8 LinSm_Sleep_Status;
} LinSm_RamType;

extern "C" {
// This ECU's tables (config/linsm).
extern const LinSm_ChnlCfgType LinSm_Chnl_acs[];
extern const uint8 LinSm_NoOfChannels_u8;
extern const LinSM_ConfigType LinSM_Config;
uint8 LinSM_GlobalToLocalMappingSwitch(NetworkHandleType channel);
uint8 LinSM_Configure_ValidChannels(NetworkHandleType channel);

extern LinSm_StateType LinSm_State;
extern LinSm_RamType LinSm_RamVar[];

// Cyclic work, called from the OS task bodies.
void LinSM_MainFunction_LinSMChannel_0(void);
// Channel is a network handle, not the local index.
void LinSM_MainFunction(uint8 Channel);
// Initialisation and the services other modules call.
void LinSM_Init(const LinSM_ConfigType* ConfigPtr);
Std_ReturnType LinSM_ScheduleRequest(NetworkHandleType network, LinIf_SchHandleType schedule);
Std_ReturnType LinSM_RequestComMode(NetworkHandleType network, ComM_ModeType mode);
Std_ReturnType LinSM_GetCurrentComMode(NetworkHandleType network, ComM_ModeType* mode);
void LinSM_GetVersionInfo(Std_VersionInfoType* versioninfo);
// Callbacks of the LIN interface.
void LinSM_ScheduleRequestConfirmation(NetworkHandleType channel, LinIf_SchHandleType Schedule);
void LinSM_GotoSleepConfirmation(NetworkHandleType channel, LinSm_ConfirmationType LinSm_Confirmation);
void LinSM_WakeUpConfirmation(NetworkHandleType channel, LinSm_ConfirmationType LinSm_Confirmation);
}
