// The ECU's orderly shutdown: the prepare-shutdown work and the NVRAM
// write-all, run to their end; the caller then ends the run or restarts.
#pragma once

extern "C" void Ecu_OrderlyShutdown(void);
