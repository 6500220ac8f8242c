/*
 * Stands in for everything the LIN stack calls, so that a test can run the real interface and
 * transport code and compare what came out. Tick advances a call counter and runs the main
 * function; the driver functions stamp frames, commands and status queries with that counter, and
 * most other callbacks append a line of text to one common log. Input flows the other way through
 * scripted variables: a status function, queued slave answers, transmit data and receive room. All
 * of this is global state shared between tests, so each test has to begin with InitStack, and a
 * script must be set after it because it ends with Reset.
 */
#include "LinFakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "BswM.h"
#include "ComM.h"
#include "Det.h"
#include "Lin.h"
#include "Os.h"
#include "PduR.h"
#include "kvo_Trcv.h"

namespace fake {
// Tick raises this before the main function runs, so the first call is 1 and 0 marks whatever
// happens before it.
uint32 call = 0u;
std::vector<Frame> frames;
std::vector<std::string> log;
std::vector<std::string> det;
std::vector<uint32> statusCalls;
int lockDepth = 0;
std::function<Lin_StatusType()> status;
std::deque<std::optional<std::vector<uint8>>> slaveAnswers;
std::vector<uint8> txData;
std::size_t txPos = 0u;
std::deque<BufReq_ReturnType> copyTxResults;
std::vector<uint8> rxData;
PduLengthType rxRoom = 4095u;
uint8 trcvMode = 0xFFu;

namespace {
// Static storage, because the stack gets a pointer to these bytes and reads them after the status
// function has returned.
uint8 answer[8];
uint8* answerPtr = nullptr;
}  // namespace

// The answer depends on the last frame recorded: a master response is confirmed, any other header
// takes the next entry of slaveAnswers. Queries without a frame get LIN_NOT_OK.
void ConfirmingDriver() {
  status = [] {
    if (frames.empty()) return static_cast<Lin_StatusType>(LIN_NOT_OK);
    if (frames.back().drc == LIN_MASTER_RESPONSE) return static_cast<Lin_StatusType>(LIN_TX_OK);
    // An empty queue and a nullopt entry both mean silence, but only the entry is used up. The
    // test for empty comes first because front() on an empty deque is undefined.
    if (slaveAnswers.empty() || !slaveAnswers.front().has_value()) {
      if (!slaveAnswers.empty()) slaveAnswers.pop_front();
      return static_cast<Lin_StatusType>(LIN_RX_NO_RESPONSE);
    }
    // Copied before pop_front destroys the entry.
    const std::vector<uint8> a = *slaveAnswers.front();
    slaveAnswers.pop_front();
    // Short answers are filled up with 0xFF: {1, 2} becomes 01 02 FF FF FF FF FF FF.
    for (std::size_t i = 0; i < 8u; ++i) answer[i] = i < a.size() ? a[i] : 0xFFu;
    answerPtr = answer;
    return static_cast<Lin_StatusType>(LIN_RX_OK);
  };
}

void Reset() {
  call = 0u;
  frames.clear();
  log.clear();
  det.clear();
  statusCalls.clear();
  lockDepth = 0;
  status = nullptr;
  slaveAnswers.clear();
  txData.clear();
  txPos = 0u;
  copyTxResults.clear();
  rxData.clear();
  rxRoom = 4095u;
  trcvMode = 0xFFu;
  answerPtr = nullptr;
}

void InitStack() {
  // Shut down only when running, since a test may already have stopped the transport itself.
  if (LinTp_Status_u8 == 1u) LinTp_Shutdown();
  // LinIf_Init on an initialised interface is reported as an error and must therefore follow a
  // de-initialisation.
  LinIf_DeInit();
  LinIf_Init(&LinIf_Config);
  LinTp_Init(&LinTp_Config_VPOSTBS_Variant_Master_Complexity1);
  // Last, so that whatever the shutdown and start-up calls recorded does not reach the test.
  Reset();
}

void Tick(uint32 n) {
  for (uint32 i = 0; i < n; ++i) {
    ++call;
    LinIf_MainFunction(9u);
  }
}

std::vector<std::string> Only(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& s : log) {
    // Matches at position 0 only. The prefix "GoToSleep" also selects the GoToSleepInternal
    // entries.
    if (s.rfind(prefix, 0) == 0) out.push_back(s);
  }
  return out;
}

std::string Hex(const std::vector<uint8>& bytes) {
  std::string out;
  // Room for a space, two digits and the terminator.
  char buf[4];
  for (uint8 b : bytes) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
    out += buf;
  }
  return out;
}

namespace {
std::string Call(const char* name, int a, int b) {
  return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}
}  // namespace

}  // namespace fake

using fake::Call;

extern "C" {

// ---- The recording driver table ----------------------------------------------------
Std_ReturnType Lin_SendFrame(uint8 Channel, Lin_PduType* PduInfoPtr) {
  (void)Channel;
  fake::Frame f{fake::call, PduInfoPtr->Pid, PduInfoPtr->Cs, PduInfoPtr->Drc, PduInfoPtr->Dl, {}};
  if (PduInfoPtr->Drc == LIN_MASTER_RESPONSE && PduInfoPtr->SduPtr != nullptr) {
    // Copies the bytes, so the record stays as sent when the stack reuses its buffer. Frames of
    // other kinds keep an empty data vector.
    f.data.assign(PduInfoPtr->SduPtr, PduInfoPtr->SduPtr + PduInfoPtr->Dl);
  }
  fake::frames.push_back(f);
  return E_OK;
}
Std_ReturnType Lin_GoToSleep(uint8 Channel) {
  fake::log.push_back("GoToSleep(" + std::to_string(Channel) + ")@" + std::to_string(fake::call));
  return E_OK;
}
Std_ReturnType Lin_GoToSleepInternal(uint8 Channel) {
  fake::log.push_back("GoToSleepInternal(" + std::to_string(Channel) + ")");
  return E_OK;
}
Std_ReturnType Lin_Wakeup(uint8 Channel) {
  fake::log.push_back("DrvWakeup(" + std::to_string(Channel) + ")@" + std::to_string(fake::call));
  return E_OK;
}
Std_ReturnType Lin_CheckWakeup(uint8 Channel) {
  (void)Channel;
  return E_OK;
}
Lin_StatusType Lin_GetStatus(uint8 Channel, uint8** Lin_SduPtr) {
  (void)Channel;
  fake::statusCalls.push_back(fake::call);
  // Cleared for each query, so an earlier slave answer is not handed out again; without new data
  // the caller's pointer is left as it was.
  fake::answerPtr = nullptr;
  const Lin_StatusType st = fake::status ? fake::status() : static_cast<Lin_StatusType>(LIN_NOT_OK);
  if (fake::answerPtr != nullptr) *Lin_SduPtr = fake::answerPtr;
  return st;
}

// ---- The router ---------------------------------------------------------------------
void PduR_LinIfTxConfirmation(PduIdType id) { fake::log.push_back("TxConf(" + std::to_string(id) + ")"); }
Std_ReturnType PduR_LinIfTriggerTransmit(PduIdType id, PduInfoType* ptr) {
  // A pattern that identifies the PDU: id 5 yields 50 51 up to 57. It writes eight bytes whatever
  // the frame length, so the caller's buffer must hold eight.
  for (uint8 i = 0; i < 8u; ++i) ptr->SduDataPtr[i] = static_cast<uint8>(0x10u * id + i);
  ptr->SduLength = 8u;
  fake::log.push_back("TrigTx(" + std::to_string(id) + ")");
  return E_OK;
}
void PduR_LinIfRxIndication(PduIdType id, const PduInfoType* ptr) {
  fake::log.push_back("RxInd(" + std::to_string(id) + "," + std::to_string(ptr->SduLength) + ")");
}
BufReq_ReturnType PduR_LinTpCopyTxData(PduIdType id, PduInfoType* ptr, RetryInfoType* retry,
                                       PduLengthType* availableDataPtr) {
  (void)id;
  (void)retry;
  BufReq_ReturnType r = BUFREQ_OK;
  // Scripted results are used up first, one per call; when none are left, the outcome depends on
  // txData alone.
  if (!fake::copyTxResults.empty()) {
    r = fake::copyTxResults.front();
    fake::copyTxResults.pop_front();
  }
  fake::log.push_back("CopyTx(" + std::to_string(ptr->SduLength) + ")@" + std::to_string(fake::call));
  if (r != BUFREQ_OK) return r;
  // Refuses a request for more than is left without moving txPos, so a later, smaller request
  // still gets the same bytes.
  if (fake::txPos + ptr->SduLength > fake::txData.size()) return BUFREQ_E_NOT_OK;
  for (PduLengthType i = 0; i < ptr->SduLength; ++i) ptr->SduDataPtr[i] = fake::txData[fake::txPos++];
  *availableDataPtr = static_cast<PduLengthType>(fake::txData.size() - fake::txPos);
  return BUFREQ_OK;
}
void PduR_LinTpTxConfirmation(PduIdType id, Std_ReturnType std) { fake::log.push_back(Call("TpTxConf", id, std)); }
BufReq_ReturnType PduR_LinTpStartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength,
                                             PduLengthType* bufferSizePtr) {
  (void)info;
  fake::log.push_back(Call("SoR", id, TpSduLength));
  *bufferSizePtr = fake::rxRoom;
  return BUFREQ_OK;
}
BufReq_ReturnType PduR_LinTpCopyRxData(PduIdType id, PduInfoType* ptr, PduLengthType* bufferSizePtr) {
  (void)id;
  // The transport hands over bytes of the frame it received, never past it.
  const auto from = reinterpret_cast<std::uintptr_t>(ptr->SduDataPtr);
  // Compared as integers because ordering pointers into different objects has no defined result.
  // The bounds are those of channel 0's frame buffer.
  const auto frame = reinterpret_cast<std::uintptr_t>(LinTp_ChnlVar_as[0].DiagFrame_au8);
  if (from < frame || from + ptr->SduLength > frame + sizeof(LinTp_ChnlVar_as[0].DiagFrame_au8)) {
    // Marks the test as failed but does not stop the copy.
    ADD_FAILURE() << "copy of " << ptr->SduLength << " bytes from frame offset "
                  << static_cast<long long>(from - frame) << " reads outside the 8-byte frame";
  }
  if (ptr->SduLength > fake::rxRoom) return BUFREQ_E_NOT_OK;
  fake::rxData.insert(fake::rxData.end(), ptr->SduDataPtr, ptr->SduDataPtr + ptr->SduLength);
  // The room shrinks by each piece, so a message longer than the scripted room is eventually
  // refused by the check above.
  fake::rxRoom = static_cast<PduLengthType>(fake::rxRoom - ptr->SduLength);
  *bufferSizePtr = fake::rxRoom;
  return BUFREQ_OK;
}
void PduR_LinTpRxIndication(PduIdType id, Std_ReturnType std) { fake::log.push_back(Call("TpRxInd", id, std)); }

// ---- Transceiver, managers, Det, OS ----------------------------------------------------
Std_ReturnType LinTrcv_SetOpMode(uint8 LinNetwork, LinTrcv_TrcvModeType OpMode) {
  // Kept so that LinTrcv_GetOpMode reports the mode last set; Reset puts 0xFF there until then.
  fake::trcvMode = OpMode;
  fake::log.push_back(Call("Trcv", LinNetwork, OpMode));
  return E_OK;
}
Std_ReturnType LinTrcv_GetOpMode(uint8 LinNetwork, LinTrcv_TrcvModeType* OpMode) {
  (void)LinNetwork;
  *OpMode = fake::trcvMode;
  return E_OK;
}
Std_ReturnType LinTrcv_GetBusWuReason(uint8 LinNetwork, LinIf_TrcvWakeupReasonType* Reason) {
  (void)LinNetwork;
  *Reason = LINIF_TRCV_WU_BY_BUS;
  return E_OK;
}
Std_ReturnType LinTrcv_SetWakeupMode(uint8 LinNetwork, LinIf_TrcvWakeupModeType TrcvWakeupMode) {
  (void)LinNetwork;
  (void)TrcvWakeupMode;
  return E_OK;
}
void ComM_BusSM_ModeIndication(NetworkHandleType Channel, ComM_ModeType* ComMode) {
  fake::log.push_back(Call("ComM", Channel, *ComMode));
}
void BswM_LinSM_CurrentState(NetworkHandleType Network, LinSM_ModeType CurrentState) {
  fake::log.push_back(Call("BswMState", Network, CurrentState));
}
void BswM_LinSM_CurrentSchedule(NetworkHandleType Network, LinIf_SchHandleType CurrentSchedule) {
  fake::log.push_back(Call("BswMSched", Network, CurrentSchedule) + "@" + std::to_string(fake::call));
}
void BswM_LinTp_RequestMode(NetworkHandleType Network, LinTp_Mode LinTpRequestedMode) {
  fake::log.push_back(Call("TpMode", Network, LinTpRequestedMode));
}
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 a, uint8 e) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "(%u,%u,0x%02X,0x%02X)", m, i, a, e);
  fake::det.push_back(buf);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++fake::lockDepth; }
void Os_ResumeAllInterrupts(void) { --fake::lockDepth; }

}  // extern "C"
