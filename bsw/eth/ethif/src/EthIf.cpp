// The Ethernet interface: several EthIf controllers share one driver
// controller (they are its VLANs) and one transceiver. The control side
// switches the shared driver controller and transceiver on for the first
// controller that needs them and off only for the last; the frame paths add
// and strip the VLAN tag and hand received frames to their owners by
// EtherType.
#include "EthIf.h"

#include "Det.h"
#include "Eth.h"
#include "EthIf_Cfg.h"
#include "EthSM.h"
#include "EthTrcv.h"
#include "vecu_ByteOrder.h"

namespace {

constexpr uint8 kSidInit = 0x01u;
constexpr uint8 kSidControllerInit = 0x02u;
constexpr uint8 kSidSetControllerMode = 0x03u;
constexpr uint8 kSidGetControllerMode = 0x04u;
constexpr uint8 kSidTransceiverInit = 0x05u;
constexpr uint8 kSidSetTransceiverMode = 0x06u;
constexpr uint8 kSidGetTransceiverMode = 0x07u;
constexpr uint8 kSidGetPhysAddr = 0x08u;
constexpr uint8 kSidProvideTxBuffer = 0x09u;
constexpr uint8 kSidTransmit = 0x0Au;
constexpr uint8 kSidGetVersionInfo = 0x0Bu;
constexpr uint8 kSidUpdatePhysAddrFilter = 0x0Cu;
constexpr uint8 kSidTrcvModeIndication = 0x0Fu;
constexpr uint8 kSidRxIndication = 0x10u;
constexpr uint8 kSidTxConfirmation = 0x11u;
constexpr uint8 kSidMainFunctionRx = 0x20u;
constexpr uint8 kSidMainFunctionTx = 0x21u;

constexpr uint8 kErrInvCtrlIdx = 1u;
constexpr uint8 kErrInvTrcvIdx = 2u;
constexpr uint8 kErrNotInit = 3u;
constexpr uint8 kErrParamPointer = 4u;
constexpr uint8 kErrInvParam = 5u;

// EtherType that marks an IEEE 802.1Q tag; the real type follows two bytes after it.
constexpr Eth_FrameType kTpidVlan = 0x8100u;
// Frames of this type go to their owner whole, Ethernet header included.
constexpr Eth_FrameType kTypeWholeFrame = 0x88B5u;
constexpr uint16 kTagLength = 4u;
// Destination address, source address and EtherType: 6 + 6 + 2 bytes.
constexpr uint16 kHeaderLength = 14u;
constexpr uint8 kMaxPriority = 7u;
constexpr uint8 kMaxReceivesPerCall = 5u;
constexpr uint8 kLinkPollPeriod = 10u;  // reception main functions

// Gates access to the configuration pointer, which is null until EthIf_Init has run.
EthIf_StateType EthIf_InitStatus_en = ETHCTRL_STATE_UNINIT;
const EthIf_ConfigType* EthIf_CfgPtr_pco = nullptr;
uint8 EthIf_MainFuncCntr_u8 = 0u;

void Report(uint8 sid, uint8 error) { (void)Det_ReportError(ETHIF_MODULE_ID, 0u, sid, error); }

bool Initialised(uint8 sid) {
  if (EthIf_InitStatus_en != ETHCTRL_STATE_INIT) {
    Report(sid, kErrNotInit);
    return false;
  }
  return true;
}

// Dereferences the configuration unchecked, as do the helpers built on it, so callers must have
// passed Initialised first.
const EthIf_CtrlStateType_tst& St() { return *EthIf_CfgPtr_pco->EthIfCtrlState_pst; }
const EthIf_ControllerConfig_tst& Ctrl(uint8 idx) { return EthIf_CfgPtr_pco->EthIfControllerConfig_pst[idx]; }
bool Tagged(uint8 idx) { return Ctrl(idx).VlanId_cu16 != ETHIF_VLAN_UNTAGGED; }
// Indexed through the driver controller, so the EthIf controllers that share it see and change one
// state. TrcvState below is kept per EthIf controller even when the transceiver is shared.
EthIf_EthCtrlStateType& DrvState(uint8 idx) { return St().EthCtrlState_pa[Ctrl(idx).idxEthCtrRef_cu8]; }
EthIf_TrcvStateType& TrcvState(uint8 idx) { return St().EthIfTrcvLinkState_pa[idx]; }

// Initialised and a known EthIf controller.
bool CtrlChecked(uint8 idx, uint8 sid) {
  if (!Initialised(sid)) return false;
  if (idx >= St().nrOfEthIfCtrl_cu8) {
    Report(sid, kErrInvCtrlIdx);
    return false;
  }
  return true;
}

bool TrcvChecked(uint8 idx, uint8 sid) {
  if (!Initialised(sid)) return false;
  if (idx >= St().nrOfTrcv_cu8) {
    Report(sid, kErrInvTrcvIdx);
    return false;
  }
  return true;
}

bool PointerChecked(const void* p, uint8 sid) {
  if (p == nullptr) {
    Report(sid, kErrParamPointer);
    return false;
  }
  return true;
}

// The EthIf controller of a frame on a driver controller: the first with
// that VLAN id there, or none (the count of controllers).
uint8 FindCtrl(uint8 drvCtrl, uint16 vlanId) {
  const uint8 n = St().nrOfEthIfCtrl_cu8;
  for (uint8 i = 0u; i < n; ++i) {
    if (Ctrl(i).VlanId_cu16 == vlanId && Ctrl(i).idxEthCtrRef_cu8 == drvCtrl) return i;
  }
  return n;
}

// True while the transceiver is on for the controller, whether or not its link has been reported
// up.
bool LinkUp(EthIf_TrcvStateType s) {
  return s == ETHIF_TRCV_STATE_WAIT_TRCV_LINK || s == ETHIF_TRCV_STATE_ACTIVE_NOTIFIED;
}

// The first controller other than idx on idx's transceiver whose state
// satisfies pred, or the count of controllers.
template <typename Pred>
uint8 FindSibling(uint8 idx, Pred pred) {
  const uint8 n = St().nrOfEthIfCtrl_cu8;
  for (uint8 i = 0u; i < n; ++i) {
    if (i != idx && Ctrl(i).idxTrcvRef_cu8 == Ctrl(idx).idxTrcvRef_cu8 && pred(TrcvState(i))) return i;
  }
  return n;
}

// A controller goes from DOWN through WAIT_TRCV_ACTIVE to WAIT_TRCV_LINK, then switches between
// that and ACTIVE_NOTIFIED as the link comes and goes. Switching off passes through
// WAIT_TRCV_DOWN. This function starts the way up; EthIf_TrcvModeIndication and PollLinks carry it
// on.
Std_ReturnType TrcvActive(uint8 idx) {
  const uint8 n = St().nrOfEthIfCtrl_cu8;
  switch (TrcvState(idx)) {
    case ETHIF_TRCV_STATE_DOWN: {
      // Joins a sibling that already asked for or has the transceiver.
      const uint8 s = FindSibling(idx, [](EthIf_TrcvStateType t) { return t != ETHIF_TRCV_STATE_DOWN; });
      if (s < n) {
        const EthIf_TrcvStateType t = TrcvState(s);
        // The shared transceiver is on its way down, so the request is refused and has to be
        // repeated once that has finished.
        if (t == ETHIF_TRCV_STATE_WAIT_TRCV_DOWN) return E_NOT_OK;
        if (t == ETHIF_TRCV_STATE_WAIT_TRCV_ACTIVE) {
          // The sibling's request is still running; the coming mode indication moves both
          // controllers on, so the driver is not called twice.
          TrcvState(idx) = ETHIF_TRCV_STATE_WAIT_TRCV_ACTIVE;
        } else {
          // The transceiver is already on and no further indication will come from the driver, so
          // the state manager is told here. The link is reported by a later poll.
          TrcvState(idx) = ETHIF_TRCV_STATE_WAIT_TRCV_LINK;
          EthSM_TrcvModeIndication(idx, ETHTRCV_MODE_ACTIVE);
        }
        return E_OK;
      }
      const Std_ReturnType r = EthTrcv_SetTransceiverMode(Ctrl(idx).idxTrcvRef_cu8, ETHTRCV_MODE_ACTIVE);
      // If the driver refuses, the state stays DOWN and the request can be made again.
      if (r == E_OK) TrcvState(idx) = ETHIF_TRCV_STATE_WAIT_TRCV_ACTIVE;
      return r;
    }
    case ETHIF_TRCV_STATE_WAIT_TRCV_ACTIVE:
      return E_OK;
    case ETHIF_TRCV_STATE_WAIT_TRCV_LINK:
    case ETHIF_TRCV_STATE_ACTIVE_NOTIFIED:
      // The mode is already reached; repeating the indication gives the caller its answer without
      // a state change.
      EthSM_TrcvModeIndication(idx, ETHTRCV_MODE_ACTIVE);
      return E_OK;
    default:  // WAIT_TRCV_DOWN
      Report(kSidSetTransceiverMode, kErrInvParam);
      return E_NOT_OK;
  }
}

// An indication follows each accepted request: at once when the hardware need not change,
// otherwise from EthIf_TrcvModeIndication when the driver is done.
Std_ReturnType TrcvDown(uint8 idx) {
  switch (TrcvState(idx)) {
    case ETHIF_TRCV_STATE_DOWN:
      EthSM_TrcvModeIndication(idx, ETHTRCV_MODE_DOWN);
      return E_OK;
    case ETHIF_TRCV_STATE_WAIT_TRCV_ACTIVE:
      // A switch-on that is still running cannot be cancelled; the request is refused until the
      // transceiver reports active.
      Report(kSidSetTransceiverMode, kErrInvParam);
      return E_NOT_OK;
    case ETHIF_TRCV_STATE_WAIT_TRCV_LINK:
    case ETHIF_TRCV_STATE_ACTIVE_NOTIFIED: {
      // A sibling still using the transceiver keeps it on.
      if (FindSibling(idx, LinkUp) < St().nrOfEthIfCtrl_cu8) {
        // The hardware keeps running for the sibling, so this controller skips WAIT_TRCV_DOWN and
        // is reported down immediately.
        TrcvState(idx) = ETHIF_TRCV_STATE_DOWN;
        EthSM_TrcvModeIndication(idx, ETHTRCV_MODE_DOWN);
        return E_OK;
      }
      const Std_ReturnType r = EthTrcv_SetTransceiverMode(Ctrl(idx).idxTrcvRef_cu8, ETHTRCV_MODE_DOWN);
      if (r == E_OK) TrcvState(idx) = ETHIF_TRCV_STATE_WAIT_TRCV_DOWN;
      return r;
    }
    default:  // WAIT_TRCV_DOWN
      return E_OK;
  }
}

// Reports link changes, not levels: the state remembers what was last told, so a steady link
// causes no repeated calls. After a loss the controller is back in WAIT_TRCV_LINK and the next
// link-up is reported again.
void PollLinks() {
  const uint8 n = St().nrOfEthIfCtrl_cu8;
  for (uint8 t = 0u; t < St().nrOfTrcv_cu8; ++t) {
    EthTrcv_LinkStateType link = ETHTRCV_LINK_STATE_DOWN;
    // When the link cannot be read, the controllers on this transceiver keep their state until the
    // next poll.
    if (EthTrcv_GetLinkState(t, &link) != E_OK) continue;
    for (uint8 i = 0u; i < n; ++i) {
      if (Ctrl(i).idxTrcvRef_cu8 != t) continue;
      if (link == ETHTRCV_LINK_STATE_ACTIVE && TrcvState(i) == ETHIF_TRCV_STATE_WAIT_TRCV_LINK) {
        EthSM_TrcvLinkStateChg(i, ETHTRCV_LINK_STATE_ACTIVE);
        TrcvState(i) = ETHIF_TRCV_STATE_ACTIVE_NOTIFIED;
      } else if (link == ETHTRCV_LINK_STATE_DOWN && TrcvState(i) == ETHIF_TRCV_STATE_ACTIVE_NOTIFIED) {
        EthSM_TrcvLinkStateChg(i, ETHTRCV_LINK_STATE_DOWN);
        TrcvState(i) = ETHIF_TRCV_STATE_WAIT_TRCV_LINK;
      }
    }
  }
}

}  // namespace

extern "C" {

void EthIf_Init(const EthIf_ConfigType* ConfigPtr) {
  // Only null or the compiled-in set is accepted; with any other pointer the module stays as it
  // was.
  if (ConfigPtr != nullptr && ConfigPtr != &EthIf_ConfigSet) {
    Report(kSidInit, kErrInvParam);
    return;
  }
  EthIf_CfgPtr_pco = &EthIf_ConfigSet;
  const EthIf_CtrlStateType_tst& s = St();
  // Clears only the bookkeeping, without calling a driver: controllers and transceivers count as
  // not initialised, so their next init call reaches the driver.
  for (uint8 i = 0u; i < s.nrOfEthCtrl_cu8; ++i) s.EthCtrlState_pa[i] = ETHIF_ETHCTRLSTATE_UNINIT;
  for (uint8 i = 0u; i < s.nrOfTrcv_cu8; ++i) s.TrcvInitFlg_pa[i] = 0u;
  for (uint8 i = 0u; i < s.nrOfEthIfCtrl_cu8; ++i) {
    s.EthIfCtrlMode_pa[i] = ETH_MODE_DOWN;
    s.EthIfTrcvLinkState_pa[i] = ETHIF_TRCV_STATE_DOWN;
  }
  EthIf_MainFuncCntr_u8 = 0u;
  // Comes after the tables are filled, since it opens the other services.
  EthIf_InitStatus_en = ETHCTRL_STATE_INIT;
}

void EthIf_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr) {
  if (!PointerChecked(VersionInfoPtr, kSidGetVersionInfo)) return;
  VersionInfoPtr->vendorID = ETHIF_VENDOR_ID;
  VersionInfoPtr->moduleID = ETHIF_MODULE_ID;
  VersionInfoPtr->sw_major_version = 3u;
  VersionInfoPtr->sw_minor_version = 0u;
  VersionInfoPtr->sw_patch_version = 0u;
}

// Several EthIf controllers may ask for this. Only the first call reaches the driver; the others
// find the shared state already set and get E_OK, and their CfgIdx has no effect.
Std_ReturnType EthIf_ControllerInit(uint8 CtrlIdx, uint8 CfgIdx) {
  if (!CtrlChecked(CtrlIdx, kSidControllerInit)) return E_NOT_OK;
  if (DrvState(CtrlIdx) != ETHIF_ETHCTRLSTATE_UNINIT) return E_OK;
  const Std_ReturnType r = Eth_ControllerInit(Ctrl(CtrlIdx).idxEthCtrRef_cu8, CfgIdx);
  if (r == E_OK) DrvState(CtrlIdx) = ETHIF_ETHCTRLSTATE_INIT;
  return r;
}

// The driver controller is switched on by the first user and off by the last. With controllers 0
// and 1 both active on driver 0, taking 0 down changes only its own mode; taking 1 down then finds
// no other active user and stops the driver.
Std_ReturnType EthIf_SetControllerMode(uint8 CtrlIdx, Eth_ModeType CtrlMode) {
  if (!CtrlChecked(CtrlIdx, kSidSetControllerMode)) return E_NOT_OK;
  const uint8 drv = Ctrl(CtrlIdx).idxEthCtrRef_cu8;
  Eth_ModeType* mode = St().EthIfCtrlMode_pa;
  if (CtrlMode == ETH_MODE_ACTIVE) {
    switch (DrvState(CtrlIdx)) {
      case ETHIF_ETHCTRLSTATE_ACTIVE:
        mode[CtrlIdx] = ETH_MODE_ACTIVE;
        return E_OK;
      case ETHIF_ETHCTRLSTATE_INIT: {
        const Std_ReturnType r = Eth_SetControllerMode(drv, ETH_MODE_ACTIVE);
        if (r == E_OK) {
          mode[CtrlIdx] = ETH_MODE_ACTIVE;
          DrvState(CtrlIdx) = ETHIF_ETHCTRLSTATE_ACTIVE;
        }
        return r;
      }
      // The driver controller has not been initialised, which is also the case after a full stop:
      // EthIf_ControllerInit must come first.
      default:
        return E_NOT_OK;
    }
  }
  if (CtrlMode != ETH_MODE_DOWN) return E_NOT_OK;
  for (uint8 i = 0u; i < St().nrOfEthIfCtrl_cu8; ++i) {
    if (i != CtrlIdx && Ctrl(i).idxEthCtrRef_cu8 == drv && mode[i] == ETH_MODE_ACTIVE) {
      mode[CtrlIdx] = ETH_MODE_DOWN;
      return E_OK;
    }
  }
  // On failure neither state nor mode changes, so the controller still counts as active and the
  // call can be repeated.
  const Std_ReturnType r = Eth_SetControllerMode(drv, ETH_MODE_DOWN);
  if (r == E_OK) {
    // The next start initialises the driver controller again.
    DrvState(CtrlIdx) = ETHIF_ETHCTRLSTATE_UNINIT;
    mode[CtrlIdx] = ETH_MODE_DOWN;
  }
  return r;
}

Std_ReturnType EthIf_GetControllerMode(uint8 CtrlIdx, Eth_ModeType* CtrlModePtr) {
  if (!CtrlChecked(CtrlIdx, kSidGetControllerMode) || !PointerChecked(CtrlModePtr, kSidGetControllerMode)) {
    return E_NOT_OK;
  }
  *CtrlModePtr = St().EthIfCtrlMode_pa[CtrlIdx];
  return E_OK;
}

void EthIf_GetPhysAddr(uint8 CtrlIdx, uint8* PhysAddrPtr) {
  if (!CtrlChecked(CtrlIdx, kSidGetPhysAddr) || !PointerChecked(PhysAddrPtr, kSidGetPhysAddr)) return;
  Eth_GetPhysAddr(Ctrl(CtrlIdx).idxEthCtrRef_cu8, PhysAddrPtr);
}

Std_ReturnType EthIf_UpdatePhysAddrFilter(uint8 CtrlIdx, const uint8* PhysAddrPtr, Eth_FilterActionType Action) {
  if (!CtrlChecked(CtrlIdx, kSidUpdatePhysAddrFilter) || !PointerChecked(PhysAddrPtr, kSidUpdatePhysAddrFilter)) {
    return E_NOT_OK;
  }
  return Eth_UpdatePhysAddrFilter(Ctrl(CtrlIdx).idxEthCtrRef_cu8, PhysAddrPtr, Action);
}

Std_ReturnType EthIf_TransceiverInit(uint8 TrcvIdx, uint8 CfgIdx) {
  if (!TrcvChecked(TrcvIdx, kSidTransceiverInit)) return E_NOT_OK;
  // One flag per transceiver, cleared again when it goes down, so the next start initialises it
  // anew.
  uint8& flag = St().TrcvInitFlg_pa[TrcvIdx];
  if (flag != 0u) return E_OK;
  const Std_ReturnType r = EthTrcv_TransceiverInit(TrcvIdx, CfgIdx);
  if (r == E_OK) flag = 1u;
  return r;
}

Std_ReturnType EthIf_SetTransceiverMode(uint8 CtrlIdx, EthTrcv_ModeType TrcvMode) {
  if (!CtrlChecked(CtrlIdx, kSidSetTransceiverMode)) return E_NOT_OK;
  if (TrcvMode == ETHTRCV_MODE_ACTIVE) return TrcvActive(CtrlIdx);
  if (TrcvMode == ETHTRCV_MODE_DOWN) return TrcvDown(CtrlIdx);
  return E_NOT_OK;
}

Std_ReturnType EthIf_GetTransceiverMode(uint8 TrcvIdx, EthTrcv_ModeType* TrcvModePtr) {
  if (!TrcvChecked(TrcvIdx, kSidGetTransceiverMode) || !PointerChecked(TrcvModePtr, kSidGetTransceiverMode)) {
    return E_NOT_OK;
  }
  return EthTrcv_GetTransceiverMode(TrcvIdx, TrcvModePtr);
}

// Applies a mode reported by the driver to each controller on that transceiver. A down is taken
// even if nobody asked for it, while an active needs at least one waiting controller.
void EthIf_TrcvModeIndication(uint8 TrcvIdx, EthTrcv_ModeType TrcvMode) {
  if (!TrcvChecked(TrcvIdx, kSidTrcvModeIndication)) return;
  const uint8 n = St().nrOfEthIfCtrl_cu8;
  if (TrcvMode == ETHTRCV_MODE_ACTIVE) {
    bool waiting = false;
    for (uint8 i = 0u; i < n; ++i) {
      waiting = waiting || (Ctrl(i).idxTrcvRef_cu8 == TrcvIdx && TrcvState(i) == ETHIF_TRCV_STATE_WAIT_TRCV_ACTIVE);
    }
    if (!waiting) {
      Report(kSidTrcvModeIndication, kErrInvParam);
      return;
    }
  }
  for (uint8 i = 0u; i < n; ++i) {
    if (Ctrl(i).idxTrcvRef_cu8 != TrcvIdx) continue;
    if (TrcvMode == ETHTRCV_MODE_DOWN && TrcvState(i) != ETHIF_TRCV_STATE_DOWN) {
      // The state changes before the callback, so a new activation requested from inside it starts
      // from DOWN.
      TrcvState(i) = ETHIF_TRCV_STATE_DOWN;
      EthSM_TrcvModeIndication(i, ETHTRCV_MODE_DOWN);
      uint8& flag = St().TrcvInitFlg_pa[TrcvIdx];
      // The flag is cleared in the first pass, so with several controllers on the transceiver the
      // driver is called only once.
      if (flag != 0u) (void)EthTrcv_SetTransceiverMode(TrcvIdx, ETHTRCV_MODE_DOWN);
      flag = 0u;
    } else if (TrcvMode == ETHTRCV_MODE_ACTIVE && TrcvState(i) == ETHIF_TRCV_STATE_WAIT_TRCV_ACTIVE) {
      EthSM_TrcvModeIndication(i, ETHTRCV_MODE_ACTIVE);
      TrcvState(i) = ETHIF_TRCV_STATE_WAIT_TRCV_LINK;
    }
  }
}

void EthIf_CtrlModeIndication(uint8 CtrlIdx, Eth_ModeType CtrlMode) {
  (void)CtrlIdx;
  (void)CtrlMode;
}

void EthIf_MainFunctionRx(void) {
  if (!Initialised(kSidMainFunctionRx)) return;
  // Counted per call, not per controller: the first link poll falls in the tenth call after
  // EthIf_Init.
  ++EthIf_MainFuncCntr_u8;
  for (uint8 c = 0u; c < St().nrOfEthCtrl_cu8; ++c) {
    if (St().EthCtrlState_pa[c] != ETHIF_ETHCTRLSTATE_ACTIVE) continue;
    // A bounded number of frames per call, however many are waiting.
    for (uint8 k = 0u; k < kMaxReceivesPerCall; ++k) {
      Eth_RxStatusType status = ETH_NOT_RECEIVED;
      Eth_Receive(c, &status);
      // Ends the loop when nothing was received and also after the last waiting frame. Five passes
      // at most keep one busy controller from holding up the others.
      if (status != ETH_RECEIVED_MORE_DATA_AVAILABLE) break;
    }
  }
  if (EthIf_MainFuncCntr_u8 >= kLinkPollPeriod) {
    EthIf_MainFuncCntr_u8 = 0u;
    PollLinks();
  }
}

void EthIf_MainFunctionTx(void) {
  if (!Initialised(kSidMainFunctionTx)) return;
  for (uint8 c = 0u; c < St().nrOfEthCtrl_cu8; ++c) {
    if (St().EthCtrlState_pa[c] == ETHIF_ETHCTRLSTATE_ACTIVE) Eth_TxConfirmation(c);
  }
}

// The driver knows only its own controller, so the receiver is found from the VLAN id. Frames for
// an unknown VLAN or an inactive controller are dropped without an error, as they are normal
// traffic on a shared line.
void EthIf_RxIndication(uint8 CtrlIdx, Eth_FrameType FrameType, boolean IsBroadcast, uint8* PhysAddrPtr,
                        uint8* DataPtr, uint16 LenByte) {
  if (!Initialised(kSidRxIndication)) return;
  if (CtrlIdx >= St().nrOfEthCtrl_cu8) {
    Report(kSidRxIndication, kErrInvCtrlIdx);
    return;
  }
  if (!PointerChecked(DataPtr, kSidRxIndication) || !PointerChecked(PhysAddrPtr, kSidRxIndication)) return;
  uint16 vlanId = ETHIF_VLAN_UNTAGGED;
  Eth_FrameType type = FrameType;
  uint8* payload = DataPtr;
  uint16 length = LenByte;
  uint16 headerLength = kHeaderLength;
  if (FrameType == kTpidVlan) {
    // A tagged frame too short to hold its tag has no payload to give.
    if (LenByte < kTagLength) return;
    // The low 12 bits are the VLAN id; the mask removes the priority and the bit next to it. A tag
    // of 0x6123 gives VLAN 0x123.
    vlanId = static_cast<uint16>(vecu::ReadBe16(DataPtr) & 0x0FFFu);
    type = vecu::ReadBe16(DataPtr + 2);
    payload = DataPtr + kTagLength;
    length = static_cast<uint16>(LenByte - kTagLength);
    headerLength = kHeaderLength + kTagLength;
  }
  const uint8 ctrl = FindCtrl(CtrlIdx, vlanId);
  if (ctrl >= St().nrOfEthIfCtrl_cu8 || St().EthIfCtrlMode_pa[ctrl] != ETH_MODE_ACTIVE) return;
  if (type == kTypeWholeFrame) {
    // The driver's pointer has the header in front of it, so stepping back reaches the frame
    // start. For a tagged frame with 50 bytes behind the header, 46 are left after the tag; going
    // back 18 gives the full 64.
    payload -= headerLength;
    length = static_cast<uint16>(length + headerLength);
  }
  const EthIf_FrameOwnerConfig_tst* owners = EthIf_CfgPtr_pco->EthIfFrameOwnerConfig_pst;
  // The first owner with the type gets the frame; a type without an owner is dropped.
  for (uint8 i = 0u; i < St().nrOfFrameOwners_cu8; ++i) {
    if (owners[i].FrameType_tcu16 == type) {
      owners[i].EthIfRxIndication(ctrl, type, IsBroadcast, PhysAddrPtr, payload, length);
      return;
    }
  }
}

// Lengths seen by the caller are without the tag. A tagged request for 100 bytes asks the driver
// for 104; the tag fills the first four, and the caller gets a pointer behind them with the length
// reduced again.
BufReq_ReturnType EthIf_ProvideTxBuffer(uint8 CtrlIdx, Eth_FrameType FrameType, uint8 Priority, uint8* BufIdxPtr,
                                        uint8** BufPtr, uint16* LenBytePtr) {
  if (!CtrlChecked(CtrlIdx, kSidProvideTxBuffer) || !PointerChecked(BufIdxPtr, kSidProvideTxBuffer) ||
      !PointerChecked(BufPtr, kSidProvideTxBuffer) || !PointerChecked(LenBytePtr, kSidProvideTxBuffer)) {
    return BUFREQ_E_NOT_OK;
  }
  if (Priority > kMaxPriority) {
    Report(kSidProvideTxBuffer, kErrInvParam);
    return BUFREQ_E_NOT_OK;
  }
  if (St().EthIfCtrlMode_pa[CtrlIdx] != ETH_MODE_ACTIVE) return BUFREQ_E_NOT_OK;
  const EthIf_ControllerConfig_tst& c = Ctrl(CtrlIdx);
  const bool tagged = Tagged(CtrlIdx);
  // Refused before the driver is asked, so no buffer is taken; the caller learns the largest size
  // it may request.
  if (*LenBytePtr > c.MtuSize_cu16) {
    *LenBytePtr = c.MtuSize_cu16;
    return BUFREQ_E_OVFL;
  }
  if (tagged) *LenBytePtr = static_cast<uint16>(*LenBytePtr + kTagLength);
  const BufReq_ReturnType r = Eth_ProvideTxBuffer(c.idxEthCtrRef_cu8, BufIdxPtr, BufPtr, LenBytePtr);
  // An overflow from the driver counts the tag as well, so a tagged caller is told four bytes
  // less, but not below 0.
  if (r == BUFREQ_OK) {
    if (tagged) {
      uint8* tag = *BufPtr;
      // Priority goes into the top three bits and the VLAN id into the low twelve: priority 3 on
      // VLAN 0x123 gives 0x61 0x23, followed by the caller's frame type.
      tag[0] = static_cast<uint8>((Priority << 5) | ((c.VlanId_cu16 >> 8) & 0x0Fu));
      tag[1] = static_cast<uint8>(c.VlanId_cu16 & 0xFFu);
      vecu::WriteBe16(tag + 2, FrameType);
      *BufPtr = tag + kTagLength;
      *LenBytePtr = static_cast<uint16>(*LenBytePtr - kTagLength);
    }
    // The driver may grant more than was asked for, but the caller must not fill more than the
    // MTU.
    if (*LenBytePtr > c.MtuSize_cu16) *LenBytePtr = c.MtuSize_cu16;
  } else if (r == BUFREQ_E_OVFL && tagged) {
    *LenBytePtr = *LenBytePtr > kTagLength ? static_cast<uint16>(*LenBytePtr - kTagLength) : 0u;
  }
  return r;
}

// Expects a buffer from EthIf_ProvideTxBuffer on the same controller, because the tag was written
// there and only length and type are adapted here.
Std_ReturnType EthIf_Transmit(uint8 CtrlIdx, uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation,
                              uint16 LenByte, uint8* PhysAddrPtr) {
  if (!CtrlChecked(CtrlIdx, kSidTransmit) || !PointerChecked(PhysAddrPtr, kSidTransmit)) return E_NOT_OK;
  const EthIf_ControllerConfig_tst& c = Ctrl(CtrlIdx);
  // Length 0 gives the buffer back. It is handled before the mode check so that this also works
  // after the controller was switched off.
  if (LenByte == 0u) return Eth_Transmit(c.idxEthCtrRef_cu8, BufIdx, FrameType, TxConfirmation, 0u, PhysAddrPtr);
  if (St().EthIfCtrlMode_pa[CtrlIdx] != ETH_MODE_ACTIVE || LenByte > c.MtuSize_cu16) {
    // The buffer goes back to the driver unsent.
    (void)Eth_Transmit(c.idxEthCtrRef_cu8, BufIdx, FrameType, TxConfirmation, 0u, PhysAddrPtr);
    return E_NOT_OK;
  }
  if (Tagged(CtrlIdx)) {
    // The driver must send the tag too, and its header must name the tag: 100 bytes of type 0x0800
    // go out as 104 of type 0x8100, with 0x0800 already inside the tag.
    LenByte = static_cast<uint16>(LenByte + kTagLength);
    FrameType = kTpidVlan;
  }
  return Eth_Transmit(c.idxEthCtrRef_cu8, BufIdx, FrameType, TxConfirmation, LenByte, PhysAddrPtr);
}

// Finds the owner by reading the sent frame itself, as the driver reports only its own controller
// and the buffer. Unlike in reception, DataPtr points at the Ethernet header, so the type is at
// offset 12 and a tag at 14.
void EthIf_TxConfirmation(uint8 CtrlIdx, uint8 BufIdx, Eth_DataType* DataPtr, uint16 LenByte) {
  if (!Initialised(kSidTxConfirmation) || !PointerChecked(DataPtr, kSidTxConfirmation)) return;
  // The header (and tag) are read only as far as the frame reaches.
  if (LenByte < kHeaderLength) return;
  Eth_FrameType type = vecu::ReadBe16(DataPtr + 12);
  uint16 vlanId = ETHIF_VLAN_UNTAGGED;
  if (type == kTpidVlan) {
    if (LenByte < kHeaderLength + kTagLength) return;
    vlanId = static_cast<uint16>(vecu::ReadBe16(DataPtr + 14) & 0x0FFFu);
    type = vecu::ReadBe16(DataPtr + 16);
  }
  const uint8 ctrl = FindCtrl(CtrlIdx, vlanId);
  if (ctrl >= St().nrOfEthIfCtrl_cu8) {
    Report(kSidTxConfirmation, kErrInvCtrlIdx);
    return;
  }
  const EthIf_FrameOwnerConfig_tst* owners = EthIf_CfgPtr_pco->EthIfFrameOwnerConfig_pst;
  for (uint8 i = 0u; i < St().nrOfFrameOwners_cu8; ++i) {
    // Owners without a confirmation callback are passed over; if none is left, the confirmation is
    // dropped silently.
    if (owners[i].FrameType_tcu16 == type && owners[i].EthIfTxConfirmation != nullptr) {
      owners[i].EthIfTxConfirmation(ctrl, BufIdx);
      return;
    }
  }
}

void AVB_TxConfirmation(uint8 EthIfCtrlIdx_u8, uint8 BufIdx_u8) {
  (void)EthIfCtrlIdx_u8;
  (void)BufIdx_u8;
}

}  // extern "C"
