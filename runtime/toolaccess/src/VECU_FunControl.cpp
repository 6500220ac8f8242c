// The device "VECU_FunControl": a poll of "CallFunction" calls a registered
// function and answers its result as text.
#include "ToolPayload.h"
#include "VECU_FunAccess.h"
#include "vecu_init_order.h"

using toolaccess::Payload;
using toolaccess::PayloadOf;

VECU_FunControl::VECU_FunControl(const char* name) { RegisterAs(name); }

VECU_FunControl::~VECU_FunControl() = default;

void VECU_FunControl::GetDeviceInfo(OptList& info) {
  info.Add("Type", "VECU_FunControl");
  info.Add("Description", "Used to access functions of the ECU SW");
  info.Add("Version", "0.0.1");
}

void VECU_FunControl::GetDeviceActions(ActionList&) {}

void VECU_FunControl::GetDeviceEvents(EventList& events) {
  AddEventHandler(&VECU_FunControl::CallFunction);
  events.Add("CallFunction", "", "").Out("ReturnValue", "", "%s").In("FunName", "", "%s").In("Parameters", "", "%s");
}

// Request: name, line feed, comma-separated arguments, NUL. Answer: the
// result text and a NUL. The function runs here, inside the global section.
woboErrType VECU_FunControl::CallFunction(woboEvent& event) {
  VECUAutoLock lock;
  const Payload p = PayloadOf(event);
  const woboErrType result = p.len <= 4 ? WOBO_E_MALFORMED : WOBO_OK;
  std::string name, parameters, value;
  toolaccess::SplitAtLineFeed(p.Text(0), name, parameters);
  if (VECU_FunAccess::getInstance().CallFunction(name, parameters, value) != E_OK) return WOBO_E_NO_HANDLER;
  answer_ = std::move(value);
  answer_.push_back('\0');
  event.devEventData = reinterpret_cast<woboByte*>(answer_.data());
  event.devEventLen = static_cast<woboDataLen>(answer_.size());
  return result;
}

VECU_INIT_ORDER(VECU_INIT_FUN_ACCESS) VECU_FunControl VECU_FunControlObj("VECU_FunControl");
