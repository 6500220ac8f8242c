// The order in which the process's static objects are constructed.
//
// Devices register with the virtual-machine library while they are
// constructed, and idle subscribers push themselves on the idle chain, so the
// order decides device ids and the order of the idle chain. It is fixed here,
// explicitly, and not left to the link order: every static object that
// registers a device or an idle subscriber is defined with
//
//   VECU_INIT_ORDER(VECU_INIT_<UNIT>) static SomeDevice instance(...);
//
// which places its constructor in the priority-sorted constructor table of the
// executable (GCC's init_priority; lower numbers run first, and all of them
// before any static object without a priority). Within one unit, objects are
// constructed in the order of their definitions. Whatever these constructors
// use of other units must be constant-initialised or created on first use.
#pragma once

#define VECU_INIT_ORDER(n) __attribute__((init_priority(n)))

// 1. the clock-control device "SystemClock" with its idle handler (its
//    registration loads the library)
#define VECU_INIT_SYSTEM_CLOCK_DEVICE 1001
// 2. the master clock object with its idle handler
#define VECU_INIT_MASTER_CLOCK 1002
// 3. the logger device "SystemLogger"
#define VECU_INIT_LOGGER 1003
// 4. the OS monitor device "OsMonitor" with its idle handler
#define VECU_INIT_OS_MONITOR 1004
// 5. the library's cleaner
#define VECU_INIT_CLEANER 1005
// 6. then, in this order:
#define VECU_INIT_OBT_DEVICE 1010
#define VECU_INIT_LIN_CONTROLLERS 1011
#define VECU_INIT_PIN_PROVIDER 1012
#define VECU_INIT_FR_CLUSTER 1013
#define VECU_INIT_ETH_BUS 1014
#define VECU_INIT_CANTRCV_CONTROLLERS 1015
#define VECU_INIT_CAN_BUS 1016
#define VECU_INIT_TOOL_CLIENT 1017
#define VECU_INIT_VAR_ACCESS 1018
#define VECU_INIT_FUN_ACCESS 1019
#define VECU_INIT_TICK_CLOCK 1020
#define VECU_INIT_SPI_DEVICES 1021
#define VECU_INIT_HOST_ETH 1022
#define VECU_INIT_PIN_PLAYBACK 1023
#define VECU_INIT_NV_STORE 1024
#define VECU_INIT_GPT 1025
#define VECU_INIT_FR_DEVICES 1026
#define VECU_INIT_FLASH 1027
#define VECU_INIT_COSIM_LISTENER 1028
#define VECU_INIT_ETH_DEVICES 1029
#define VECU_INIT_DIO_DEVICES 1030
#define VECU_INIT_CAN_DEVICES 1031
#define VECU_INIT_CANTRCV_DEVICES 1032
#define VECU_INIT_ADC_DEVICES 1033
