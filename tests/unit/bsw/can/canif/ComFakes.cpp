/*
 * Replaces the modules around the CAN interface and the router with recording fakes. Calls are
 * appended to one shared log in the order they happen, while reported errors go to a list of their
 * own, so a test can check who was called, with what and in which order. Where a fake consults the
 * forced results, it looks up its own function name and otherwise reports success. All this state
 * is global and unguarded, so tests run one at a time and call Reset before a new phase, then set
 * results or the trigger frame.
 */
#include "ComFakes.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Can.h"
#include "CanSM.h"
#include "CanTSyn.h"
#include "CanTp.h"
#include "CanTrcv.h"
#include "Com.h"
#include "ComScl_Appl.h"
#include "Dcm.h"
#include "Det.h"
#include "DoIP.h"
#include "Dlt.h"
#include "FrIf.h"
#include "FrNm.h"
#include "FrTp.h"
#include "IpduM.h"
#include "J1939Dcm.h"
#include "J1939Nm.h"
#include "J1939Rm.h"
#include "J1939Tp.h"
#include "LdCom.h"
#include "LinIf.h"
#include "Os.h"
#include "SoAd.h"
#include "TestLayer.h"
#include "Xcp.h"

namespace comfake {
namespace {

std::vector<Call> g_calls;
// Kept apart from the calls so that Names() stays empty when the code under test only reports an
// error.
std::vector<Det> g_dets;
// Keyed by the exact function name. An absent entry means the fake's normal result, so a misspelt
// name has no effect and raises no error.
std::map<std::string, uint32_t> g_results;
// Reset assigns the same bytes again. Change both places together, or code that runs before the
// first Reset sees a different frame from code that runs after it.
std::vector<uint8_t> g_trigger{0x02, 0x10, 0x01, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
// Suspend adds one and resume takes one away, so 0 means balanced and a negative value means a
// resume without its suspend. The lock calls do not appear in the log.
int g_depth = 0;

// Uses find and not operator[], which would insert a 0 for every name asked about and turn the
// default into a forced result. The value is untyped; each fake casts it to its own return type.
uint32_t ResultOf(const char* fn, uint32_t otherwise) {
  auto it = g_results.find(fn);
  return it == g_results.end() ? otherwise : it->second;
}

void Record(const char* fn, uint32_t id, uint32_t arg, const uint8_t* data, uint32_t len, const void* ptr) {
  Call c;
  c.fn = fn;
  c.id = id;
  c.arg = arg;
  c.len = len;
  c.ptr = ptr;
  // The bytes are copied during the call because the caller may reuse its buffer afterwards. With
  // null data the length is still logged, so a record can show len 8 and no data.
  if (data != nullptr) c.data.assign(data, data + len);
  g_calls.push_back(std::move(c));
}

// A null info is logged as length 0 with no data. The address of the info structure goes into ptr
// and that of its payload into sdu; both are for comparison only, since the memory may be gone
// when the test looks.
void RecordPdu(const char* fn, uint32_t id, uint32_t arg, const PduInfoType* info) {
  Record(fn, id, arg, info != nullptr ? info->SduDataPtr : nullptr, info != nullptr ? info->SduLength : 0u,
         info);
  // Changes the record that was just appended, so nothing may be logged between the two
  // statements.
  g_calls.back().sdu = info != nullptr ? info->SduDataPtr : nullptr;
}

}  // namespace

// Lets a fake defined elsewhere write to the same log, so its calls keep their place in the common
// order.
void RecordExternal(const char* fn, uint32_t id, const PduInfoType* info) { RecordPdu(fn, id, 0u, info); }

// Also drops forced results and the trigger frame, so SetResult and SetTriggerFrame must come
// after it. The lock depth returns to 0 as well; a test that checks for balance has to read it
// first.
void Reset() {
  g_calls.clear();
  g_dets.clear();
  g_results.clear();
  g_trigger = {0x02, 0x10, 0x01, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  g_depth = 0;
}
// Returns the live log, not a copy. A reference to one of its entries becomes invalid on Reset and
// may do so as soon as another call is recorded.
const std::vector<Call>& Calls() { return g_calls; }
// Returns copies, which stay valid after Reset. Positions count only calls of this function; use
// Names() to check the order between different functions.
std::vector<Call> CallsOf(const std::string& fn) {
  std::vector<Call> out;
  std::copy_if(g_calls.begin(), g_calls.end(), std::back_inserter(out), [&](const Call& c) { return c.fn == fn; });
  return out;
}
std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (const Call& c : g_calls) out.push_back(c.fn);
  return out;
}
std::vector<Det> Dets() { return g_dets; }
// The result stays in force for every later call of that function until Reset. It reaches only
// fakes that ask ResultOf: the two baud rate functions, for example, return E_OK regardless.
void SetResult(const std::string& fn, uint32_t result) { g_results[fn] = result; }
void SetTriggerFrame(const std::vector<uint8_t>& frame) { g_trigger = frame; }
int LockDepth() { return g_depth; }

}  // namespace comfake

using namespace comfake;

// The macro turns the function name into the logged text, so the two cannot drift apart and tests
// can search for the name they see in the code.
#define FAKE_RX(fn)                                        \
  void fn(PduIdType id, const PduInfoType* info) { RecordPdu(#fn, id, 0u, info); }
#define FAKE_TXCONF(fn) \
  void fn(PduIdType id) { Record(#fn, id, 0u, nullptr, 0u, nullptr); }
#define FAKE_TRANSMIT(fn)                                          \
  Std_ReturnType fn(PduIdType id, const PduInfoType* info) {       \
    RecordPdu(#fn, id, 0u, info);                                  \
    return static_cast<Std_ReturnType>(ResultOf(#fn, E_OK));       \
  }
#define FAKE_CANCEL(fn)                                        \
  Std_ReturnType fn(PduIdType id) {                            \
    Record(#fn, id, 0u, nullptr, 0u, nullptr);                 \
    return static_cast<Std_ReturnType>(ResultOf(#fn, E_OK));   \
  }
// Nothing is written to the caller's buffer or length, even on success. A test that needs fetched
// data must use a fake that fills it, as CanTp_TriggerTransmit does.
#define FAKE_TRIGGER(fn)                                       \
  Std_ReturnType fn(PduIdType id, PduInfoType* info) {         \
    RecordPdu(#fn, id, 0u, info);                              \
    return static_cast<Std_ReturnType>(ResultOf(#fn, E_OK));   \
  }
// The result is logged as arg. Its type is a parameter because some modules take NotifResultType
// and others Std_ReturnType.
#define FAKE_TP_RESULT(fn, ResultT)                                           \
  void fn(PduIdType id, ResultT result) { Record(#fn, id, result, nullptr, 0u, nullptr); }
// Offers a buffer exactly as large as the announced length: for a message of 20 bytes, *size
// becomes 20. This happens even when a refusal is forced.
#define FAKE_START(fn, InfoT)                                                                  \
  BufReq_ReturnType fn(PduIdType id, InfoT info, PduLengthType len, PduLengthType* size) {     \
    Record(#fn, id, len, nullptr, 0u, info);                                                   \
    if (size != nullptr) *size = len;                                                          \
    return static_cast<BufReq_ReturnType>(ResultOf(#fn, BUFREQ_OK));                           \
  }
// The segment is logged with its bytes, but the remaining buffer size is not updated, so the
// caller goes on with whatever value it had there.
#define FAKE_COPYRX(fn, InfoT)                                                   \
  BufReq_ReturnType fn(PduIdType id, InfoT info, PduLengthType* size) {         \
    RecordPdu(#fn, id, 0u, info);                                                \
    (void)size;                                                                  \
    return static_cast<BufReq_ReturnType>(ResultOf(#fn, BUFREQ_OK));             \
  }
// Here the info describes a buffer to be filled, so only its address is logged and no bytes are
// read from it. The buffer and the available length stay as the caller left them.
#define FAKE_COPYTX(fn, InfoT)                                                                    \
  BufReq_ReturnType fn(PduIdType id, InfoT info, RetryInfoType* retry, PduLengthType* available) { \
    Record(#fn, id, 0u, nullptr, 0u, info);                                                       \
    (void)retry;                                                                                  \
    (void)available;                                                                              \
    return static_cast<BufReq_ReturnType>(ResultOf(#fn, BUFREQ_OK));                              \
  }

extern "C" {

// Tracer and interrupt lock.
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_dets.push_back({ModuleId, InstanceId, ApiId, ErrorId});
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++g_depth; }
void Os_ResumeAllInterrupts(void) { --g_depth; }

// CAN driver and transceiver.
Can_ReturnType Can_Write(Can_HwHandleType Hth, const Can_PduType* PduInfo) {
  // PduInfo must not be null, as it is read without a check. The payload is copied now, so a test
  // can still compare it after the CAN interface has reused its buffer.
  Record("Can_Write", Hth, PduInfo->id, PduInfo->sdu, PduInfo->sdu != nullptr ? PduInfo->length : 0u, PduInfo);
  g_calls.back().len = PduInfo->length;
  // Replaces the logged address by the software handle stored as a pointer value. It may only be
  // cast back to a number, never dereferenced.
  g_calls.back().ptr = reinterpret_cast<const void*>(static_cast<uintptr_t>(PduInfo->swPduHandle));
  return static_cast<Can_ReturnType>(ResultOf("Can_Write", CAN_OK));
}
Can_ReturnType Can_SetControllerMode(uint8 Controller, Can_StateTransitionType Transition) {
  Record("Can_SetControllerMode", Controller, Transition, nullptr, 0u, nullptr);
  return static_cast<Can_ReturnType>(ResultOf("Can_SetControllerMode", CAN_OK));
}
Std_ReturnType Can_CheckBaudrate(uint8 Controller, uint16 Baudrate) {
  Record("Can_CheckBaudrate", Controller, Baudrate, nullptr, 0u, nullptr);
  return E_OK;
}
Std_ReturnType Can_ChangeBaudrate(uint8 Controller, uint16 Baudrate) {
  Record("Can_ChangeBaudrate", Controller, Baudrate, nullptr, 0u, nullptr);
  return E_OK;
}
Std_ReturnType CanTrcv_SetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType OpMode) {
  Record("CanTrcv_SetOpMode", Transceiver, OpMode, nullptr, 0u, nullptr);
  return static_cast<Std_ReturnType>(ResultOf("CanTrcv_SetOpMode", E_OK));
}
Std_ReturnType CanTrcv_GetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType* OpMode) {
  // Only the address of the output is logged and nothing is stored through it, so the caller reads
  // back its own preset value despite the E_OK.
  Record("CanTrcv_GetOpMode", Transceiver, 0u, nullptr, 0u, OpMode);
  return E_OK;
}
Std_ReturnType CanTrcv_GetBusWuReason(uint8 Transceiver, CanTrcv_TrcvWakeupReasonType* reason) {
  Record("CanTrcv_GetBusWuReason", Transceiver, 0u, nullptr, 0u, reason);
  return E_OK;
}
Std_ReturnType CanTrcv_SetWakeupMode(uint8 Transceiver, CanTrcv_TrcvWakeupModeType mode) {
  Record("CanTrcv_SetWakeupMode", Transceiver, mode, nullptr, 0u, nullptr);
  return E_OK;
}
Std_ReturnType CanTrcv_CheckWakeup(uint8 Transceiver) {
  Record("CanTrcv_CheckWakeup", Transceiver, 0u, nullptr, 0u, nullptr);
  return static_cast<Std_ReturnType>(ResultOf("CanTrcv_CheckWakeup", E_OK));
}

// State manager and signal layer.
void CanSM_ControllerBusOff(uint8 c) { Record("CanSM_ControllerBusOff", c, 0u, nullptr, 0u, nullptr); }
void CanSM_ControllerModeIndication(uint8 c, CanIf_ControllerModeType m) {
  Record("CanSM_ControllerModeIndication", c, m, nullptr, 0u, nullptr);
}
void CanSM_TransceiverModeIndication(uint8 t, CanTrcv_TrcvModeType m) {
  Record("CanSM_TransceiverModeIndication", t, m, nullptr, 0u, nullptr);
}
// The received length is logged as arg, which lets a test check that the callback saw the short
// length of the frame.
uint8 ComScl_Appl_DlcErrorNotification(PduIdType CanRxPduId, uint8 CanDlc) {
  Record("ComScl_Appl_DlcErrorNotification", CanRxPduId, CanDlc, nullptr, 0u, nullptr);
  return 1u;
}

// Users of the CAN interface.
FAKE_RX(CanTp_RxIndication)
FAKE_TXCONF(CanTp_TxConfirmation)
Std_ReturnType CanTp_TriggerTransmit(PduIdType id, PduInfoType* info) {
  // The length is read before it is overwritten below, so arg records the room the caller offered.
  // No bytes are logged because the buffer is still empty at this point.
  Record("CanTp_TriggerTransmit", id, info->SduLength, nullptr, 0u, info);
  const Std_ReturnType r = static_cast<Std_ReturnType>(ResultOf("CanTp_TriggerTransmit", E_OK));
  // A forced refusal leaves both the buffer and the length untouched.
  if (r == E_OK) {
    // The copy must come before the length is replaced, because it is limited by the offered room:
    // a 4-byte frame offered 8 bytes copies 4, and SduLength then drops from 8 to 4.
    std::memcpy(info->SduDataPtr, g_trigger.data(), std::min<size_t>(g_trigger.size(), info->SduLength));
    info->SduLength = static_cast<PduLengthType>(g_trigger.size());
  }
  return r;
}
FAKE_TRANSMIT(CanTp_Transmit)
FAKE_CANCEL(CanTp_CancelTransmit)
FAKE_RX(CanTSyn_RxIndication)
FAKE_TXCONF(CanTSyn_TxConfirmation)
FAKE_RX(Xcp_CanIfRxIndication)
FAKE_TXCONF(Xcp_CanIfTxConfirmation)
FAKE_RX(J1939Tp_RxIndication)
FAKE_TXCONF(J1939Tp_TxConfirmation)
FAKE_RX(J1939Nm_RxIndication)
FAKE_TXCONF(J1939Nm_TxConfirmation)

// Upper modules of the router.
FAKE_RX(Com_RxIndication)
FAKE_TXCONF(Com_TxConfirmation)
FAKE_TRIGGER(Com_TriggerTransmit)
FAKE_RX(IpduM_RxIndication)
FAKE_TXCONF(IpduM_TxConfirmation)
FAKE_RX(J1939Rm_RxIndication)
FAKE_TXCONF(J1939Rm_TxConfirmation)
#ifndef COMFAKES_REAL_LDCOM  // a test of the real module links it instead
FAKE_RX(LdCom_RxIndication)
FAKE_TXCONF(LdCom_TxConfirmation)
FAKE_TRIGGER(LdCom_TriggerTransmit)
#endif
FAKE_RX(kvo_SBTLwoRte_CanStack_RxIndication)
FAKE_TXCONF(kvo_SBTLwoRte_CanStack_TxConfirmation)
FAKE_START(CDDtoLinTP_StartOfReception, PduInfoType*)
FAKE_COPYRX(CDDtoLinTP_CopyRxData, PduInfoType*)
FAKE_TP_RESULT(CDDtoLinTP_RxIndication, NotifResultType)
FAKE_COPYTX(CDDtoLinTP_CopyTxData, PduInfoType*)
FAKE_TP_RESULT(CDDtoLinTP_TxConfirmation, NotifResultType)
FAKE_START(Dcm_StartOfReception, const PduInfoType*)
FAKE_COPYRX(Dcm_CopyRxData, const PduInfoType*)
FAKE_TP_RESULT(Dcm_TpRxIndication, Std_ReturnType)
FAKE_COPYTX(Dcm_CopyTxData, PduInfoType*)
FAKE_TP_RESULT(Dcm_TpTxConfirmation, Std_ReturnType)
FAKE_RX(Dlt_RxIndication)
FAKE_COPYTX(Dlt_CopyTxData, const PduInfoType*)
FAKE_TP_RESULT(Dlt_TxConfirmation, Std_ReturnType)
FAKE_START(J1939Dcm_StartOfReception, PduInfoType*)
FAKE_COPYRX(J1939Dcm_CopyRxData, PduInfoType*)
FAKE_TP_RESULT(J1939Dcm_TpRxIndication, Std_ReturnType)
#ifndef COMFAKES_REAL_LDCOM
FAKE_START(LdCom_StartOfReception, PduInfoType*)
FAKE_COPYRX(LdCom_CopyRxData, PduInfoType*)
FAKE_TP_RESULT(LdCom_TpRxIndication, Std_ReturnType)
FAKE_COPYTX(LdCom_CopyTxData, PduInfoType*)
FAKE_TP_RESULT(LdCom_TpTxConfirmation, Std_ReturnType)
#endif

// Lower modules of the router.
FAKE_TRANSMIT(DoIP_TpTransmit)
FAKE_TRANSMIT(FrIf_Transmit)
FAKE_TRANSMIT(FrNm_Transmit)
FAKE_TRANSMIT(FrTp_Transmit)
FAKE_CANCEL(FrTp_CancelTransmitRequest)
FAKE_TRANSMIT(IpduM_Transmit)
FAKE_TRANSMIT(LinIf_Transmit)
FAKE_TRANSMIT(LinTp_Transmit)
#ifndef COMFAKES_REAL_SOAD  // a test of the real module links it instead
FAKE_TRANSMIT(SoAd_IfTransmit)
#endif

}  // extern "C"
