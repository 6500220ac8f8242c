// The FlexRay interface with this ECU's tables, against recording fakes of
// the FlexRay driver, the transceiver driver and Det. Every neighbour call
// made inside an exclusive area, and every nested area, fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FrIfJobHarness.h"
#include "FrIf_Prv.h"
#include "FrNm.h"
#include "FrTSyn.h"
#include "FrTp.h"
#include "PduR.h"
#include "kvo_Trcv.h"

namespace {
std::vector<std::string> calls;
std::vector<std::string> dets;
int lockDepth = 0;
bool lockFault = false;
Std_ReturnType driverResult = E_OK;
Std_ReturnType trcvResult = E_OK;

void Rec(const std::string& s) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  calls.push_back(s);
}
std::string N(int v) { return std::to_string(v); }
}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  ++lockDepth;
}
void Os_ResumeAllInterrupts(void) { --lockDepth; }
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  dets.push_back(N(m) + "," + N(i) + "," + N(sid) + "," + N(err));
  return E_OK;
}

#define FAKE_CTRL(name)                \
  Std_ReturnType name(uint8 c) {       \
    Rec(#name "(" + N(c) + ")");       \
    return driverResult;               \
  }
FAKE_CTRL(Fr_ControllerInit)
FAKE_CTRL(Fr_StartCommunication)
FAKE_CTRL(Fr_HaltCommunication)
FAKE_CTRL(Fr_AbortCommunication)
FAKE_CTRL(Fr_SendWUP)
FAKE_CTRL(Fr_AllowColdstart)
FAKE_CTRL(Fr_AllSlots)
#undef FAKE_CTRL
void Fr_AbsTmrInit(uint8 t) { Rec("Fr_AbsTmrInit(" + N(t) + ")"); }
Std_ReturnType Fr_SetWakeupChannel(uint8 c, Fr_ChannelType ch) {
  Rec("Fr_SetWakeupChannel(" + N(c) + "," + N(ch) + ")");
  return driverResult;
}
Std_ReturnType Fr_GetPOCStatus(uint8 c, Fr_POCStatusType* s) {
  Rec("Fr_GetPOCStatus(" + N(c) + ")");
  s->State = FR_POCSTATE_READY;
  return driverResult;
}
Std_ReturnType Fr_GetNmVector(uint8 c, uint8* v) {
  Rec("Fr_GetNmVector(" + N(c) + ")");
  v[0] = 0xA5u;
  return driverResult;
}
Std_ReturnType Fr_GetSyncState(uint8 c, Fr_SyncStateType*) {
  Rec("Fr_GetSyncState(" + N(c) + ")");
  return E_NOT_OK;
}
Std_ReturnType Fr_SetExtSync(uint8 c, Fr_OffsetCorrectionType, Fr_RateCorrectionType) {
  Rec("Fr_SetExtSync(" + N(c) + ")");
  return E_NOT_OK;
}
Std_ReturnType Fr_ReadCCConfig(uint8 c, uint8 i, uint32* v) {
  Rec("Fr_ReadCCConfig(" + N(c) + "," + N(i) + ")");
  *v = 99u;
  return driverResult;
}
#define FAKE_TIMER(name)                                  \
  Std_ReturnType name(uint8 c, uint8 t) {                 \
    Rec(#name "(" + N(c) + "," + N(t) + ")");             \
    return driverResult;                                  \
  }
FAKE_TIMER(Fr_CancelAbsoluteTimer)
FAKE_TIMER(Fr_EnableAbsoluteTimerIRQ)
FAKE_TIMER(Fr_DisableAbsoluteTimerIRQ)
#undef FAKE_TIMER

Std_ReturnType FrTrcv_SetTransceiverMode(uint8 t, FrTrcv_TrcvModeType m) {
  Rec("FrTrcv_SetTransceiverMode(" + N(t) + "," + N(m) + ")");
  return trcvResult;
}
Std_ReturnType FrTrcv_GetTransceiverMode(uint8 t, FrTrcv_TrcvModeType* m) {
  Rec("FrTrcv_GetTransceiverMode(" + N(t) + ")");
  *m = FRTRCV_TRCVMODE_STANDBY;
  return trcvResult;
}
Std_ReturnType FrTrcv_GetTransceiverWUReason(uint8 t, FrTrcv_TrcvWUReasonType* r) {
  Rec("FrTrcv_GetTransceiverWUReason(" + N(t) + ")");
  *r = FRTRCV_WU_BY_PIN;
  return trcvResult;
}
Std_ReturnType FrTrcv_ClearTransceiverWakeup(uint8 t) {
  Rec("FrTrcv_ClearTransceiverWakeup(" + N(t) + ")");
  return trcvResult;
}

// The upper layers named by the callback tables, recorded with the bytes
// they are handed. A trigger transmit writes target + i into byte i and
// answers triggerResult.
std::vector<std::string> ups;
Std_ReturnType triggerResult = E_OK;
namespace {
std::string Bytes(const PduInfoType* p) {
  std::string s = N(p->SduLength) + ":";
  for (int i = 0; i < p->SduLength; ++i) {
    s += (i ? " " : "") + N(p->SduDataPtr[i]);
  }
  return s;
}
Std_ReturnType Fill(PduIdType id, PduInfoType* p) {
  for (int i = 0; i < p->SduLength; ++i) {
    p->SduDataPtr[i] = static_cast<uint8>(id + i);
  }
  return triggerResult;
}
}  // namespace
void PduR_FrIfRxIndication(PduIdType id, const PduInfoType* p) { ups.push_back("PduR_Rx(" + N(id) + "," + Bytes(p) + ")"); }
void PduR_FrIfTxConfirmation(PduIdType id) { ups.push_back("PduR_TxConf(" + N(id) + ")"); }
Std_ReturnType PduR_FrIfTriggerTransmit(PduIdType id, PduInfoType* p) {
  ups.push_back("PduR_Trigger(" + N(id) + ")");
  return Fill(id, p);
}
void FrNm_RxIndication(PduIdType id, const PduInfoType* p) { ups.push_back("FrNm_Rx(" + N(id) + "," + Bytes(p) + ")"); }
void FrNm_TxConfirmation(PduIdType id) { ups.push_back("FrNm_TxConf(" + N(id) + ")"); }
void FrTp_TxConfirmation(PduIdType id) { ups.push_back("FrTp_TxConf(" + N(id) + ")"); }
void FrTp_RxIndication(PduIdType id, const PduInfoType* p) { ups.push_back("FrTp_Rx(" + N(id) + "," + Bytes(p) + ")"); }
Std_ReturnType FrTp_TriggerTransmit(PduIdType id, PduInfoType* p) {
  ups.push_back("FrTp_Trigger(" + N(id) + ")");
  return Fill(id, p);
}
void FrTSyn_RxIndication(PduIdType id, const PduInfoType* p) { ups.push_back("FrTSyn_Rx(" + N(id) + "," + Bytes(p) + ")"); }
}

namespace {

using Strings = std::vector<std::string>;

class FrIfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrIf_Init(FrIf_PbCfg_as);
    Reset();
  }
  void TearDown() override {
    EXPECT_FALSE(lockFault);
    EXPECT_EQ(lockDepth, 0);
  }
  static void Reset() {
    frh.Reset();
    frh.observe = Rec;
    ups.clear();
    triggerResult = E_OK;
    calls.clear();
    dets.clear();
    lockFault = false;
    driverResult = E_OK;
    trcvResult = E_OK;
  }
  static std::string Det(int sid, int err) { return "61,0," + N(sid) + "," + N(err); }
  static Std_ReturnType Send(PduIdType id, uint8* data, PduLengthType len) {
    PduInfoType info{};
    info.SduDataPtr = data;
    info.SduLength = len;
    return FrIf_Transmit(id, &info);
  }
  static const FrIf_FrameConfig_t& Frame(int n) { return FrIf_FrameConfig_a[n]; }
};

// The placement rows hold what the I-PDU tables place: every row lies in its
// frame's range and names that frame, transmit frames own rows 0 to 35, and
// every transmit I-PDU's own row names it back.
TEST_F(FrIfTest, PlacementRowsMatchFramesAndIPdus) {
  std::vector<int> owner(FRIF_NUM_PDUSPERFRAME, -1);
  for (uint32 f = 0; f < FRIF_NUM_FRAMES; ++f) {
    const FrIf_FrameConfig_t& fr = Frame(f);
    ASSERT_LE(fr.idxstart_pdusperframe, fr.idxend_pdusperframe) << f;
    ASSERT_LT(fr.idxend_pdusperframe, FRIF_NUM_PDUSPERFRAME) << f;
    EXPECT_EQ(fr.index_u8, f);
    for (uint16 r = fr.idxstart_pdusperframe; r <= fr.idxend_pdusperframe; ++r) {
      EXPECT_EQ(owner[r], -1) << "row " << r << " in two frames";
      owner[r] = static_cast<int>(f);
      const FrIf_PDUsperFrameConfig_t& row = FrIf_PDUsperFrameConfig_as[r];
      EXPECT_EQ(row.indx_u16, r);
      EXPECT_EQ(row.frmref_u8, fr.lpduId_u16) << "row " << r;
      EXPECT_EQ(fr.bufferBits.cfg_b != 0u, r < FRIF_FIRST_RX_PDUSPERFRAME) << "row " << r;
      const uint8 len = (fr.bufferBits.cfg_b != 0u) ? FrIf_TxIPDUConfig_as[row.indx_pduref_u16].pl_len_u8
                                                      : FrIf_RxIPDUConfig_as[row.indx_pduref_u16].pl_len_u8;
      EXPECT_LE(row.ipdu_offset + len, fr.pl_bytes_u8) << "row " << r;
      EXPECT_LT(row.ipdu_updatebit_offset_s16, fr.pl_bytes_u8 * 8) << "row " << r;
    }
  }
  for (int r = 0; r < static_cast<int>(FRIF_NUM_PDUSPERFRAME); ++r) {
    EXPECT_NE(owner[r], -1) << "row " << r << " in no frame";
  }
  for (uint16 id = 0; id < FRIF_NUM_TX_IPDUS; ++id) {
    const FrIf_TxIPDUConfig_t& tx = FrIf_TxIPDUConfig_as[id];
    EXPECT_EQ(tx.ipduindx_u16, id);
    EXPECT_EQ(FrIf_PDUsperFrameConfig_as[tx.indx_pdufrmref_u16].indx_pduref_u16, id);
  }
  // Examples of the tables: I-PDU 12 sits in frame 3 (row 11), I-PDU 11 in frame 2 (row 12),
  // I-PDU 26 in frame 16 at byte 10 with update bit 320.
  EXPECT_EQ(FrIf_TxIPDUConfig_as[12].indx_pdufrmref_u16, 11u);
  EXPECT_EQ(FrIf_TxIPDUConfig_as[11].indx_pdufrmref_u16, 12u);
  const FrIf_PDUsperFrameConfig_t& r26 = FrIf_PDUsperFrameConfig_as[FrIf_TxIPDUConfig_as[26].indx_pdufrmref_u16];
  EXPECT_EQ(owner[r26.indx_u16], 16);
  EXPECT_EQ(r26.ipdu_offset, 10u);
  EXPECT_EQ(r26.ipdu_updatebit_offset_s16, 320);
}

TEST_F(FrIfTest, InitResetsBuffersPadsUpdateBytesAndBuildsLookup) {
  PduInfoType info{};
  uint8 data[60] = {};
  info.SduDataPtr = data;
  info.SduLength = 8;
  ASSERT_EQ(FrIf_Transmit(7, &info), E_OK);
  Frame(0).buffer_pau8[41] = 0xFFu;  // update bits of frame 0 (bits 331-335)
  Frame(20).buffer_pau8[0] = 0xFFu;  // update bit 0 of frame 20
  Frame(1).buffer_pau8[41] = 0xFFu;  // frame 1 has no update bit: untouched
  FrIf_WriteState(FRIF_STATE_ONLINE);

  FrIf_Init(FrIf_PbCfg_as);
  EXPECT_EQ(calls, (Strings{"Fr_AbsTmrInit(0)"}));
  EXPECT_EQ(FrIf_ReadState(), FRIF_STATE_OFFLINE);
  EXPECT_EQ(Frame(0).buffer_pau8[41], 0u);
  EXPECT_EQ(Frame(20).buffer_pau8[0], 0u);
  EXPECT_EQ(Frame(1).buffer_pau8[41], 0xFFu);
  for (uint32 f = 0; f < FRIF_NUM_FRAMES; ++f) {
    EXPECT_EQ(Frame(f).FrmBuff_ps->payloadlen_u8, Frame(f).pl_bytes_u8);
    EXPECT_EQ(Frame(f).FrmBuff_ps->new_u8, 0u);
    EXPECT_EQ(FrIf_GetFrameConfigByPduId(Frame(f).lpduId_u16), &Frame(f));
  }
  EXPECT_EQ(Send(7, data, 8), E_OK);  // the counter starts again
  EXPECT_EQ(FrIf_GetFrameConfigByPduId(45), nullptr);

  // Null configuration: error 1, nothing else.
  Reset();
  FrIf_Init(nullptr);
  EXPECT_EQ(dets, (Strings{Det(2, 1)}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(FrIfTest, DirectlyWrittenPduCopiesAtMostItsLength) {
  uint8 data[60];
  for (int i = 0; i < 60; ++i) {
    data[i] = static_cast<uint8>(i + 1);
  }
  const FrIf_FrameConfig_t& f22 = Frame(22);
  std::memset(f22.buffer_pau8, 0xEE, 52);  // the buffer is whole words: 52 bytes
  EXPECT_EQ(Send(7, nullptr, 60), E_NOT_OK);  // no data: refused, nothing counted
  EXPECT_EQ(Send(7, data, 60), E_OK);
  EXPECT_EQ(std::memcmp(f22.buffer_pau8, data, 50), 0);
  EXPECT_EQ(f22.buffer_pau8[50], 0xEEu);
  EXPECT_EQ(f22.FrmBuff_ps->payloadlen_u8, 50u);
  EXPECT_EQ(Send(7, data, 60), E_NOT_OK);  // limit 1
  // PDU 10 holds 8 of frame 5's 42 bytes.
  const FrIf_FrameConfig_t& f5 = Frame(5);
  std::memset(f5.buffer_pau8, 0xEE, 42);
  EXPECT_EQ(Send(10, data, 20), E_OK);
  EXPECT_EQ(std::memcmp(f5.buffer_pau8, data, 8), 0);
  EXPECT_EQ(f5.buffer_pau8[8], 0xEEu);
  EXPECT_EQ(f5.FrmBuff_ps->payloadlen_u8, 8u);
  EXPECT_TRUE(dets.empty());
}

// PDU 29 alone in frame 20, whose length follows the I-PDU.
TEST_F(FrIfTest, TriggerTransmitPduSetsLengthOfItsFrame) {
  for (auto [len, want] : {std::pair{10, 10}, {40, 32}, {0, 0}}) {
    FrIf_Init(FrIf_PbCfg_as);
    PduInfoType info{};
    info.SduLength = static_cast<PduLengthType>(len);
    EXPECT_EQ(FrIf_Transmit(29, &info), E_OK) << len;
    EXPECT_EQ(Frame(20).FrmBuff_ps->payloadlen_u8, want) << len;
  }
  // Frame 0 carries five I-PDUs: its length stays.
  PduInfoType info{};
  info.SduLength = 3;
  EXPECT_EQ(FrIf_Transmit(13, &info), E_OK);
  EXPECT_EQ(Frame(0).FrmBuff_ps->payloadlen_u8, 42u);
}

TEST_F(FrIfTest, PendingRequestsAreBoundedByTheLimitWithoutReport) {
  uint8 data[16] = {};
  EXPECT_EQ(Send(11, data, 8), E_OK);
  EXPECT_EQ(Send(11, data, 8), E_NOT_OK);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Send(12, data, 16), E_OK) << i;
  }
  EXPECT_EQ(Send(12, data, 16), E_NOT_OK);
  EXPECT_EQ(FrIf_ipdu_cnttrigg[12], 3u);
  EXPECT_TRUE(dets.empty());
}

TEST_F(FrIfTest, TransmitErrors) {
  uint8 data[8] = {};
  EXPECT_EQ(Send(31, data, 8), E_NOT_OK);
  EXPECT_EQ(Send(0xFFFF, data, 8), E_NOT_OK);
  EXPECT_EQ(FrIf_Transmit(0, nullptr), E_NOT_OK);
  FrIf_stInit = FALSE;
  EXPECT_EQ(Send(0, data, 8), E_NOT_OK);
  FrIf_stInit = TRUE;
  EXPECT_EQ(dets, (Strings{Det(18, 6), Det(18, 6), Det(18, 1), Det(18, 8)}));
}

// One row per call: the call, its expected result, the Det report and the
// neighbour calls it makes. Driver and transceiver answer E_OK unless the
// row says otherwise.
struct ServiceCase {
  const char* what;
  std::function<uint32()> call;
  uint32 result;
  std::string det;  // "" none, else "sid,error"
  Strings calls;
  bool initialised = true;
  Std_ReturnType driver = E_OK;
  Std_ReturnType trcv = E_OK;
};

TEST_F(FrIfTest, ServiceChecksAndForwarding) {
  uint8 cycle = 0;
  uint16 mt = 0;
  uint8 vec[8] = {};
  uint32 value = 0;
  Fr_POCStatusType poc{};
  FrIf_StateType st = 0;
  FrTrcv_TrcvModeType mode = 0;
  FrTrcv_TrcvWUReasonType reason = 0;
  Fr_SyncStateType sync = 0;
  const std::vector<ServiceCase> cases = {
      {"ControllerInit", [] { return FrIf_ControllerInit(0); }, E_OK, "", {"Fr_ControllerInit(0)"}},
      {"ControllerInit ctrl 1", [] { return FrIf_ControllerInit(1); }, E_NOT_OK, "3,2", {}},
      {"ControllerInit uninit", [] { return FrIf_ControllerInit(1); }, E_NOT_OK, "3,8", {}, false},
      {"Start refused", [] { return FrIf_StartCommunication(0); }, E_NOT_OK, "", {"Fr_StartCommunication(0)"},
       true, E_NOT_OK},
      {"Halt", [] { return FrIf_HaltCommunication(0); }, E_OK, "", {"Fr_HaltCommunication(0)"}},
      {"Abort ctrl 1", [] { return FrIf_AbortCommunication(1); }, E_NOT_OK, "6,2", {}},
      {"GetState cluster 1", [&] { return FrIf_GetState(1, &st); }, E_NOT_OK, "7,3", {}},
      {"GetState null", [] { return FrIf_GetState(0, nullptr); }, E_NOT_OK, "7,1", {}},
      {"SetState cluster 1", [] { return FrIf_SetState(FRIF_GOTO_ONLINE, 1); }, E_NOT_OK, "8,3", {}},
      {"SetWakeupChannel A", [] { return FrIf_SetWakeupChannel(0, FR_CHANNEL_A); }, E_OK, "",
       {"Fr_SetWakeupChannel(0,0)"}},
      {"SetWakeupChannel B", [] { return FrIf_SetWakeupChannel(0, FR_CHANNEL_B); }, E_NOT_OK, "9,4", {}},
      {"SendWUP offline", [] { return FrIf_SendWUP(0); }, E_OK, "", {"Fr_SendWUP(0)"}},
      {"GetPOCStatus null", [] { return FrIf_GetPOCStatus(0, nullptr); }, E_NOT_OK, "13,1", {}},
      {"GetPOCStatus", [&] { return FrIf_GetPOCStatus(0, &poc); }, E_OK, "", {"Fr_GetPOCStatus(0)"}},
      {"GetGlobalTime null macrotick", [&] { return FrIf_GetGlobalTime(0, &cycle, nullptr); }, E_NOT_OK, "14,1",
       {}},
      {"GetGlobalTime", [&] { return FrIf_GetGlobalTime(0, &cycle, &mt); }, E_OK, "", {"Fr_GetGlobalTime(0)"}},
      {"GetNmVector null cycle", [&] { return FrIf_GetNmVector(0, nullptr, vec); }, E_NOT_OK, "15,1", {}},
      {"GetNmVector", [&] { return FrIf_GetNmVector(0, &cycle, vec); }, E_OK, "", {"Fr_GetNmVector(0)"}},
      {"AllowColdstart ctrl 1", [] { return FrIf_AllowColdstart(1); }, E_NOT_OK, "16,2", {}},
      {"AllSlots", [] { return FrIf_AllSlots(0); }, E_OK, "", {"Fr_AllSlots(0)"}},
      {"MacroticksPerCycle", [] { return uint32{FrIf_GetMacroticksPerCycle(0)}; }, 5000, "", {}},
      {"MacroticksPerCycle uninit", [] { return uint32{FrIf_GetMacroticksPerCycle(0)}; }, 1, "17,8", {}, false},
      {"MacroticksPerCycle ctrl 1", [] { return uint32{FrIf_GetMacroticksPerCycle(1)}; }, 1, "17,2", {}},
      {"MacrotickDuration", [] { return uint32{FrIf_GetMacrotickDuration(0)}; }, 1000, "", {}},
      {"MacrotickDuration ctrl 1", [] { return uint32{FrIf_GetMacrotickDuration(1)}; }, 1, "49,2", {}},
      {"CycleLength", [] { return FrIf_GetCycleLength(0); }, 5000000, "", {}},
      {"CycleLength uninit", [] { return FrIf_GetCycleLength(0); }, 1, "58,8", {}, false},
      {"GetSyncState", [&] { return FrIf_GetSyncState(0, &sync); }, E_NOT_OK, "", {"Fr_GetSyncState(0)"}},
      {"SetExtSync", [] { return FrIf_SetExtSync(0, 0, 0); }, E_NOT_OK, "", {"Fr_SetExtSync(0)"}},
      {"ReadCCConfig uninit", [&] { return FrIf_ReadCCConfig(0, 3, &value); }, E_OK, "", {"Fr_ReadCCConfig(0,3)"},
       false},
      {"ReadCCConfig ctrl 1", [&] { return FrIf_ReadCCConfig(1, 3, &value); }, E_NOT_OK, "59,2", {}},
      {"SetAbsoluteTimer", [] { return FrIf_SetAbsoluteTimer(0, 0, 3, 400); }, E_OK, "",
       {"Fr_SetAbsoluteTimer(0,0,3,400)"}},
      {"SetAbsoluteTimer timer 1", [] { return FrIf_SetAbsoluteTimer(1, 1, 3, 400); }, E_NOT_OK, "25,5", {}},
      {"SetAbsoluteTimer ctrl 1", [] { return FrIf_SetAbsoluteTimer(1, 0, 3, 400); }, E_NOT_OK, "25,2", {}},
      {"CancelAbsoluteTimer", [] { return FrIf_CancelAbsoluteTimer(0, 0); }, E_OK, "",
       {"Fr_CancelAbsoluteTimer(0,0)"}},
      {"CancelAbsoluteTimer timer 1", [] { return FrIf_CancelAbsoluteTimer(0, 1); }, E_NOT_OK, "27,5", {}},
      {"EnableAbsoluteTimerIRQ ctrl 1", [] { return FrIf_EnableAbsoluteTimerIRQ(1, 0); }, E_NOT_OK, "29,2", {}},
      {"DisableAbsoluteTimerIRQ", [] { return FrIf_DisableAbsoluteTimerIRQ(0, 0); }, E_OK, "",
       {"Fr_DisableAbsoluteTimerIRQ(0,0)"}},
      {"SetTransceiverMode refused", [] { return FrIf_SetTransceiverMode(0, 0, FRTRCV_TRCVMODE_NORMAL); }, E_OK, "",
       {"FrTrcv_SetTransceiverMode(0,1)"}, true, E_OK, E_NOT_OK},
      {"SetTransceiverMode channel 2", [] { return FrIf_SetTransceiverMode(0, 2, FRTRCV_TRCVMODE_NORMAL); },
       E_NOT_OK, "19,4", {}},
      {"GetTransceiverMode channel 1", [&] { return FrIf_GetTransceiverMode(0, 1, &mode); }, E_NOT_OK, "20,4", {}},
      {"GetTransceiverMode refused", [&] { return FrIf_GetTransceiverMode(0, 0, &mode); }, E_NOT_OK, "",
       {"FrTrcv_GetTransceiverMode(0)"}, true, E_OK, E_NOT_OK},
      {"GetTransceiverWUReason", [&] { return FrIf_GetTransceiverWUReason(0, 0, &reason); }, E_OK, "",
       {"FrTrcv_GetTransceiverWUReason(0)"}},
      {"ClearTransceiverWakeup ctrl 1", [] { return FrIf_ClearTransceiverWakeup(1, 0); }, E_NOT_OK, "24,2", {}},
      {"ClearTransceiverWakeup", [] { return FrIf_ClearTransceiverWakeup(0, 0); }, E_OK, "",
       {"FrTrcv_ClearTransceiverWakeup(0)"}},
  };
  for (const ServiceCase& c : cases) {
    FrIf_Init(FrIf_PbCfg_as);
    Reset();
    FrIf_stInit = c.initialised ? TRUE : FALSE;
    driverResult = c.driver;
    trcvResult = c.trcv;
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(dets, c.det.empty() ? Strings{} : Strings{"61,0," + c.det}) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
  }
  FrIf_stInit = TRUE;
  EXPECT_EQ(value, 99u);
  EXPECT_EQ(mode, FRTRCV_TRCVMODE_STANDBY);
  EXPECT_EQ(reason, FRTRCV_WU_BY_PIN);
  EXPECT_EQ(cycle, 7u);  // written by the global time, not by the vector read
  EXPECT_EQ(mt, 1234u);
  EXPECT_EQ(vec[0], 0xA5u);
}

TEST_F(FrIfTest, StateFollowsTheControllerServices) {
  FrIf_StateType st = 0;
  ASSERT_EQ(FrIf_SetState(FRIF_GOTO_ONLINE, 0), E_OK);
  ASSERT_EQ(FrIf_GetState(0, &st), E_OK);
  EXPECT_EQ(st, FRIF_STATE_ONLINE);
  // Online: no wake-up pattern, silently.
  EXPECT_EQ(FrIf_SendWUP(0), E_NOT_OK);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(dets.empty());
  // A refused driver call leaves the state; an accepted one goes offline.
  for (auto fn : {FrIf_ControllerInit, FrIf_HaltCommunication, FrIf_AbortCommunication}) {
    FrIf_WriteState(FRIF_STATE_ONLINE);
    driverResult = E_NOT_OK;
    EXPECT_EQ(fn(0), E_NOT_OK);
    EXPECT_EQ(FrIf_ReadState(), FRIF_STATE_ONLINE);
    driverResult = E_OK;
    EXPECT_EQ(fn(0), E_OK);
    EXPECT_EQ(FrIf_ReadState(), FRIF_STATE_OFFLINE);
  }
  // Only the two transitions change the state.
  EXPECT_EQ(FrIf_SetState(7, 0), E_NOT_OK);
  EXPECT_EQ(FrIf_ReadState(), FRIF_STATE_OFFLINE);
  EXPECT_TRUE(dets.empty());
}

TEST_F(FrIfTest, IPduLookupFindsTheLastTargetMatch) {
  EXPECT_EQ(FrIf_GetIPduIdConfig(64), &FrIf_TxIPDUConfig_as[11]);
  EXPECT_EQ(FrIf_GetIPduIdConfig(0), &FrIf_TxIPDUConfig_as[13]);  // 12 and 13 both have target 0
  EXPECT_EQ(FrIf_GetIPduIdConfig(200), nullptr);
  EXPECT_EQ(FrIf_GetFrameConfig(), FrIf_FrameConfig_a);
}


// ---- The job list ----

class FrIfJobListTest : public FrIfTest {
 protected:
  // Aligns the job list at `cycle` (the first job two cycles on) and clears the records.
  void SyncAt(uint8 cycle) {
    frh.cycle = cycle;
    frh.macrotick = 2000u;
    FrIf_SyncJob();
    calls.clear();
  }
  // Plays the jobs from the current one on, `count` of them.
  static void Play(int count) {
    for (int i = 0; i < count; ++i) {
      frh.PlayJob(FrIf_cntJob_u8);
    }
  }
  static std::vector<uint8> Slice(const std::vector<uint8>& v, size_t from, size_t n) {
    return {v.begin() + from, v.begin() + from + n};
  }
};

// A frame with cycle filter cyc repeats every r cycles (the largest power of
// two not above cyc) from cycle cyc - r.
bool InCycle(const FrIf_FrameConfig_t& f, int cycle) {
  int rep = 1;
  while (rep * 2 <= f.cyc_u8) {
    rep *= 2;
  }
  return cycle % rep == f.cyc_u8 - rep;
}

// Every job lists exactly the frames whose cycle filter admits its cycle, the
// static ones (slots below 64) in the even job, the dynamic ones in the odd
// job, transmit frames in the transmit list and receive frames in the other.
TEST_F(FrIfJobListTest, JobsListTheFramesOfTheirCycleAndSegment) {
  for (int j = 0; j < static_cast<int>(FRIF_NUM_JOBS); ++j) {
    const FrIf_JobList_t& job = FrIf_JobList_as[j];
    const int cycle = j / 2;
    ASSERT_EQ(job.indx_job_u8, j);
    ASSERT_EQ(job.cycle_job_u8, cycle);
    EXPECT_EQ(job.macrotick_job_u16, (j % 2 == 0) ? 0u : 4030u) << j;
    EXPECT_EQ(job.txfrm_additional_idx_job_ps, nullptr);
    std::vector<bool> listed(FRIF_NUM_FRAMES, false);
    for (const uint8* list : {job.txfrmindx_job_ps, job.rxfrmindx_job_ps}) {
      for (const uint8* p = list; *p != FRIF_JOB_LIST_END; ++p) {
        ASSERT_LT(*p, FRIF_NUM_FRAMES);
        EXPECT_FALSE(listed[*p]) << "job " << j << " frame " << int{*p} << " twice";
        listed[*p] = true;
        EXPECT_EQ(Frame(*p).bufferBits.cfg_b != 0u, list == job.txfrmindx_job_ps) << j << " " << int{*p};
      }
    }
    for (uint32 f = 0; f < FRIF_NUM_FRAMES; ++f) {
      const bool dynamic = Frame(f).fid_u16 >= 64u;
      EXPECT_EQ(listed[f], InCycle(Frame(f), cycle) && dynamic == (j % 2 == 1)) << "job " << j << " frame " << f;
    }
  }
  // The order of the lists is the cluster's: job 0 starts with frames 6 and 7.
  EXPECT_EQ(FrIf_JobList_as[0].txfrmindx_job_ps[0], 6u);
  EXPECT_EQ(FrIf_JobList_as[0].rxfrmindx_job_ps[0], 41u);
  EXPECT_EQ(FrIf_JobList_as[3].txfrmindx_job_ps[0], 20u);
}

TEST_F(FrIfJobListTest, SearchAndSyncStartTwoCyclesAhead) {
  for (auto [cycle, job] : {std::pair{62, 0}, {5, 14}, {63, 2}, {0, 4}, {61, 126}}) {
    EXPECT_EQ(FrIf_JobSearch(static_cast<uint8>(cycle)), job) << cycle;
  }
  frh.cycle = 5u;
  FrIf_SyncJob();
  EXPECT_EQ(FrIf_cntJob_u8, 14u);
  EXPECT_EQ(FrIf_ReadState(), FRIF_STATE_ONLINE);
  EXPECT_EQ(calls, (Strings{"Fr_GetGlobalTime(0)", "Fr_SetAbsoluteTimer(0,0,7,0)"}));
  // No cluster time: nothing changes.
  FrIf_Init(FrIf_PbCfg_as);
  Reset();
  frh.timeResult = E_NOT_OK;
  FrIf_SyncJob();
  EXPECT_EQ(FrIf_cntJob_u8, 0u);
  EXPECT_EQ(FrIf_ReadState(), FRIF_STATE_OFFLINE);
  EXPECT_EQ(calls, (Strings{"Fr_GetGlobalTime(0)"}));
}

// A job run off its plan by more than 500 macroticks, or in another cycle,
// reports and changes nothing else; 500 off still runs.
TEST_F(FrIfJobListTest, TimingViolationReportsAndKeepsTheJob) {
  SyncAt(5);  // job 14: cycle 7, macrotick 0
  uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(Send(11, data, 8), E_OK);
  frh.PlayJob(13);  // job 13 is planned for cycle 6
  frh.PlayJob(14, 501);
  frh.cycle = 7u;
  frh.macrotick = 4030u;  // job 15's time, not job 14's
  FrIf_JobListExec_0();
  EXPECT_EQ(dets, (Strings{Det(50, 9), Det(50, 9), Det(50, 9)}));
  EXPECT_EQ(FrIf_ReSyncCnt_u32, 3u);
  EXPECT_EQ(FrIf_cntJob_u8, 14u);
  EXPECT_EQ(calls, (Strings(3, "Fr_GetGlobalTime(0)")));
  EXPECT_EQ(FrIf_ipdu_cnttrigg[11], 1u);

  dets.clear();
  frh.PlayJob(14, 500);
  EXPECT_TRUE(dets.empty());
  EXPECT_EQ(FrIf_cntJob_u8, 15u);

  FrIf_stInit = FALSE;
  calls.clear();
  FrIf_JobListExec_0();
  FrIf_stInit = TRUE;
  EXPECT_EQ(dets, Strings{Det(50, 8)});
  EXPECT_TRUE(calls.empty());
}

// The timer for the next job gets a second try; twice refused, the job is
// skipped and the list stays.
TEST_F(FrIfJobListTest, TimerIsArmedOrTheJobSkipped) {
  SyncAt(5);
  frh.timerResults = {E_NOT_OK, E_OK};
  frh.PlayJob(14);
  EXPECT_EQ(FrIf_cntJob_u8, 15u);
  frh.timerResults = {E_NOT_OK, E_NOT_OK};
  calls.clear();
  frh.PlayJob(15);
  EXPECT_EQ(FrIf_cntJob_u8, 15u);
  EXPECT_EQ(calls, (Strings{"Fr_GetGlobalTime(0)", "Fr_SetAbsoluteTimer(0,0,8,0)", "Fr_SetAbsoluteTimer(0,0,8,0)"}));
  EXPECT_TRUE(dets.empty());
}

// FrNm's directly written PDU: one frame on LPdu 20 (slot 7) with its bytes,
// confirmed by the job after the one that sent it, and accepted again.
TEST_F(FrIfJobListTest, DirectPduIsSentOnceConfirmedAndAcceptedAgain) {
  SyncAt(5);
  frh.confirmAll = true;
  uint8 data[8] = {11, 12, 13, 14, 15, 16, 17, 18};
  ASSERT_EQ(Send(11, data, 8), E_OK);
  EXPECT_EQ(Send(11, data, 8), E_NOT_OK);
  Play(2);  // job 15 assembles job 16's frames
  ASSERT_EQ(frh.sent.size(), 1u);
  EXPECT_EQ(frh.sent[0].lpdu, 20u);
  EXPECT_EQ(frh.sent[0].bytes, std::vector<uint8>(data, data + 8));
  EXPECT_EQ(Send(11, data, 8), E_OK);  // the request was served
  EXPECT_TRUE(ups.empty());
  Play(2);  // job 17 confirms job 16's frames
  EXPECT_EQ(ups, Strings{"FrNm_TxConf(64)"});
  // The second request went out in job 17's window and is confirmed once too.
  Play(2);
  EXPECT_EQ(frh.sent.size(), 2u);
  EXPECT_EQ(ups, (Strings{"FrNm_TxConf(64)", "FrNm_TxConf(64)"}));
  // A whole period of jobs without requests hands nothing to the driver.
  Play(128);
  EXPECT_EQ(frh.sent.size(), 2u);
  EXPECT_EQ(ups.size(), 2u);
  EXPECT_TRUE(dets.empty());
}

// A trigger-transmit PDU of frame 0 (LPdu 35, slot 30): fetched into its
// place with its update bit set; the frame's other PDUs are zeroed with
// their bits clear.
TEST_F(FrIfJobListTest, TriggerTransmitPduFillsItsPlaceAndUpdateBit) {
  std::memset(Frame(0).buffer_pau8, 0xEE, 40);  // the five I-PDUs' bytes
  SyncAt(5);
  frh.confirmAll = true;
  PduInfoType info{};
  ASSERT_EQ(FrIf_Transmit(14, &info), E_OK);  // row 14: byte 8, update bit 334
  Play(2);  // job 15 assembles job 16's frames
  ASSERT_EQ(frh.sent.size(), 1u);
  EXPECT_EQ(frh.sent[0].lpdu, 35u);
  std::vector<uint8> want(42, 0u);
  for (int i = 0; i < 8; ++i) {
    want[8 + i] = static_cast<uint8>(1 + i);  // target 1
  }
  want[41] = 1u << 6;
  EXPECT_EQ(frh.sent[0].bytes, want);
  EXPECT_EQ(ups, Strings{"PduR_Trigger(1)"});
  Play(2);
  EXPECT_EQ(ups, (Strings{"PduR_Trigger(1)", "PduR_TxConf(1)"}));
  EXPECT_EQ(Frame(0).buffer_pau8[41], 0u);  // the confirmation took the bit

  // Refused by the upper layer: zeroed, bit clear, not sent, request served.
  ups.clear();
  triggerResult = E_NOT_OK;
  ASSERT_EQ(FrIf_Transmit(14, &info), E_OK);
  Play(8);
  EXPECT_EQ(frh.sent.size(), 1u);
  EXPECT_EQ(ups, Strings{"PduR_Trigger(1)"});
  EXPECT_EQ(FrIf_ipdu_cnttrigg[14], 0u);
  EXPECT_EQ(FrIf_ipdu_TxConfCounter[14], 0u);
  EXPECT_TRUE(dets.empty());
}

// The driver refuses the frame: the requests stay pending and FrIf_Transmit
// keeps refusing, until a later window sends it.
TEST_F(FrIfJobListTest, RefusedTransmissionRestoresTheCounters) {
  SyncAt(5);
  uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(Send(11, data, 8), E_OK);
  frh.transmitResult = E_NOT_OK;
  Play(2);
  EXPECT_TRUE(frh.sent.empty());
  EXPECT_EQ(FrIf_ipdu_cnttrigg[11], 1u);
  EXPECT_EQ(FrIf_ipdu_TxConfCounter[11], 0u);
  EXPECT_EQ(Send(11, data, 8), E_NOT_OK);
  frh.transmitResult = E_OK;
  Play(2);
  ASSERT_EQ(frh.sent.size(), 1u);
  EXPECT_EQ(frh.sent[0].lpdu, 20u);
  EXPECT_EQ(FrIf_ipdu_cnttrigg[11], 0u);
  EXPECT_EQ(FrIf_ipdu_TxConfCounter[11], 1u);
}

// Reception: a frame listed by a job is read by the next one; an I-PDU with
// an update bit is delivered only with the bit set, once, from its offset.
TEST_F(FrIfJobListTest, ReceivedFramesAreDeliveredIPduByIPdu) {
  SyncAt(5);
  std::vector<uint8> frame(42);
  for (int i = 0; i < 42; ++i) {
    frame[i] = static_cast<uint8>(100 + i);
  }
  frame[41] = 1u << 6;  // I-PDU 8's update bit, 334
  frh.rx[21] = {E_OK, FR_RECEIVED, frame};  // LPdu 21: frame 23, slot 1, every cycle
  frh.PlayJob(14);  // lists frame 23; reads job 13's frames
  EXPECT_TRUE(ups.empty());
  frh.PlayJob(15);
  EXPECT_EQ(ups, Strings{"PduR_Rx(0,8:108 109 110 111 112 113 114 115)"});
  EXPECT_EQ(Frame(23).buffer_pau8[41], 0u);
  EXPECT_EQ(std::count(frh.receiveReads.begin(), frh.receiveReads.end(), 21), 1);

  // The bit clear: nothing. Refused or not received: nothing.
  ups.clear();
  frame[41] = 0u;
  frh.rx[21] = {E_OK, FR_RECEIVED, frame};
  Play(2);
  frh.rx[21] = {E_NOT_OK, FR_RECEIVED, std::vector<uint8>(42, 0x40)};
  Play(2);
  frh.rx[21] = {E_OK, FR_NOT_RECEIVED, std::vector<uint8>(42, 0x40)};
  Play(2);
  EXPECT_TRUE(ups.empty());

  // Short frames: I-PDU 0 (8 bytes at 0 on LPdu 1, slot 42) comes with the
  // 5 bytes received; an update bit beyond the received bytes counts as clear.
  frh.rx[1] = {E_OK, FR_RECEIVED, {1, 2, 3, 4, 5}};
  std::vector<uint8> shortFrame(16, 7);
  Frame(23).buffer_pau8[41] = 1u << 6;  // left from an earlier, longer frame
  frh.rx[21] = {E_OK, FR_RECEIVED, shortFrame};
  Play(2);
  EXPECT_EQ(ups, Strings{"PduR_Rx(21,5:1 2 3 4 5)"});
  EXPECT_TRUE(dets.empty());
}

// The SYNC frame on LPdu 16 (slot 4) reaches FrTSyn through I-PDU 5's
// update bit 333; FrNm's data PDU on LPdu 19 (slot 6) reaches FrNm.
TEST_F(FrIfJobListTest, SyncAndNetworkManagementFramesReachTheirModules) {
  SyncAt(5);
  std::vector<uint8> sync(42, 0);
  for (int i = 0; i < 16; ++i) {
    sync[i] = static_cast<uint8>(i + 1);
  }
  sync[41] = 1u << 5;
  frh.rx[16] = {E_OK, FR_RECEIVED, sync};
  std::vector<uint8> nm(42, 9);
  frh.rx[19] = {E_OK, FR_RECEIVED, nm};
  Play(2);
  EXPECT_EQ(ups, (Strings{"FrTSyn_Rx(0,16:1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16)",
                          "FrNm_Rx(64,8:9 9 9 9 9 9 9 9)"}));
}

// Offline, the job list runs its timing but exchanges nothing.
TEST_F(FrIfJobListTest, OfflineInterfaceExchangesNothing) {
  SyncAt(5);
  uint8 data[8] = {};
  ASSERT_EQ(Send(11, data, 8), E_OK);
  FrIf_WriteState(FRIF_STATE_OFFLINE);
  frh.rx[1] = {E_OK, FR_RECEIVED, {1, 2, 3}};
  Play(4);
  EXPECT_EQ(FrIf_cntJob_u8, 18u);
  EXPECT_TRUE(frh.sent.empty());
  EXPECT_TRUE(frh.receiveReads.empty());
  EXPECT_TRUE(ups.empty());
  EXPECT_EQ(FrIf_ipdu_cnttrigg[11], 1u);
}

}  // namespace
