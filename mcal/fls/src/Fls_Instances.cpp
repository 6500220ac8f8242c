// The flash implementation and the flash device, in this order. The image is
// opened, created or extended and mapped here, before main.
#include "FlsDevice.h"
#include "Fls_FakeHW.h"
#include "vecu_init_order.h"

VECU_INIT_ORDER(VECU_INIT_FLASH) Fls_FakeHW fls_hw(FLS_TOTAL_SIZE, FLS_ERASED_VALUE, 1);
VECU_INIT_ORDER(VECU_INIT_FLASH) FlsDevice Fls("Fls");
