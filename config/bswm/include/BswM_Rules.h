// The mode manager's rules, actions and action lists of this ECU.
//
// A rule compares the stored mode of one request source with a constant and,
// by its kind and its previous result, runs an action list. Triggered rules
// run their list only on a change to TRUE (including the first evaluation);
// conditional rules run it on every evaluation whose condition holds, and
// the one rule with a FALSE list runs that on every other evaluation.
#pragma once

#include "BswM_Cfg.h"

// The result of a rule's last evaluation.
typedef enum { BSWM_FALSE = 0, BSWM_TRUE = 1, BSWM_UNDEFINED = 2 } BswM_RuleInitState_ten;

// What an action writes when it reports no outcome.
#define BSWM_NO_RET_VALUE 3u

// The rules: X(index, name). Names without the BswM_Rule_ prefix.
#define BSWM_CFG_RULE_NAMES(X)                                          \
  X(0, AR_OS_TaskInit)                                                  \
  X(1, AR_OS_Task10ms_ReqFullComm)                                      \
  X(2, AR_OS_Task10ms_AllowComm)                                        \
  X(3, AR_OS_Task10ms_FullComm)                                         \
  X(4, AR_CanSMIndication_CanSM_Network_0)                              \
  X(5, AR_CanSMIndication_CanSM_Network_1)                              \
  X(6, AR_FrSMIndication)                                               \
  X(7, AR_LinSMIndication)                                              \
  X(8, AR_ComM_EthNVLAN_NoComm)                                         \
  X(9, AR_ComM_EthVLAN_NoComm)                                          \
  X(10, AR_EthSMIndication_EthSM_Network_NVLAN)                         \
  X(11, AR_EthSMIndication_EthSM_Network_VLAN)                          \
  X(12, BswMRule_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION)               \
  X(13, BswMRule_SBTLwiRte_Can_0_COMM_NO_COMMUNICATION)                 \
  X(14, BswMRule_SBTLwiRte_Can_0_Tx_SG_0_TMS_Periodic_IpduGroup_Start)  \
  X(15, BswMRule_SBTLwiRte_Can_0_Tx_SG_0_TxNotification_IpduGroup_Start) \
  X(16, BswMRule_SBTLwiRte_Can_0_Tx_SG_0_Direct_IpduGroup_Start)        \
  X(17, BswMRule_SBTLwiRte_Can_0_Tx_SG_0_Periodic_IpduGroup_Start)      \
  X(18, BswMRule_SBTLwiRte_Can_0_Tx_SG_0_TMS_Periodic_IpduGroup_Stop)   \
  X(19, BswMRule_SBTLwiRte_Can_0_Tx_SG_0_TxNotification_IpduGroup_Stop) \
  X(20, BswMRule_SBTLwiRte_Can_0_Tx_SG_0_Direct_IpduGroup_Stop)         \
  X(21, BswMRule_SBTLwiRte_Can_0_Tx_SG_0_Periodic_IpduGroup_Stop)       \
  X(22, BswMRule_SBTLwiRte_CAN_Invalidate_IpduGroup_Stop)               \
  X(23, BswMRule_SBTLwiRte_CAN_Invalidate_IpduGroup_Start)              \
  X(24, BswMRule_SBTLwiRte_CAN_Tx_Rx_TO_0_IpduGroup_Stop)               \
  X(25, BswMRule_SBTLwiRte_CAN_Tx_Rx_TO_0_IpduGroup_Start)              \
  X(26, BswMRule_SBTLwiRte_CAN_Init_Sig_IpduGroup_Stop)                 \
  X(27, BswMRule_SBTLwiRte_CAN_Init_Sig_IpduGroup_Start)                \
  X(28, BswMRule_SBTLwiRte_CAN_Basic_Tx_Rx_0_IpduGroup_Stop)            \
  X(29, BswMRule_SBTLwiRte_CAN_Basic_Tx_Rx_0_IpduGroup_Start)           \
  X(30, BswMRule_SBTLwiRte_Can_CommunicationAllowed)                    \
  X(31, BswMRule_SBTLwiRte_Deadline_Monitoring_Enable)                  \
  X(32, BswMRule_SBTLwiRte_Deadline_Monitoring_Disable)                 \
  X(33, BswMRule_SBTLwiRte_Can_IpduGroup_Start)                         \
  X(34, BswMRule_SBTLwiRte_Can_IpduGroup_Stop)                          \
  X(35, BswMRule_SBTLwiRte_Can_TimeBase_IPduGroup_Stop)                 \
  X(36, BswMRule_SBTLwiRte_Can_TimeBase_IPduGroup_Start)                \
  X(37, BswMRule_SBTLwiRte_COMM_PNC_NO_COMMUNICATION)                   \
  X(38, BswMRule_SBTLwiRte_DoIP_Eth_CommunicationAllowed)               \
  X(39, BswMRule_SBTLwiRte_EcuM_PrepareShutdown)                        \
  X(40, BswMRule_SBTLwiRte_EcuM_Shutdown)                               \
  X(41, BswMRule_SBTLwiRte_Eth0_IpduGroup_Stop)                         \
  X(42, BswMRule_SBTLwiRte_Eth0_IpduGroup_Start)                        \
  X(43, BswMRule_SBTLwiRte_Eth_CommunicationAllowed)                    \
  X(44, BswMRule_SBTLwiRte_Flexray_IpduGroup_Stop)                      \
  X(45, BswMRule_SBTLwiRte_Flexray_IpduGroup_Start)                     \
  X(46, BswMRule_SBTLwiRte_Fr_CommunicationAllowed)                     \
  X(47, BswMRule_SBTLwiRte_Fr_PduGroupSwitch)                           \
  X(48, BswMRule_SBTLwiRte_LinSM_ScheduleTable_Gateway)                 \
  X(49, BswMRule_SBTLwiRte_IpduM_Basic_IpduGroup_Stop)                  \
  X(50, BswMRule_SBTLwiRte_IpduM_Basic_IpduGroup_Start)                 \
  X(51, BswMRule_SBTLwiRte_Lin0_IpduGroup_Stop)                         \
  X(52, BswMRule_SBTLwiRte_Lin0_IpduGroup_Start)                        \
  X(53, BswMRule_SBTLwiRte_Lin_CommunicationAllowed)                    \
  X(54, BswMRule_SBTLwiRte_LinSM_ScheduleTable_Sporadic)                \
  X(55, BswMRule_SBTLwiRte_LinSM_ScheduleTable_0)                       \
  X(56, BswMRule_SBTLwiRte_LinSM_ScheduleTable_DiagRequest)             \
  X(57, BswMRule_SBTLwiRte_LinSM_ScheduleTable_DiagResponse)            \
  X(58, BswMRule_SBTLwiRte_LinTp_CommunicationAllowed)                  \
  X(59, BswMRule_SBTLwiRte_LinSM_ScheduleTable_MRF)                     \
  X(60, BswMRule_SBTLwiRte_LinSM_ScheduleTable_SRF)                     \
  X(61, BswMRule_SBTLwiRte_SD_IpduGroup_Stop)                           \
  X(62, BswMRule_SBTLwiRte_SD_IpduGroup_Start)                          \
  X(63, BswMRule_SBTLwiRte_SD_CommunicationAllowed)                     \
  X(64, BswMRule_SBTLwoRte_Com_KeepAlive_IpduGroup_Stop)                \
  X(65, BswMRule_SBTLwoRte_Com_KeepAlive_IpduGroup_Start)               \
  X(66, BswMRule_SBTLwoRte_DemSignalValidate_IpduGroup_Stop)            \
  X(67, BswMRule_SBTLwoRte_DemSignalValidate_IpduGroup_Start)           \
  X(68, BswMRule_SBTLwoRte_Ethernet_TCP_IpduGroup_Stop)                 \
  X(69, BswMRule_SBTLwoRte_Ethernet_TCP_IpduGroup_Start)                \
  X(70, BswMRule_SBTLwoRte_Flexray_IpduGroup_Stop)                      \
  X(71, BswMRule_SBTLwoRte_Flexray_IpduGroup_Start)                     \
  X(72, BswMRule_SBTLwoRte_ComSigGw_Can_IpduGroup_Stop)                 \
  X(73, BswMRule_SBTLwoRte_ComSigGw_Can_IpduGroup_Start)                \
  X(74, BswMRule_SBTLwoRte_ComGw_Can_Fr_IpduGroup_Stop)                 \
  X(75, BswMRule_SBTLwoRte_ComGw_Can_Fr_IpduGroup_Start)

// Sizes BswM_Prv_RuleState, so it has to stay one above the highest index in BSWM_CFG_RULE_NAMES:
// the indices run from 0 to 75 without a gap, which makes 76 results. The preprocessor does not
// derive it from the list. A rule appended as index 76 while this stays 76u would address one
// element past the end of the array, and two rules with the same index would overwrite each
// other's previous result, which a triggered rule needs to recognise a change to TRUE.
#define BSWM_CFG_NUM_RULES 76u

// The actions of the integration layer and of the test layers, other than
// I-PDU group switches: X(name).
#define BSWM_CFG_ACTIONS(X)                                       \
  X(AI_Can0_FullComm)                                             \
  X(AI_Can1_FullComm)                                             \
  X(AI_Fr_FullComm)                                               \
  X(AI_Lin_FullComm)                                              \
  X(AI_EthNVLAN_FullComm)                                         \
  X(AI_EthVLAN_FullComm)                                          \
  X(AI_ComM_Can0_ReqFullComm)                                     \
  X(AI_ComM_Can1_ReqFullComm)                                     \
  X(AI_ComM_Fr_ReqFullComm)                                       \
  X(AI_ComM_Lin_ReqFullComm)                                      \
  X(AI_ComM_Eth_NVLAN_ReqFullComm)                                \
  X(AI_ComM_Eth_VLAN_ReqFullComm)                                 \
  X(AI_AllowComm_Can0)                                            \
  X(AI_AllowComm_Can1)                                            \
  X(AI_AllowComm_Fr)                                              \
  X(AI_AllowComm_Lin)                                             \
  X(AI_AllowComm_EthNVLAN)                                        \
  X(AI_AllowComm_EthVLAN)                                         \
  X(AI_NoComm_EthNVLAN)                                           \
  X(AI_NoComm_EthVLAN)                                            \
  X(AI_CanSMIndication_CanSM_Network_0)                           \
  X(AI_CanSMIndication_CanSM_Network_1)                           \
  X(AI_FrSMIndication)                                            \
  X(AI_LinSMIndication)                                           \
  X(AI_EthSMIndication_EthSM_Network_NVLAN)                       \
  X(AI_EthSMIndication_EthSM_Network_VLAN)                        \
  X(AI_OSInit_DummyAction)                                        \
  X(BswMAction_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION)           \
  X(BswMAction_SBTLwiRte_Can_0_COMM_NO_COMMUNICATION)             \
  X(BswMAction_SBTLwiRte_Can_0_COMM_PNC_FULL_COMMUNICATION)       \
  X(BswMAction_SBTLwiRte_Can_0_COMM_PNC_NO_COMMUNICATION)         \
  X(BswMAction_SBTLwiRte_Can_0_CommunicationAllowed)              \
  X(BswMAction_SBTLwiRte_Can_1_CommunicationAllowed)              \
  X(BswMAction_SBTLwiRte_DoIP_Eth_NVLAN_CommunicationAllowed)     \
  X(BswMAction_SBTLwiRte_Eth_CommunicationAllowed)                \
  X(BswMAction_SBTLwiRte_SD_CommunicationAllowed)                 \
  X(BswMAction_SBTLwiRte_Fr_0_CommunicationAllowed)               \
  X(BswMAction_SBTLwiRte_Lin_CommunicationAllowed)                \
  X(BswMAction_SBTLwiRte_LinTp_CommunicationAllowed)              \
  X(BswMAction_SBTLwiRte_LinSM_ScheduleTable_Gateway)             \
  X(BswMAction_SBTLwiRte_LinSM_ScheduleTable_Sporadic)            \
  X(BswMAction_SBTLwiRte_LinSM_ScheduleTable_0)                   \
  X(BswMAction_SBTLwiRte_LinSM_ScheduleTable_DiagRequest)         \
  X(BswMAction_SBTLwiRte_LinSM_ScheduleTable_DiagResponse)        \
  X(BswMAction_SBTLwiRte_LinSM_ScheduleTable_MRF)                 \
  X(BswMAction_SBTLwiRte_LinSM_ScheduleTable_SRF)                 \
  X(BswMAction_SBTLwiRte_Deadline_Monitoring_Enable)              \
  X(BswMAction_SBTLwiRte_Deadline_Monitoring_Disable)             \
  X(BswMAction_SBTLwiRte_EcuM_Rte_Stop)                           \
  X(BswMAction_SBTLwiRte_EcuM_Dem_Shutdown)                       \
  X(BswMAction_SBTLwiRte_EcuM_NvM_WriteAll)                       \
  X(BswMAction_SBTLwiRte_EcuM_EcuM_GoDown)

// The I-PDU group switches: X(name, started groups, stopped groups), each
// group list in braces.
// The I-PDU group switches: X(name, started groups, stopped groups).
#define BSWM_GROUPS(...) {__VA_ARGS__}
// The parentheses of BSWM_GROUPS hide the commas while X collects its three arguments; each list
// then expands to {13, 14} or, without groups, to {}. After that only braces surround the commas,
// so an X that hands a list on to another macro has to take it there as variadic arguments. Start
// and stop are not always mirror images: the Lin0 stop action stops 39 to 41 but starts 42 and 43.
// Groups are also shared: the Can_IpduGroup actions switch 16 to 27, which are the groups of
// Init_Sig (16 to 25) and of Invalidate (26 and 27).
#define BSWM_CFG_GROUP_SWITCH_ACTIONS(X)                                                                  \
  X(BswMAction_SBTLwiRte_Can_0_Tx_SG_0_TMS_Periodic_IpduGroup_Start, BSWM_GROUPS(9), BSWM_GROUPS())                            \
  X(BswMAction_SBTLwiRte_Can_0_Tx_SG_0_TMS_Periodic_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(9))                             \
  X(BswMAction_SBTLwiRte_Can_0_Tx_SG_0_TxNotification_IpduGroup_Start, BSWM_GROUPS(10), BSWM_GROUPS())                         \
  X(BswMAction_SBTLwiRte_Can_0_Tx_SG_0_TxNotification_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(10))                          \
  X(BswMAction_SBTLwiRte_Can_0_Tx_SG_0_Direct_IpduGroup_Start, BSWM_GROUPS(11), BSWM_GROUPS())                                 \
  X(BswMAction_SBTLwiRte_Can_0_Tx_SG_0_Direct_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(11))                                  \
  X(BswMAction_SBTLwiRte_Can_0_Tx_SG_0_Periodic_IpduGroup_Start, BSWM_GROUPS(12), BSWM_GROUPS())                               \
  X(BswMAction_SBTLwiRte_Can_0_Tx_SG_0_Periodic_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(12))                                \
  X(BswMAction_SBTLwiRte_CAN_Basic_Tx_Rx_0_IpduGroup_Start, BSWM_GROUPS(13, 14), BSWM_GROUPS())                              \
  X(BswMAction_SBTLwiRte_CAN_Basic_Tx_Rx_0_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(13, 14))                               \
  X(BswMAction_SBTLwiRte_CAN_Init_Sig_IpduGroup_Start, BSWM_GROUPS(16, 17, 18, 19, 20, 21, 22, 23, 24, 25), BSWM_GROUPS())   \
  X(BswMAction_SBTLwiRte_CAN_Init_Sig_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(16, 17, 18, 19, 20, 21, 22, 23, 24, 25))    \
  X(BswMAction_SBTLwiRte_CAN_Invalidate_IpduGroup_Start, BSWM_GROUPS(26, 27), BSWM_GROUPS())                                 \
  X(BswMAction_SBTLwiRte_CAN_Invalidate_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(26, 27))                                  \
  X(BswMAction_SBTLwiRte_Can_IpduGroup_Start, BSWM_GROUPS(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27), BSWM_GROUPS())    \
  X(BswMAction_SBTLwiRte_Can_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27))     \
  X(BswMAction_SBTLwiRte_Can_TimeBase_IPduGroup_Start, BSWM_GROUPS(28, 29), BSWM_GROUPS())                                   \
  X(BswMAction_SBTLwiRte_Can_TimeBase_IPduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(28, 29))                                    \
  X(BswMAction_SBTLwiRte_CAN_Tx_Rx_0_TO_IpduGroup_Start, BSWM_GROUPS(30, 31), BSWM_GROUPS())                                 \
  X(BswMAction_SBTLwiRte_CAN_Tx_Rx_TO_0_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(30, 31))                                  \
  X(BswMAction_SBTLwiRte_Eth0_IpduGroup_Start, BSWM_GROUPS(32, 33), BSWM_GROUPS())                                           \
  X(BswMAction_SBTLwiRte_Eth0_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(32, 33))                                            \
  X(BswMAction_SBTLwiRte_Flexray_IpduGroup_Start, BSWM_GROUPS(34, 35, 36), BSWM_GROUPS())                                    \
  X(BswMAction_SBTLwiRte_Flexray_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(34, 35, 36))                                     \
  X(BswMAction_SBTLwiRte_Fr_PduGroupSwitch, BSWM_GROUPS(35), BSWM_GROUPS())                                                    \
  X(BswMAction_SBTLwiRte_IpduM_Basic_IpduGroup_Start, BSWM_GROUPS(37, 38), BSWM_GROUPS())                                    \
  X(BswMAction_SBTLwiRte_IpduM_Basic_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(37, 38))                                     \
  X(BswMAction_SBTLwiRte_Lin0_IpduGroup_Start, BSWM_GROUPS(39, 40, 41, 42, 43), BSWM_GROUPS())                               \
  X(BswMAction_SBTLwiRte_Lin0_IpduGroup_Stop, BSWM_GROUPS(42, 43), BSWM_GROUPS(39, 40, 41))                                \
  X(BswMAction_SBTLwiRte_SD_IpduGroup_Start, BSWM_GROUPS(44, 45), BSWM_GROUPS())                                             \
  X(BswMAction_SBTLwiRte_SD_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(44, 45))                                              \
  X(BswMAction_SBTLwoRte_Com_KeepAlive_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(46))                                         \
  X(BswMAction_SBTLwoRte_DemSignalValidate_IpduGroup_Start, BSWM_GROUPS(46, 47), BSWM_GROUPS())                              \
  X(BswMAction_SBTLwoRte_DemSignalValidate_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(47))                                     \
  X(BswMAction_SBTLwoRte_Ethernet_TCP_IpduGroup_Start, BSWM_GROUPS(48, 49), BSWM_GROUPS())                                   \
  X(BswMAction_SBTLwoRte_Ethernet_TCP_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(48, 49))                                    \
  X(BswMAction_SBTLwoRte_Flexray_IpduGroup_Start, BSWM_GROUPS(50), BSWM_GROUPS())                                              \
  X(BswMAction_SBTLwoRte_Flexray_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(50))                                               \
  X(BswMAction_SBTLwoRte_ComSigGw_Can_IpduGroup_Start, BSWM_GROUPS(51, 52), BSWM_GROUPS())                                   \
  X(BswMAction_SBTLwoRte_ComSigGw_Can_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(51, 52))                                    \
  X(BswMAction_SBTLwoRte_ComGw_Can_Fr_IpduGroup_Start, BSWM_GROUPS(53, 54, 55, 56), BSWM_GROUPS())                           \
  X(BswMAction_SBTLwoRte_ComGw_Can_Fr_IpduGroup_Stop, BSWM_GROUPS(), BSWM_GROUPS(53, 54, 55, 56))

// Action lists that run the one action of the same tail: X(tail) for
// BswMActionList_<tail> running BswMAction_<tail>, Y(tail) for AL_<tail>
// running AI_<tail>.
#define BSWM_CFG_SINGLE_ACTION_LISTS(X, Y)                  \
  Y(CanSMIndication_CanSM_Network_0)                        \
  Y(CanSMIndication_CanSM_Network_1)                        \
  Y(FrSMIndication)                                         \
  Y(LinSMIndication)                                        \
  Y(EthSMIndication_EthSM_Network_NVLAN)                    \
  Y(EthSMIndication_EthSM_Network_VLAN)                     \
  X(SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION)                \
  X(SBTLwiRte_Can_0_COMM_NO_COMMUNICATION)                  \
  X(SBTLwiRte_Can_0_COMM_PNC_FULL_COMMUNICATION)            \
  X(SBTLwiRte_Can_0_COMM_PNC_NO_COMMUNICATION)              \
  X(SBTLwiRte_Can_0_Tx_SG_0_TMS_Periodic_IpduGroup_Start)   \
  X(SBTLwiRte_Can_0_Tx_SG_0_TMS_Periodic_IpduGroup_Stop)    \
  X(SBTLwiRte_Can_0_Tx_SG_0_TxNotification_IpduGroup_Start) \
  X(SBTLwiRte_Can_0_Tx_SG_0_TxNotification_IpduGroup_Stop)  \
  X(SBTLwiRte_Can_0_Tx_SG_0_Direct_IpduGroup_Start)         \
  X(SBTLwiRte_Can_0_Tx_SG_0_Direct_IpduGroup_Stop)          \
  X(SBTLwiRte_Can_0_Tx_SG_0_Periodic_IpduGroup_Start)       \
  X(SBTLwiRte_Can_0_Tx_SG_0_Periodic_IpduGroup_Stop)        \
  X(SBTLwiRte_CAN_Invalidate_IpduGroup_Start)               \
  X(SBTLwiRte_CAN_Invalidate_IpduGroup_Stop)                \
  X(SBTLwiRte_CAN_Tx_Rx_TO_0_IpduGroup_Stop)                \
  X(SBTLwiRte_CAN_Init_Sig_IpduGroup_Start)                 \
  X(SBTLwiRte_CAN_Init_Sig_IpduGroup_Stop)                  \
  X(SBTLwiRte_CAN_Basic_Tx_Rx_0_IpduGroup_Start)            \
  X(SBTLwiRte_CAN_Basic_Tx_Rx_0_IpduGroup_Stop)             \
  X(SBTLwiRte_Deadline_Monitoring_Enable)                   \
  X(SBTLwiRte_Deadline_Monitoring_Disable)                  \
  X(SBTLwiRte_Can_IpduGroup_Start)                          \
  X(SBTLwiRte_Can_IpduGroup_Stop)                           \
  X(SBTLwiRte_Can_TimeBase_IPduGroup_Start)                 \
  X(SBTLwiRte_Can_TimeBase_IPduGroup_Stop)                  \
  X(SBTLwiRte_Eth0_IpduGroup_Start)                         \
  X(SBTLwiRte_Eth0_IpduGroup_Stop)                          \
  X(SBTLwiRte_Eth_CommunicationAllowed)                     \
  X(SBTLwiRte_Flexray_IpduGroup_Start)                      \
  X(SBTLwiRte_Flexray_IpduGroup_Stop)                       \
  X(SBTLwiRte_Fr_PduGroupSwitch)                            \
  X(SBTLwiRte_LinSM_ScheduleTable_Gateway)                  \
  X(SBTLwiRte_LinSM_ScheduleTable_Sporadic)                 \
  X(SBTLwiRte_LinSM_ScheduleTable_0)                        \
  X(SBTLwiRte_LinSM_ScheduleTable_DiagRequest)              \
  X(SBTLwiRte_LinSM_ScheduleTable_DiagResponse)             \
  X(SBTLwiRte_LinSM_ScheduleTable_MRF)                      \
  X(SBTLwiRte_LinSM_ScheduleTable_SRF)                      \
  X(SBTLwiRte_IpduM_Basic_IpduGroup_Start)                  \
  X(SBTLwiRte_IpduM_Basic_IpduGroup_Stop)                   \
  X(SBTLwiRte_Lin0_IpduGroup_Start)                         \
  X(SBTLwiRte_Lin0_IpduGroup_Stop)                          \
  X(SBTLwiRte_Lin_CommunicationAllowed)                     \
  X(SBTLwiRte_LinTp_CommunicationAllowed)                   \
  X(SBTLwiRte_SD_IpduGroup_Start)                           \
  X(SBTLwiRte_SD_IpduGroup_Stop)                            \
  X(SBTLwiRte_SD_CommunicationAllowed)                      \
  X(SBTLwoRte_DemSignalValidate_IpduGroup_Start)            \
  X(SBTLwoRte_DemSignalValidate_IpduGroup_Stop)             \
  X(SBTLwoRte_Ethernet_TCP_IpduGroup_Start)                 \
  X(SBTLwoRte_Ethernet_TCP_IpduGroup_Stop)                  \
  X(SBTLwoRte_Flexray_IpduGroup_Start)                      \
  X(SBTLwoRte_Flexray_IpduGroup_Stop)                       \
  X(SBTLwoRte_ComSigGw_Can_IpduGroup_Start)                 \
  X(SBTLwoRte_ComSigGw_Can_IpduGroup_Stop)                  \
  X(SBTLwoRte_ComGw_Can_Fr_IpduGroup_Start)                 \
  X(SBTLwoRte_ComGw_Can_Fr_IpduGroup_Stop)

// The action lists with other contents: X(name).
#define BSWM_CFG_OTHER_ACTION_LISTS(X)                        \
  X(AL_OS_StartupPhase3)                                      \
  X(AL_FullComm_AllBus)                                       \
  X(AL_ComM_AllowComm)                                        \
  X(AL_ComM_FullComm)                                         \
  X(AL_ComM_EthNVLAN_NoComm)                                  \
  X(AL_ComM_EthVLAN_NoComm)                                   \
  X(BswMActionList_SBTLwiRte_CAN_Tx_Rx_TO_0_IpduGroup_Start)  \
  X(BswMActionList_SBTLwiRte_Can_CommunicationAllowed)        \
  X(BswMActionList_SBTLwiRte_DoIP_Eth_CommunicationAllowed)   \
  X(BswMActionList_SBTLwiRte_EcuM_PrepareShutdown)            \
  X(BswMActionList_SBTLwiRte_EcuM_Shutdown)                   \
  X(BswMActionList_SBTLwiRte_Fr_CommunicationAllowed)         \
  X(BswMActionList_SBTLwoRte_Com_KeepAlive_IpduGroup_Stop)    \
  X(BswMActionList_SBTLwoRte_Com_KeepAlive_IpduGroup_Start)

extern "C" {
// The result of every rule's last evaluation, by rule index. Nothing resets
// it, not even BswM_Init.
extern BswM_RuleInitState_ten BswM_Prv_RuleState[BSWM_CFG_NUM_RULES];

// Pastes the rule name into two declarations: X(0, AR_OS_TaskInit) yields the flag
// BswM_Cfg_flgDrfdRuleExecuted_AR_OS_TaskInit and the function BswM_Rule_AR_OS_TaskInit. The flag
// is the executed mark that BswM_Cfg_ClearFlgDrfdRuleExecuted resets before a deferred pass. The
// index is unused here, but the parameter has to exist because the list passes two arguments per
// rule. Both declarations end in their own semicolon, as the list entries have none between them.
#define BSWM_CFG_DECLARE_RULE(index, name)            \
  extern boolean BswM_Cfg_flgDrfdRuleExecuted_##name; \
  void BswM_Rule_##name(void);
// Declares all 76 flag and function pairs from the one list, so a rule added there is declared
// without a further edit here, while its flag and its function still need a definition each. The
// expansion lies inside the extern "C" block, which gives both names C linkage; a definition that
// includes this header takes that linkage over. The generator macro is undefined right afterwards,
// so another file can expand the same list with a macro of its own.
BSWM_CFG_RULE_NAMES(BSWM_CFG_DECLARE_RULE)
#undef BSWM_CFG_DECLARE_RULE

#define BSWM_CFG_DECLARE_ACTION(name) void BswM_Action_##name(Std_ReturnType* action_RetVal_pu8);
#define BSWM_CFG_DECLARE_GROUP_ACTION(name, started, stopped) BSWM_CFG_DECLARE_ACTION(name)
BSWM_CFG_ACTIONS(BSWM_CFG_DECLARE_ACTION)
BSWM_CFG_GROUP_SWITCH_ACTIONS(BSWM_CFG_DECLARE_GROUP_ACTION)
#undef BSWM_CFG_DECLARE_GROUP_ACTION
#undef BSWM_CFG_DECLARE_ACTION

#define BSWM_CFG_DECLARE_LIST(name) void BswM_ActionList_##name(void);
#define BSWM_CFG_DECLARE_BSWM_LIST(tail) BSWM_CFG_DECLARE_LIST(BswMActionList_##tail)
#define BSWM_CFG_DECLARE_AL_LIST(tail) BSWM_CFG_DECLARE_LIST(AL_##tail)
BSWM_CFG_SINGLE_ACTION_LISTS(BSWM_CFG_DECLARE_BSWM_LIST, BSWM_CFG_DECLARE_AL_LIST)
BSWM_CFG_OTHER_ACTION_LISTS(BSWM_CFG_DECLARE_LIST)
#undef BSWM_CFG_DECLARE_AL_LIST
#undef BSWM_CFG_DECLARE_BSWM_LIST
#undef BSWM_CFG_DECLARE_LIST

// Project hooks run by the full-communication indication actions; empty.
void BswMAppl_CanSM_CurrentState_Full_Communication(void);
// Takes no network handle and returns nothing, so the hook can neither tell its caller's network
// from the call nor report a failure. For FlexRay the network is unambiguous, since
// BSWM_CFG_NUM_FRSM is 1.
void BswMAppl_FrSM_CurrentState_Full_Communication(void);
// As with FlexRay, one configured LinSM channel (BSWM_CFG_NUM_LINSM is 1) makes a channel argument
// unnecessary. With a second channel the hook could no longer tell from the call alone which one
// reached full communication.
void BswMAppl_LinSM_CurrentState_Full_Communication(void);
// Two EthSM networks are configured, each with an indication action of its own (NVLAN and VLAN),
// but there is this single hook without an argument. Project code that must treat the two
// differently cannot learn the network from the call and has to get it elsewhere, for example from
// the stored modes in BswM_Prv_EthSMChnState_aen.
void BswMAppl_EthSM_CurrentState_Full_Communication(void);

// Evaluation entries of request kinds without rules in this configuration.
// They are not called and do nothing.
void BswM_CalcRule_DcmComModeRequest(NetworkHandleType Network, BswM_ReqProcessing_ten processing);
// Has no id parameter, so it does not fit CalcRule_pfct in BswM_Prv_ReqType_tst, which passes a
// uint16 id first. Serving such a request takes either an adapter that drops the id or storage
// outside the type table, as the watchdog's partition reset has with its single mode, info and
// deferred flag. The ComM requests that do have rule-evaluation entries in BswM_Cfg.h are the
// channel indication and the PNC request, under request types 1 and 15.
void BswM_CalcRule_ComMInitiateReset(BswM_ReqProcessing_ten processing);
// None of the BSWM_REQTYPE_ numbers stands for this kind. A new number has to stay below
// BSWM_REQTYPE_COUNT, because it indexes BswM_Prv_ReqTypes_cast, and below 32, because it is also
// a bit number in BswM_Prv_DfrdReqst_u32. BswM_Prv_DfrdTypeOrder_cau8 has 8 places for the 8
// numbers defined now, so a ninth type that is to be served in the deferred pass needs a longer
// array too.
void BswM_CalcRule_DcmApplicationUpdatedIndication(BswM_ReqProcessing_ten processing);
// Not the path of the shutdown request in this configuration: the EcuM_Mode_PrepareShutdown
// runnable sends that as a generic request for user 6, whose evaluation entry is
// BswM_CalcRule_GenericRequest. A rule meant to react to that port therefore belongs to the
// generic user and not to this entry.
void BswM_CalcRule_EcuMIndication(BswM_ReqProcessing_ten processing);
// EcuM_WakeupSourceType is a 32-bit mask in AUTOSAR with one bit per wakeup source, so unlike a
// channel number it can name several sources at once. It also does not fit the uint16 id of
// CalcRule_pfct: a source at bit 16, value 0x10000, would arrive there as 0. Entering this kind in
// the type table would need a mapping from mask to index first.
void BswM_CalcRule_EcuMWakeupSource(EcuM_WakeupSourceType Source, BswM_ReqProcessing_ten processing);
// The processing argument is the only input, so the requested state is not handed over. As in the
// other evaluation entries, a rule would have to read it from a stored mode, which has to be
// written before the entry is called; otherwise the rule compares the previous value.
void BswM_CalcRule_EcuMRUNRequestIndication(BswM_ReqProcessing_ten processing);
// Also without an id, although the name speaks of a broadcast over networks: a rule behind this
// entry could not tell from the call which network the status belongs to and would have to look at
// the stored state of each one.
void BswM_CalcRule_J1939DcmBroadcastStatus(BswM_ReqProcessing_ten processing);
// Has the same parameters as the CanSM, ComM, EthSM, FrSM and LinSM entries. Network is the
// external handle and not a table index: the id tables in BswM_Cfg.h exist to translate such
// handles to positions in the stored-mode arrays, and the two need not be equal.
void BswM_CalcRule_J1939Nm_StateChangeNotification(NetworkHandleType Network,
                                                     BswM_ReqProcessing_ten processing);
// Schedule table requests do not come through here. The request runnables send them as generic
// requests for users 20, 24 to 27, 29 and 30, one user per schedule table, so their rules hang on
// BswM_CalcRule_GenericRequest. LinSM's own state changes have a separate entry,
// BswM_CalcRule_LinSMIndication.
void BswM_CalcRule_LinScheduleIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing);
// The LinTp_CommunicationAllowed port is likewise a generic request, for user 28, and does not
// lead to this entry in spite of the similar name.
void BswM_CalcRule_LinTpModeRequest(NetworkHandleType Network, BswM_ReqProcessing_ten processing);
// Works by block, whereas the NvM source that is configured works by service:
// BswM_CalcRule_NvMJobModeIndication takes a ServiceId, looked up in BswM_Prv_idNvMServTab_cau8.
// The two ids are not interchangeable, and a block id is 16 bits wide in AUTOSAR, so a source
// table for blocks would have to use IdTab16_pcu16 and leave IdTab8_pcu8 unset.
void BswM_CalcRule_NvMRequest(NvM_BlockIdType Block, BswM_ReqProcessing_ten processing);
// The uint16 handle gives this function exactly the signature of CalcRule_pfct, so it could be
// entered in the type table without an adapter. The service discovery inputs that are in use
// arrive as generic requests instead: user 31 for SD_CommunicationAllowed and users 52 and 53 for
// the SD I-PDU activation switches.
void BswM_CalcRule_SdClientServiceCurrentState(uint16 HandleId, BswM_ReqProcessing_ten processing);
// The parameters are identical to those of the client service entry above and the event handler
// entry below, so the compiler cannot notice when one of the three is used in place of another.
// The handle itself does not show which kind it belongs to; only the function called does.
void BswM_CalcRule_SdConsumedEventGroupCurrentState(uint16 HandleId,
                                                     BswM_ReqProcessing_ten processing);
// Handles of event handlers, client services and consumed event groups are separate number ranges,
// so handle 0 can exist in each of them. If these kinds are ever configured, each needs its own id
// table and stored modes, because a shared table would mix up sources with equal handles.
void BswM_CalcRule_SdEventHandlerCurrentState(uint16 HandleId, BswM_ReqProcessing_ten processing);
}
