// The on-board test device: writes and reads the test engine's request
// buffer and its status byte for tools. The engine runs on the application
// thread, so every access takes the global section.
#include "kvo_CObt_Device.h"

#include <algorithm>
#include <cstring>

#include "ToolPayload.h"
#include "vecu_init_order.h"

using toolaccess::Payload;
using toolaccess::PayloadOf;

kvo_CObt_Device::kvo_CObt_Device(const char* name) { RegisterAs(name); }

kvo_CObt_Device::~kvo_CObt_Device() = default;

void kvo_CObt_Device::GetDeviceInfo(OptList& info) {
  info.Add("Type", "kvo_CObt_Device");
  info.Add("Description", "Used to Call OBT functions");
  info.Add("Version", "0.0.1");
}

void kvo_CObt_Device::GetDeviceActions(ActionList& actions) {
  AddActionHandler(&kvo_CObt_Device::Set_kvoCObt_RxTxBuffer);
  actions.Add("Set_kvoCObt_RxTxBuffer", "", "").In("BufferValue", "", "%a");
  AddActionHandler(&kvo_CObt_Device::Set_kvoCObt_RxTxBufferStatus);
  actions.Add("Set_kvoCObt_RxTxBufferStatus", "", "").In("Value1", "", "%u:8");
}

void kvo_CObt_Device::GetDeviceEvents(EventList& events) {
  AddEventHandler(&kvo_CObt_Device::Get_kvoCObt_RxTxBuffer);
  events.Add("Get_kvoCObt_RxTxBuffer", "", "").Out("TxRxBuffer", "", "%a");
  AddEventHandler(&kvo_CObt_Device::Get_kvoCObt_RxTxBufferStatus);
  events.Add("Get_kvoCObt_RxTxBufferStatus", "", "").Out("BufferStatus", "", "%u:8");
}

// The request bytes: as many as the action carries, at most the buffer's 23;
// the bytes beyond them keep their values.
woboErrType kvo_CObt_Device::Set_kvoCObt_RxTxBuffer(const woboAction& action) {
  const Payload p = PayloadOf(action);
  const std::size_t n = std::min<std::size_t>(p.len, KVOCOBT_RXTXBUFFER_SIZE);
  VECUAutoLock lock;
  if (n > 0) std::memcpy(kvoCObt_I_RxTxBuffer_au8, p.data, n);
  return WOBO_OK;
}

// The status byte; an action without data leaves it alone.
woboErrType kvo_CObt_Device::Set_kvoCObt_RxTxBufferStatus(const woboAction& action) {
  const Payload p = PayloadOf(action);
  VECUAutoLock lock;
  if (p.len > 0) kvoCObt_I_RxTxBufferStatus_u8 = p.data[0];
  return WOBO_OK;
}

// Always the 23 bytes of the buffer.
woboErrType kvo_CObt_Device::Get_kvoCObt_RxTxBuffer(woboEvent& event) {
  {
    VECUAutoLock lock;
    std::memcpy(snapshot_, kvoCObt_I_RxTxBuffer_au8, sizeof snapshot_);
  }
  PackData(event, snapshot_, static_cast<int>(sizeof snapshot_));
  return WOBO_OK;
}

woboErrType kvo_CObt_Device::Get_kvoCObt_RxTxBufferStatus(woboEvent& event) {
  uint8 status;
  {
    VECUAutoLock lock;
    status = kvoCObt_I_RxTxBufferStatus_u8;
  }
  SetValue(event, status);
  return WOBO_OK;
}

VECU_INIT_ORDER(VECU_INIT_OBT_DEVICE) kvo_CObt_Device kvo_CObt_Device_0("kvo_CObt_Device_0");
