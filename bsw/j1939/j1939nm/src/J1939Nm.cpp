// J1939 address claiming. Timers count main-function calls (10 ms task).
#include "J1939Nm.h"

#include "BswM.h"
#include "CanIf.h"
#include "Det.h"
#include "Nm.h"
#include "Os.h"
#include "vecu_ByteOrder.h"

namespace {

constexpr uint8 kMaxChannels = 4u;
constexpr uint8 kMaxNodes = 4u;

// Channel flags.
constexpr uint8 kChnlRequestPending = 0x01u;
// Channel configuration flags.
constexpr uint8 kCfgAddressClaiming = 0x01u;
constexpr uint8 kCfgOfflineFirst = 0x02u;
// Node configuration flags.
constexpr uint8 kCfgStartUpDelay = 0x01u;
// Node flags.
constexpr uint8 kClaimPending = 0x01u;   // send once the current transmission is over
constexpr uint8 kClaimWaiting = 0x02u;   // sent, confirmation awaited
constexpr uint8 kClaimResend = 0x04u;    // to be sent again
constexpr uint8 kCannotClaimDue = 0x08u; // Cannot Claim after the random delay

constexpr uint16 kConfirmTicks = 10u;
constexpr uint16 kConfirmTicksOnRequest = 11u;
constexpr uint16 kStartUpDelayTicks = 25u;

// Bytes of the Address Claimed PDU after the NAME.
constexpr uint8 kSaByte = 8u;
constexpr uint8 kPsByte = 9u;
constexpr uint8 kPfByte = 10u;
constexpr uint8 kPrioByte = 11u;
constexpr uint8 kPfAddressClaimed = 0xEEu;
constexpr uint8 kPriority6 = 0x18u;

inline void SchM_Enter_J1939Nm_CommonLock() { Os_SuspendAllInterrupts(); }
inline void SchM_Exit_J1939Nm_CommonLock() { Os_ResumeAllInterrupts(); }

void Report(uint8 service, uint8 error) { (void)Det_ReportError(J1939NM_MODULE_ID, J1939NM_INSTANCE_ID, service, error); }

uint8 NumChannels() { return J1939Nm_NumChannels < kMaxChannels ? J1939Nm_NumChannels : kMaxChannels; }
uint8 NumNodes() { return J1939Nm_NumNodes < kMaxNodes ? J1939Nm_NumNodes : kMaxNodes; }

}  // namespace

extern "C" {
J1939Nm_ChnlVarType J1939Nm_ChnlVar_as[kMaxChannels];
J1939Nm_NodeChnlVarType J1939Nm_NodeChnlVar_as[kMaxNodes];
PduInfoType J1939Nm_PduInfo_as[kMaxChannels];
uint32 J1939Nm_NodeSeedRand_a32[kMaxNodes];
uint32 J1939Nm_ChnlSeedRand_a32[kMaxChannels];
J1939Nm_StatusType J1939Nm_init_Flag = J1939NM_UNINIT;
}

namespace {

uint32 NextRandom(uint32& state) {
  state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
  return state;
}

uint16 CannotClaimDelay(uint8 node) {
  return static_cast<uint16>((NextRandom(J1939Nm_NodeSeedRand_a32[node]) & 0xFFu) * 6u / 110u);
}

// The NAME's bit fields, least significant byte first.
void PackName(const J1939Nm_NameConfigType& n, uint8* buf) {
  const uint32 id = n.J1939Nm_IdentityNumber;
  const uint16 mc = n.J1939Nm_ManufacturerCode;
  buf[0] = static_cast<uint8>(id);
  buf[1] = static_cast<uint8>(id >> 8);
  buf[2] = static_cast<uint8>(((id >> 16) & 0x1Fu) | ((mc & 0x07u) << 5));
  buf[3] = static_cast<uint8>((mc >> 3) & 0xFFu);
  buf[4] = static_cast<uint8>((n.J1939Nm_ECUInstance & 0x07u) | ((n.J1939Nm_FunctionInstance & 0x1Fu) << 3));
  buf[5] = n.J1939Nm_Function;
  buf[6] = static_cast<uint8>((n.J1939Nm_VehicleSystem & 0x7Fu) << 1);
  buf[7] = static_cast<uint8>((n.J1939Nm_VehicleSystemInstance & 0x0Fu) | ((n.J1939Nm_IndustryGroup & 0x07u) << 4) |
                              (n.J1939Nm_ArbitraryAddressCapable != 0u ? 0x80u : 0u));
}

NetworkHandleType HandleOf(uint8 channel) { return J1939Nm_ChnlCfg_as[channel].g_ComMChannelId; }

// Sends the node's claim; `source` is the address to claim from (the
// preferred one, or the null address for Cannot Claim). Keeps the retry count
// when the claim is a retransmission.
bool SendClaim(uint8 node, uint8 source, uint16 confirmTicks, bool retransmission = false) {
  const J1939Nm_NodeChnlCfgType& cfg = J1939Nm_NodeChnlCfg_as[node];
  const uint8 ch = cfg.g_NmChannelId;
  SchM_Enter_J1939Nm_CommonLock();
  cfg.TxBuffPtr[kSaByte] = source;
  J1939Nm_PduInfo_as[ch].SduDataPtr = cfg.TxBuffPtr;
  J1939Nm_PduInfo_as[ch].SduLength = J1939NM_AC_PDU_LENGTH;
  SchM_Exit_J1939Nm_CommonLock();
  J1939Nm_NodeChnlVarType& v = J1939Nm_NodeChnlVar_as[node];
  if (!retransmission) v.g_retryACTransmissionCnt = 0u;
  if (CanIf_Transmit(J1939Nm_ChnlCfg_as[ch].g_TxCanIfPduId, &J1939Nm_PduInfo_as[ch]) == E_OK) {
    v.g_NodeChnlTimer = confirmTicks;
    v.J1939Nm_NodeChannelRamFlag = static_cast<uint8>((v.J1939Nm_NodeChannelRamFlag | kClaimWaiting) & ~kClaimResend);
    return true;
  }
  v.J1939Nm_NodeChannelRamFlag |= kClaimResend;
  return false;
}

uint8 SourceOf(uint8 node) {
  return J1939Nm_NodeChnlVar_as[node].g_currentChnlState == J1939NM_NODE_ADDRESS_LOST
             ? J1939NM_NULL_ADDRESS
             : J1939Nm_NodeChnlCfg_as[node].J1939Nm_PreferredAddress;
}

bool NodeOfChannel(uint8 node, uint8 ch) {
  const J1939Nm_ChannelConfigType& c = J1939Nm_ChnlCfg_as[ch];
  return node >= c.g_FirstNodeChannelId && node < c.g_FirstNodeChannelId + c.g_NumOfNodeChannels;
}

// A node of the channel has come online.
void NodeOnline(uint8 node, uint8 ch, Nm_StateType previous) {
  J1939Nm_ChnlVarType& c = J1939Nm_ChnlVar_as[ch];
  J1939Nm_NodeChnlVar_as[node].g_currentChnlState = NM_STATE_NORMAL_OPERATION;
  const NetworkHandleType handle = HandleOf(ch);
  if ((c.J1939Nm_ChannelRamFlag & kChnlRequestPending) != 0u || c.g_currentChnlState != NM_STATE_NORMAL_OPERATION) {
    c.g_previousChnlState = previous;
    c.g_currentChnlState = NM_STATE_NORMAL_OPERATION;
    c.J1939Nm_ChannelRamFlag &= static_cast<uint8>(~kChnlRequestPending);
    Nm_StateChangeNotification(handle, previous, NM_STATE_NORMAL_OPERATION);
  }
  if (c.g_NumChannelsInOffline > 0u) --c.g_NumChannelsInOffline;
  BswM_J1939Nm_StateChangeNotification(handle, J1939Nm_NodeChnlCfg_as[node].g_NodeId, NM_STATE_NORMAL_OPERATION);
}

void LoseAddress(uint8 node, uint8 ch) {
  J1939Nm_NodeChnlVarType& v = J1939Nm_NodeChnlVar_as[node];
  J1939Nm_ChnlVarType& c = J1939Nm_ChnlVar_as[ch];
  const bool wasOnline = v.g_currentChnlState == NM_STATE_NORMAL_OPERATION;
  v.g_currentChnlState = J1939NM_NODE_ADDRESS_LOST;
  v.g_NodeChnlRandomDelayTimer = CannotClaimDelay(node);
  v.J1939Nm_NodeChannelRamFlag |= kCannotClaimDue;
  if (!wasOnline) return;
  const NetworkHandleType handle = HandleOf(ch);
  BswM_J1939Nm_StateChangeNotification(handle, J1939Nm_NodeChnlCfg_as[node].g_NodeId, NM_STATE_OFFLINE);
  ++c.g_NumChannelsInOffline;
  if (c.g_NumChannelsInOffline >= J1939Nm_ChnlCfg_as[ch].g_NumOfNodeChannels &&
      c.g_currentChnlState == NM_STATE_NORMAL_OPERATION) {
    c.g_previousChnlState = NM_STATE_NORMAL_OPERATION;
    c.g_currentChnlState = NM_STATE_OFFLINE;
    Nm_StateChangeNotification(handle, NM_STATE_NORMAL_OPERATION, NM_STATE_OFFLINE);
  }
}

void ResetState() {
  for (uint8 ch = 0u; ch < NumChannels(); ++ch) {
    J1939Nm_ChnlVarType& c = J1939Nm_ChnlVar_as[ch];
    c.g_currentChnlMode = NM_MODE_BUS_SLEEP;
    c.g_currentChnlState = NM_STATE_BUS_SLEEP;
    c.g_previousChnlMode = NM_MODE_BUS_SLEEP;
    c.g_previousChnlState = NM_STATE_BUS_SLEEP;
    c.J1939Nm_ChannelRamFlag = 0u;
    c.g_NumChannelsInOffline = 0u;
    J1939Nm_ChnlSeedRand_a32[ch] = 0u;
  }
  for (uint8 n = 0u; n < NumNodes(); ++n) {
    const J1939Nm_NodeChnlCfgType& cfg = J1939Nm_NodeChnlCfg_as[n];
    J1939Nm_NodeChnlVarType& v = J1939Nm_NodeChnlVar_as[n];
    v = J1939Nm_NodeChnlVarType{};
    v.g_currentChnlMode = NM_MODE_BUS_SLEEP;
    v.g_currentChnlState = NM_STATE_BUS_SLEEP;
    const J1939Nm_NameConfigType& name = J1939Nm_NameConfig_as[n];
    PackName(name, cfg.TxBuffPtr);
    PackName(name, cfg.RxBuffPtr);
    cfg.TxBuffPtr[kSaByte] = cfg.J1939Nm_PreferredAddress;
    cfg.TxBuffPtr[kPsByte] = J1939NM_GLOBAL_ADDRESS;
    cfg.TxBuffPtr[kPfByte] = kPfAddressClaimed;
    cfg.TxBuffPtr[kPrioByte] = kPriority6;
    if (cfg.g_NmChannelId < NumChannels()) {
      J1939Nm_ChnlSeedRand_a32[cfg.g_NmChannelId] += name.J1939Nm_IdentityNumber;
    }
    J1939Nm_NodeSeedRand_a32[n] = name.J1939Nm_IdentityNumber;
  }
}

void MainNode(uint8 node) {
  const J1939Nm_NodeChnlCfgType& cfg = J1939Nm_NodeChnlCfg_as[node];
  J1939Nm_NodeChnlVarType& v = J1939Nm_NodeChnlVar_as[node];
  const uint8 ch = cfg.g_NmChannelId;
  uint8& flags = v.J1939Nm_NodeChannelRamFlag;

  // 1. Start-up delay.
  if (v.g_startUpDelayTimer == 0u) {
    if (v.g_currentChnlState == J1939NM_NODE_STARTUP_DELAY) NodeOnline(node, ch, NM_STATE_OFFLINE);
  } else {
    --v.g_startUpDelayTimer;
  }
  // 2. Confirmation of the last claim.
  if (v.g_NodeChnlTimer == 0u) {
    if ((flags & kClaimWaiting) == 0u) {
      if (v.g_currentChnlState == J1939NM_NODE_CLAIM_SENT && (flags & kClaimResend) == 0u &&
          (cfg.J1939Nm_NodeFlag & kCfgStartUpDelay) != 0u) {
        v.g_startUpDelayTimer = kStartUpDelayTicks;
        v.g_currentChnlState = J1939NM_NODE_STARTUP_DELAY;
      }
      if ((flags & kClaimPending) != 0u) {
        flags &= static_cast<uint8>(~kClaimPending);
        (void)SendClaim(node, SourceOf(node), kConfirmTicks);
      }
    } else {
      flags = static_cast<uint8>((flags | kClaimResend) & ~kClaimWaiting);
    }
  } else {
    --v.g_NodeChnlTimer;
  }
  // 3. Retransmission, bounded: the count starts again with every new claim
  // and every confirmation.
  if ((flags & kClaimResend) != 0u && (flags & kClaimWaiting) == 0u) {
    if (v.g_retryACTransmissionCnt < J1939NM_MAX_AC_RETRIES) {
      ++v.g_retryACTransmissionCnt;
      (void)SendClaim(node, SourceOf(node), kConfirmTicks, true);
    } else {
      flags &= static_cast<uint8>(~kClaimResend);
      Report(J1939NM_SID_MAINFUNCTION, J1939NM_E_UNINIT);
    }
  }
  // 4. Cannot Claim after its random delay.
  if ((flags & kCannotClaimDue) != 0u) {
    if (v.g_NodeChnlRandomDelayTimer == 0u) {
      if ((flags & kClaimWaiting) == 0u) {
        (void)SendClaim(node, J1939NM_NULL_ADDRESS, kConfirmTicks);
      } else {
        flags |= kClaimPending;
      }
      flags &= static_cast<uint8>(~kCannotClaimDue);
    } else {
      --v.g_NodeChnlRandomDelayTimer;
    }
  }
}

}  // namespace

extern "C" {

void J1939Nm_Init(const J1939Nm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  if (J1939Nm_init_Flag == J1939NM_INIT) {
    Report(J1939NM_SID_INIT, J1939NM_E_REINIT);
    return;
  }
  ResetState();
  J1939Nm_init_Flag = J1939NM_INIT;
}

void J1939Nm_DeInit(void) {
  if (J1939Nm_init_Flag != J1939NM_INIT) {
    Report(J1939NM_SID_DEINIT, J1939NM_E_REINIT);
    return;
  }
  ResetState();
  J1939Nm_init_Flag = J1939NM_UNINIT;
}

void J1939Nm_GetVersionInfo(Std_VersionInfoType* versionInfo) {
  if (versionInfo == nullptr) {
    Report(J1939NM_SID_GETVERSIONINFO, J1939NM_E_PARAM_POINTER);
    return;
  }
  versionInfo->vendorID = J1939NM_VENDOR_ID;
  versionInfo->moduleID = J1939NM_MODULE_ID;
  versionInfo->sw_major_version = 3u;
  versionInfo->sw_minor_version = 0u;
  versionInfo->sw_patch_version = 0u;
}

void J1939Nm_MainFunction(void) {
  if (J1939Nm_init_Flag != J1939NM_INIT) {
    Report(J1939NM_SID_MAINFUNCTION, J1939NM_E_UNINIT);
    return;
  }
  for (uint8 n = 0u; n < NumNodes(); ++n) {
    const uint8 ch = J1939Nm_NodeChnlCfg_as[n].g_NmChannelId;
    if (ch < NumChannels() && J1939Nm_ChnlVar_as[ch].g_currentChnlMode != NM_MODE_BUS_SLEEP) MainNode(n);
  }
}

// Brings a sleeping channel to network mode. Without address claiming the
// channel and its nodes go straight to normal operation; with it each node
// claims its preferred address anew and comes online, or first waits out its
// start-up delay. NM_E_NOT_OK (reported) when no node came online and the
// channel does not start offline.
Std_ReturnType J1939Nm_NetworkRequest(NetworkHandleType nmChannelHandle) {
  if (J1939Nm_init_Flag != J1939NM_INIT) {
    Report(J1939NM_SID_NETWORKREQUEST, J1939NM_E_UNINIT);
    return NM_E_NOT_OK;
  }
  const uint8 ch = J1939Nm_GlobalToLocalMappingSwitch(nmChannelHandle);
  if (ch >= NumChannels()) {
    Report(J1939NM_SID_NETWORKREQUEST, J1939NM_E_INVALID_NETWORK_ID);
    return NM_E_NOT_OK;
  }
  J1939Nm_ChnlVarType& c = J1939Nm_ChnlVar_as[ch];
  const J1939Nm_ChannelConfigType& cfg = J1939Nm_ChnlCfg_as[ch];
  if (c.g_currentChnlState != NM_STATE_BUS_SLEEP) return NM_E_NOT_OK;
  c.J1939Nm_ChannelRamFlag |= kChnlRequestPending;
  const uint8 first = cfg.g_FirstNodeChannelId;
  const uint8 end = static_cast<uint8>(first + cfg.g_NumOfNodeChannels);
  if ((cfg.J1939Nm_ChannelFlag & kCfgAddressClaiming) == 0u) {
    c.g_previousChnlState = c.g_currentChnlState;
    c.g_currentChnlState = NM_STATE_NORMAL_OPERATION;
    Nm_StateChangeNotification(nmChannelHandle, c.g_previousChnlState, NM_STATE_NORMAL_OPERATION);
    for (uint8 n = first; n < end && n < NumNodes(); ++n) {
      J1939Nm_NodeChnlVar_as[n].g_currentChnlState = NM_STATE_NORMAL_OPERATION;
      J1939Nm_NodeChnlVar_as[n].g_currentChnlMode = NM_MODE_NETWORK;
      BswM_J1939Nm_StateChangeNotification(nmChannelHandle, J1939Nm_NodeChnlCfg_as[n].g_NodeId,
                                           NM_STATE_NORMAL_OPERATION);
    }
    c.J1939Nm_ChannelRamFlag &= static_cast<uint8>(~kChnlRequestPending);
  } else {
    if ((cfg.J1939Nm_ChannelFlag & kCfgOfflineFirst) != 0u) {
      c.g_previousChnlState = NM_STATE_BUS_SLEEP;
      c.g_currentChnlState = NM_STATE_OFFLINE;
      Nm_StateChangeNotification(nmChannelHandle, NM_STATE_BUS_SLEEP, NM_STATE_OFFLINE);
      c.J1939Nm_ChannelRamFlag &= static_cast<uint8>(~kChnlRequestPending);
    }
    c.g_NumChannelsInOffline = cfg.g_NumOfNodeChannels;
    for (uint8 n = first; n < end && n < NumNodes(); ++n) {
      const J1939Nm_NodeChnlCfgType& node = J1939Nm_NodeChnlCfg_as[n];
      J1939Nm_NodeChnlVarType& v = J1939Nm_NodeChnlVar_as[n];
      v.g_currentChnlMode = NM_MODE_NETWORK;
      // A new request claims the preferred address afresh, also after the
      // node lost it before the release: a Cannot Claim or a claim still due
      // from then is dropped.
      v.J1939Nm_NodeChannelRamFlag &= static_cast<uint8>(~(kClaimPending | kCannotClaimDue));
      (void)SendClaim(n, node.J1939Nm_PreferredAddress, kConfirmTicksOnRequest);
      if ((node.J1939Nm_NodeFlag & kCfgStartUpDelay) == 0u) {
        NodeOnline(n, ch, c.g_currentChnlState);
      } else {
        v.g_currentChnlState = J1939NM_NODE_CLAIM_SENT;
        BswM_J1939Nm_StateChangeNotification(nmChannelHandle, node.g_NodeId, NM_STATE_OFFLINE);
      }
    }
  }
  c.g_previousChnlMode = c.g_currentChnlMode;
  c.g_currentChnlMode = NM_MODE_NETWORK;
  Nm_NetworkMode(nmChannelHandle);
  if ((c.J1939Nm_ChannelRamFlag & kChnlRequestPending) != 0u) {
    Report(J1939NM_SID_NETWORKREQUEST, J1939NM_E_INVALID_PGN);
    return NM_E_NOT_OK;
  }
  return NM_E_OK;
}

Std_ReturnType J1939Nm_NetworkRelease(NetworkHandleType nmChannelHandle) {
  if (J1939Nm_init_Flag != J1939NM_INIT) {
    Report(J1939NM_SID_NETWORKRELEASE, J1939NM_E_UNINIT);
    return NM_E_NOT_OK;
  }
  const uint8 ch = J1939Nm_GlobalToLocalMappingSwitch(nmChannelHandle);
  if (ch >= NumChannels()) {
    Report(J1939NM_SID_NETWORKRELEASE, J1939NM_E_INVALID_NETWORK_ID);
    return NM_E_NOT_OK;
  }
  J1939Nm_ChnlVarType& c = J1939Nm_ChnlVar_as[ch];
  const J1939Nm_ChannelConfigType& cfg = J1939Nm_ChnlCfg_as[ch];
  if (c.g_currentChnlMode != NM_MODE_NETWORK) return NM_E_NOT_OK;
  const uint8 first = cfg.g_FirstNodeChannelId;
  for (uint8 n = first; n < first + cfg.g_NumOfNodeChannels && n < NumNodes(); ++n) {
    J1939Nm_NodeChnlVarType& v = J1939Nm_NodeChnlVar_as[n];
    v.g_currentChnlMode = NM_MODE_BUS_SLEEP;
    v.g_currentChnlState = NM_STATE_BUS_SLEEP;
    v.J1939Nm_NodeChannelRamFlag &= static_cast<uint8>(~(kClaimWaiting | kClaimResend));
    v.g_NodeChnlTimer = 0u;
    v.g_NodeChnlRandomDelayTimer = 0u;
    BswM_J1939Nm_StateChangeNotification(nmChannelHandle, J1939Nm_NodeChnlCfg_as[n].g_NodeId, NM_STATE_BUS_SLEEP);
  }
  c.g_previousChnlMode = c.g_currentChnlMode;
  c.g_currentChnlMode = NM_MODE_BUS_SLEEP;
  c.g_previousChnlState = c.g_currentChnlState;
  c.g_currentChnlState = NM_STATE_BUS_SLEEP;
  c.g_NumChannelsInOffline = cfg.g_NumOfNodeChannels;
  Nm_StateChangeNotification(nmChannelHandle, NM_STATE_NORMAL_OPERATION, NM_STATE_BUS_SLEEP);
  Nm_BusSleepMode(nmChannelHandle);
  return NM_E_OK;
}

Std_ReturnType J1939Nm_PassiveStartUp(NetworkHandleType nmChannelHandle) {
  (void)nmChannelHandle;
  return NM_E_NOT_OK;
}

Std_ReturnType J1939Nm_GetState(NetworkHandleType nmChannelHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr) {
  const uint8 ch = J1939Nm_GlobalToLocalMappingSwitch(nmChannelHandle);
  if (ch >= NumChannels()) {
    Report(J1939NM_SID_GETSTATE, J1939NM_E_INVALID_NETWORK_ID);
    return NM_E_NOT_OK;
  }
  if (nmStatePtr == nullptr || nmModePtr == nullptr) {
    Report(J1939NM_SID_GETSTATE, J1939NM_E_PARAM_POINTER);
    return NM_E_NOT_OK;
  }
  *nmStatePtr = J1939Nm_ChnlVar_as[ch].g_currentChnlState;
  *nmModePtr = J1939Nm_ChnlVar_as[ch].g_currentChnlMode;
  return NM_E_OK;
}

Std_ReturnType J1939Nm_GetBusOffDelay(NetworkHandleType network, uint8* delayCyclesPtr) {
  if (J1939Nm_init_Flag != J1939NM_INIT) {
    Report(J1939NM_SID_GETBUSOFFDELAY, J1939NM_E_UNINIT);
    return E_NOT_OK;
  }
  const uint8 ch = J1939Nm_GlobalToLocalMappingSwitch(network);
  if (ch >= NumChannels()) {
    Report(J1939NM_SID_GETBUSOFFDELAY, J1939NM_E_INVALID_NETWORK_ID);
    return E_NOT_OK;
  }
  if (delayCyclesPtr == nullptr) {
    Report(J1939NM_SID_GETBUSOFFDELAY, J1939NM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *delayCyclesPtr = static_cast<uint8>((NextRandom(J1939Nm_ChnlSeedRand_a32[ch]) & 0xFFu) * 6u / 100u);
  return E_OK;
}

void J1939Nm_TxConfirmation(PduIdType TxPduId) {
  if (J1939Nm_init_Flag != J1939NM_INIT) {
    Report(J1939NM_SID_TXCONFIRMATION, J1939NM_E_UNINIT);
    return;
  }
  if (TxPduId != 0u) {
    Report(J1939NM_SID_TXCONFIRMATION, J1939NM_E_INVALID_PDU_SDU_ID);
    return;
  }
  for (uint8 n = 0u; n < NumNodes(); ++n) {
    J1939Nm_NodeChnlVarType& v = J1939Nm_NodeChnlVar_as[n];
    if (J1939Nm_NodeChnlCfg_as[n].g_TxPduId == TxPduId && (v.J1939Nm_NodeChannelRamFlag & kClaimWaiting) != 0u) {
      v.J1939Nm_NodeChannelRamFlag &= static_cast<uint8>(~kClaimWaiting);
      v.g_NodeChnlTimer = 0u;
      v.g_retryACTransmissionCnt = 0u;
    }
  }
}

void J1939Nm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (J1939Nm_init_Flag != J1939NM_INIT) {
    Report(J1939NM_SID_RXINDICATION, J1939NM_E_UNINIT);
    return;
  }
  if (RxPduId != 0u) {
    Report(J1939NM_SID_RXINDICATION, J1939NM_E_INVALID_PDU_SDU_ID);
    return;
  }
  if (PduInfoPtr == nullptr) {
    Report(J1939NM_SID_RXINDICATION, J1939NM_E_PARAM_POINTER);
    return;
  }
  // Only a whole Address Claimed PDU is read.
  const uint8* pdu = PduInfoPtr->SduDataPtr;
  if (pdu == nullptr || PduInfoPtr->SduLength != J1939NM_AC_PDU_LENGTH || pdu[kPsByte] != J1939NM_GLOBAL_ADDRESS ||
      pdu[kPfByte] != kPfAddressClaimed || ((pdu[kPrioByte] >> 2) & 0x07u) != 6u) {
    return;
  }
  // NAMEs compare as 64-bit numbers, least significant byte first.
  const uint64 received = vecu::ReadLe64(pdu);
  for (uint8 n = 0u; n < NumNodes(); ++n) {
    const J1939Nm_NodeChnlCfgType& cfg = J1939Nm_NodeChnlCfg_as[n];
    J1939Nm_NodeChnlVarType& v = J1939Nm_NodeChnlVar_as[n];
    const uint8 ch = cfg.g_NmChannelId;
    if (cfg.g_RxPduId != RxPduId || ch >= NumChannels() || J1939Nm_ChnlVar_as[ch].g_currentChnlMode == NM_MODE_BUS_SLEEP ||
        (J1939Nm_ChnlCfg_as[ch].J1939Nm_ChannelFlag & kCfgAddressClaiming) == 0u ||
        v.g_currentChnlState == J1939NM_NODE_ADDRESS_LOST) {
      continue;
    }
    if (pdu[kSaByte] != cfg.J1939Nm_PreferredAddress) continue;
    if (vecu::ReadLe64(cfg.RxBuffPtr) <= received) {
      if ((v.J1939Nm_NodeChannelRamFlag & kClaimWaiting) == 0u) {
        (void)SendClaim(n, cfg.J1939Nm_PreferredAddress, kConfirmTicks);
      } else {
        v.J1939Nm_NodeChannelRamFlag |= kClaimPending;
      }
    } else {
      LoseAddress(n, ch);
    }
  }
}

void J1939Nm_RequestIndication(uint8 node, NetworkHandleType channel, uint32 requestedPgn, uint8 sourceAddress,
                               uint8 destAddress, uint8 priority) {
  (void)sourceAddress;  // any requester is answered
  if (J1939Nm_init_Flag != J1939NM_INIT) {
    Report(J1939NM_SID_REQUESTINDICATION, J1939NM_E_UNINIT);
    return;
  }
  if (requestedPgn != J1939NM_PGN_ADDRESS_CLAIMED) {
    Report(J1939NM_SID_REQUESTINDICATION, J1939NM_E_INVALID_PGN);
    return;
  }
  // Global requests, and those addressed to the node itself.
  if (destAddress != J1939NM_GLOBAL_ADDRESS &&
      (node >= NumNodes() || destAddress != J1939Nm_NodeChnlCfg_as[node].J1939Nm_PreferredAddress)) {
    Report(J1939NM_SID_REQUESTINDICATION, J1939NM_E_INVALID_ADDRESS);
    return;
  }
  if (priority > 7u) {
    Report(J1939NM_SID_REQUESTINDICATION, J1939NM_E_INVALID_PRIO);
    return;
  }
  const uint8 ch = J1939Nm_GlobalToLocalMappingSwitch(channel);
  if (ch >= NumChannels()) {
    Report(J1939NM_SID_REQUESTINDICATION, J1939NM_E_INVALID_NETWORK_ID);
    return;
  }
  if (J1939Nm_ChnlVar_as[ch].g_currentChnlMode != NM_MODE_NETWORK) return;
  if (node >= NumNodes() || !NodeOfChannel(node, ch)) {
    Report(J1939NM_SID_REQUESTINDICATION, J1939NM_E_INVALID_NODE);
    return;
  }
  J1939Nm_NodeChnlVarType& v = J1939Nm_NodeChnlVar_as[node];
  if ((v.J1939Nm_NodeChannelRamFlag & kClaimWaiting) != 0u) {
    v.J1939Nm_NodeChannelRamFlag |= kClaimPending;
  } else if (v.g_currentChnlState == J1939NM_NODE_ADDRESS_LOST) {
    v.g_NodeChnlRandomDelayTimer = CannotClaimDelay(node);
    v.J1939Nm_NodeChannelRamFlag |= kCannotClaimDue;
  } else {
    (void)SendClaim(node, J1939Nm_NodeChnlCfg_as[node].J1939Nm_PreferredAddress, kConfirmTicksOnRequest);
  }
}

}  // extern "C"
