/*
 * Plays the surroundings of the Dcm in its unit tests, from interrupt locks, error reports and
 * transmission to application callbacks, routines, seeds and keys, I/O control and memory reads. A
 * test sets the answers in `project`, drives the Dcm, then looks at `calls` and `transmits` to see
 * what was asked and in which order. Many fakes first record the call as text and then answer from
 * `project`; some write back into it for the test to read. A few call into the Dcm themselves, so
 * it must cope with being entered again from there. This state is global, so a test that needs a
 * fresh start calls Reset first.
 */
#include "DcmFakes.h"

#include <algorithm>

#include "BswM.h"
#include "ComM.h"
#include "DcmAppl_Did.h"
#include "DcmAppl_Project.h"
#include "Dcm_Control.h"
#include "Dcm_Dddi.h"
#include "Dcm_Lcfg.h"
#include "Det.h"
#include "Os.h"
#include "PduR.h"
#include "Rte_Mode.h"
#include "TestLayer_Dcm.h"

namespace dcmfake {
// Carries data both ways: answers set by the test, and findings of the fakes such as call
// counters, written conditions and the identifiers seen at confirmation.
Project project;
// One text per recorded call, oldest first, as in "Name(1,2)". Tests compare these texts, so a
// change of format or of a recorded name breaks them.
std::vector<std::string> calls;
// Holds id and length only, not the data. A successful cancel takes entries out again, so this is
// not a full history.
std::vector<Transmit> transmits;

// Brings the answers back to the defaults of Project. Rte_ModeCurrent_0 is not part of this and
// keeps its last mode.
void Reset() {
  project = Project{};
  calls.clear();
  transmits.clear();
}
// The swap leaves `calls` empty, so the next Take returns only what was recorded since this one.
std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}
// Compares the whole text, arguments included: "DcmAppl_DcmStartProtocol" alone does not find
// "DcmAppl_DcmStartProtocol(3)". Nothing is removed from the list.
bool Called(const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
namespace {
void Rec(const std::string& name, int a) { calls.push_back(name + "(" + std::to_string(a) + ")"); }
void Rec(const std::string& name) { calls.push_back(name + "()"); }
// Keeps the arguments in the order given, in decimal; an empty list gives "name()".
void RecArgs(const std::string& name, std::initializer_list<int> args) {
  std::string s = name + "(";
  for (int a : args) {
    // The text ends in "(" only before the first argument, later in a digit: {1, 2} grows from
    // "N(" to "N(1" and then "N(1,2".
    s += (s.back() == '(' ? "" : ",") + std::to_string(a);
  }
  calls.push_back(s + ")");
}
}  // namespace
}  // namespace dcmfake

using dcmfake::project;
using dcmfake::Rec;
using dcmfake::RecArgs;

namespace {
// A routine behind the glue: records its inputs, writes the two outputs
// given, and answers as the test set it.
template <typename Out>
Std_ReturnType Routine(const std::string& name, std::initializer_list<int> in, Out* out1, Out* out2, Out v1, Out v2,
                       uint8* nrc) {
  // Recorded before the answer is known, so a repeated call after a pending answer shows up as a
  // further entry.
  RecArgs(name, in);
  // Routines without outputs pass null here. Given outputs are written whatever routineResult
  // says, also when it is an error.
  if (out1 != nullptr) {
    *out1 = v1;
  }
  if (out2 != nullptr) {
    *out2 = v2;
  }
  *nrc = project.routineNrc;
  return project.routineResult;
}
Std_ReturnType BlockRoutine(const std::string& name, const uint8* in, uint8 op, uint16* length, uint8* nrc) {
  // The length is recorded as it comes in, before it is overwritten with the answer. A missing
  // input shows as -1, which no byte can be, so it stays distinct from a first byte of 0.
  RecArgs(name, {in != nullptr ? in[0] : -1, op, *length});
  *length = project.routineBlockLength;
  *nrc = project.routineNrc;
  return project.routineResult;
}
}  // namespace

// Changed only by the SchM switch below, so a mode set by one test is still there for the next in
// the same process.
uint8 Rte_ModeCurrent_0 = 11u;
extern "C" {
Std_ReturnType SchM_Switch_Dcm_DcmCommunicationControl_ComMChannel_CAN1(uint8 mode) {
  Rte_ModeCurrent_0 = mode;
  return E_OK;
}
// Neither lock nor unlock is recorded, so critical sections do not show up when a test compares
// the whole list.
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
// The service id becomes part of the name and the error its argument: service 0x10 with error 3 is
// recorded as "Det16(3)".
Std_ReturnType Det_ReportError(uint16, uint8, uint8 api, uint8 error) {
  Rec("Det" + std::to_string(api), error);
  return E_OK;
}
Std_ReturnType PduR_DcmTransmit(PduIdType id, const PduInfoType* info) {
  // Noted before the answer, so a transmission that project.transmit refuses is in the list as
  // well.
  dcmfake::transmits.push_back({id, info->SduLength});
  return project.transmit;
}
// As the CAN transport does: an accepted cancel ends the transmission and
// confirms it (E_NOT_OK) before it returns; the frame in flight is gone.
Std_ReturnType PduR_DcmCancelTransmit(PduIdType id) {
  Rec("PduR_DcmCancelTransmit", id);
  // A refused cancel leaves the transmission in the list and confirms nothing.
  if (project.cancelTransmit != E_OK) {
    return project.cancelTransmit;
  }
  auto& sent = dcmfake::transmits;
  // Must come before the confirmation: if the Dcm sends again from inside it, the new entry may
  // carry the same id and would be erased too.
  sent.erase(std::remove_if(sent.begin(), sent.end(), [id](const dcmfake::Transmit& t) { return t.pdu == id; }),
             sent.end());
  // The router's id is not the Dcm's own index, so the table is searched backwards from id to
  // index. Every index that maps to the id is confirmed; without a match none is, and the answer
  // is still E_OK.
  for (PduIdType i = 0u; i < DCM_NUM_TX_PDUS; ++i) {
    if (Dcm_DsldTxTable_cast[i] == id) {
      Dcm_TpTxConfirmation(i, E_NOT_OK);
    }
  }
  return E_OK;
}
void ComM_DCM_ActiveDiagnostic(NetworkHandleType n) { Rec("ComM_DCM_ActiveDiagnostic", n); }
void ComM_DCM_InactiveDiagnostic(NetworkHandleType n) { Rec("ComM_DCM_InactiveDiagnostic", n); }
void BswM_Dcm_ApplicationUpdated(void) { Rec("BswM_Dcm_ApplicationUpdated"); }

Std_ReturnType DcmAppl_DcmGetRxPermission(Dcm_ProtocolType, PduIdType, const PduInfoType*, PduLengthType) {
  DcmAppl_DidRequestReceived();  // as the project's does
  return E_OK;
}
void DcmAppl_DcmIndicationFuncTpr(void) { Rec("DcmAppl_DcmIndicationFuncTpr"); }
Std_ReturnType DcmAppl_DcmStartProtocol(Dcm_ProtocolType p) {
  Rec("DcmAppl_DcmStartProtocol", p);
  return project.startProtocol;
}
Std_ReturnType DcmAppl_DcmStopProtocol(Dcm_ProtocolType p) {
  Rec("DcmAppl_DcmStopProtocol", p);
  return E_OK;
}
void DcmAppl_DcmComModeError(NetworkHandleType n) { Rec("DcmAppl_DcmComModeError", n); }
void DcmAppl_DcmConfirmation(uint8 sid, PduIdType, uint16, Dcm_ConfirmationStatusType status) {
  // Packs both values into one number, unique while the status is below 16: service 0x22 with
  // status 1 gives 34 * 16 + 1 = 545.
  Rec("DcmAppl_DcmConfirmation", sid * 16 + status);
  uint16 id = 0u;
  // Asked here, inside the callback, to catch what the Dcm reports as active at this very moment.
  // -1 stands for none; `id` can serve both queries because each value is stored before the next
  // call.
  project.ridAtConfirmation = Dcm_GetActiveRid(&id) == E_OK ? id : -1;
  project.didAtConfirmation = Dcm_GetActiveIOCBIDid(&id) == E_OK ? id : -1;
}
void DcmAppl_DcmConfirmation_GeneralReject(uint8 sid, PduIdType, Dcm_ConfirmationStatusType status) {
  Rec("DcmAppl_DcmConfirmation_GeneralReject", sid * 16 + status);
}
void DcmAppl_DcmConfirmationRDPI(uint8 sid, PduIdType, Dcm_ConfirmationStatusType status) {
  Rec("DcmAppl_DcmConfirmationRDPI", sid * 16 + status);
}
void DcmAppl_ConfirmationRespPend(Dcm_ConfirmationStatusType) {}
void DcmAppl_DcmCancelPagedBufferProcessing(uint8 sid) { Rec("DcmAppl_DcmCancelPagedBufferProcessing", sid); }
void DcmAppl_DcmModifyResponse(uint8, uint8, uint8*, uint32* n) { *n = 0u; }
void DcmAppl_DcmGetNRCForMinLengthCheck(Dcm_ProtocolType, uint8, Dcm_NegativeResponseCodeType* nrc) { *nrc = 0u; }
// Accepts every service and leaves the NRC as it was, like the sub-service rule below.
Std_ReturnType DcmAppl_UserServiceModeRuleService(Dcm_NegativeResponseCodeType*, uint8) { return E_OK; }
Std_ReturnType DcmAppl_UserSubServiceModeRuleService(Dcm_NegativeResponseCodeType*, uint8, uint8) { return E_OK; }
uint32 DcmAppl_Dcm_CheckUsedCore(void) { return 0u; }
void DcmAppl_DcmUpdateRxTable(void) {}
Std_ReturnType DcmAppl_DcmGetSesChgPermission(Dcm_SesCtrlType, Dcm_SesCtrlType, Dcm_NegativeResponseCodeType*) {
  return E_OK;
}
void DcmAppl_DcmSesCtrlChangeIndication(Dcm_SesCtrlType, Dcm_SesCtrlType) {}
void DcmAppl_Switch_DcmDiagnosticSessionControl(uint8 mode) { Rec("DcmAppl_Switch_DcmDiagnosticSessionControl", mode); }
Std_ReturnType DcmAppl_DcmEcuResetPreparation(uint8, Dcm_NegativeResponseCodeType*) { return E_OK; }
// Of the reset switches, only the ExecuteEcuReset and ExecuteDscReset ones leave an entry in
// `calls`.
void DcmAppl_Switch_DcmEcuReset(uint8) {}
void DcmAppl_Switch_DcmExecuteEcuReset(uint8 type) { Rec("DcmAppl_Switch_DcmExecuteEcuReset", type); }
void DcmAppl_Switch_DcmExecuteDscReset(uint8 mode) { Rec("DcmAppl_Switch_DcmExecuteDscReset", mode); }
void DcmAppl_Switch_DcmExecuteReset(void) {}
void DcmAppl_Switch_DcmBootLoaderReset(void) {}
void DcmAppl_Switch_DcmSysSupplierReset(void) {}
void DcmAppl_Switch_DcmDriveToDriveReset(void) {}
uint8 DcmAppl_DcmGetStoreType(uint8) { return DCM_WARMRESPONSE_TYPE; }
void DcmAppl_DcmStoreRespForJump(const Dcm_ProgConditionsType*) {}
void DcmAppl_DcmRespWarmInit(void) {}
Std_ReturnType DcmAppl_DcmGetPermTxWarmResp(void) { return E_OK; }
// Hands the delay back unchanged, so the Dcm goes on with the value it passed in.
uint32 DcmAppl_DcmGetUpdatedDelayTime(Dcm_SecLevelType, uint8, uint32 delay) { return delay; }
// Reads `stored`, while Dcm_SetProgConditions fills `written`. To play a restart with the
// conditions just written, a test has to copy them over itself.
Dcm_EcuStartModeType Dcm_GetProgConditions(Dcm_ProgConditionsType* r) {
  *r = project.stored;
  return project.startMode;
}
Std_ReturnType Dcm_SetProgConditions(Dcm_OpStatusType op, const Dcm_ProgConditionsType* r) {
  Rec("Dcm_SetProgConditions", op);
  // Copied even if the answer is a refusal or pending; after repeated calls the last record stays.
  project.written = *r;
  return project.setProgConditions;
}

uint32 DcmAppl_DcmGetUpdatedDelayForPowerOn(Dcm_SecLevelType, uint8, uint32 delay) { return delay; }
Std_ReturnType DcmAppl_DcmSecaValidKey(uint8 row) {
  Rec("DcmAppl_DcmSecaValidKey", row);
  return E_OK;
}
Std_ReturnType DcmAppl_DcmSecaInvalidKey(uint8 row) {
  Rec("DcmAppl_DcmSecaInvalidKey", row);
  return E_OK;
}
void DcmAppl_DcmSecurityLevelLocked(uint8 row) { Rec("DcmAppl_DcmSecurityLevelLocked", row); }

namespace {
// The answer of a seed or key function: pending while calls are left to
// answer so, else `result` with the configured NRC. A cancel is recorded.
Std_ReturnType SeedKeyAnswer(const char* name, Dcm_OpStatusType op, Dcm_NegativeResponseCodeType* nrc,
                             Std_ReturnType result) {
  // Checked first, so a cancel neither uses up a pending answer nor touches the NRC.
  if (op == DCM_CANCEL) {
    Rec(name, op);
    return E_OK;
  }
  // With pendingCalls at 2 the first two calls are pending and the third gets the result. The
  // counter is shared by all seed and key functions, and the NRC stays untouched while pending.
  if (project.pendingCalls > 0) {
    --project.pendingCalls;
    return DCM_E_PENDING;
  }
  *nrc = project.seedKeyNrc;
  return result;
}
}  // namespace

// Makes one seed and one key function; the counters include pending and cancelled calls. A cancel
// also returns E_OK, hence the extra test on op before the seed is copied. The copy stops at the
// smaller of n and seedWritten: with n = 4 and seedWritten = 2, bytes 2 and 3 keep what the buffer
// held, which lets a test play a seed that is too short.
#define FAKE_SEED_KEY(seedFn, keyFn)                                                                      \
  Std_ReturnType seedFn(Dcm_SecLevelType, uint32 n, uint32, const uint8*, uint8* out, Dcm_OpStatusType op, \
                      Dcm_NegativeResponseCodeType* nrc) {                                              \
    ++project.seedCalls;                                                                                \
    const Std_ReturnType r = SeedKeyAnswer(#seedFn, op, nrc, project.seedResult);                       \
    for (uint32 i = 0u; r == E_OK && op != DCM_CANCEL && i < n && i < project.seedWritten; ++i) {       \
      out[i] = project.seed[i];                                                                         \
    }                                                                                                   \
    return r;                                                                                           \
  }                                                                                                     \
  Std_ReturnType keyFn(uint32, const uint8*, Dcm_OpStatusType op, Dcm_NegativeResponseCodeType* nrc) {  \
    ++project.keyCalls;                                                                                 \
    return SeedKeyAnswer(#keyFn, op, nrc, project.keyResult);                                           \
  }
// The four pairs share the same answers and counters, so seedCalls is their sum. Only a recorded
// cancel tells by its name which pair was called.
FAKE_SEED_KEY(Dcm_GetSeed, Dcm_CompareKey)
FAKE_SEED_KEY(Dcm_GetSeed_2, Dcm_CompareKey_2)
FAKE_SEED_KEY(Dcm_GetSeed_3, Dcm_CompareKey_3)
FAKE_SEED_KEY(Dcm_GetSeed_4, Dcm_CompareKey_4)

Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0200_Start(uint8 a, uint8 b, uint8 op, uint8* o1,
                                                                                  uint8* o2, uint8* nrc) {
  // Each sub-function has its own pair of output values, so a response shows which one ran and
  // whether its two outputs were swapped. Tests look for the short name used here, not the
  // function's.
  return Routine<uint8>("0200Start", {a, b, op}, o1, o2, 0xA1u, 0xA2u, nrc);
}
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0200_Stop(uint8 a, uint8 b, uint8 op, uint8* o1,
                                                                                 uint8* o2, uint8* nrc) {
  return Routine<uint8>("0200Stop", {a, b, op}, o1, o2, 0xB1u, 0xB2u, nrc);
}
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0200_RequestResults(uint8 op, uint8* o1, uint8* o2,
                                                                                           uint8* nrc) {
  return Routine<uint8>("0200Results", {op}, o1, o2, 0xC1u, 0xC2u, nrc);
}
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0201_Start(const uint8* in, uint8 op, uint8*,
                                                                                  uint16* length, uint8* nrc) {
  // The output block is left as it is; only its length is answered.
  return BlockRoutine("0201Start", in, op, length, nrc);
}
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0201_Stop(const uint8* in, uint8 op, uint8*,
                                                                                 uint16* length, uint8* nrc) {
  return BlockRoutine("0201Stop", in, op, length, nrc);
}
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0201_RequestResults(uint8 op, uint8*,
                                                                                           uint16* length, uint8* nrc) {
  // There is no input here, so the first recorded number is -1.
  return BlockRoutine("0201Results", nullptr, op, length, nrc);
}
Std_ReturnType DcmDspStartRoutineFnc_SBTLwoRte_Diagnosis_DcmSetFault(uint8 in, uint8 op, uint8* nrc) {
  // Recorded under another name than DcmAppl_DcmSetFault below, so a test can tell which of the
  // two was reached. The type is spelled out because null outputs give the template nothing to
  // deduce it from.
  return Routine<uint8>("DiagnosisSetFault", {in, op}, nullptr, nullptr, 0u, 0u, nrc);
}
Std_ReturnType DcmAppl_DcmSetFault(uint8 in, Dcm_OpStatusType op, Dcm_NegativeResponseCodeType* nrc) {
  return Routine<uint8>("DcmAppl_DcmSetFault", {in, op}, nullptr, nullptr, 0u, 0u, nrc);
}
Std_ReturnType DcmAppl_DcmStartEraseFlash(sint8 a, sint8 b, Dcm_OpStatusType op, sint16* o1, sint16* o2,
                                          Dcm_NegativeResponseCodeType* nrc) {
  // Signed inputs are recorded with their sign, 0xFF as -1. The outputs -2 (0xFFFE) and 300
  // (0x012C) need both bytes, so a lost sign or high byte shows.
  return Routine<sint16>("StartEraseFlash", {a, b, op}, o1, o2, -2, 300, nrc);
}
Std_ReturnType DcmAppl_DcmStopEraseFlash(uint16 a, uint16 b, Dcm_OpStatusType op, uint8* o1, uint8* o2,
                                         Dcm_NegativeResponseCodeType* nrc) {
  return Routine<uint8>("StopEraseFlash", {a, b, op}, o1, o2, 0xD1u, 0xD2u, nrc);
}
Std_ReturnType DcmAppl_DcmRqResEraseFlash(Dcm_OpStatusType op, uint32* o1, uint32* o2, Dcm_NegativeResponseCodeType* nrc) {
  // Four different bytes reveal the byte order in the response; the second value fills the full 32
  // bits.
  return Routine<uint32>("RqResEraseFlash", {op}, o1, o2, 0x01020304u, 0xFFFFFFFFu, nrc);
}
Std_ReturnType DcmAppl_DcmStartChecksum(const uint8* in, Dcm_OpStatusType op, uint8*, uint16* length,
                                        Dcm_NegativeResponseCodeType* nrc) {
  return BlockRoutine("StartChecksum", in, op, length, nrc);
}
}

// I/O control: every control function records its name, the short-term
// adjustments their control state's first two bytes.
namespace {
Std_ReturnType Iocbi(const char* name, const uint8* state, Dcm_NegativeResponseCodeType* nrc) {
  if (state != nullptr) {
    // Reads two bytes without knowing the length, so a state that is not null must have at least
    // two.
    RecArgs(name, {state[0], state[1]});
  } else {
    Rec(name);
  }
  *nrc = 0u;
  return project.iocbiResult;
}
}  // namespace
// The name is recorded exactly as the function is called, since it is made from the macro
// argument.
#define FAKE_IOCBI_SYNC(n) \
  Std_ReturnType n(Dcm_NegativeResponseCodeType* nrc) { return Iocbi(#n, nullptr, nrc); }
#define FAKE_IOCBI_STA_SYNC(n) \
  Std_ReturnType n(const uint8* state, Dcm_NegativeResponseCodeType* nrc) { return Iocbi(#n, state, nrc); }
extern "C" {
// The two lists call the macro once for each control function, so a function added to a list gets
// its fake without a change here.
DCMAPPL_IOCBI_SYNC(FAKE_IOCBI_SYNC)
DCMAPPL_IOCBI_STA_SYNC(FAKE_IOCBI_STA_SYNC)
Std_ReturnType DcmAppl_DcmCheckControlMaskAndState(uint16, uint8, const uint8*, uint16) { return E_OK; }
Std_ReturnType DcmAppl_DcmCheckRoutineControlOptionRecord(uint16, uint8, const uint8*, uint16) { return E_OK; }
Std_ReturnType DcmAppl_UserRIDModeRuleService(Dcm_NegativeResponseCodeType*, uint16, uint8) { return E_OK; }
Std_ReturnType DcmAppl_DcmCommControlConditionCheck(uint8, uint8, const uint8*, uint16, Dcm_NegativeResponseCodeType*) {
  return E_OK;
}
// Not recorded; the test steers it through reEnable alone.
Std_ReturnType DcmAppl_UserCommCtrlReEnableModeRuleService(void) { return project.reEnable; }
void DcmAppl_DcmSwitchCommunicationControl(NetworkHandleType n, Dcm_CommunicationModeType mode) {
  RecArgs("DcmAppl_DcmSwitchCommunicationControl", {n, mode});
}
void BswM_Dcm_CommunicationMode_CurrentState(NetworkHandleType n, Dcm_CommunicationModeType mode) {
  RecArgs("BswM_Dcm_CommunicationMode_CurrentState", {n, mode});
}
Std_ReturnType DcmAppl_DDDI_Read_Memory_Condition(const Dcm_DddiRecord_tst*, Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
uint8 DcmAppl_DcmGetPermissionForMemoryAccess_u8(uint32 address, uint32 size, uint8 direction) {
  // The casts are needed because a braced list of int refuses a uint32. Addresses from 0x80000000
  // on therefore appear negative: 0xA0000000 is recorded as -1610612736.
  RecArgs("DcmAppl_DcmGetPermissionForMemoryAccess_u8", {static_cast<int>(address), static_cast<int>(size), direction});
  return 0u;
}
Dcm_ReturnReadMemoryType DcmAppl_Dcm_ReadMemory(Dcm_OpStatusType op, uint8, uint32 address, uint32 size, uint8* data,
                                                Dcm_NegativeResponseCodeType* nrc) {
  // Recorded ahead of the pending check, so each poll of one read adds an entry, its op first.
  RecArgs("DcmAppl_Dcm_ReadMemory", {op, static_cast<int>(address), static_cast<int>(size)});
  *nrc = 0u;
  // With readMemoryPending at 1 the first call is pending and the second one gets the result.
  if (project.readMemoryPending > 0) {
    --project.readMemoryPending;
    return DCM_READ_PENDING;
  }
  // Fills the whole size with one repeated byte, whatever the address. With another result the
  // buffer stays untouched.
  if (project.readMemoryResult == DCM_READ_OK) {
    for (uint32 i = 0u; i < size; ++i) {
      data[i] = project.memoryByte;
    }
  }
  return project.readMemoryResult;
}
}
