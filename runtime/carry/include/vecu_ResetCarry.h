// What the bench around the ECU holds across an ECU reset: the lines a tool
// switched (the tester's cable, not the ECU's memory). The reset re-executes
// the process; the carried state rides in the new image's environment,
// tagged with the process id, so that only a restart of this very process
// takes it and every other start begins with nothing switched. The new image
// reads and removes it before main() runs.
#pragma once

#include "Std_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The DoIP activation line as a tool last switched it: 1 on, 0 off.
void Vecu_ResetCarry_SetDoIPActivationLine(uint8 on);
uint8 Vecu_ResetCarry_DoIPActivationLine(void);

// Puts the carried state into this process's environment, which the reset
// hands to the next image (called just before it is executed).
void Vecu_ResetCarry_Export(void);

#ifdef __cplusplus
}
#endif
