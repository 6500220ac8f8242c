// The conversion worker's pass over the hardware units (worker thread only;
// the benchmark calls it in the worker's place).
#pragma once

// Converts each unit's active, running group once (choosing one where the
// unit has none); true when any group was converted.
bool Adc_WorkerPass();
