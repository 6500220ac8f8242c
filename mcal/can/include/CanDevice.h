// The CAN driver published to tools: the driver device "Can" and one child
// device per configured controller. Tools watch the driver state, its
// development errors and every write, transmission and reception, and drive
// the controllers: drop or inject writes, inject received frames, force
// bus-off and wake-up, request mode changes.
//
// Threads: actions and polls arrive on the library's tool thread; the Write
// record is filled on the application thread (or the tool thread for an
// injected write), the Tx and Rx records on the CAN worker (or the tool
// thread for an injected reception). Every record is filled and copied
// into an event payload under VECUAutoLock.
#pragma once

#include "CanDevice_Cfg.h"
#include "Can_Hw.h"
#include "Mcal_Device.h"

// Values of a controller's "State" event.
typedef uint8 Can_EventState;
#define CAN_EVENTSTATE_UNINIT 0u
#define CAN_EVENTSTATE_STOPPED 1u
#define CAN_EVENTSTATE_STARTED 2u
#define CAN_EVENTSTATE_SLEEP 3u

// Result of a write that the "DropWrites" setting kept from the controller.
#define CAN_WRITE_DROPPED 3u


#pragma pack(push, 1)
struct WriteEventType {
  uint32 _source;
  uint32 _result;
  uint32 _hth;
  uint32 _txpduid;
  uint32 _id;
  uint32 _length;
  uint8 _data[8];
};
struct TxEventType {
  uint32 _source;
  uint32 _hth;
  uint32 _txpduid;
  uint32 _id;
  uint32 _length;
  uint8 _data[8];
};
struct RxEventType {
  uint32 _source;
  uint32 _hrh;
  uint32 _id;
  uint32 _length;
  uint8 _data[8];
};
struct StatusEventType {
  uint32 state;
  char name[1024];
};
struct WriteActionType {
  uint32 txconfirmation;
  uint32 hth;
  uint32 txpduid;
  uint32 id;
  uint32 length;
  uint8 data[8];
};
struct RxActionType {
  uint32 hrh;
  uint32 id;
  uint32 length;
  uint8 data[8];
};
struct VECU_RxActionType {
  uint32 id;
  uint8 length;
  uint8 data[8];
  uint8 wait;  // "ReceiveCanFrame": non-zero, the frame waits for its receive object
  uint8 unused[2];
};
#pragma pack(pop)
static_assert(sizeof(WriteEventType) == 32 && sizeof(TxEventType) == 28 && sizeof(RxEventType) == 24);
static_assert(sizeof(WriteActionType) == 28 && sizeof(RxActionType) == 20 && sizeof(VECU_RxActionType) == 16);

class CanControllerDevice : public Mcal_ChildDevice {
 public:
  CanControllerDevice(const Can_DeviceControllerConfig& config, woboDevID parent);

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void RaiseState(Can_EventState state, const char* hardwareName);
  void RaiseWrite(boolean fromAction, Can_ReturnType result, Can_HwHandleType hth, const Can_Hwp_Frame* frame);
  void RaiseTx(Can_HwHandleType handle, const Can_Hwp_Frame* frame);
  void RaiseRx(Can_HwHandleType handle, const Can_Hwp_Frame* frame);
  // The driver set the controller's bit rate (kbit/s).
  void RaiseBaudrate(uint16 kbps);

  // Events.
  woboErrType StateEvent(woboEvent& event);
  woboErrType WriteEvent(woboEvent& event);
  woboErrType TxEvent(woboEvent& event);
  woboErrType RxEvent(woboEvent& event);
  woboErrType BusFrameEvent(woboEvent& event);
  woboErrType BaudrateEvent(woboEvent& event);
  woboErrType LostFramesEvent(woboEvent& event);

  // Actions.
  woboErrType DropWrites(const woboAction& action);
  woboErrType DropReceives(const woboAction& action);
  woboErrType InjectWrite(const woboAction& action);
  woboErrType InjectRx(const woboAction& action);
  woboErrType ReceiveCanFrame(const woboAction& action);
  woboErrType ForceBusOff(const woboAction& action);
  woboErrType ForceWakeup(const woboAction& action);
  woboErrType InjectState(const woboAction& action);
  woboErrType ReceiveBusFrame(const woboAction& action);

  // After a read pass of the driver: each receive object it emptied takes
  // the first bus frame that waits for it.
  void TakeWaitingFrames();

  // Bus frames ("ReceiveBusFrame", "ReceiveCanFrame" with its wait byte)
  // that may wait for one receive object to be read: each object has a
  // queue of its own (CanDevice_Cfg.h gives the bound and why).
  static constexpr unsigned kMaxWaitingPerObject = CAN_DEVICE_WAITING_PER_OBJECT;
  static constexpr unsigned kMaxQueuedObjects = CAN_DEVICE_MAX_RX_OBJECTS;
  static constexpr unsigned kMaxTrackedHandles = 256;
  static_assert(kMaxWaitingPerObject <= 0xFFFFu, "a queue's head and count are 16 bits");

 private:
  // Under VECUAutoLock: a bus frame into the controller, waiting in the
  // queue of each of its receive objects that holds a frame unread or
  // frames waiting already.
  woboErrType ReceiveWaiting(const VECU_RxActionType& frame);
  void Enqueue(unsigned object, Can_HwHandleType handle, const VECU_RxActionType& frame);

  uint8 _id;
  uint8 _index;
  // Per receive object (by its position in the controller's configuration,
  // below _objects): its waiting bus frames, in the order they came, from
  // _waitHead on, in its kMaxWaitingPerObject frames of _waiting; its handle.
  Can_WaitingFrame* _waiting;
  unsigned _objects;
  uint16 _waitHead[kMaxQueuedObjects]{};
  uint16 _waitCount[kMaxQueuedObjects]{};
  Can_HwHandleType _waitHandle[kMaxQueuedObjects]{};
  unsigned _waitTotal = 0;
  // Bus frames a receive object lost: dropped past its bound, or, for an
  // object without a queue, found its mailbox full ("LostFrames" event).
  uint32 _lostFrames = 0;
  WriteEventType _write{};
  TxEventType _tx{};
  RxEventType _rx{};
  VECU_RxActionType _bus{};
  StatusEventType _status{};
  uint32 _baudrate = 0;  // kbit/s; 0 until the driver sets it
};

class CanDevice : public VirtualDevice {
 public:
  CanDevice();
  ~CanDevice() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void ReportDETError(uint8 instanceId, uint8 apiId, uint8 errorId);
  void RaiseCanState(Can_DriverStatus state);
  // The controller device of a controller index, or null.
  CanControllerDevice* Controller(uint32 index) const;
  // No driver raises a real interrupt.
  void RaiseIsr() {}

  woboErrType DetEvent(woboEvent& event);
  woboErrType StateEvent(woboEvent& event);

  static constexpr unsigned kMaxControllers = 16;

 private:
  uint32 _det_instance = 0;
  uint32 _det_api = 0;
  uint32 _det_error = 0;
  uint8 _can_state = 0;
  CanControllerDevice* _Controller[kMaxControllers] = {};
};

// The process's CAN driver device.
extern CanDevice Can;

// The bridge the driver raises its events through (index: controller index).
void Can_ReportDETError(uint8 instanceId, uint8 apiId, uint8 errorId);
void Can_RaiseCanState(Can_DriverStatus state);
void Can_RaiseStateEvent(uint32 index, Can_EventState state, const char* hardwarename);
void Can_RaiseWriteEvent(uint32 index, boolean fromAction, Can_ReturnType result, Can_HwHandleType Hth,
                         const Can_Hwp_Frame* frame);
void Can_RaiseTxEvent(uint32 index, Can_HwHandleType handle, const Can_Hwp_Frame* frame);
void Can_RaiseRxEvent(uint32 index, Can_HwHandleType handle, const Can_Hwp_Frame* frame);
void Can_RaiseBaudrateEvent(uint32 index, uint16 kbps);
void Can_RaiseInterrupt(void);
// After each read pass of the driver (Can_MainFunction_Read_helper).
void Can_RaiseReadPassDone(void);
