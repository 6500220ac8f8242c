// The diagnostic test clients of the test engine: FiM (client 10), Dem
// (client 4) with its event-state checks, Dlt (client 13) and the Dcm
// client's request runnable (client 5) with the waitpoints of identifiers
// FE55 and FE56. The Dcm client's data and routine services are in
// kvo_SBTLwiRte_Dcm_Services.cpp.
//
// Each request runnable reads pocket bytes 0 to 8 only and writes only its
// 16-byte response: byte 0 the error flag (the client status), bytes 1 to 7
// the data of the sub-command.
#include "Dem.h"
#include "Dlt.h"
#include "FiM.h"
#include "Rte_ClientServer.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "SBTLwiRte_Clients.h"
#include "TestLayer.h"
#include "vecu_ByteOrder.h"

extern "C" {
// Each client has its own status, handed to SBTLwiRte_ClientAnswer() together with its response
// writer and serve function.
uint8 Rte_Irv_kvo_SBTLwiRte_FiM_Client_EIRV_FiM_Client_Status = 1u;
uint8 Rte_Irv_kvo_SBTLwiRte_Dem_Client_EIRV_Dem_Client_Status = 1u;
uint8 Rte_Irv_kvo_SBTLwiRte_Dlt_Client_EIRV_Dlt_Client_Status = 1u;
uint8 Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Status = 1u;
// Start value of the Dlt test bytes. DltServe() puts it back to 1 with each message.
uint8 luc_old_value = 1u;
}

namespace {

// Pass is 0 here, the reverse of the bool that the serve functions return, so ServeDem() compares
// with kPass instead of returning a check's result directly.
constexpr uint8 kPass = 0u;
constexpr uint8 kFail = 1u;
constexpr Dem_DTCFormatType kUdsFormat = 1u;

// The serve functions share one signature: the sub-command, its parameters and the response data.
// False stands for an unknown sub-command, a selector out of range or a failed call.
bool ServeFiM(uint8 sub, const uint8* p, uint8* r) {
  switch (sub) {
    case 5u:
      // Selectors 6 to 9 become function ids 3 to 6. The range test keeps other ids from reaching
      // FiM.
      if (p[0] >= 6u && p[0] <= 9u) {
        boolean permission = FALSE;
        const Std_ReturnType result = FiM_GetFunctionPermission(static_cast<FiM_FunctionIdType>(p[0] - 3u), &permission);
        r[0] = permission;
        return result == E_OK;
      }
      return false;
    case 10u:
      // Selector 11 stands for cycle 1 and selector 12 for cycle 0; p[1] is passed on as the
      // state.
      if (p[0] == 11u || p[0] == 12u) {
        const uint8 cycle = (p[0] == 11u) ? 1u : 0u;
        return Dem_SetOperationCycleState(cycle, p[1]) == E_OK;
      }
      return false;
    case 14u:
      // Selectors 1 to 4 become events 15 to 18.
      if (p[0] >= 1u && p[0] <= 4u) {
        return Dem_SetEventStatus(static_cast<Dem_EventIdType>(14u + p[0]), p[1]) == E_OK;
      }
      return false;
    default:
      return false;
  }
}

bool ServeDem(uint8 sub, const uint8* p, uint8*) {
  switch (sub) {
    case 9u:
      // All four selectors act on the same operation cycle, 1.
      if (p[0] >= 10u && p[0] <= 13u) {
        return Dem_SetOperationCycleState(1u, p[1]) == E_OK;
      }
      return false;
    case 14u: {
      // The event ids have a gap, so a table maps them: selector 11 gives event 12. The range test
      // below also keeps the index inside the table.
      static constexpr Dem_EventIdType kEvents[] = {10u, 12u, 13u, 14u};
      if (p[0] >= 10u && p[0] <= 13u) {
        return Dem_SetEventStatus(kEvents[p[0] - 10u], p[1]) == E_OK;
      }
      return false;
    }
    case 15u:
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Passed_Events(p[0], vecu::ReadBe24(&p[1])) == kPass;
    case 16u:
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed(p[0], p[1]) == kPass;
    case 17u:
      // The cast lets a tester expect a negative counter: byte 0x81 means -127.
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Fault_Detection_Counter(p[0], static_cast<sint8>(p[1])) == kPass;
    case 18u:
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Event_Failed_Status(p[0], p[1]) == kPass;
    case 19u:
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Failed_Event(p[0]) == kPass;
    case 20u:
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Event_Passed_After_Failed(p[0], vecu::ReadBe24(&p[1])) == kPass;
    case 21u:
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Event_Reset(p[0], vecu::ReadBe24(&p[1])) == kPass;
    default:
      return false;
  }
}

// Selectors of the passed-events and failed-events checks (10: event 10,
// 11: event 12) and of the other checks (12: event 13, 13: event 14); 0 for
// any other selector.
Dem_EventIdType FirstPairEvent(uint8 selector) {
  // Callers must test for 0 before they use the result as an event id.
  return (selector == 10u) ? 10u : (selector == 11u) ? 12u : 0u;
}
Dem_EventIdType SecondPairEvent(uint8 selector) {
  return (selector == 12u) ? 13u : (selector == 13u) ? 14u : 0u;
}

// The status, failed and tested reads that most checks share.
struct EventState {
  // Starts true and can only fall to false, so one failed step decides the verdict however the
  // later ones end.
  bool ok = true;
  Dem_UdsStatusByteType status = 0u;
  boolean failed = FALSE;
  boolean tested = FALSE;
};
// The result is an argument, so the Dem call has already been made even if an earlier step failed;
// only its outcome is folded in.
void Note(EventState& s, Std_ReturnType result) { s.ok = s.ok && result == E_OK; }
void ReadState(Dem_EventIdType event, EventState& s) {
  Note(s, Dem_GetEventStatus(event, &s.status));
  Note(s, Dem_GetEventFailed(event, &s.failed));
  Note(s, Dem_GetEventTested(event, &s.tested));
}
// A wrong DTC only clears ok; the check's remaining Dem calls, resets included, still take place.
void CheckDtc(Dem_EventIdType event, uint32 expected, EventState& s) {
  uint32 dtc = 0u;
  Note(s, Dem_GetDTCOfEvent(event, kUdsFormat, &dtc));
  s.ok = s.ok && dtc == expected;
}
uint8 Verdict(bool pass) { return pass ? kPass : kFail; }

bool DltServe(uint8 sub, const uint8* p, uint8*) {
  if (sub != 2u) {
    return false;
  }
  // The pocket comes from a tester: at most 20 log bytes.
  constexpr uint8 kMaxLogBytes = 20u;
  // A requested count of 200 becomes 20. This limit protects the array below and is also the
  // length sent.
  const uint8 count = (p[1] > kMaxLogBytes) ? kMaxLogBytes : p[1];
  uint8 bytes[kMaxLogBytes] = {};
  uint8 value = luc_old_value;
  for (uint8 i = 0u; i < count; ++i) {
    // With a start value of 1, p[0] = 3 and a count of 4, the bytes are 4, 7, 10 and 13. The cast
    // wraps the sum at 256.
    value = static_cast<uint8>(value + p[0]);
    bytes[i] = value;
  }
  luc_old_value = 1u;
  const Dlt_MessageLogInfoType info = {1u, 2u, 7u, {1u, 0u, 0u, 0u}, {1u, 0u, 0u, 0u}};
  return Dlt_SendLogMessage(0x1000u, &info, bytes, count) == DLT_E_OK;
}

bool ServeDcm(uint8 sub, const uint8*, uint8* r) {
  if (sub != 1u) {
    return false;
  }
  // The trace must be copied out before it is overwritten. A second query with no FE33 check or
  // read in between then answers 0xFF.
  r[0] = Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read;
  Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read = 0xFFu;
  return true;
}

}  // namespace

extern "C" {

void RE_kvo_SBTLwiRte_FiM_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_FiM_Client_EIRV_FiM_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_FiM_Client_PP_FiM_Client_Resp_User_Resp, ServeFiM);
}

void RE_kvo_SBTLwiRte_Dem_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_Dem_Client_EIRV_Dem_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_Dem_Client_PP_Dem_Client_Resp_User_Resp, ServeDem);
}

void RE_kvo_SBTLwiRte_Dlt_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_Dlt_Client_EIRV_Dlt_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_Dlt_Client_PP_Dlt_Client_Resp_User_Resp, DltServe);
}

void RE_kvo_SBTLwiRte_Dcm_Client_support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_Dcm_Client_PP_Dcm_Client_Resp_User_Resp, ServeDcm);
}

// Identifiers FE55 and FE56 read back what was written, XOR 01 02 03 04.
void RE_SBTLwiRte_Dcm_DcmDspData_FE55_Waitpoint(void) { Rte_Rx_000048_Data = Rte_Rx_000036_Data ^ 0x01020304u; }
// A written 0 reads back as 0x01020304; applying the same XOR again gives the written value.
void RE_SBTLwiRte_Dcm_DcmDspData_FE56_Waitpoint(void) { Rte_Rx_000049_Data = Rte_Rx_000037_Data ^ 0x01020304u; }

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Passed_Events(uint8 selector, uint32 dtc) {
  const Dem_EventIdType event = FirstPairEvent(selector);
  if (event == 0u) {
    return kFail;
  }
  EventState s;
  CheckDtc(event, dtc, s);
  // The reset must come before ReadState(), because the verdict is about the state it leaves. This
  // check therefore changes the event.
  Note(s, Dem_ResetEventStatus(event));
  ReadState(event, s);
  // In the UDS status byte, bits 4 and 6 say that the test is not completed since the last clear
  // and in this cycle. Status 0x50 passes, 0x40 does not.
  return Verdict(s.ok && (s.status & 0x50u) == 0x50u && !s.failed && !s.tested);
}

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed_Part_1(uint8 selector) {
  const Dem_EventIdType event = FirstPairEvent(selector);
  if (event == 0u) {
    return kFail;
  }
  EventState s;
  ReadState(event, s);
  // The state is read first, since starting a cycle changes it. The new cycle is what part 2 looks
  // at, so the parts run in the order 1, 2, 3.
  Note(s, Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_START));
  // 0x2F has the failed, failed this cycle, pending, confirmed and failed since clear bits set.
  // The comparison is exact, so 0xAF fails.
  return Verdict(s.ok && s.status == 0x2Fu && s.failed && s.tested);
}

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed_Part_2(uint8 selector) {
  if (selector != 10u) {
    return kFail;
  }
  EventState s;
  ReadState(10u, s);
  // The verdict below uses the values read before this reset; its effect is what part 3 checks.
  Note(s, Dem_ResetEventStatus(10u));
  // Bit 6 must be set and bit 1 clear: still failed, but not yet tested in the new cycle. 0x6D
  // passes, 0x2F does not.
  return Verdict(s.ok && s.failed && !s.tested && (s.status & 0x42u) == 0x40u);
}

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed_Part_3(uint8 selector) {
  if (selector != 10u) {
    return kFail;
  }
  EventState s;
  ReadState(10u, s);
  return Verdict(s.ok && !s.failed && !s.tested && (s.status & 0x01u) == 0u);
}

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed(uint8 selector, uint8 part) {
  switch (part) {
    case 1u:
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed_Part_1(selector);
    case 2u:
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed_Part_2(selector);
    case 3u:
      return RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed_Part_3(selector);
    default:
      return kFail;
  }
}

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Fault_Detection_Counter(uint8 selector, sint8 expected) {
  const Dem_EventIdType event = SecondPairEvent(selector);
  if (event == 0u) {
    return kFail;
  }
  sint8 counter = 0;
  const Std_ReturnType result = Dem_GetFaultDetectionCounter(event, &counter);
  return Verdict(result == E_OK && counter == expected);
}

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Event_Failed_Status(uint8 selector, uint8 expected) {
  const Dem_EventIdType event = SecondPairEvent(selector);
  if (event == 0u) {
    return kFail;
  }
  boolean failed = FALSE;
  const Std_ReturnType result = Dem_GetEventFailed(event, &failed);
  // The comparison is numeric, so the tester must send the value of TRUE or FALSE, not just any
  // non-zero byte.
  return Verdict(result == E_OK && failed == expected);
}

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Failed_Event(uint8 selector) {
  const Dem_EventIdType event = SecondPairEvent(selector);
  if (event == 0u) {
    return kFail;
  }
  EventState s;
  ReadState(event, s);
  // Expects the same state as part 1 of the failed-events check, but starts no cycle, so it can be
  // repeated.
  return Verdict(s.ok && s.status == 0x2Fu && s.failed && s.tested);
}

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Event_Passed_After_Failed(uint8 selector, uint32 dtc) {
  const Dem_EventIdType event = SecondPairEvent(selector);
  if (event == 0u) {
    return kFail;
  }
  EventState s;
  CheckDtc(event, dtc, s);
  ReadState(event, s);
  // 0x2E is 0x2F without bit 0: the test passes now, while the bits recording the earlier failure
  // remain.
  return Verdict(s.ok && s.status == 0x2Eu && !s.failed && s.tested);
}

uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Event_Reset(uint8 selector, uint32 dtc) {
  const Dem_EventIdType event = SecondPairEvent(selector);
  if (event == 0u) {
    return kFail;
  }
  EventState s;
  CheckDtc(event, dtc, s);
  Note(s, Dem_GetEventStatus(event, &s.status));
  sint8 counter = 0;
  Note(s, Dem_GetFaultDetectionCounter(event, &counter));
  // The mask 0xAF leaves out bits 4 and 6, the not-completed bits. Status 0x50 passes and 0x51
  // fails. The reset itself must have been made before, as this check only reads.
  return Verdict(s.ok && (s.status & 0xAFu) == 0u && counter == 0);
}

}  // extern "C"
