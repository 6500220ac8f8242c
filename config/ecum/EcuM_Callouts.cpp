// Callouts of the project at the ECU state manager's error, shutdown and
// wake-up points. The hardware has nothing to reset or switch off here.
#include "EcuM_Cfg.h"

extern "C" {

volatile boolean EcuM_IsOnGoOffOneReached_b = FALSE;
volatile boolean EcuM_IsOnGoOffTwoReached_b = FALSE;
volatile boolean EcuM_IsALSwitchOffReached_b = FALSE;

// Start-up goes on after every reason.
void EcuM_ErrorHook(uint16 reason) { (void)reason; }

void EcuM_OnGoOffOne(void) { EcuM_IsOnGoOffOneReached_b = TRUE; }
void EcuM_OnGoOffTwo(void) { EcuM_IsOnGoOffTwoReached_b = TRUE; }
void EcuM_AL_SwitchOff(void) { EcuM_IsALSwitchOffReached_b = TRUE; }
void EcuM_AL_Reset(EcuM_ResetType reset) { (void)reset; }
void EcuM_CheckValidation(EcuM_WakeupSourceType wakeupSource) { (void)wakeupSource; }
void EcuM_StartWakeupSources(EcuM_WakeupSourceType wakeupSource) { (void)wakeupSource; }
void EcuM_StopWakeupSources(EcuM_WakeupSourceType wakeupSource) { (void)wakeupSource; }
void EcuM_CheckWakeup(EcuM_WakeupSourceType wakeupSource) { (void)wakeupSource; }

}  // extern "C"
