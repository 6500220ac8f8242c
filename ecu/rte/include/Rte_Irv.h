// Inter-runnable variables of the CAN and LIN-transport test clients that
// have generated accessors. Each accessor copies the whole variable and
// returns 0; the clients may also use the variables directly.
#pragma once

#include "Rte_Type.h"

// Variables passed by pointer: X(component, runnable, variable, type,
// element type of the accessors' pointer)
#define RTE_IRV_RECORDS(X)                                                                                              \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_CanData_Tx_SG_0,                      \
    SBTLwiRte_Can_Client_au8_size_8, uint8)                                                                              \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_CanData_Tx_SG_1,                      \
    SBTLwiRte_Can_Client_au32_size_2, uint32)                                                                            \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_CanData_Tx_SG_2,                      \
    SBTLwiRte_Can_Client_au16_size_4, uint16)                                                                            \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_CanData_Tx_SG_3,                      \
    SBTLwiRte_Can_Client_au32_size_3, uint32)                                                                            \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_CanData_Tx_SG_4,                      \
    SBTLwiRte_Can_Client_au32_size_v2, uint32)                                                                           \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_Tx_BusIndependent_SG0_Direct,         \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)                                        \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_Tx_BusIndependent_SG0_Periodic,       \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)                                        \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_Tx_BusIndependent_SG0_TMS_Periodic,   \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)                                        \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_Tx_BusIndependent_SG0_TxNotification, \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)                                        \
  X(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, EIRV_Can_Client_Tx_TimeBase_SG_0,                     \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)

// Variables written by value: X(component, runnable, variable, type, start value)
#define RTE_IRV_SCALARS(X)                                                                                         \
  X(kvo_SBTLwiRte_LinTp_Client, RE_kvo_SBTLwiRte_LinTp_Client_Support, EIRV_LinTp_Client_Status, uint8, 1u)

extern "C" {
// Builds one variable and its two accessors from a row. The runnable goes into the accessor names
// but not into the variable's name, so rows for two runnables with the same component and variable
// would name the same storage. The element column sets the pointer type: the row for
// EIRV_Can_Client_CanData_Tx_SG_0 takes a uint8 pointer although the variable is a
// SBTLwiRte_Can_Client_au8_size_8. Because the accessor copies the whole variable, such a caller
// must provide room for the full type and not for one element.
#define RTE_DECLARE_IRV_RECORD(component, runnable, variable, type, element)                      \
  extern type Rte_Irv_##component##_##variable;                                                   \
  Std_ReturnType Rte_IrvRead_##component##_##runnable##_##variable(element* data);                \
  Std_ReturnType Rte_IrvWrite_##component##_##runnable##_##variable(const element* data);
// Ten rows give ten extern variables and twenty prototypes. The last five rows repeat the
// variable's type as the element, so their accessors take a pointer to the complete type and the
// compiler checks its size; the first five take a plain integer pointer and leave the size to the
// caller. The macro is undefined afterwards so that the same list can be expanded again with
// another macro. The scalar list needs a macro of its own because its write takes the value
// itself, and its start column does not enter the declarations.
RTE_IRV_RECORDS(RTE_DECLARE_IRV_RECORD)
#undef RTE_DECLARE_IRV_RECORD
#define RTE_DECLARE_IRV_SCALAR(component, runnable, variable, type, start)                        \
  extern type Rte_Irv_##component##_##variable;                                                   \
  Std_ReturnType Rte_IrvRead_##component##_##runnable##_##variable(type* data);                   \
  Std_ReturnType Rte_IrvWrite_##component##_##runnable##_##variable(type data);
RTE_IRV_SCALARS(RTE_DECLARE_IRV_SCALAR)
#undef RTE_DECLARE_IRV_SCALAR
}
