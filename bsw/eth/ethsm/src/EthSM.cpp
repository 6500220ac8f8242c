// The Ethernet state manager: one state machine per Ethernet network, driven
// by the communication manager's request, the transceiver mode and link
// state from the Ethernet interface and the TCP/IP stack's state. Each main
// function reads a network's inputs once and runs transitions until none
// asks to go on.
#include "EthSM.h"

#include "BswM.h"
#include "ComM.h"
#include "Dem.h"
#include "Det.h"
#include "EthIf.h"
#include "EthSM_Cfg.h"
#include "TcpIp.h"

namespace {

// Service ids handed to Det with each error, so that a report names the service that was called.
constexpr uint8 kSidRequestComMode = 0x03u;
constexpr uint8 kSidGetCurrentComMode = 0x04u;
constexpr uint8 kSidMainFunction = 0x05u;
constexpr uint8 kSidTrcvLinkStateChg = 0x06u;
constexpr uint8 kSidTcpIpModeIndication = 0x08u;
constexpr uint8 kSidTrcvModeIndication = 0x0Au;

constexpr uint8 kErrInvMode = 1u;
constexpr uint8 kErrUninit = 2u;
constexpr uint8 kErrParamPointer = 3u;
constexpr uint8 kErrInvNetwork = 4u;
constexpr uint8 kErrInvTcpIpMode = 5u;
constexpr uint8 kErrInvTrcvLinkState = 6u;
constexpr uint8 kErrInvCtrl = 7u;

// Marks a failed lookup in NetworkOf. It works only while 0xFF is not a valid network index.
constexpr uint8 kNoNetwork = 0xFFu;

// Set by EthSM_Init and null before that, so it also serves as the initialised flag that
// Initialised tests. It points to an array with one entry per network.
const EthSM_ConfigType* EthSM_EthChnlPtr_pco = nullptr;

// One entry per network in each of these arrays, at the same index. The indication services write
// the inputs, the main function acts on them, and ResetNetwork restores all of them together.
EthSM_NetworkModeStateType EthSM_NetState_aen[ETHSM_NUM_NETWORKS];
ComM_ModeType EthSM_ComMReqMode_au8[ETHSM_NUM_NETWORKS];
EthTrcv_ModeType EthSM_TrcvMode_aen[ETHSM_NUM_NETWORKS];
EthTrcv_LinkStateType EthSM_TrcvLinkState_aen[ETHSM_NUM_NETWORKS];
TcpIp_StateType EthSM_TcpIpState_aen[ETHSM_NUM_NETWORKS];
// Set when the transceiver reports down while the network was not waiting for that. While it is
// set, the main function treats the request as no communication; ResetNetwork clears it.
boolean EthSM_TrcvError_ab[ETHSM_NUM_NETWORKS];
// The link state last told to the CDD users. Comparing against it keeps a retried transition from
// calling them twice with the same state.
EthTrcv_LinkStateType EthSM_CddTrcvLinkSt_en[ETHSM_NUM_NETWORKS];

void Report(uint8 sid, uint8 error) { (void)Det_ReportError(ETHSM_MODULE_ID, 0u, sid, error); }

// Has to pass before anything reads the configuration, since NetworkOf and the Network constructor
// index the pointer without a test.
bool Initialised(uint8 sid) {
  if (EthSM_EthChnlPtr_pco == nullptr) {
    Report(sid, kErrUninit);
    return false;
  }
  return true;
}

// The network that the communication manager names by its channel.
uint8 NetworkOf(NetworkHandleType handle) {
  // A channel handle and a network index are different numbers. With channels 5 and 9 configured
  // in that order, handle 9 gives index 1, and handle 7 gives kNoNetwork.
  for (uint8 n = 0u; n < ETHSM_NUM_NETWORKS; ++n) {
    if (EthSM_EthChnlPtr_pco[n].comMNetHandleId_u8 == handle) return n;
  }
  return kNoNetwork;
}

// Besides going to OFFLINE this drops the stored request, so after a shutdown or a failed start
// the network stays down until full communication is requested again.
void ResetNetwork(uint8 n) {
  EthSM_NetState_aen[n] = ETHSM_STATE_OFFLINE;
  EthSM_ComMReqMode_au8[n] = COMM_NO_COMMUNICATION;
  EthSM_TrcvMode_aen[n] = ETHTRCV_MODE_DOWN;
  EthSM_TrcvLinkState_aen[n] = ETHTRCV_LINK_STATE_DOWN;
  EthSM_TcpIpState_aen[n] = TCPIP_STATE_OFFLINE;
  EthSM_TrcvError_ab[n] = FALSE;
  EthSM_CddTrcvLinkSt_en[n] = ETHTRCV_LINK_STATE_DOWN;
}

// One network's inputs, read once per main function.
struct Inputs {
  // The indication services may change the arrays while a step calls into other modules. Working
  // on this copy, the steps of one main function all see the same values, and a change counts from
  // the next one.
  EthTrcv_LinkStateType link;
  TcpIp_StateType tcpip;
  EthTrcv_ModeType trcv;
  ComM_ModeType requested;
};

// Lives for one main function only. It holds just the index and the configuration entry; whatever
// must outlast the call is in the arrays above.
class Network {
 public:
  explicit Network(uint8 n) : n_(n), cfg_(EthSM_EthChnlPtr_pco[n]) {}

  // The transition of the current state; true when the new state's
  // transition may run again in the same main function.
  bool Step(const Inputs& in) {
    const bool noCom = in.requested == COMM_NO_COMMUNICATION;
    switch (EthSM_NetState_aen[n_]) {
      case ETHSM_STATE_OFFLINE:
        // The calls run in this order and stop at the first failure. The state then stays OFFLINE,
        // and the next main function starts the whole chain again.
        if (in.requested == COMM_FULL_COMMUNICATION && EthIf_ControllerInit(n_, 0u) == E_OK &&
            EthIf_TransceiverInit(cfg_.idxEthTrcvRef_u8, 0u) == E_OK &&
            EthIf_SetTransceiverMode(n_, ETHTRCV_MODE_ACTIVE) == E_OK) {
          Go(ETHSM_SUBSTATE_OFFLINE_WAIT_TRCV_ACTIVE);
        }
        return false;
      case ETHSM_SUBSTATE_OFFLINE_WAIT_TRCV_ACTIVE:
        if (in.trcv == ETHTRCV_MODE_ACTIVE) {
          // On failure the state is kept, so the controller is tried again in the next main
          // function.
          if (EthIf_SetControllerMode(n_, ETH_MODE_ACTIVE) != E_OK) return false;
          Report(ETHSM_STATE_WAIT_TRCVLINK);
          Go(ETHSM_STATE_WAIT_TRCVLINK);
          return true;
        }
        // The transceiver went down instead of becoming active, so the start is abandoned.
        if (EthSM_TrcvError_ab[n_] != FALSE) ResetNetwork(n_);
        return false;
      case ETHSM_SUBSTATE_OFFLINE_WAIT_TRCV_DOWN:
        if (in.trcv == ETHTRCV_MODE_DOWN) {
          // CDD users that last heard of an active link are told it is gone before the controller
          // stops. If stopping fails, the retry skips this call because the stored link state is
          // already down.
          if (EthSM_CddTrcvLinkSt_en[n_] == ETHTRCV_LINK_STATE_ACTIVE) CallUsers(ETHTRCV_LINK_STATE_DOWN);
          if (EthIf_SetControllerMode(n_, ETH_MODE_DOWN) == E_OK) ResetNetwork(n_);
        }
        return false;
      case ETHSM_STATE_WAIT_TRCVLINK:
        if (noCom) return TrcvDown(Down::kWaitTrcvLink);
        if (in.link == ETHTRCV_LINK_STATE_ACTIVE && UserStep(ETHTRCV_LINK_STATE_ACTIVE, TCPIP_STATE_ONLINE)) {
          // With several users or a single CDD, full communication is indicated as soon as the
          // link is up. A lone TCP/IP user has to wait until the stack is online.
          if (SeveralOrCdd()) Indicate(COMM_FULL_COMMUNICATION);
          Report(ETHSM_STATE_WAIT_ONLINE);
          Go(ETHSM_STATE_WAIT_ONLINE);
        }
        return false;
      case ETHSM_STATE_WAIT_ONLINE:
        // Tested before the request. If the stack is online and no communication is wanted, the
        // network passes to ONLINE, and the same main function goes on to StopTcpIp, which shuts
        // the stack down in order.
        if (in.tcpip == TCPIP_STATE_ONLINE) {
          Report(ETHSM_STATE_ONLINE);
          if (cfg_.NumOfNetworkUsers_u8 == 1u) Indicate(COMM_FULL_COMMUNICATION);
          Go(ETHSM_STATE_ONLINE);
          return true;
        }
        if (noCom) return TrcvDown(Down::kWaitOnline);
        if (in.link == ETHTRCV_LINK_STATE_DOWN && UserStep(ETHTRCV_LINK_STATE_DOWN, TCPIP_STATE_OFFLINE)) {
          if (SeveralOrCdd()) Indicate(COMM_NO_COMMUNICATION);
          Report(ETHSM_STATE_WAIT_TRCVLINK);
          Go(ETHSM_STATE_WAIT_TRCVLINK);
        }
        return false;
      case ETHSM_STATE_ONLINE:
        // Going on at once lets WAIT_ONLINE handle the rest. With the link down as well, the same
        // main function continues to WAIT_TRCVLINK. The two states cannot alternate, because one
        // move needs the stack offline, the other online, and the inputs are fixed.
        if (in.tcpip == TCPIP_STATE_OFFLINE) {
          Report(ETHSM_STATE_WAIT_ONLINE);
          // Other user sets keep full communication in WAIT_ONLINE and lose it only when that
          // state is left for lack of link or request.
          if (OnlyTcpIp()) Indicate(COMM_NO_COMMUNICATION);
          Go(ETHSM_STATE_WAIT_ONLINE);
          return true;
        }
        if (noCom) return StopTcpIp();
        // A link loss only puts the stack on hold. No mode is indicated, so the communication
        // manager still sees full communication until the stack goes offline.
        if (in.link == ETHTRCV_LINK_STATE_DOWN && UserStep(ETHTRCV_LINK_STATE_DOWN, TCPIP_STATE_ONHOLD)) {
          Report(ETHSM_STATE_ONHOLD);
          Go(ETHSM_STATE_ONHOLD);
        }
        return false;
      case ETHSM_STATE_ONHOLD:
        if (in.tcpip == TCPIP_STATE_OFFLINE) {
          Report(ETHSM_STATE_WAIT_TRCVLINK);
          Indicate(COMM_NO_COMMUNICATION);
          Go(ETHSM_STATE_WAIT_TRCVLINK);
          return true;
        }
        if (noCom) return StopTcpIp();
        if (in.link == ETHTRCV_LINK_STATE_ACTIVE && UserStep(ETHTRCV_LINK_STATE_ACTIVE, TCPIP_STATE_ONLINE)) {
          Report(ETHSM_STATE_ONLINE);
          Go(ETHSM_STATE_ONLINE);
        }
        return false;
      case ETHSM_STATE_WAIT_OFFLINE:
        // The transceiver is switched off only after the stack has confirmed that it is offline.
        if (in.tcpip == TCPIP_STATE_OFFLINE) return TrcvDown(Down::kWaitOffline);
        return false;
      default:
        return false;
    }
  }

 private:
  void Go(EthSM_NetworkModeStateType s) { EthSM_NetState_aen[n_] = s; }
  // Hides the free Report within the class: this one tells the BSW mode manager the new state, the
  // other sends an error to Det.
  void Report(EthSM_NetworkModeStateType s) { BswM_EthSM_CurrentState(cfg_.comMNetHandleId_u8, s); }
  // The pointer refers to this function's own parameter and is valid only during the call.
  void Indicate(ComM_ModeType mode) { ComM_BusSM_ModeIndication(cfg_.comMNetHandleId_u8, &mode); }
  const EthSM_NetworkUserConfig_tst& User(uint8 i) const { return cfg_.NetworkUserConfig_pcst[i]; }
  bool SeveralOrCdd() const {
    return cfg_.NumOfNetworkUsers_u8 > 1u ||
           (cfg_.NumOfNetworkUsers_u8 == 1u && User(0u).NetworkUser_en == ETHSM_USER_CDD);
  }
  bool OnlyTcpIp() const { return cfg_.NumOfNetworkUsers_u8 == 1u && User(0u).NetworkUser_en == ETHSM_USER_TCPIP; }

  // Stores the link state even if no CDD has a callback, so that later comparisons hold.
  void CallUsers(EthTrcv_LinkStateType link) {
    for (uint8 i = 0u; i < cfg_.NumOfNetworkUsers_u8; ++i) {
      if (User(i).NetworkUser_en == ETHSM_USER_CDD && User(i).UserTrcvLinkStateChgFunc != nullptr) {
        User(i).UserTrcvLinkStateChgFunc(n_, link);
      }
    }
    EthSM_CddTrcvLinkSt_en[n_] = link;
  }

  // Tells every user of the link change; the last TCP/IP request decides.
  bool UserStep(EthTrcv_LinkStateType link, TcpIp_StateType tcpip) {
    // Stays E_OK without a TCP/IP user, so a network with only CDD users always goes on.
    Std_ReturnType r = E_OK;
    bool cdd = false;
    for (uint8 i = 0u; i < cfg_.NumOfNetworkUsers_u8; ++i) {
      if (User(i).NetworkUser_en == ETHSM_USER_TCPIP) {
        r = TcpIp_RequestComMode(n_, tcpip);
      } else {
        cdd = true;
      }
    }
    // CDD users are told even if the stack refused. The caller then keeps its state and retries,
    // and the stored link state prevents a second call.
    if (cdd && EthSM_CddTrcvLinkSt_en[n_] != link) CallUsers(link);
    return r == E_OK;
  }

  // The three ways down to OFFLINE_WAIT_TRCV_DOWN: they ask the transceiver
  // to go down, then differ in what they tell the TCP/IP stack and the
  // communication manager before OFFLINE is reported.
  enum class Down { kWaitTrcvLink, kWaitOnline, kWaitOffline };

  // True when the transition was made and the transceiver went down unasked
  // (the next state's transition then runs at once).
  bool TrcvDown(Down from) {
    // A refusal here, or by the stack below, leaves the state unchanged, and the next main
    // function repeats the sequence from this request on.
    if (EthIf_SetTransceiverMode(n_, ETHTRCV_MODE_DOWN) != E_OK) return false;
    if (from == Down::kWaitOnline) {
      for (uint8 i = 0u; i < cfg_.NumOfNetworkUsers_u8; ++i) {
        if (User(i).NetworkUser_en != ETHSM_USER_TCPIP) continue;
        if (TcpIp_RequestComMode(n_, TCPIP_STATE_OFFLINE) != E_OK) return false;
        // The request goes to the stack by network, not by user, so one is enough.
        break;
      }
      if (SeveralOrCdd()) Indicate(COMM_NO_COMMUNICATION);
    }
    Report(ETHSM_STATE_OFFLINE);
    if (from == Down::kWaitOffline) Indicate(COMM_NO_COMMUNICATION);
    Go(ETHSM_SUBSTATE_OFFLINE_WAIT_TRCV_DOWN);
    return EthSM_TrcvError_ab[n_] != FALSE;
  }

  // Moves to WAIT_OFFLINE only if the stack accepts; otherwise the state stays and the request is
  // repeated in the next main function.
  bool StopTcpIp() {
    if (TcpIp_RequestComMode(n_, TCPIP_STATE_OFFLINE) == E_OK) {
      Report(ETHSM_STATE_WAIT_OFFLINE);
      Go(ETHSM_STATE_WAIT_OFFLINE);
    }
    return false;
  }

  uint8 n_;
  const EthSM_ConfigType& cfg_;
};

bool ValidCtrl(uint8 ctrl, uint8 sid) {
  if (ctrl >= ETHSM_NUM_NETWORKS) {
    Report(sid, kErrInvCtrl);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

void EthSM_Init(void) {
  // The pointer is set last, so the services answer as uninitialised until all networks are reset.
  for (uint8 n = 0u; n < ETHSM_NUM_NETWORKS; ++n) ResetNetwork(n);
  EthSM_EthChnlPtr_pco = EthSM_NetConfig;
}

Std_ReturnType EthSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode) {
  if (!Initialised(kSidRequestComMode)) return E_NOT_OK;
  if (ComM_Mode > COMM_FULL_COMMUNICATION) {
    Report(kSidRequestComMode, kErrInvMode);
    return E_NOT_OK;
  }
  const uint8 n = NetworkOf(NetworkHandle);
  if (n == kNoNetwork) {
    Report(kSidRequestComMode, kErrInvNetwork);
    return E_NOT_OK;
  }
  // Silent communication has no meaning on Ethernet: accepted, not stored.
  if (ComM_Mode != COMM_SILENT_COMMUNICATION) EthSM_ComMReqMode_au8[n] = ComM_Mode;
  return E_OK;
}

Std_ReturnType EthSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr) {
  if (!Initialised(kSidGetCurrentComMode)) return E_NOT_OK;
  if (ComM_ModePtr == nullptr) {
    Report(kSidGetCurrentComMode, kErrParamPointer);
    return E_NOT_OK;
  }
  const uint8 n = NetworkOf(NetworkHandle);
  if (n == kNoNetwork) {
    Report(kSidGetCurrentComMode, kErrInvNetwork);
    return E_NOT_OK;
  }
  const EthSM_ConfigType& c = EthSM_EthChnlPtr_pco[n];
  const EthSM_NetworkModeStateType s = EthSM_NetState_aen[n];
  // ONHOLD and WAIT_OFFLINE still count as full, because no communication is indicated only when
  // they are left. The answer thus matches the last indication.
  bool full = s == ETHSM_STATE_ONLINE || s == ETHSM_STATE_ONHOLD || s == ETHSM_STATE_WAIT_OFFLINE;
  // Here the answer depends on the users, by the same rule as SeveralOrCdd: two users give full, a
  // single TCP/IP user gives none.
  if (s == ETHSM_STATE_WAIT_ONLINE) {
    full = c.NumOfNetworkUsers_u8 > 1u ||
           (c.NumOfNetworkUsers_u8 == 1u && c.NetworkUserConfig_pcst[0].NetworkUser_en == ETHSM_USER_CDD);
  }
  *ComM_ModePtr = full ? COMM_FULL_COMMUNICATION : COMM_NO_COMMUNICATION;
  return E_OK;
}

void EthSM_MainFunction(void) {
  if (!Initialised(kSidMainFunction)) return;
  for (uint8 n = 0u; n < ETHSM_NUM_NETWORKS; ++n) {
    // A transceiver error overrides the request without changing the stored one, so the network
    // takes the normal way down.
    const Inputs in = {EthSM_TrcvLinkState_aen[n], EthSM_TcpIpState_aen[n], EthSM_TrcvMode_aen[n],
                       EthSM_TrcvError_ab[n] != FALSE ? ComM_ModeType{COMM_NO_COMMUNICATION} : EthSM_ComMReqMode_au8[n]};
    Network net(n);
    // Ends because the inputs are fixed and no chain of transitions returns to a state it has
    // left.
    while (net.Step(in)) {
    }
  }
}

void EthSM_TrcvLinkStateChg(uint8 CtrlIdx, EthTrcv_LinkStateType TransceiverLinkState) {
  if (!Initialised(kSidTrcvLinkStateChg)) return;
  if (TransceiverLinkState != ETHTRCV_LINK_STATE_ACTIVE && TransceiverLinkState != ETHTRCV_LINK_STATE_DOWN) {
    Report(kSidTrcvLinkStateChg, kErrInvTrcvLinkState);
    return;
  }
  if (!ValidCtrl(CtrlIdx, kSidTrcvLinkStateChg)) return;
  // Stored before the event is looked at, since the state machine needs the link state even if no
  // event is configured.
  EthSM_TrcvLinkState_aen[CtrlIdx] = TransceiverLinkState;
  const Dem_EventIdType event = EthSM_EthChnlPtr_pco[CtrlIdx].DemEventId_u16;
  if (event == 0u) return;
  // The state has not yet followed the new link state. A loss is therefore seen in ONLINE and a
  // recovery in ONHOLD; in other states neither is reported.
  const EthSM_NetworkModeStateType s = EthSM_NetState_aen[CtrlIdx];
  if (TransceiverLinkState == ETHTRCV_LINK_STATE_ACTIVE && s == ETHSM_STATE_ONHOLD) {
    Dem_ReportErrorStatus(event, DEM_EVENT_STATUS_PASSED);
  } else if (TransceiverLinkState == ETHTRCV_LINK_STATE_DOWN && s == ETHSM_STATE_ONLINE) {
    Dem_ReportErrorStatus(event, DEM_EVENT_STATUS_FAILED);
  }
}

Std_ReturnType EthSM_TcpIpModeIndication(uint8 CtrlIdx, TcpIp_StateType TcpIpState) {
  if (!Initialised(kSidTcpIpModeIndication)) return E_NOT_OK;
  // Relies on ONLINE being the lowest and SHUTDOWN the highest value of the enumeration.
  if (TcpIpState < TCPIP_STATE_ONLINE || TcpIpState > TCPIP_STATE_SHUTDOWN) {
    Report(kSidTcpIpModeIndication, kErrInvTcpIpMode);
    return E_NOT_OK;
  }
  if (!ValidCtrl(CtrlIdx, kSidTcpIpModeIndication)) return E_NOT_OK;
  const EthSM_NetworkModeStateType s = EthSM_NetState_aen[CtrlIdx];
  // ONLINE is accepted only in WAIT_ONLINE, ONLINE and ONHOLD, and ONHOLD only in ONHOLD. The
  // remaining values, such as OFFLINE, are taken in every state.
  const bool refused =
      (TcpIpState == TCPIP_STATE_ONLINE && s != ETHSM_STATE_WAIT_ONLINE && s != ETHSM_STATE_ONLINE &&
       s != ETHSM_STATE_ONHOLD) ||
      (TcpIpState == TCPIP_STATE_ONHOLD && s != ETHSM_STATE_ONHOLD);
  if (refused) {
    Report(kSidTcpIpModeIndication, kErrInvTcpIpMode);
    return E_NOT_OK;
  }
  EthSM_TcpIpState_aen[CtrlIdx] = TcpIpState;
  return E_OK;
}

void EthSM_TrcvModeIndication(uint8 CtrlIdx, EthTrcv_ModeType TrcvMode) {
  if (!Initialised(kSidTrcvModeIndication) || !ValidCtrl(CtrlIdx, kSidTrcvModeIndication)) return;
  EthSM_TrcvMode_aen[CtrlIdx] = TrcvMode;
  if (TrcvMode == ETHTRCV_MODE_DOWN) {
    // A transceiver that is down has no link, so the link state does not wait for an indication of
    // its own.
    EthSM_TrcvLinkState_aen[CtrlIdx] = ETHTRCV_LINK_STATE_DOWN;
    if (EthSM_NetState_aen[CtrlIdx] != ETHSM_SUBSTATE_OFFLINE_WAIT_TRCV_DOWN) EthSM_TrcvError_ab[CtrlIdx] = TRUE;
  }
}

}  // extern "C"
