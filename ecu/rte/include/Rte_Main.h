// Life cycle of the RTE and of the scheduler manager, and the stimulation of
// the RTE tick counter from the OS tick.
#pragma once

#include "Rte_Types.h"

extern "C" {
// Called once by the initialisation task: starts the RTE, queues the initial
// mode transitions and starts the RTE schedule table. 0, or RTE_E_LIMIT when
// the OS refuses to start the table.
Std_ReturnType Rte_Start(void);
// Stops the RTE: the Com callbacks no longer act and the schedule table
// stops. 0, or RTE_E_LIMIT when the OS refuses to stop the table.
Std_ReturnType Rte_Stop(void);
// Called by the ECU state manager in start-up phase two.
void SchM_Init(void);
// Called by the ECU state manager when it proceeds with shutdown.
void SchM_Deinit(void);
// Called by the OS tick interrupt on every 1 ms tick: advances the RTE tick
// counter that drives the schedule table.
void Rte_TimerStimulation(void);
}
