// The device "VECU_VarControl": tools write variables with its actions and
// read them with its events.
#include "ToolPayload.h"
#include "VECU_VarAccess.h"
#include "vecu_init_order.h"

using toolaccess::Payload;
using toolaccess::PayloadOf;

namespace {
constexpr woboErrType kRefused = WOBO_E_NO_HANDLER;
constexpr woboErrType kTooShort = WOBO_E_MALFORMED;
}  // namespace

VECU_VarControl::VECU_VarControl(const char* name) { RegisterAs(name); }

VECU_VarControl::~VECU_VarControl() = default;

void VECU_VarControl::GetDeviceInfo(OptList& info) {
  info.Add("Type", "VECU_VarControl");
  info.Add("Description", "Used to access global variables of the ECU SW");
  info.Add("Version", "0.0.1");
}

void VECU_VarControl::GetDeviceActions(ActionList& actions) {
  AddActionHandler(&VECU_VarControl::SetVariable);
  actions.Add("SetVariable", "", "").In("VarName", "", "%s").In("Value", "", "%s");
  AddActionHandler(&VECU_VarControl::SetArray);
  actions.Add("SetArray", "", "").In("Length", "", "%u:16").In("VarName", "", "%s").In("Value", "", "%s");
}

void VECU_VarControl::GetDeviceEvents(EventList& events) {
  AddEventHandler(&VECU_VarControl::GetVariable);
  events.Add("GetVariable", "", "").Out("Value", "", "%s").In("Name", "", "%s");
  AddEventHandler(&VECU_VarControl::GetArray);
  events.Add("GetArray", "", "").Out("Value", "", "%s").In("Length", "", "%u:16").In("Name", "", "%s");
}

// Name, line feed, value, NUL. A write the registry refuses (unknown name,
// an array, a text without a number) answers 2 and leaves the variable as it
// was; a short payload is still applied and answered with 3.
woboErrType VECU_VarControl::SetVariable(const woboAction& action) {
  VECUAutoLock lock;
  const Payload p = PayloadOf(action);
  const woboErrType result = p.len <= 4 ? kTooShort : WOBO_OK;
  std::string name, value;
  toolaccess::SplitAtLineFeed(p.Text(0), name, value);
  if (VECU_VarAccess::getInstance().setVariable(name, value) != E_OK) return kRefused;
  return result;
}

// Element count (u16), name, line feed, element texts, NUL. Refused as
// SetVariable is, and also for a count of 0 or beyond the array, or too few
// element texts.
woboErrType VECU_VarControl::SetArray(const woboAction& action) {
  VECUAutoLock lock;
  const Payload p = PayloadOf(action);
  const woboErrType result = p.len <= 4 ? kTooShort : WOBO_OK;
  std::string name, value;
  toolaccess::SplitAtLineFeed(p.Text(2), name, value);
  if (VECU_VarAccess::getInstance().setArray(name, value, p.Count()) != E_OK) return kRefused;
  return result;
}

// Request: name, NUL. Answer: the value text without NUL.
woboErrType VECU_VarControl::GetVariable(woboEvent& event) {
  VECUAutoLock lock;
  const Payload p = PayloadOf(event);
  const woboErrType result = p.len < 2 ? kTooShort : WOBO_OK;
  std::string value;
  if (VECU_VarAccess::getInstance().getVariable(p.Text(0), value) != E_OK) return kRefused;
  answer_ = std::move(value);
  PackData(event, answer_.data(), static_cast<int>(answer_.size()));
  return result;
}

// Request: element count (u16), name, NUL. Answer: the element texts and a NUL.
woboErrType VECU_VarControl::GetArray(woboEvent& event) {
  VECUAutoLock lock;
  const Payload p = PayloadOf(event);
  const woboErrType result = p.len <= 2 ? kTooShort : WOBO_OK;
  std::string value;
  if (VECU_VarAccess::getInstance().getArray(p.Text(2), value, p.Count()) != E_OK) return kRefused;
  // The length field holds at most 65535 bytes.
  if (value.size() + 1 > 0xFFFFu) return kRefused;
  answer_ = std::move(value);
  answer_.push_back('\0');
  event.devEventData = reinterpret_cast<woboByte*>(answer_.data());
  event.devEventLen = static_cast<woboDataLen>(answer_.size());
  return result;
}

VECU_INIT_ORDER(VECU_INIT_VAR_ACCESS) VECU_VarControl VECU_VarAccessObj("VECU_VarControl");
