// Mode ports of the RTE: the switch services of the mode managers and test
// clients and the mode reads. Queued ports allow one pending switch, which
// the port's mode-switch task commits; immediate ports notify in the caller
// and commit at once; plain ports only store the mode.
#pragma once

#include "Rte_Internal.h"

// X(port, switch service, transition value, mode-switch task)
#define RTE_QUEUED_MODE_PORTS(X)                                                                                  \
  X(10, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION_currentMode,                    \
    RTE_TRANSITION_BswMComMode, Cont_SBTLwiRte_MSE)                                                               \
  X(11, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_NO_COMMUNICATION_currentMode,                      \
    RTE_TRANSITION_BswMComMode, Cont_SBTLwiRte_MSE)                                                               \
  X(12, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_FULL_COMMUNICATION_currentMode,                \
    RTE_TRANSITION_BswMComMode, Cont_SBTLwiRte_MSE)                                                               \
  X(13, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_NO_COMMUNICATION_currentMode,                  \
    RTE_TRANSITION_BswMComMode, Cont_SBTLwiRte_MSE)                                                               \
  X(50, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Basic_Tx_Rx_0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status,   \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(51, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Basic_Tx_Rx_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status,    \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(54, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_0_Ipdu_Activated_SBTLWIRTE_IPduActivation_Status,         \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(55, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_0_Ipdu_Deactivated_SBTLWIRTE_IPduActivation_Status,       \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(56, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Invalidate_IPdu_DIS_SBTLWIRTE_IPduActivation_Status,      \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(57, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Invalidate_IPdu_EN_SBTLWIRTE_IPduActivation_Status,       \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(58, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Tx_Rx_TO_0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status,      \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(59, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Tx_Rx_TO_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status,       \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(60, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_Bswm_Can_Init_Sig_IPdu_DIS_SBTLWIRTE_IPduActivation_Status,        \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(61, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_Bswm_Can_Init_Sig_IPdu_EN_SBTLWIRTE_IPduActivation_Status,         \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(62, Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus, \
    RTE_TRANSITION_DoIPActivationLine, Os_Task_MSE)                                                               \
  X(63, Rte_Switch_kvo_SBTLwiRte_Eth_Client_PP_BswM_Eth0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status,                \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(64, Rte_Switch_kvo_SBTLwiRte_Eth_Client_PP_BswM_Eth0_IPdu_EN_SBTLWIRTE_IPduActivation_Status,                 \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(65, Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_BswM_Flexray_IPdu_DIS_SBTLWIRTE_IPduActivation_Status,              \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(66, Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_BswM_Flexray_IPdu_EN_SBTLWIRTE_IPduActivation_Status,               \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(72, Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status,                \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)                                                            \
  X(73, Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin0_IPdu_EN_SBTLWIRTE_IPduActivation_Status,                 \
    RTE_TRANSITION_IPduActivation, Cont_SBTLwiRte_MSE)

// X(port, switch service, notification, the mode that calls it)
#define RTE_IMMEDIATE_MODE_PORTS(X)                                                                               \
  X(52, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Timebase_Tx_Rx_0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status, \
    BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED, 1u) \
  X(53, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Timebase_Tx_Rx_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status, \
    BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Activated_SBTLWIRTE_IPDU_ACTIVATED, 0u) \
  X(68, Rte_Switch_kvo_SBTLwiRte_IpduM_Client_PP_BswM_IpduM_Basic_Tx_Rx_IPdu_DISABLE_SBTLWIRTE_IPduActivation_Status, \
    BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_IpduM_Basic_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED, 1u)      \
  X(69, Rte_Switch_kvo_SBTLwiRte_IpduM_Client_PP_BswM_IpduM_Basic_Tx_Rx_IPdu_ENABLE_SBTLWIRTE_IPduActivation_Status, \
    BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_IpduM_Basic_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED, 0u)          \
  X(77, Rte_Switch_kvo_SBTLwiRte_SD_Client_PP_BswM_SD_IPdu_EN_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx, \
    BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_SD_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED, 0u)

// X(port, switch service, initial mode)
#define RTE_PLAIN_MODE_PORTS(X)                                                                         \
  X(0, SchM_Switch_Dcm_DcmCommunicationControl_ComMChannel_CAN1, 11u)                                   \
  X(15, Rte_Switch_ComM_UM_ComMUser_CAN_0_User_0_currentMode, 1u)                                       \
  X(16, Rte_Switch_ComM_UM_ComMUser_CAN_0_User_0_PNC_currentMode, 1u)                                   \
  X(17, Rte_Switch_ComM_UM_ComMUser_CAN_0_User_1_currentMode, 1u)                                       \
  X(18, Rte_Switch_ComM_UM_ComMUser_CAN_0_User_1_PNC_currentMode, 1u)                                   \
  X(21, Rte_Switch_ComM_UM_ComMUser_CAN_1_User_0_currentMode, 1u)                                       \
  X(22, Rte_Switch_ComM_UM_ComMUser_CAN_1_User_1_currentMode, 1u)                                       \
  X(26, Rte_Switch_ComM_UM_ComMUser_ETH_NVLAN_currentMode, 1u)                                          \
  X(28, Rte_Switch_ComM_UM_ComMUser_FR_0_User_0_currentMode, 1u)                                        \
  X(30, Rte_Switch_ComM_UM_ComMUser_LIN_0_User_0_currentMode, 1u)                                       \
  X(31, Rte_Switch_ComM_UM_ComMUser_ZURU_Eth_0_VLAN_User_0_currentMode, 1u)                             \
  X(47, Rte_Switch_kvo_SBTLwiRte_BswM_Client_PP_Dummy_CommunicationAllowed_Dummy_CommunicationAllowed, 0u) \
  X(48, Rte_Switch_kvo_SBTLwiRte_BswM_Client_PP_Dummy_DeadLineMonitoring_Dummy_DeadLineMonitoring, 7u)  \
  X(67, Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_Fr_Client_Dummy_CommunicationAllowed_Dummy_CommunicationAllowed, 0u) \
  X(70, Rte_Switch_kvo_SBTLwiRte_LinTp_Client_PP_LinTp_Client_Dummy_CommunicationAllowed_Dummy_CommunicationAllowed, 0u) \
  X(71, Rte_Switch_kvo_SBTLwiRte_LinTp_Client_PP_LinTp_Client_Dummy_Lin_Channel_Dummy_Lin_Channel, 8u)  \
  X(74, Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_Lin_Client_Dummy_CommunicationAllowed_Dummy_CommunicationAllowed, 0u) \
  X(75, Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_Lin_Client_Dummy_Lin_Channel_Dummy_Lin_Channel, 8u)

// Switch services that store nothing.
#define RTE_NOSTORE_SWITCHES(X)                                           \
  X(Rte_Switch_ComM_UM_ComMUser_CAN_0_User_2_PNC_currentMode)             \
  X(Rte_Switch_ComM_UM_ComMUser_CAN_0_User_3_PNC_currentMode)             \
  X(Rte_Switch_ComM_UM_ComMUser_ComMChannel_0_HelloWorld_currentMode)     \
  X(Rte_Switch_ComM_UM_ComMUser_ComMChannel_1_HelloWorld_currentMode)     \
  X(Rte_Switch_ComM_UM_ComMUser_ComMChannel_2_HelloWorld_currentMode)     \
  X(Rte_Switch_ComM_UM_ComMUser_ETH_VLAN_currentMode)                     \
  X(Rte_Switch_ComM_UM_ComMUser_J1939_Can0_currentMode)                   \
  X(Rte_Switch_WdgM_globalMode_currentMode)                               \
  X(Rte_Switch_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode)            \
  X(Rte_Switch_EcuM_currentMode_EcuM_Mode)                                \
  X(Rte_Switch_kvo_DoIP_User_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus)

// Reads of the I-PDU activation ports: X(mode manager request port, port).
#define RTE_IPDU_MODE_READS(X)                                        \
  X(BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Activated, 53) \
  X(BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated, 52) \
  X(MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Activated, 51)               \
  X(MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Deactivated, 50)             \
  X(MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Activated, 61)                    \
  X(MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Deactivated, 60)                  \
  X(MRP_SBTLwiRte_CAN_Invalidate_IPdu_Activated, 57)                  \
  X(MRP_SBTLwiRte_CAN_Invalidate_IPdu_Deactivated, 56)                \
  X(MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Activated, 59)                  \
  X(MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Deactivated, 58)                \
  X(MRP_SBTLwiRte_Can0_Tx_IPdu_Activated, 54)                         \
  X(MRP_SBTLwiRte_Can0_Tx_IPdu_Deactivated, 55)                       \
  X(MRP_SBTLwiRte_Eth0_IPdu_Activated, 64)                            \
  X(MRP_SBTLwiRte_Eth0_IPdu_Deactivated, 63)                          \
  X(MRP_SBTLwiRte_Flexray_IPdu_Activated, 66)                         \
  X(MRP_SBTLwiRte_Flexray_IPdu_Deactivated, 65)                       \
  X(MRP_SBTLwiRte_IpduM_Basic_IPdu_Activated, 69)                     \
  X(MRP_SBTLwiRte_IpduM_Basic_IPdu_Deactivated, 68)                   \
  X(MRP_SBTLwiRte_Lin0_IPdu_Activated, 73)                            \
  X(MRP_SBTLwiRte_Lin0_IPdu_Deactivated, 72)

extern "C" {
// Mode bytes of the immediate and plain ports (the queued ones are in
// Rte_Internal.h).
#define RTE_DECLARE_CURRENT(port, ...) extern uint8 Rte_ModeCurrent_##port;
// The macro takes the port number and swallows the remaining columns through its variadic part,
// which lets it serve this list with four columns and the plain list with three. Only a current
// byte is declared: an immediate port commits in the caller and a plain port just stores, so
// neither has a pending switch to keep in a next byte. A port moved from here to the queued list
// also needs a row in RTE_MSE_QUEUED_MODE_PORTS, which declares both of its bytes. Port 62 is the
// exception, as its pair is declared by hand with the DoIP type.
RTE_IMMEDIATE_MODE_PORTS(RTE_DECLARE_CURRENT)
RTE_PLAIN_MODE_PORTS(RTE_DECLARE_CURRENT)
#undef RTE_DECLARE_CURRENT

#define RTE_DECLARE_SWITCH(port, service, ...) Std_ReturnType service(uint8 nextMode);
RTE_QUEUED_MODE_PORTS(RTE_DECLARE_SWITCH)
RTE_IMMEDIATE_MODE_PORTS(RTE_DECLARE_SWITCH)
RTE_PLAIN_MODE_PORTS(RTE_DECLARE_SWITCH)
#undef RTE_DECLARE_SWITCH
#define RTE_DECLARE_NOSTORE(service) Std_ReturnType service(uint8 nextMode);
RTE_NOSTORE_SWITCHES(RTE_DECLARE_NOSTORE)
#undef RTE_DECLARE_NOSTORE
Std_ReturnType Rte_Switch_Dcm_Pp_DcmCommunicationControl_ComMChannel_CAN1_MDGP_DcmCommunicationControl_ComMChannel_CAN1(
    uint8 nextMode);

// Only requestPort reaches the declaration; the port column ties the read to its mode port and has
// no effect on the prototype. The row with MRP_SBTLwiRte_Eth0_IPdu_Activated and 64 becomes
// Rte_Mode_BswM_RP_MRP_SBTLwiRte_Eth0_IPdu_Activated_SBTLWIRTE_IPduActivation_Status. A wrong port
// number therefore compiles here without complaint. The mode itself is the return value, so there
// is no separate status to test, and in this mode group 0 means activated, 1 deactivated and 2 a
// transition.
#define RTE_DECLARE_IPDU_READ(requestPort, port) uint8 Rte_Mode_BswM_RP_##requestPort##_SBTLWIRTE_IPduActivation_Status(void);
// Twenty reads: sixteen on queued ports and four, on ports 52, 53, 68 and 69, on immediate ones. A
// switch on a queued port is pending until Cont_SBTLwiRte_MSE commits it, so a caller must not
// expect the new mode as soon as the switch service returns. Port numbers follow no fixed order
// within a pair: for CAN_Basic_Tx_Rx_0 activated is 51 and deactivated 50, while for Can0_Tx
// activated is 54 and deactivated 55. Take the number from the switch service's row and do not
// derive it from the neighbouring port.
RTE_IPDU_MODE_READS(RTE_DECLARE_IPDU_READ)
#undef RTE_DECLARE_IPDU_READ
uint8 Rte_Mode_BswM_RP_MRP_SBTLwiRte_SD_IPdu_Activated_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx(void);
// The two SD reads are written out because their names end in the SD mode group, whereas the macro
// above appends SBTLWIRTE_IPduActivation_Status. The port lists hold one SD switch service, the
// enable side on port 77, so a switch there must not be assumed to change what this read returns.
uint8 Rte_Mode_BswM_RP_MRP_SBTLwiRte_SD_IPdu_Deactivated_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx(void);
// This name matches the switch service of port 0,
// SchM_Switch_Dcm_DcmCommunicationControl_ComMChannel_CAN1. That is a plain port with initial mode
// 11, not 0 or 1 as on the ComM user ports, so a caller must not treat a nonzero result as a
// simple yes. No task has to commit a plain port's mode.
uint8 SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_CAN1(void);
// Has the same form as the CAN1 read but concerns another channel, so a switch on port 0 says
// nothing about it. Port 26 also carries NVLAN in its name, yet it belongs to a ComM user and
// holds a ComM mode, not a Dcm communication control mode.
uint8 SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_Eth_NVLAN(void);
// Keep this apart from port 28, the ComM user's mode on FR_0. The two names share the bus but come
// from different modules and mode groups, so their numeric values cannot be compared with each
// other.
uint8 SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_FR(void);
// The two WdgM switch services in this header are in the no-store list, so calling either of them
// leaves no mode behind that this read could pick up. The result is a bare mode number without a
// status.
uint8 SchM_Mode_WdgM_Current_WdgMSupervisionCycle(void);
// The switch service of the same port, Rte_Switch_EcuM_currentMode_EcuM_Mode, is in the no-store
// list. A mode passed to it is not kept, so this read must not be used to confirm that an earlier
// switch took effect.
uint8 Rte_Mode_EcuM_currentMode_EcuM_Mode(void);

// Takes no argument, so the caller cannot name the switch it asks about; the port in the function
// name is the only link to Rte_Switch_EcuM_currentMode_EcuM_Mode. That service stores nothing,
// hence the status returned here cannot be checked against a mode byte.
Std_ReturnType Rte_SwitchAck_EcuM_currentMode_EcuM_Mode(void);
// Goes with Rte_Switch_WdgM_globalMode_currentMode, again a service from the no-store list. The
// return value is a status and not a mode: 0 must not be read as mode number 0.
Std_ReturnType Rte_SwitchAck_WdgM_globalMode_currentMode(void);
// Kept separate from the global mode acknowledgement because the supervised entity has its own
// switch service. Code that switches both ports has to ask for each acknowledgement on its own;
// one result does not cover the other.
Std_ReturnType Rte_SwitchAck_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode(void);

// Queues the initial mode transitions; called by Rte_Start.
void Rte_IModeInit(void);
}
