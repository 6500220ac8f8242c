// The generic transceiver support with the FlexRay and LIN transceiver drivers: the services that other modules call.
#pragma once

#include "Fr_GeneralTypes.h"
#include "Lin_GeneralTypes.h"
#include "Std_Types.h"

// Offers transceiver services in two layers. The FlexRay and LIN drivers check their index and
// initialisation, translate their own mode and wakeup codes, and pass the request to the generic
// kvo_Trcv services, which drive and read DIO pins. Each driver refuses its services until its own
// Init has run, and the generic layer keeps one initialisation flag for all its transceivers.
typedef uint8 kvo_Trcv_TrcvModeType_ten;
// The codes serve as offsets into the chain position table and are compared by size before a
// status read, so both their values and their order matter.
#define KVO_TRCV_TRCVMODE_NORMAL 0u
#define KVO_TRCV_TRCVMODE_RECEIVEONLY 1u
#define KVO_TRCV_TRCVMODE_STANDBY 2u
#define KVO_TRCV_TRCVMODE_SLEEP 3u
#define KVO_TRCV_TRCVMODE_UNDEF 4u

// Each reason but the first is one bit, and a status read can store several at once: 3 is power-on
// together with pin.
typedef uint8 kvo_Trcv_TrcvWUReasonType_ten;
#define KVO_TRCV_WU_NOT_SUPPORTED 0u
#define KVO_TRCV_WU_POWER_ON 1u
#define KVO_TRCV_WU_BY_PIN 2u
#define KVO_TRCV_WU_BY_BUS 4u
#define KVO_TRCV_WU_RESET 8u
#define KVO_TRCV_WU_INTERNALLY 16u
#define KVO_TRCV_WU_ERROR 32u

#define KVO_TRCV_MODULE_ID 249u
#define KVO_TRCV_E_INVALID_INDEX 0x01u
#define KVO_TRCV_E_PARAM_POINTER 0x02u
#define KVO_TRCV_E_UNINIT 0x11u
#define KVO_TRCV_E_WAIT_STALLED 0x30u
#define KVO_TRCV_SID_WAIT 16u

#define FRTRCV_MODULE_ID 71u
#define FRTRCV_E_FR_INVALID_TRCVIDX 0x01u
#define FRTRCV_E_FR_UNINIT 0x10u
#define FRTRCV_E_FR_PARAM_POINTER 0x15u
#define FRTRCV_E_FR_INVALID_TRCVMODE 0x21u

#define LINTRCV_MODULE_ID 64u
#define LINTRCV_E_INVALID_LIN_NETWORK 0x01u
#define LINTRCV_E_PARAM_POINTER 0x02u
#define LINTRCV_E_UNINIT 0x11u
#define LINTRCV_E_PARAM_TRCV_WAKEUP_MODE 0x23u

extern "C" {
void kvo_Trcv_Init(uint8 Trcv);
Std_ReturnType kvo_Trcv_SetTransceiverMode(uint8 Trcv, kvo_Trcv_TrcvModeType_ten Mode);
Std_ReturnType kvo_Trcv_GetTransceiverMode(uint8 Trcv, kvo_Trcv_TrcvModeType_ten* Mode);
Std_ReturnType kvo_Trcv_GetTransceiverWUReason(uint8 Trcv, kvo_Trcv_TrcvWUReasonType_ten* Reason);
Std_ReturnType kvo_Trcv_ClearTransceiverWakeup(uint8 Trcv);
// Works without prior initialisation, unlike the wakeup clear above, which resets the latch and
// leaves the reason alone.
void kvo_Trcv_ClearTransceiverWuReason(uint8 Trcv);
Std_ReturnType kvo_Trcv_CheckWakeupByTransceiver(uint8 Trcv);
Std_ReturnType kvo_Trcv_GetTransceiverError(uint8 Trcv, uint8 Branch, uint32* Status);
Std_ReturnType kvo_Trcv_EnableTransceiverBranch(uint8 Trcv, uint8 Branch);
Std_ReturnType kvo_Trcv_DisableTransceiverBranch(uint8 Trcv, uint8 Branch);
Std_ReturnType kvo_Trcv_GetErrorPin(uint8 Trcv, uint8* Level);
void kvo_Trcv_ChangeModeFunction1(uint8 Trcv);
void kvo_Trcv_ChangeModeFunction2(uint8 Trcv);
void kvo_Trcv_ChangeModeFunction3(uint8 Trcv);
void kvo_Trcv_ChangeModeFunction4(uint8 Trcv);
// Time base: the OS stopwatch, in microseconds.
uint32 kvo_Trcv_Now(void);
// Compares by unsigned subtraction of stopwatch ticks, so a counter wrap between Start and Now
// still gives the right distance.
boolean kvo_Trcv_CheckTimeElapsed(uint32 Now, uint32 Start, uint32 Us);
// Waits until Us have passed since Start, not since the call, so time already spent counts towards
// the wait.
void kvo_Trcv_WaitUs(uint32 Start, uint32 Us);

void FrTrcv_Init(void);
Std_ReturnType FrTrcv_SetTransceiverMode(uint8 FrTrcv_TrcvIdx, FrTrcv_TrcvModeType FrTrcv_TrcvMode);
Std_ReturnType FrTrcv_GetTransceiverMode(uint8 FrTrcv_TrcvIdx, FrTrcv_TrcvModeType* FrTrcv_TrcvModePtr);
Std_ReturnType FrTrcv_GetTransceiverWUReason(uint8 FrTrcv_TrcvIdx, FrTrcv_TrcvWUReasonType* FrTrcv_TrcvWUReasonPtr);
Std_ReturnType FrTrcv_GetTransceiverError(uint8 FrTrcv_TrcvIdx, uint8 FrTrcv_BranchIdx, uint32* FrTrcv_BusErrorState);
Std_ReturnType FrTrcv_ClearTransceiverWakeup(uint8 FrTrcv_TrcvIdx);
void FrTrcv_MainFunction(void);
void FrTrcv_CheckWakeupByTransceiver(uint8 FrTrcv_TrcvIdx);
Std_ReturnType FrTrcv_DisableTransceiverBranch(uint8 FrTrcv_TrcvIdx, uint8 FrTrcv_BranchIdx);
Std_ReturnType FrTrcv_EnableTransceiverBranch(uint8 FrTrcv_TrcvIdx, uint8 FrTrcv_BranchIdx);

void LinTrcv_Init(void);
Std_ReturnType LinTrcv_SetOpMode(uint8 LinNetwork, LinTrcv_TrcvModeType OpMode);
Std_ReturnType LinTrcv_GetOpMode(uint8 LinNetwork, LinTrcv_TrcvModeType* OpMode);
Std_ReturnType LinTrcv_GetBusWuReason(uint8 LinNetwork, LinIf_TrcvWakeupReasonType* Reason);
Std_ReturnType LinTrcv_SetWakeupMode(uint8 LinNetwork, LinIf_TrcvWakeupModeType TrcvWakeupMode);
}
