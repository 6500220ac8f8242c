// The ECU's orderly shutdown: what SIGINT/SIGTERM and an ECU reset run before
// the run ends (or the process starts again).
#pragma once

extern "C" {
// Asks the mode manager for the prepare-shutdown mode (which stops the RTE,
// shuts the event manager down and requests the NVRAM write-all), then runs
// the NVRAM manager and the memory interface until both are idle with nothing
// queued, and returns. Needs no ticks: it runs on the caller's thread.
void Ecu_OrderlyShutdown(void);
}
