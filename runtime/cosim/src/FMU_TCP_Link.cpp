// The process's co-simulation link; its listener thread starts during static
// construction, after the virtual-machine library has been loaded.
#include "FMU_TCP.h"
#include "vecu_init_order.h"

VECU_INIT_ORDER(VECU_INIT_COSIM_LISTENER) FMU_TCP fmu_tcp_link(FMU_DEFAULT_PORT);
