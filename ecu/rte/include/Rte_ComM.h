// What the RTE offers the communication manager: the mode switch of each
// communication user's mode port (the user's current communication mode).
#pragma once

#include "Rte_Types.h"

// Keeps the communication users in one list and turns each entry into the declaration of one
// C-linkage mode switch service, so adding or removing a row changes the set of services.
#define RTE_COMM_USER_PORTS(X)               \
  X(ComMUser_CAN_0_User_0)                   \
  X(ComMUser_CAN_0_User_0_PNC)               \
  X(ComMUser_CAN_0_User_1)                   \
  X(ComMUser_CAN_0_User_1_PNC)               \
  X(ComMUser_CAN_0_User_2_PNC)               \
  X(ComMUser_CAN_0_User_3_PNC)               \
  X(ComMUser_CAN_1_User_0)                   \
  X(ComMUser_CAN_1_User_1)                   \
  X(ComMUser_ComMChannel_0_HelloWorld)       \
  X(ComMUser_ComMChannel_1_HelloWorld)       \
  X(ComMUser_ComMChannel_2_HelloWorld)       \
  X(ComMUser_ETH_NVLAN)                      \
  X(ComMUser_ETH_VLAN)                       \
  X(ComMUser_FR_0_User_0)                    \
  X(ComMUser_J1939_Can0)                     \
  X(ComMUser_LIN_0_User_0)                   \
  X(ComMUser_ZURU_Eth_0_VLAN_User_0)

extern "C" {
// The user name is pasted as text, so ComMUser_CAN_0_User_0 yields
// Rte_Switch_ComM_UM_ComMUser_CAN_0_User_0_currentMode(uint8 mode). Renaming a row therefore
// renames the linked symbol. The semicolon belongs to this macro because the list puts no
// separator between its rows.
#define RTE_COMM_DECLARE_SWITCH(user) Std_ReturnType Rte_Switch_ComM_UM_##user##_currentMode(uint8 mode);
RTE_COMM_USER_PORTS(RTE_COMM_DECLARE_SWITCH)
#undef RTE_COMM_DECLARE_SWITCH
}
