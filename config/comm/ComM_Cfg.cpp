// The communication manager's configuration of this ECU and its generated
// functions: per-channel and per-PNC main functions, the request-bit
// callbacks and the dispatcher of the users' RTE mode ports.
#include "ComM_Cfg.h"

#include "CanSM.h"
#include "EthSM.h"
#include "FrSM.h"
#include "LinSM.h"
#include "Rte_ComM.h"

// The users that have an RTE mode port.
#define COMM_RTE_PORT_USERS(X)      \
  X(0u, ComMUser_CAN_0_User_0)      \
  X(1u, ComMUser_CAN_0_User_0_PNC)  \
  X(2u, ComMUser_CAN_0_User_1)      \
  X(3u, ComMUser_CAN_0_User_1_PNC)  \
  X(6u, ComMUser_CAN_1_User_0)      \
  X(7u, ComMUser_CAN_1_User_1)      \
  X(11u, ComMUser_ETH_NVLAN)        \
  X(13u, ComMUser_FR_0_User_0)      \
  X(15u, ComMUser_LIN_0_User_0)     \
  X(16u, ComMUser_ZURU_Eth_0_VLAN_User_0)

namespace {

// Users per channel, PNCs per channel and their request-bit signals.
constexpr uint8 kUsersCh0[] = {8u};
// The numbers are positions in ComM_UserList, and the link is written down twice: user 9 is listed
// for channel 1 here, and row 9 of the user list points to kChannel1. Change both sides together.
constexpr uint8 kUsersCh1[] = {9u};
constexpr uint8 kUsersCh2[] = {10u};
constexpr uint8 kDirectUsersCh3[] = {0u, 2u};
// This list holds the direct users 0 and 2 followed by users 1, 3 and 4, who reach the channel
// through PNCs 0, 1 and 2. A new PNC user belongs here but not in the direct list.
constexpr uint8 kAllUsersCh3[] = {0u, 2u, 1u, 3u, 4u};
constexpr uint8 kUsersCh4[] = {6u, 7u};
constexpr uint8 kUsersCh5[] = {11u};
constexpr uint8 kUsersCh6[] = {12u};
constexpr uint8 kUsersCh7[] = {13u};
constexpr uint8 kUsersCh8[] = {14u};
constexpr uint8 kUsersCh9[] = {15u};
constexpr uint8 kUsersCh10[] = {16u};
constexpr uint8 kPncsCh3[] = {0u, 1u, 2u};
// The entries run parallel to kPncsCh3: PNC 0 has signal 199, PNC 1 has 198 and PNC 2 has none.
// The channel row passes this array without a length, so it needs one entry for each PNC, with
// COMM_NO_SIGNAL as filler.
constexpr uint16 kTxSigCh3[] = {199u, 198u, COMM_NO_SIGNAL};

// Channels of the users and PNCs.
constexpr uint8 kChannel0[] = {0u};
// Even a single channel is kept as an array because the user and PNC records take a pointer with a
// count.
constexpr uint8 kChannel1[] = {1u};
constexpr uint8 kChannel2[] = {2u};
constexpr uint8 kChannel3[] = {3u};
constexpr uint8 kChannel4[] = {4u};
constexpr uint8 kChannel5[] = {5u};
constexpr uint8 kChannel6[] = {6u};
constexpr uint8 kChannel7[] = {7u};
constexpr uint8 kChannel8[] = {8u};
constexpr uint8 kChannel9[] = {9u};
constexpr uint8 kChannel10[] = {10u};
constexpr uint8 kPnc0[] = {0u};
constexpr uint8 kPnc1[] = {1u};
constexpr uint8 kPnc2[] = {2u};
// This is the reverse of the users' PNC lists: PNC 0 names user 1, and row 1 of the user list
// names kPnc0.
constexpr uint8 kPncUser0[] = {1u};
constexpr uint8 kPncUser1[] = {3u};
constexpr uint8 kPncUser2[] = {4u};

}  // namespace

// The macro yields two initialisers, pointer and count, yet counts as one argument of
// COMM_CHANNEL, since arguments are separated before they are expanded. The size in bytes equals
// the number of elements only for uint8 arrays, so kTxSigCh3 with its uint16 entries must not be
// passed through it.
#define COMM_LIST(a) a, static_cast<uint8>(sizeof(a))
#define COMM_NO_LIST nullptr, 0u
// Every channel: active PNC gateway, no NM request by PNCs.
#define COMM_CHANNEL(id, txSig, pncs, direct, all, bus, nm, light, minFull, inhib) \
  {txSig, pncs, direct, all, bus, nm, COMM_GATEWAY_TYPE_ACTIVE, light, minFull, inhib, FALSE, id}

extern "C" {

// The row position has to equal the id, which is also stored as the last member, and the index
// given to the channel's main function below. Channel 3 is the only one with PNCs, and therefore
// the only one whose direct and complete user lists differ.
const ComM_ChannelType ComM_ChanelList[COMM_NO_OF_CHANNELS] = {
    // ComMChannel_0 .. ComMChannel_2
    COMM_CHANNEL(0u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh0), COMM_LIST(kUsersCh0), COMM_BUS_TYPE_ETH,
                 LIGHT, 1000u, 500u, 3u),
    COMM_CHANNEL(1u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh1), COMM_LIST(kUsersCh1), COMM_BUS_TYPE_ETH,
                 LIGHT, 1000u, 500u, 3u),
    COMM_CHANNEL(2u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh2), COMM_LIST(kUsersCh2), COMM_BUS_TYPE_ETH,
                 LIGHT, 1000u, 500u, 3u),
    // ComMChannel_CAN0
    COMM_CHANNEL(3u, kTxSigCh3, COMM_LIST(kPncsCh3), COMM_LIST(kDirectUsersCh3), COMM_LIST(kAllUsersCh3),
                 COMM_BUS_TYPE_CAN, FULL, 1000u, 500u, 0u),
    // ComMChannel_CAN1
    COMM_CHANNEL(4u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh4), COMM_LIST(kUsersCh4), COMM_BUS_TYPE_CAN,
                 FULL, 1000u, 500u, 0u),
    // ComMChannel_Eth_NVLAN
    COMM_CHANNEL(5u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh5), COMM_LIST(kUsersCh5), COMM_BUS_TYPE_ETH,
                 FULL, 1000u, 500u, 0u),
    // ComMChannel_Eth_VLAN
    COMM_CHANNEL(6u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh6), COMM_LIST(kUsersCh6), COMM_BUS_TYPE_ETH,
                 LIGHT, 1000u, 500u, 0u),
    // ComMChannel_FR
    COMM_CHANNEL(7u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh7), COMM_LIST(kUsersCh7), COMM_BUS_TYPE_FR,
                 FULL, 500u, 250u, 0u),
    // ComMChannel_J1939_Can0
    COMM_CHANNEL(8u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh8), COMM_LIST(kUsersCh8), COMM_BUS_TYPE_CAN,
                 FULL, 1000u, 500u, 0u),
    // ComMChannel_LIN0
    COMM_CHANNEL(9u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh9), COMM_LIST(kUsersCh9), COMM_BUS_TYPE_LIN,
                 LIGHT, 500u, 250u, 0u),
    // ComMChannel_ZURU_Eth_0_VLAN
    COMM_CHANNEL(10u, nullptr, COMM_NO_LIST, COMM_LIST(kUsersCh10), COMM_LIST(kUsersCh10), COMM_BUS_TYPE_ETH,
                 LIGHT, 0u, 500u, 0u),
};

#define COMM_USER(direct, pncs, all) {direct, pncs, all}
// The user handle is the row position. The last member is 1 also for PNC users, because their PNC
// leads to one channel: user 1 to PNC 0 to channel 3. User 5 has neither channels nor PNCs, so its
// count is 0.
const ComM_UsersType ComM_UserList[COMM_NO_OF_USERS] = {
    COMM_USER(COMM_LIST(kChannel3), COMM_NO_LIST, 1u),   // 0 ComMUser_CAN_0_User_0
    COMM_USER(COMM_NO_LIST, COMM_LIST(kPnc0), 1u),       // 1 ComMUser_CAN_0_User_0_PNC
    COMM_USER(COMM_LIST(kChannel3), COMM_NO_LIST, 1u),   // 2 ComMUser_CAN_0_User_1
    COMM_USER(COMM_NO_LIST, COMM_LIST(kPnc1), 1u),       // 3 ComMUser_CAN_0_User_1_PNC
    COMM_USER(COMM_NO_LIST, COMM_LIST(kPnc2), 1u),       // 4 ComMUser_CAN_0_User_2_PNC
    COMM_USER(COMM_NO_LIST, COMM_NO_LIST, 0u),           // 5 ComMUser_CAN_0_User_3_PNC
    COMM_USER(COMM_LIST(kChannel4), COMM_NO_LIST, 1u),   // 6 ComMUser_CAN_1_User_0
    COMM_USER(COMM_LIST(kChannel4), COMM_NO_LIST, 1u),   // 7 ComMUser_CAN_1_User_1
    COMM_USER(COMM_LIST(kChannel0), COMM_NO_LIST, 1u),   // 8 ComMUser_ComMChannel_0_HelloWorld
    COMM_USER(COMM_LIST(kChannel1), COMM_NO_LIST, 1u),   // 9 ComMUser_ComMChannel_1_HelloWorld
    COMM_USER(COMM_LIST(kChannel2), COMM_NO_LIST, 1u),   // 10 ComMUser_ComMChannel_2_HelloWorld
    COMM_USER(COMM_LIST(kChannel5), COMM_NO_LIST, 1u),   // 11 ComMUser_ETH_NVLAN
    COMM_USER(COMM_LIST(kChannel6), COMM_NO_LIST, 1u),   // 12 ComMUser_ETH_VLAN
    COMM_USER(COMM_LIST(kChannel7), COMM_NO_LIST, 1u),   // 13 ComMUser_FR_0_User_0
    COMM_USER(COMM_LIST(kChannel8), COMM_NO_LIST, 1u),   // 14 ComMUser_J1939_Can0
    COMM_USER(COMM_LIST(kChannel9), COMM_NO_LIST, 1u),   // 15 ComMUser_LIN_0_User_0
    COMM_USER(COMM_LIST(kChannel10), COMM_NO_LIST, 1u),  // 16 ComMUser_ZURU_Eth_0_VLAN_User_0
};
#undef COMM_USER

// The PNC number is the row position, and it also selects the column in the received-signal tables
// and the argument of the PNC main functions. All three PNCs lie on channel 3.
const ComM_PncConfigStruct_t ComM_PncList[COMM_NO_OF_PNCS] = {
    {COMM_LIST(kChannel3), COMM_LIST(kPncUser0), 1000u},  // ComMPnc_0
    {COMM_LIST(kChannel3), COMM_LIST(kPncUser1), 1000u},  // ComMPnc_1
    {COMM_LIST(kChannel3), COMM_LIST(kPncUser2), 1000u},  // ComMPnc_2
};

#undef COMM_CHANNEL
#undef COMM_NO_LIST
#undef COMM_LIST

// Indexed by the channel's bus type.
const ComM_BusSmApiType ComM_BusSmApi[COMM_NO_OF_BUS_TYPES] = {
    {CanSM_RequestComMode, CanSM_GetCurrentComMode},
    {EthSM_RequestComMode, EthSM_GetCurrentComMode},
    {FrSM_RequestComMode, FrSM_GetCurrentComMode},
    {ComM_Dummy_RequestComMode, ComM_Dummy_GetCurrentComMode},
    {LinSM_RequestComMode, LinSM_GetCurrentComMode},
};

// Received request bits: per bus type (CAN, ETH, FR) none; on the gateway
// channel ComMChannel_CAN0 only PNC 2's, in I-PDU ComIPdu_ComMPnc_ERA_Rx_1_Can_0.
const uint16 ComM_EIRA_RxSig[COMM_NO_OF_EIRA_BUSES][COMM_NO_OF_PNCS] = {
    {COMM_NO_SIGNAL, COMM_NO_SIGNAL, COMM_NO_SIGNAL},
    {COMM_NO_SIGNAL, COMM_NO_SIGNAL, COMM_NO_SIGNAL},
    {COMM_NO_SIGNAL, COMM_NO_SIGNAL, COMM_NO_SIGNAL},
};
// The first index counts gateway channels, not ComM channels: row 0 stands for channel 3. PNC 2
// has signal 4 here and no transmit signal in kTxSigCh3, while PNCs 0 and 1 are the other way
// round.
const uint16 ComM_ERA_RxSig[COMM_NO_OF_ERA_CHANNELS][COMM_NO_OF_PNCS] = {
    {COMM_NO_SIGNAL, COMM_NO_SIGNAL, 4u},
};

// The user number is turned into a call of that user's own RTE function, since each port has a
// separately named function that cannot be looked up by index.
void ComM_Rte_Switch_UM_currentMode(ComM_UserHandleType UserId, ComM_ModeType lowestMode) {
  switch (UserId) {
// Each row becomes a complete case with its own break, so the list needs no separators. Two rows
// with the same number would be duplicate case labels and fail to compile.
#define COMM_RTE_PORT_CASE(id, user)                               \
  case id:                                                         \
    (void)Rte_Switch_ComM_UM_##user##_currentMode(lowestMode);     \
    break;
    COMM_RTE_PORT_USERS(COMM_RTE_PORT_CASE)
#undef COMM_RTE_PORT_CASE
    default:
      // Users 4, 5, 8, 9, 10, 12 and 14 have no mode port. A mode change for them ends here
      // without any effect, as does a number outside the user list.
      break;
  }
}

#define COMM_CHANNEL_MAIN(index, name) \
  void ComM_MainFunction_##name(void) { ComM_LChannelMainFunction(index); }
// The number selects the row of ComM_ChanelList and the name only forms the function name. Nothing
// checks that they belong together, so take both from the same row when adding a channel.
COMM_CHANNEL_MAIN(0u, ComMChannel_0)
COMM_CHANNEL_MAIN(1u, ComMChannel_1)
COMM_CHANNEL_MAIN(2u, ComMChannel_2)
COMM_CHANNEL_MAIN(3u, ComMChannel_CAN0)
COMM_CHANNEL_MAIN(4u, ComMChannel_CAN1)
COMM_CHANNEL_MAIN(5u, ComMChannel_Eth_NVLAN)
COMM_CHANNEL_MAIN(6u, ComMChannel_Eth_VLAN)
COMM_CHANNEL_MAIN(7u, ComMChannel_FR)
COMM_CHANNEL_MAIN(8u, ComMChannel_J1939_Can0)
COMM_CHANNEL_MAIN(9u, ComMChannel_LIN0)
COMM_CHANNEL_MAIN(10u, ComMChannel_ZURU_Eth_0_VLAN)
#undef COMM_CHANNEL_MAIN

void ComM_MainFunc_PNC_ComMPnc_0(void) { ComM_LPncMainFunction(0u); }
// The argument is the row in ComM_PncList, which here equals the number in the function name.
void ComM_MainFunc_PNC_ComMPnc_1(void) { ComM_LPncMainFunction(1u); }
void ComM_MainFunc_PNC_ComMPnc_2(void) { ComM_LPncMainFunction(2u); }

// The argument selects the row of ComM_EIRA_RxSig, in the order CAN, ETH, FR. It is written as a
// literal, so reordering that table means changing these three calls too.
void ComM_EIRACallBack_COMM_BUS_TYPE_CAN(void) { ComM_EIRA_CallBack(0u); }
void ComM_EIRACallBack_COMM_BUS_TYPE_ETH(void) { ComM_EIRA_CallBack(1u); }
void ComM_EIRACallBack_COMM_BUS_TYPE_FR(void) { ComM_EIRA_CallBack(2u); }
// The 0u is the row of ComM_ERA_RxSig, not the channel number, which is 3 for ComMChannel_CAN0.
// The gateway type repeats the one COMM_CHANNEL puts in every channel row and has to change along
// with it.
void ComM_ERACallBack_ComMChannel_CAN0(void) { ComM_ERA_CallBack(0u, COMM_GATEWAY_TYPE_ACTIVE); }

}  // extern "C"
