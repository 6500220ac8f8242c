/*
 * Routes Ethernet driver services and tool operations to the hardware object of a controller, and
 * carries frames and events back up. Eth_Init_helper must run first: it builds the tables indexed
 * by a controller's position in the configuration, and until then Check and HwOf find no hardware.
 * Services go through Check, which reports errors, while tool operations use HwOf and stay silent.
 * In the other direction the hardware calls Eth_Callback, which raises tool events and, for
 * interrupt-style frames, parks the frame in a slot table that Eth_Isr_handler later empties
 * towards the Ethernet interface. Polled reception takes Eth_Receive_helper instead, and
 * Eth_MainFunction_helper polls for mode changes and frame errors.
 */
#include "Eth_Implementation.h"

#include <cstring>

#include "EthDevice.h"
#include "EthIf.h"
#include "VirtualDevice.h"

// Null until Eth_Init_helper sets it, which makes it the initialised flag for the services and
// up-calls here.
const Eth_ConfigType* Eth_CurrentConfigData = nullptr;
// One entry per configured controller, at the same position as its row in Controllers; null marks
// a controller without hardware.
Eth_Hw** Eth_ChannelHw = nullptr;
// First index is the controller position, second the buffer index. A controller without hardware
// keeps a null row, so test the row before indexing into it.
Eth_Rx_BufferType** Eth_Rx_BufferInternal = nullptr;
Eth_Tx_BufferType** Eth_Tx_BufferInternal = nullptr;
volatile uint8 RxCtrlIdx = 0;
volatile uint8 TxCtrlIdx = 0;

namespace {

// Marks a controller id that was not found; real positions must therefore stay below 65535.
constexpr uint16 kNoIndex = 0xFFFFu;
const uint8 kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The result is E_NOT_OK whatever the error, so a service can report and fail in a single return
// statement.
Std_ReturnType Report(uint8 api, uint8 error, uint8 ctrlId, boolean fromAction) {
  return Eth_ReportDetError(ETH_INSTANCE_ID, api, error, ctrlId, fromAction);
}

// The common first checks: driver initialised, controller configured, and
// hardware found for it (a controller without hardware answers as not
// initialised). The hardware, or null after reporting the error.
Eth_Hw* Check(uint8 ctrlIdx, uint8 api, boolean fromAction, uint16* index = nullptr) {
  if (Eth_CurrentConfigData == nullptr) {
    (void)Report(api, ETH_E_NOT_INITIALIZED, ctrlIdx, fromAction);
    return nullptr;
  }
  // The caller's id is translated to a table position here; the two need not be equal, and the
  // tables may only be indexed with the position.
  const uint16 i = Eth_Get_Controller_Index(ctrlIdx);
  if (i == kNoIndex) {
    (void)Report(api, ETH_E_INV_CTRL_IDX, ctrlIdx, fromAction);
    return nullptr;
  }
  if (Eth_ChannelHw[i] == nullptr) {
    (void)Report(api, ETH_E_NOT_INITIALIZED, ctrlIdx, fromAction);
    return nullptr;
  }
  // Written only when all checks pass, so the caller's variable keeps its initial value on
  // failure.
  if (index != nullptr) *index = i;
  return Eth_ChannelHw[i];
}

// The same without reports, for the tool operations.
Eth_Hw* HwOf(uint8 ctrlIdx, uint16* index = nullptr) {
  // A null result covers three cases: not initialised, unknown controller, and controller without
  // hardware.
  if (Eth_CurrentConfigData == nullptr) return nullptr;
  const uint16 i = Eth_Get_Controller_Index(ctrlIdx);
  if (i == kNoIndex) return nullptr;
  // Set before the hardware entry is read, so a caller must test the returned pointer, not the
  // index, to know whether hardware exists.
  if (index != nullptr) *index = i;
  return Eth_ChannelHw[i];
}

// Meant to wrap Check. A null hw passes through without a second report, so one call yields at
// most one error, and calls can be chained to test several pointers in turn.
Eth_Hw* CheckPointer(Eth_Hw* hw, const void* p, uint8 ctrlIdx, uint8 api, boolean fromAction) {
  if (hw != nullptr && p == nullptr) {
    (void)Report(api, ETH_E_PARAM_POINTER, ctrlIdx, fromAction);
    return nullptr;
  }
  return hw;
}

// Does no range or null check: the index must come from a successful Check or HwOf.
const Eth_ControllerConfigType& Row(uint16 index) { return Eth_CurrentConfigData->Controllers[index]; }

// Hands a received frame to the Ethernet interface: type, broadcast flag and
// source from the header, the payload behind it.
void Indicate(uint16 position, const uint8* frame, uint16 payloadLength) {
  // The header is six bytes destination, six bytes source and two bytes type, high byte first.
  // Bytes 0x08 and 0x00 at 12 and 13 give 8 * 256 + 0 = 0x0800.
  const Eth_FrameType type = static_cast<Eth_FrameType>(frame[12] * 256u + frame[13]);
  const boolean broadcast = std::memcmp(frame, kBroadcast, 6) == 0 ? TRUE : FALSE;
  // The source address is a local copy that lives only until this call returns, whereas the
  // payload pointer refers into the frame itself.
  uint8 source[6];
  std::memcpy(source, frame + 6, 6);
  EthIf_RxIndication(static_cast<uint8>(position), type, broadcast, source, const_cast<uint8*>(frame) + 14,
                     payloadLength);
}

// An event id of 0 means that no diagnostic event is configured, so callers can pass configuration
// values straight through.
void ReportDemIf(uint32 eventId, Dem_EventStatusType status, uint16 position) {
  if (eventId != 0u) Eth_Device_UpdateDem(static_cast<Dem_EventIdType>(eventId), status, static_cast<uint8>(position));
}

}  // namespace

// Linear search by id. With configured ids 3 and 7, id 7 gives position 1 and id 5 gives kNoIndex.
// If an id occurs twice, the first row wins. Before initialisation no id is found.
uint16 Eth_Get_Controller_Index(uint8 ctrlId) {
  const Eth_ConfigType* cfg = Eth_CurrentConfigData;
  if (cfg == nullptr) return kNoIndex;
  for (uint32 i = 0; i < cfg->ControllerCount; ++i) {
    if (cfg->Controllers[i].CtrlId == ctrlId) return static_cast<uint16>(i);
  }
  return kNoIndex;
}

// Feeds two receivers: the error report of the module and the tool event. Only the tool event
// carries the controller id. The result of the first report is ignored, so the event is raised
// regardless.
Std_ReturnType Eth_ReportDetError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId,
                                  boolean fromAction) {
  (void)Mcal_ReportDetError(ETH_MODULE_ID, static_cast<uint8>(instanceId), static_cast<uint8>(apiId),
                            static_cast<uint8>(errorId), fromAction);
  Eth_RaiseDETError(instanceId, apiId, errorId, ctrlId);
  return E_NOT_OK;
}

// ---- Initialisation -------------------------------------------------------------------

void Eth_Init_helper(const Eth_ConfigType* CfgPtr) {
  // Null and the address of Eth_ConfigData are both accepted and select the same built-in
  // configuration. Another pointer is reported, and the state is left untouched.
  if (CfgPtr != nullptr && CfgPtr != &Eth_ConfigData) {
    (void)Report(ETH_SID_INIT, ETH_E_PARAM_POINTER, 0, FALSE);
    return;
  }
  const Eth_ConfigType* cfg = &Eth_ConfigData;
  const uint32 n = cfg->ControllerCount;
  {
    VECUAutoLock lock;  // the heap is taken only inside the section
    // The trailing parentheses zero the arrays. Without them a skipped controller would hold an
    // indeterminate pointer instead of the null that the later checks rely on.
    Eth_ChannelHw = new Eth_Hw*[n]();
    Eth_Rx_BufferInternal = new Eth_Rx_BufferType*[n]();
    Eth_Tx_BufferInternal = new Eth_Tx_BufferType*[n]();
  }
  // Set only once the outer tables exist, because other functions index them as soon as this is
  // non-null. It precedes the loop, so an up-call arriving during hardware setup is no longer
  // dropped by Eth_Callback for lack of a configuration.
  Eth_CurrentConfigData = cfg;
  for (uint32 i = 0; i < n; ++i) {
    const Eth_ControllerConfigType& row = cfg->Controllers[i];
    // The position i is registered as the context, so the hardware hands it back in up-calls and
    // Eth_Callback can index the tables without a search.
    Eth_ChannelHw[i] = Eth_GetHw(&Eth_Callback, i, row.ProviderId, row.HwId, row.FallbackProviderId, row.FallbackHwId);
    if (Eth_ChannelHw[i] == nullptr) continue;  // not used: its services answer as not initialised
    Eth_ChannelHw[i]->Configure(&row);
    {
      // This second section covers just the slot tables; it ends before the diagnostic reports
      // below. Until a row is set, Eth_Rxupcall and Eth_TxConfirmUpcall ignore up-calls for this
      // controller.
      VECUAutoLock lock;
      Eth_Rx_BufferInternal[i] = new Eth_Rx_BufferType[row.NumRxBuffers]();
      Eth_Tx_BufferInternal[i] = new Eth_Tx_BufferType[row.NumTxBuffers]();
      for (unsigned b = 0; b < row.NumRxBuffers; ++b) Eth_Rx_BufferInternal[i][b].m_IsrCompleted = true;
      for (unsigned b = 0; b < row.NumTxBuffers; ++b) Eth_Tx_BufferInternal[i][b].m_IsrCompleted = true;
    }
    const uint32 events[] = {row.AccessDemEventId,       row.AlignmentDemEventId,         row.CrcDemEventId,
                             row.LateCollisionDemEventId, row.MultipleCollisionDemEventId, row.OversizeFrameDemEventId,
                             row.RxFrameLostDemEventId,   row.SingleCollisionDemEventId,   row.UnderSizeDemEventId};
    // Gives the configured events an initial passed state; ids of 0 are skipped by ReportDemIf.
    for (uint32 e : events) ReportDemIf(e, DEM_EVENT_STATUS_PREPASSED, static_cast<uint16>(i));
  }
}

// ---- Services --------------------------------------------------------------------------

Std_ReturnType Eth_SetControllerMode_helper(uint8 CtrlIdx, Eth_ModeType CtrlMode, boolean fromAction) {
  uint16 i = 0;
  Eth_Hw* hw = Check(CtrlIdx, ETH_SID_SET_CONTROLLER_MODE, fromAction, &i);
  if (hw == nullptr) return E_NOT_OK;
  const Std_ReturnType r = hw->SetCtrlMode(CtrlMode);
  // The outcome of the mode change doubles as the hardware access diagnosis: success reports
  // prepassed, and another result reports prefailed.
  ReportDemIf(Row(i).AccessDemEventId, r == E_OK ? DEM_EVENT_STATUS_PREPASSED : DEM_EVENT_STATUS_PREFAILED, i);
  return r == E_OK ? E_OK : E_NOT_OK;
}

Std_ReturnType Eth_GetControllerMode_helper(uint8 CtrlIdx, Eth_ModeType* CtrlModePtr, boolean fromAction) {
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, ETH_SID_GET_CONTROLLER_MODE, fromAction), CtrlModePtr, CtrlIdx,
                            ETH_SID_GET_CONTROLLER_MODE, fromAction);
  return hw != nullptr ? hw->GetCtrlMode(CtrlModePtr) : E_NOT_OK;
}

void Eth_GetPhysAddr_helper(uint8 CtrlIdx, uint8* PhysAddrPtr, boolean fromAction) {
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, ETH_SID_GET_PHYS_ADDR, fromAction), PhysAddrPtr, CtrlIdx,
                            ETH_SID_GET_PHYS_ADDR, fromAction);
  if (hw != nullptr) hw->GetPhyAddr(PhysAddrPtr);
}

void Eth_SetPhysAddr_helper(uint8 CtrlIdx, const uint8* PhysAddrPtr, boolean fromAction) {
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, ETH_SID_SET_PHYS_ADDR, fromAction), PhysAddrPtr, CtrlIdx,
                            ETH_SID_SET_PHYS_ADDR, fromAction);
  if (hw != nullptr) hw->SetPhyAddr(PhysAddrPtr);
}

Std_ReturnType Eth_UpdatePhysAddrFilter_helper(uint8 CtrlIdx, const uint8* PhysAddrPtr, Eth_FilterActionType Action,
                                               boolean fromAction) {
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, ETH_SID_UPDATE_PHYS_ADDR_FILTER, fromAction), PhysAddrPtr, CtrlIdx,
                            ETH_SID_UPDATE_PHYS_ADDR_FILTER, fromAction);
  return hw != nullptr ? hw->UpdatePhysAddrFilter(PhysAddrPtr, Action) : E_NOT_OK;
}

Std_ReturnType Eth_WriteMii_helper(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16 RegVal) {
  Eth_Hw* hw = Check(CtrlIdx, ETH_SID_WRITE_MII, FALSE);
  return hw != nullptr ? hw->WriteMii(TrcvIdx, RegIdx, RegVal) : E_NOT_OK;
}

Std_ReturnType Eth_ReadMii_helper(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16* RegValPtr) {
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, ETH_SID_READ_MII, FALSE), RegValPtr, CtrlIdx, ETH_SID_READ_MII, FALSE);
  return hw != nullptr ? hw->ReadMii(TrcvIdx, RegIdx, RegValPtr) : E_NOT_OK;
}

void Eth_GetCounterState_helper(uint8 CtrlIdx, uint32* CtrValPtr) {
  // Uses the silent lookup, so a missing controller or a null pointer leaves the output unwritten
  // and produces no error report.
  Eth_Hw* hw = HwOf(CtrlIdx);
  if (hw != nullptr && CtrValPtr != nullptr) hw->GetCounterState(CtrValPtr);
}

BufReq_ReturnType Eth_ProvideTxBuffer_helper(uint8 CtrlIdx, uint8* BufIdxPtr, Eth_DataType** BufPtr,
                                             uint16* LenBytePtr) {
  constexpr uint8 api = ETH_SID_PROVIDE_TX_BUFFER;
  Eth_Hw* hw = Check(CtrlIdx, api, FALSE);
  if (hw == nullptr) return BUFREQ_E_NOT_OK;
  if (BufIdxPtr == nullptr || BufPtr == nullptr || LenBytePtr == nullptr) {
    (void)Report(api, ETH_E_PARAM_POINTER, CtrlIdx, FALSE);
    return BUFREQ_E_NOT_OK;
  }
  // Getting a buffer needs an initialised controller but not an active one; Eth_Transmit_helper is
  // the step that demands active mode.
  if (hw->IsCtrlIntialized() == FALSE) {
    (void)Report(api, ETH_E_NOT_INITIALIZED, CtrlIdx, FALSE);
    return BUFREQ_E_NOT_OK;
  }
  return hw->ProvideTxBuffer(BufIdxPtr, BufPtr, LenBytePtr);
}

Std_ReturnType Eth_Transmit_helper(uint8 CtrlIdx, uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation,
                                   uint16 LenByte, const uint8* PhysAddrPtr, boolean fromAction) {
  constexpr uint8 api = ETH_SID_TRANSMIT;
  uint16 i = 0;
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, api, fromAction, &i), PhysAddrPtr, CtrlIdx, api, fromAction);
  if (hw == nullptr) return E_NOT_OK;
  // Valid indices run from 0 to NumTxBuffers - 1: with 4 buffers, 3 passes and 4 is reported.
  // Row(i) may be used here because the null test above proves that Check set i.
  if (BufIdx >= Row(i).NumTxBuffers) return Report(api, ETH_E_INV_PARAM, CtrlIdx, fromAction);
  if (hw->IsCtrlActive() == FALSE) return Report(api, ETH_E_INV_MODE, CtrlIdx, fromAction);
  return hw->Tx(BufIdx, FrameType, TxConfirmation, LenByte, PhysAddrPtr, fromAction);
}

// Polled reception of at most one frame per call, always from buffer 0. The mode is tested before
// the status pointer, so an inactive controller reports the mode error even if the pointer is null
// too.
void Eth_Receive_helper(uint8 CtrlIdx, Eth_RxStatusType* RxStatusPtr, boolean fromAction) {
  constexpr uint8 api = ETH_SID_RECEIVE;
  uint16 i = 0;
  Eth_Hw* hw = Check(CtrlIdx, api, fromAction, &i);
  if (hw == nullptr) return;
  if (hw->IsCtrlActive() == FALSE) {
    (void)Report(api, ETH_E_INV_MODE, CtrlIdx, fromAction);
    return;
  }
  if (RxStatusPtr == nullptr) {
    (void)Report(api, ETH_E_PARAM_POINTER, CtrlIdx, fromAction);
    return;
  }
  // Such frames are delivered by Eth_Isr_handler. This early return leaves the status unwritten,
  // so the caller should initialise it.
  if (Row(i).EnableRxInterrupt != FALSE) return;  // frames take the interrupt-style path
  Eth_DataType* data = nullptr;
  uint16 length = 0;
  hw->Rx(0, &data, &length, RxStatusPtr, fromAction);
  // Starting from null lets this test tell that Rx supplied no frame; there is then nothing to
  // hand up or release.
  if (data == nullptr) return;
  Indicate(i, data, length);
  // Must follow Indicate, which passes a pointer into this buffer on to the interface.
  hw->ReleaseRxBuffer(0);
}

void Eth_TxConfirmation_helper(uint8 CtrlIdx) {
  constexpr uint8 api = ETH_SID_TX_CONFIRMATION;
  uint16 i = 0;
  Eth_Hw* hw = Check(CtrlIdx, api, FALSE, &i);
  if (hw == nullptr) return;
  if (hw->IsCtrlActive() == FALSE) {
    (void)Report(api, ETH_E_INV_MODE, CtrlIdx, FALSE);
    return;
  }
  // Visits all transmit buffers of the controller and leaves it to the hardware object to decide
  // about each; the individual results are not used.
  for (unsigned b = 0; b < Row(i).NumTxBuffers; ++b) (void)hw->TxConfirmation(static_cast<uint8>(b));
}

void Eth_GetVersionInfo_helper(Std_VersionInfoType* VersionInfoPtr) {
  // Needs no configuration or hardware, so it also works before initialisation. Controller 0 in
  // the report is only a filler, as no controller is involved.
  if (VersionInfoPtr == nullptr) {
    (void)Report(ETH_SID_GET_VERSION_INFO, ETH_E_PARAM_POINTER, 0, FALSE);
    return;
  }
  *VersionInfoPtr = Std_VersionInfoType{ETH_VENDOR_ID, ETH_MODULE_ID, 1, 0, 38};
}

// Cyclic poll of the controllers that have hardware. Per pass, each one yields at most one mode
// indication and at most one failed diagnostic event.
void Eth_MainFunction_helper(void) {
  const Eth_ConfigType* cfg = Eth_CurrentConfigData;
  if (cfg == nullptr) return;
  for (uint32 i = 0; i < cfg->ControllerCount; ++i) {
    Eth_Hw* hw = Eth_ChannelHw[i];
    if (hw == nullptr) continue;
    const Eth_ControllerConfigType& row = cfg->Controllers[i];
    Eth_ModeType mode = ETH_MODE_DOWN;
    // The interface is told only about changes, and receives the configured controller id rather
    // than the table position.
    if (hw->HasCtrlModeChanged(&mode) != FALSE) EthIf_CtrlModeIndication(row.CtrlId, mode);
    Eth_FrameErrorType error = ETH_ERR_NORMAL;
    uint32 event = 0;
    // A failed query counts as a hardware access error; only a successful one makes the error code
    // meaningful for the switch.
    if (hw->CheckFrameErrors(&error) != E_OK) {
      event = row.AccessDemEventId;
    } else {
      switch (error) {
        case ETH_ERR_RX_FRAME_LOST: event = row.RxFrameLostDemEventId; break;
        case ETH_ERR_CRC: event = row.CrcDemEventId; break;
        case ETH_ERR_UNDERSIZEFRAME: event = row.UnderSizeDemEventId; break;
        case ETH_ERR_OVERSIZEFRAME: event = row.OversizeFrameDemEventId; break;
        case ETH_ERR_ALIGNMENT: event = row.AlignmentDemEventId; break;
        case ETH_ERR_SINGLECOLLISION: event = row.SingleCollisionDemEventId; break;
        case ETH_ERR_MULTIPLECOLLISION: event = row.MultipleCollisionDemEventId; break;
        case ETH_ERR_LATECOLLISION: event = row.LateCollisionDemEventId; break;
        // ETH_ERR_NORMAL and unlisted codes leave the event at 0, which ReportDemIf ignores.
        default: break;
      }
    }
    ReportDemIf(event, DEM_EVENT_STATUS_PREFAILED, static_cast<uint16>(i));
  }
}

// ---- Services without a caller -----------------------------------------------------------

Std_ReturnType Eth_GetDropCount_helper(uint8 CtrlIdx, uint8 CountValues, uint32* DropCount) {
  uint16 i = 0;
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, ETH_SID_GET_DROP_COUNT, FALSE, &i), DropCount, CtrlIdx,
                            ETH_SID_GET_DROP_COUNT, FALSE);
  if (hw == nullptr) return E_NOT_OK;
  // Passed by address, so the hardware can change it; the event below then uses the value left
  // here instead of the caller's CountValues.
  uint8 count = CountValues;
  if (hw->GetDropCountList(DropCount, &count) != E_OK) return E_NOT_OK;
  Eth_RaiseFrameDropCountEvent(i, DropCount, count);
  return E_OK;
}

Std_ReturnType Eth_GetEtherStats_helper(uint8 CtrlIdx, uint32* etherStats) {
  uint16 i = 0;
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, ETH_SID_GET_ETHER_STATS, FALSE, &i), etherStats, CtrlIdx,
                            ETH_SID_GET_ETHER_STATS, FALSE);
  if (hw == nullptr) return E_NOT_OK;
  if (hw->GetEtherStatsList(etherStats) == E_OK) Eth_RaiseEtherStatsEvent(i, etherStats);
  return E_OK;
}

Std_ReturnType Eth_GetCurrentTime_helper(uint8 CtrlIdx, Eth_TimeStampQualType* timeQualPtr,
                                         Eth_TimeStampType* timeStampPtr) {
  constexpr uint8 api = ETH_SID_GET_CURRENT_TIME;
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, api, FALSE), timeQualPtr, CtrlIdx, api, FALSE);
  // Chained checks: if timeQualPtr was already rejected, hw is null and this call stays silent, so
  // only the first bad pointer is reported.
  hw = CheckPointer(hw, timeStampPtr, CtrlIdx, api, FALSE);
  return hw != nullptr ? hw->ReadCurrentTime(timeQualPtr, timeStampPtr) : E_NOT_OK;
}

void Eth_EnableEgressTimeStamp_helper(uint8 CtrlIdx, uint8) {
  (void)Check(CtrlIdx, ETH_SID_ENABLE_EGRESS_TIME_STAMP, FALSE);
}

void Eth_GetEgressTimeStamp_helper(uint8 CtrlIdx, uint8 BufIdx, Eth_TimeStampQualType* timeQualPtr,
                                   Eth_TimeStampType* timeStampPtr) {
  constexpr uint8 api = ETH_SID_GET_EGRESS_TIME_STAMP;
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, api, FALSE), timeQualPtr, CtrlIdx, api, FALSE);
  hw = CheckPointer(hw, timeStampPtr, CtrlIdx, api, FALSE);
  if (hw != nullptr) hw->GetEgressTimeStamp(BufIdx, timeQualPtr, timeStampPtr);
}

void Eth_GetIngressTimeStamp_helper(uint8 CtrlIdx, Eth_DataType* DataPtr, Eth_TimeStampQualType* timeQualPtr,
                                    Eth_TimeStampType* timeStampPtr) {
  constexpr uint8 api = ETH_SID_GET_INGRESS_TIME_STAMP;
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, api, FALSE), DataPtr, CtrlIdx, api, FALSE);
  hw = CheckPointer(hw, timeQualPtr, CtrlIdx, api, FALSE);
  hw = CheckPointer(hw, timeStampPtr, CtrlIdx, api, FALSE);
  if (hw != nullptr) hw->GetIngressTimeStamp(DataPtr, timeQualPtr, timeStampPtr);
}

void Eth_SetCorrectionTime_helper(uint8 CtrlIdx, const Eth_TimeIntDiffType* timeOffsetPtr,
                                  const Eth_RateRatioType* rateRatioPtr) {
  constexpr uint8 api = ETH_SID_SET_CORRECTION_TIME;
  Eth_Hw* hw = CheckPointer(Check(CtrlIdx, api, FALSE), timeOffsetPtr, CtrlIdx, api, FALSE);
  (void)CheckPointer(hw, rateRatioPtr, CtrlIdx, api, FALSE);
}

Std_ReturnType Eth_SetGlobalTime_helper(uint8 CtrlIdx, const Eth_TimeStampType* timeStampPtr) {
  constexpr uint8 api = ETH_SID_SET_GLOBAL_TIME;
  return CheckPointer(Check(CtrlIdx, api, FALSE), timeStampPtr, CtrlIdx, api, FALSE) != nullptr ? E_OK : E_NOT_OK;
}

// ---- Interrupt-style path ------------------------------------------------------------------

void Eth_Rxupcall(uint32 index, const Eth_Hwp_EventData* data, uint8 bufIdx) {
  const Eth_ConfigType* cfg = Eth_CurrentConfigData;
  // The tests run left to right, so the tables are indexed only after the configuration and range
  // are known to be good. Up-calls that fail are dropped silently.
  if (cfg == nullptr || index >= cfg->ControllerCount || data == nullptr || Eth_Rx_BufferInternal[index] == nullptr ||
      bufIdx >= cfg->Controllers[index].NumRxBuffers) {
    return;
  }
  {
    VECUAutoLock lock;
    Eth_Rx_BufferType& r = Eth_Rx_BufferInternal[index][bufIdx];
    // A slot holds one frame; another for the same buffer before the handler runs replaces it.
    // Frame and flag are stored under one lock, so the two change together for other users of that
    // lock.
    r.m_RxFrame = data->frame;
    r.m_BufInUse = TRUE;
    RxCtrlIdx = static_cast<uint8>(index);
  }
  // Raised after the block has ended, so this function's lock is released before the handler can
  // be triggered.
  Eth_RaiseInterrupt();
}

void Eth_TxConfirmUpcall(uint32 index, uint8 bufIdx) {
  const Eth_ConfigType* cfg = Eth_CurrentConfigData;
  if (cfg == nullptr || index >= cfg->ControllerCount || Eth_Tx_BufferInternal[index] == nullptr ||
      bufIdx >= cfg->Controllers[index].NumTxBuffers) {
    return;
  }
  {
    VECUAutoLock lock;
    Eth_Tx_BufferType& t = Eth_Tx_BufferInternal[index][bufIdx];
    // Marks the slot as pending until Eth_Isr_handler clears it.
    t.m_BufInUse = TRUE;
    t.m_BufIdx = bufIdx;
    TxCtrlIdx = static_cast<uint8>(index);
  }
  Eth_RaiseInterrupt();
}

// Scans all slots of all controllers instead of relying on the last index stored, so several
// up-calls before one run are all served. Frames go up in table order, by controller and then
// buffer, not in order of arrival.
void Eth_Isr_handler(void) {
  const Eth_ConfigType* cfg = Eth_CurrentConfigData;
  if (cfg == nullptr) return;
  for (uint32 i = 0; i < cfg->ControllerCount; ++i) {
    if (Eth_Rx_BufferInternal[i] == nullptr) continue;
    for (unsigned b = 0; b < cfg->Controllers[i].NumRxBuffers; ++b) {
      Eth_Rx_BufferType& r = Eth_Rx_BufferInternal[i][b];
      if (r.m_BufInUse == FALSE) continue;
      // Guards the unsigned subtraction below: a shorter frame would wrap to a huge payload
      // length. A frame of exactly the header length is passed on with payload length 0. Shorter
      // ones are discarded, but their slot is still freed.
      if (r.m_RxFrame.length >= ETH_HEADER_LENGTH) {
        Indicate(static_cast<uint16>(i), r.m_RxFrame.data, static_cast<uint16>(r.m_RxFrame.length - ETH_HEADER_LENGTH));
      }
      // Cleared only after Indicate, because the frame is read through the slot until then.
      r.m_BufInUse = FALSE;
    }
  }
  for (uint32 i = 0; i < cfg->ControllerCount; ++i) {
    if (Eth_Tx_BufferInternal[i] == nullptr) continue;
    // Transmit slots hold no frame to deliver, so the handler merely frees them.
    for (unsigned b = 0; b < cfg->Controllers[i].NumTxBuffers; ++b) Eth_Tx_BufferInternal[i][b].m_BufInUse = FALSE;
  }
}

// ---- Up-calls --------------------------------------------------------------------------------

void Eth_Callback(uint32 context, Eth_Hwp_Event event, Eth_Hwp_EventData* data, uint8 bufIdx) {
  const Eth_ConfigType* cfg = Eth_CurrentConfigData;
  // The context is the table position registered in Eth_Init_helper; events before the
  // configuration is set, or with a position out of range, are ignored.
  if (cfg == nullptr || context >= cfg->ControllerCount) return;
  // Handled before the null test on data because it needs only the buffer index; the events below
  // read their details from data.
  if (event == ETH_HWP_EVENT_TX_CONFIRMATION) {
    Eth_TxConfirmUpcall(context, bufIdx);
    return;
  }
  if (data == nullptr) return;
  switch (event) {
    case ETH_HWP_EVENT_MODE_STATUS: Eth_RaiseModeEvent(context, data->mode); break;
    case ETH_HWP_EVENT_RX_INDICATION:
      Eth_RaiseRxEvent(context, &data->frame, data->fromAction);
      // The receive event is raised for each indication, but only frames with this flag enter the
      // slot table and reach the interface through the handler.
      if (data->raiseInterrupt != FALSE) Eth_Rxupcall(context, data, bufIdx);
      break;
    case ETH_HWP_EVENT_CONTROLLER_STATUS: Eth_RaiseStateEvent(context, data->state); break;
    case ETH_HWP_EVENT_HARDWARESTATE: Eth_RaiseHwStateEvent(context, data->hwState); break;
    case ETH_HWP_EVENT_TX: Eth_RaiseTxEvent(context, &data->frame, data->fromAction); break;
    case ETH_HWP_EVENT_FRAME_WRITE: Eth_RaiseFrameWriteEvent(context, &data->frame, data->bufStatus, bufIdx); break;
    case ETH_HWP_EVENT_MAC_UPDATE: Eth_RaisePhysicalAddressEvent(context, data->PhysAddr); break;
    // The two-dimensional list is passed as a pointer to its first byte.
    case ETH_HWP_EVENT_UPDATE_FILTER: Eth_RaiseFilterListEvent(context, &data->FilterList[0][0]); break;
    default: break;
  }
}

// ---- Tool operations -------------------------------------------------------------------------

namespace {
// A tool operation on the controller's hardware: E_NOT_OK without it.
template <class F>
Std_ReturnType OnHw(uint8 ctrlId, F f) {
  // E_OK only means that hardware was found and f was called; what the operation itself achieved
  // is not returned. The lambdas below capture by reference, which works because f runs before
  // this function returns.
  Eth_Hw* hw = HwOf(ctrlId);
  if (hw == nullptr) return E_NOT_OK;
  f(*hw);
  return E_OK;
}
}  // namespace

Std_ReturnType Eth_SetHardwareState_Internal(uint8 ctrlId, Eth_HardwareStateType state) {
  return OnHw(ctrlId, [&](Eth_Hw& hw) { hw.SetHwState(state); });
}

Std_ReturnType Eth_DropTransmit_Internal(uint8 ctrlId, boolean dropTransmit) {
  return OnHw(ctrlId, [&](Eth_Hw& hw) { hw.DropTx(dropTransmit); });
}

Std_ReturnType Eth_DropReceives_Internal(uint8 ctrlId, boolean dropReceives) {
  return OnHw(ctrlId, [&](Eth_Hw& hw) { hw.DropRx(dropReceives); });
}

Std_ReturnType Eth_GetControllerState_Internal(uint8 ctrlId, Eth_StateType* state) {
  // Tested up front, since the operation inside OnHw has no way to turn the result into E_NOT_OK.
  if (state == nullptr) return E_NOT_OK;
  return OnHw(ctrlId, [&](Eth_Hw& hw) { hw.GetCrtlState(state); });
}

Std_ReturnType Eth_SetControllerState_Internal(uint8 ctrlId, Eth_StateType state) {
  return OnHw(ctrlId, [&](Eth_Hw& hw) { hw.SetCrtlState(state); });
}

BufReq_ReturnType Eth_InjectFrame_Internal(uint8 CtrlIdx, uint8 BufIdx, const Eth_DataType* BufPtr, uint16 LenByte) {
  uint16 i = 0;
  Eth_Hw* hw = HwOf(CtrlIdx, &i);
  // The order matters: i is only usable for Row once hw is known to be non-null. Failures give the
  // plain result without an error report.
  if (hw == nullptr || hw->IsCtrlIntialized() == FALSE || BufIdx >= Row(i).NumTxBuffers) return BUFREQ_E_NOT_OK;
  return hw->InjectFrame(BufIdx, BufPtr, LenByte);
}

void Eth_Inject_Rxaction_internal(uint8 CtrlIdx, uint16 LenByte, const Eth_DataType* BufPtr) {
  Eth_Hw* hw = HwOf(CtrlIdx);
  if (hw != nullptr && hw->IsCtrlIntialized() != FALSE) hw->InjectRx(LenByte, BufPtr);
}

void Eth_InjectFrameError_Internal(uint8 CtrlIdx, Eth_FrameErrorType FrameError) {
  uint16 i = 0;
  Eth_Hw* hw = HwOf(CtrlIdx, &i);
  // The event goes out only if the hardware object accepted the error, and carries the table
  // position, not the controller id.
  if (hw != nullptr && hw->InjectFrameError(FrameError) != FALSE) Eth_RaiseFrameErrorEvent(i, FrameError);
}

void Eth_InjectDropCount_Internal(uint8 CtrlIdx, uint32 ListIdx, uint32 DropCountValue) {
  uint16 i = 0;
  Eth_Hw* hw = HwOf(CtrlIdx, &i);
  if (hw == nullptr) return;
  uint32 list[ETH_DROP_COUNT_LIST_LENGTH];
  // Gives each entry a defined value, so those GetDropCountList leaves unwritten show as
  // 0xFFFFFFFF in the event rather than as stack contents.
  for (auto& v : list) v = 0xFFFFFFFFu;
  hw->InjectDropCount(ListIdx, DropCountValue);
  uint8 count = ETH_DROP_COUNT_LIST_LENGTH;
  // Read back after the injection, so the event carries the list as the hardware object now
  // reports it, not just the single injected value.
  if (hw->GetDropCountList(list, &count) == E_OK) Eth_RaiseFrameDropCountEvent(i, list, count);
}

void Eth_InjectEtherStats_Internal(uint8 CtrlIdx, uint32 StatsIdx, uint32 StatsValue) {
  uint16 i = 0;
  Eth_Hw* hw = HwOf(CtrlIdx, &i);
  if (hw == nullptr) return;
  uint32 list[ETH_ETHER_STATS_LIST_LENGTH];
  // Same prefill as for the drop counts: entries the hardware does not write stay at 0xFFFFFFFF.
  for (auto& v : list) v = 0xFFFFFFFFu;
  hw->InjectEtherStatistics(StatsIdx, StatsValue);
  // The whole list is read after the injection and published; if the read fails, no event is
  // raised.
  if (hw->GetEtherStatsList(list) == E_OK) Eth_RaiseEtherStatsEvent(i, list);
}
