// The Ethernet driver published to tools: the driver device "Eth" (its
// development and production errors) and one controller device per
// configured controller. Tools watch state, mode, hardware state, address,
// filter list, every transmitted and received frame, injected frames, frame
// errors, drop counters and statistics, and drive the controller through the
// driver's tool operations.
//
// Threads: records are filled on the reporting thread (application thread,
// bus worker, host-adapter worker, tool thread) and copied into payloads on
// the polling or raising thread, both under VECUAutoLock.
#pragma once

#include "Dem_Types.h"
#include "Eth_Hw.h"
#include "Mcal_Device.h"

#pragma pack(push, 1)
// Holds a whole frame, header included: three 4-byte fields plus 1522 data bytes make 1534.
// _length tells how much of _data is meaningful, as the array has a fixed size.
struct TxEventType {
  uint32 _source;
  uint32 _length;
  uint32 _result;
  uint8 _data[ETH_FRAME_STORAGE];
};
// Received frames share the transmit layout, so a change to TxEventType changes both payloads, and
// its size check covers both.
typedef TxEventType RxEventType;
// The data area is 1500 bytes rather than ETH_FRAME_STORAGE because it carries the payload alone,
// without the 14-byte Ethernet header.
struct FrameWriteEventType {
  uint32 _result;
  uint32 _bufidx;
  uint32 _length;
  uint8 _payload[1500];
};
struct InjectFrameActionType {
  uint32 _bufIdx;
  uint32 _length;
  uint8 _data[1500];
};
// Carries no payload, only a buffer index and the header values. The bytes to send must already be
// in that buffer, which InjectFrameActionType addresses through its own _bufIdx.
struct InjectTxActionType {
  uint32 _bufIdx;
  uint32 _frametype;
  uint32 _length;
  uint8 _dstaddr[6];
  // Explicit padding: 12 + 6 bytes give 18, and these two round the record up to 20, a multiple of
  // four, since packing adds none.
  uint8 _unused[2];
};
struct InjectRxActionType {
  uint32 _length;
  uint8 _data[ETH_FRAME_STORAGE];
  uint8 _unused[2];
};
struct UpdateFilterListActionType {
  uint32 _action;
  uint8 _mac[6];
  uint8 _unused[2];
};
// The valid range of _idx depends on the action that carries the record: 0 to 13 for drop
// counters, 0 to 16 for statistics. Index 15, for example, exists only in the statistics list.
struct DropCountActionType {
  uint32 _idx;
  uint32 _value;
};
typedef DropCountActionType EtherStatsActionType;
// The controller comes first here but last in RaiseDETError(), so fill the fields by name, not by
// parameter order.
struct DetEventType {
  woboUInt ctrlId, instance, api, error;
};
struct DemEventType {
  woboUInt ctrlId, eventId, status;
};
#pragma pack(pop)
// These sizes pin the byte layout shared with tools. Without the packing, TxEventType would be
// rounded up to 1536 for its 4-byte alignment and this check would fail.
static_assert(sizeof(TxEventType) == 1534 && sizeof(FrameWriteEventType) == 1512);
static_assert(sizeof(InjectFrameActionType) == 1508 && sizeof(InjectTxActionType) == 20);
static_assert(sizeof(InjectRxActionType) == 1528 && sizeof(UpdateFilterListActionType) == 12);
// Also pins woboUInt to four bytes: 4 x 4 = 16 and 3 x 4 = 12.
static_assert(sizeof(DetEventType) == 16 && sizeof(DemEventType) == 12);

// Pairs each kind of report with one record: a Raise method takes the driver's news, and the
// matching Event method supplies it to tools. A record has room for the latest report only, not a
// queue.
class EthControllerDevice : public Mcal_ChildDevice {
 public:
  EthControllerDevice(const char* name, uint8 id, uint8 index, woboDevID parent);

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void RaiseRxEvent(const Eth_Hwp_Frame* frame, boolean fromAction);
  void RaiseTxEvent(const Eth_Hwp_Frame* frame, boolean fromAction);
  void RaiseModeEvent(Eth_ModeType mode);
  void RaiseStateEvent(Eth_StateType state);
  void RaiseHwStateEvent(Eth_HardwareStateType hwState);
  // The pointer carries no length, so the caller must supply all 17 entries that _statsList holds.
  void RaiseEtherStatsEvent(const uint32* statsList);
  void RaiseFilterListEvent(const uint8* filterList);
  void RaiseFrameErrorEvent(Eth_FrameErrorType error);
  void RaiseFrameWriteEvent(const Eth_Hwp_Frame* frame, BufReq_ReturnType bufStatus, uint8 bufIdx);
  void RaiseFrameDropCountEvent(const uint32* list, uint8 countValues);
  void RaisePhysicalAddressEvent(const uint8* address);

  // Events.
  woboErrType FrameWriteEvent(woboEvent& event);
  woboErrType TxEvent(woboEvent& event);
  woboErrType RxEvent(woboEvent& event);
  woboErrType PhysicalAddressEvent(woboEvent& event);
  woboErrType StateEvent(woboEvent& event);
  woboErrType HwStateEvent(woboEvent& event);
  woboErrType ModeEvent(woboEvent& event);
  woboErrType FilterListEvent(woboEvent& event);
  woboErrType FrameErrorEvent(woboEvent& event);
  woboErrType FrameDropCountEvent(woboEvent& event);
  woboErrType EtherStatsEvent(woboEvent& event);

  // Actions.
  woboErrType DropTransmit(const woboAction& action);
  woboErrType DropReceives(const woboAction& action);
  woboErrType InjectFrame(const woboAction& action);
  woboErrType Tx(const woboAction& action);
  woboErrType InjectRx(const woboAction& action);
  woboErrType InjectHwState(const woboAction& action);
  woboErrType InjectMode(const woboAction& action);
  woboErrType PhysicalAddress(const woboAction& action);
  woboErrType UpdateFilterList(const woboAction& action);
  woboErrType InjectFrameError(const woboAction& action);
  woboErrType InjectDropCount(const woboAction& action);
  woboErrType InjectEtherStats(const woboAction& action);

 private:
  uint8 _id;
  uint8 _index;
  woboUInt _mode = 0;
  woboUInt _status = 0;
  woboUInt _hwstatus = 0;
  woboUInt _injectframestatus = 0;
  // At over 1500 bytes this cannot be copied atomically; without the lock a tool could read the
  // start of one frame and the end of another.
  TxEventType _tx{};
  RxEventType _rx{};
  FrameWriteEventType _injectedframe{};
  uint8 _phyaddr[6] = {};
  // Six bytes per row, so in the flat list given to RaiseFilterListEvent() entry 2 starts at byte
  // 12.
  uint8 _macfilters[ETH_FILTER_ENTRIES][6] = {};
  woboUInt _frameError = 0;
  uint32 _dropCountList[ETH_DROP_COUNT_LIST_LENGTH];
  uint32 _statsList[ETH_ETHER_STATS_LIST_LENGTH];
};

// Reports errors for the driver as a whole, with the controller named inside the record, and
// leaves frames, modes and counters to the controller device.
class EthDevice : public VirtualDevice {
 public:
  EthDevice();
  ~EthDevice() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId);
  void RaiseDemError(Dem_EventIdType EventId, Dem_EventStatusType EventStatus, uint8 ctrlId);
  // The controller device of a configuration position, or null.
  EthControllerDevice* Controller(uint32 index) const { return index == 0u ? _Controller : nullptr; }
  // No driver raises a real interrupt.
  void RaiseIsr() {}

  woboErrType DetEvent(woboEvent& event);
  woboErrType DemEvent(woboEvent& event);

 private:
  DetEventType _det{};
  DemEventType _dem{};
  // Null until set, and Controller() returns it for index 0 only, so callers must be ready for
  // null.
  EthControllerDevice* _Controller = nullptr;
};

// The process's Ethernet driver device.
extern EthDevice Eth;

// The bridge the driver reaches the devices through (index: configuration
// position).
void Eth_RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId);
void Eth_Device_UpdateDem(Dem_EventIdType EventId, Dem_EventStatusType EventStatus, uint8 ctrlId);
void Eth_RaiseInterrupt(void);
// From here on the functions take a configuration position. Controller() gives null for any
// position but 0, so the result needs a test before a Raise method is called on it.
void Eth_RaiseModeEvent(uint32 index, Eth_ModeType mode);
void Eth_RaiseStateEvent(uint32 index, Eth_StateType state);
void Eth_RaiseHwStateEvent(uint32 index, Eth_HardwareStateType hwState);
void Eth_RaiseTxEvent(uint32 index, const Eth_Hwp_Frame* frame, boolean fromAction);
void Eth_RaiseRxEvent(uint32 index, const Eth_Hwp_Frame* frame, boolean fromAction);
void Eth_RaiseFrameWriteEvent(uint32 index, const Eth_Hwp_Frame* frame, BufReq_ReturnType bufStatus, uint8 bufIdx);
void Eth_RaisePhysicalAddressEvent(uint32 index, const uint8* physAddrPtr);
void Eth_RaiseFilterListEvent(uint32 index, const uint8* filterList);
void Eth_RaiseFrameErrorEvent(uint32 index, Eth_FrameErrorType frameError);
// countValues gives the number of entries in the list; the controller's record has room for 14.
void Eth_RaiseFrameDropCountEvent(uint32 index, const uint32* dropCountList, uint8 countValues);
void Eth_RaiseEtherStatsEvent(uint32 index, const uint32* statsList);
