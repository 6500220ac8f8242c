// The on-board test device "kvo_CObt_Device_0": a tool's door to the request
// buffer and the buffer status of the built-in test engine.
#pragma once

#include "Std_Types.h"
#include "VirtualDevice.h"

#define KVOCOBT_RXTXBUFFER_SIZE 23u

extern "C" {
// Owned by the test engine's request dispatcher: it handles the buffer while
// the status is 0xFF (request pending) and sets 0xAA when the response is in.
extern uint8 kvoCObt_I_RxTxBuffer_au8[KVOCOBT_RXTXBUFFER_SIZE];
extern uint8 kvoCObt_I_RxTxBufferStatus_u8;
}

class kvo_CObt_Device : public VirtualDevice {
 public:
  explicit kvo_CObt_Device(const char* name);
  ~kvo_CObt_Device() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  woboErrType Set_kvoCObt_RxTxBuffer(const woboAction& action);
  woboErrType Set_kvoCObt_RxTxBufferStatus(const woboAction& action);
  woboErrType Get_kvoCObt_RxTxBuffer(woboEvent& event);
  woboErrType Get_kvoCObt_RxTxBufferStatus(woboEvent& event);

 private:
  // The buffer as last polled, handed out by reference (valid until the
  // next poll).
  uint8 snapshot_[KVOCOBT_RXTXBUFFER_SIZE] = {};
};

extern kvo_CObt_Device kvo_CObt_Device_0;
