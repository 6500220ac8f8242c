// The conversion worker's pass over the hardware units (worker thread only;
// the benchmark calls it in the worker's place).
#pragma once

#include "Std_Types.h"

// Converts each unit's active, running group once (choosing one where the
// unit has none); true when any group was converted.
bool Adc_WorkerPass();

// Progress of the worker, for tests that wait on it instead of on time: how
// many times it has asked the master clock whether a millisecond passed (and
// converted when one had), and how many times it has begun to wait for work.
uint32 Adc_WorkerClockLooks();
uint32 Adc_WorkerWaitsForWork();
