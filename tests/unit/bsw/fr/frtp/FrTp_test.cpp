// The FlexRay transport protocol against a recording FlexRay interface and
// router: the frames it sends, the messages it delivers and the errors it
// reports, step by main-function call.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Det.h"
#include "FrIf.h"
#include "FrTp.h"
#include "FrTp_Cfg.h"
#include "Os.h"
#include "PduR.h"
#include "kvo_BswSrv.h"

extern "C" {
extern FrTp_ChanRamDataType FrTp_ChanRamData[FRTP_NUM_CHANNELS];
extern FrTp_ConnRamDataType FrTp_ConnRamData[FRTP_NUM_CONN];
}

namespace {
using Bytes = std::vector<uint8>;

struct Fakes {
  std::vector<std::pair<uint8, uint8>> det;  // service, error
  std::vector<Bytes> sent;                   // every N-PDU handed to FrIf
  int frifAccepts = 1000;                    // FrIf_Transmit calls still accepted
  int frifCalls = 0;
  // Router, receiving side.
  BufReq_ReturnType sor = BUFREQ_OK;
  PduLengthType rxRoom = 1024;
  Bytes rx;
  std::vector<PduLengthType> sorLengths;
  std::vector<Std_ReturnType> rxInd;
  // Router, sending side.
  Bytes tx;
  size_t txPos = 0;
  int emptyCopies = 0;                       // empty copies in the middle of the data
  int emptyCalls = 0;                        // every empty call: questions and closing copies
  std::vector<Std_ReturnType> txConf;
  std::vector<std::pair<uint16, Bytes>> air;  // frame ID and N-PDU, sent (8) and received (9)
} f;

// FlexRay records (link type 210) of the N-PDUs on the air: frame ID 8 for
// what FrTp sent, 9 for what it received, the step as cycle, header CRC 0.
void WritePcap(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32 v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16 v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  u32(0xA1B2C3D4u);
  u16(2);
  u16(4);
  u32(0);
  u32(0);
  u32(65535);
  u32(210);
  uint32 step = 0;
  for (const auto& [id, pdu] : f.air) {
    Bytes payload = pdu;
    if (payload.size() % 2) payload.push_back(0);
    Bytes r = {0x01, 0x00, static_cast<uint8>(0x20 | ((id >> 8) & 7)), static_cast<uint8>(id),
               static_cast<uint8>((payload.size() / 2) << 1), 0, static_cast<uint8>(step & 0x3F)};
    r.insert(r.end(), payload.begin(), payload.end());
    u32(step++);
    u32(0);
    u32(static_cast<uint32>(r.size()));
    u32(static_cast<uint32>(r.size()));
    out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
  }
}
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 mod, uint8, uint8 sid, uint8 err) {
  EXPECT_EQ(mod, 36u);
  f.det.emplace_back(sid, err);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
void* kvo_BswSrv_MemCopy(void* d, const void* s, uint32 n) { return std::memcpy(d, s, n); }
Std_ReturnType FrIf_Transmit(PduIdType id, const PduInfoType* p) {
  EXPECT_EQ(id, 12u);
  ++f.frifCalls;
  if (f.frifAccepts <= 0) return E_NOT_OK;
  --f.frifAccepts;
  f.sent.emplace_back(p->SduDataPtr, p->SduDataPtr + p->SduLength);
  f.air.emplace_back(8, f.sent.back());
  return E_OK;
}
BufReq_ReturnType PduR_FrTpStartOfReception(PduIdType id, PduInfoType*, PduLengthType len, PduLengthType* bs) {
  EXPECT_EQ(id, 0u);
  f.sorLengths.push_back(len);
  f.rx.clear();
  *bs = f.rxRoom;
  return f.sor;
}
BufReq_ReturnType PduR_FrTpCopyRxData(PduIdType, PduInfoType* p, PduLengthType* bs) {
  EXPECT_LE(p->SduLength, f.rxRoom - f.rx.size());
  if (p->SduLength > 0) f.rx.insert(f.rx.end(), p->SduDataPtr, p->SduDataPtr + p->SduLength);
  *bs = static_cast<PduLengthType>(f.rxRoom - f.rx.size());
  return BUFREQ_OK;
}
void PduR_FrTpRxIndication(PduIdType, Std_ReturnType r) { f.rxInd.push_back(r); }
BufReq_ReturnType PduR_FrTpCopyTxData(PduIdType, PduInfoType* p, RetryInfoType*, PduLengthType* avail) {
  if (p->SduLength == 0) {
    ++f.emptyCalls;
    if (f.txPos > 0 && f.txPos < f.tx.size()) ++f.emptyCopies;
  } else {
    EXPECT_LE(f.txPos + p->SduLength, f.tx.size());
    std::memcpy(p->SduDataPtr, f.tx.data() + f.txPos, p->SduLength);
    f.txPos += p->SduLength;
  }
  *avail = static_cast<PduLengthType>(f.tx.size() - f.txPos);
  return BUFREQ_OK;
}
void PduR_FrTpTxConfirmation(PduIdType, Std_ReturnType r) { f.txConf.push_back(r); }
}

namespace {
Bytes Msg(size_t n) {
  Bytes m(n);
  for (size_t i = 0; i < n; ++i) m[i] = static_cast<uint8>(0xA0 + i);
  return m;
}

// A frame from the tester (address 1) to this ECU (address 0).
void Rx(Bytes pci) {
  Bytes b = {0, 0, 0, 1};
  b.insert(b.end(), pci.begin(), pci.end());
  f.air.emplace_back(9, b);
  PduInfoType p = {b.data(), static_cast<PduLengthType>(b.size())};
  FrTp_RxIndication(0, &p);
}

Bytes StartFrame(uint8 fpl, uint16 ml, const Bytes& data) {
  Bytes b = {0x40, fpl, static_cast<uint8>(ml >> 8), static_cast<uint8>(ml)};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

const FrTp_ChanRamDataType& Ch0() { return FrTp_ChanRamData[0]; }

class FrTpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = Fakes{};
    FrTp_Init();
  }
  void Send(size_t n) {
    f.tx = Msg(n);
    f.txPos = 0;
    PduInfoType p = {f.tx.data(), static_cast<PduLengthType>(n)};
    ASSERT_EQ(FrTp_Transmit(0, &p), E_OK);
  }
  // Runs the main function, confirming every frame FrIf took, until the
  // sender waits for flow control or closes.
  void RunUntilFcOrDone(int calls = 20) {
    size_t seen = f.sent.size();
    for (int i = 0; i < calls && f.txConf.empty(); ++i) {
      FrTp_MainFunction();
      if (f.sent.size() > seen) {
        seen = f.sent.size();
        FrTp_TxConfirmation(0);
      }
      if (Ch0().IntState == FRTP_TX_WAITFORFC) return;
    }
  }
};

// ------------------------------------------------------------------ sending

TEST_F(FrTpTest, SendingSegmentsMessagesIntoTheFramesTheirLengthsCallFor) {
  struct Case {
    size_t len;
    Bytes cts;                        // flow control answering the start frame
    std::vector<Bytes> heads;         // bytes 4.. of each frame, up to 4 of them
    std::vector<size_t> frameLengths;
    bool closed;
  };
  const Case cases[] = {
      {5, {}, {{0x40, 5, 0, 5}}, {13}, true},
      {20, {0x83, 0x10, 0, 0}, {{0x40, 8, 0, 20}, {0x51, 10}, {0x90, 2, 0, 20}}, {16, 16, 10}, true},
      {18, {0x83, 0x10, 0, 0}, {{0x40, 8, 0, 18}, {0x51, 10}, {0x90, 0, 0, 18}}, {16, 16, 8}, true},
      {30, {0x83, 0x10, 0, 10}, {{0x40, 8, 0, 30}, {0x71, 10}}, {16, 16}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    SetUp();
    Send(c.len);
    RunUntilFcOrDone();
    if (!c.cts.empty()) {
      ASSERT_EQ(Ch0().IntState, FRTP_TX_WAITFORFC);
      Rx(c.cts);
      RunUntilFcOrDone();
    }
    ASSERT_EQ(f.sent.size(), c.heads.size());
    Bytes data;
    for (size_t i = 0; i < f.sent.size(); ++i) {
      const Bytes& fr = f.sent[i];
      EXPECT_EQ(Bytes(fr.begin(), fr.begin() + 4), (Bytes{0, 1, 0, 0})) << "addressed to the tester";
      EXPECT_EQ(Bytes(fr.begin() + 4, fr.begin() + 4 + c.heads[i].size()), c.heads[i]) << i;
      EXPECT_EQ(fr.size(), c.frameLengths[i]) << i;
      const size_t off = (fr[4] & 0xF0) == 0x50 || (fr[4] & 0xF0) == 0x70 ? 6 : 8;
      data.insert(data.end(), fr.begin() + off, fr.begin() + off + fr[5]);
    }
    EXPECT_EQ(data, Bytes(f.tx.begin(), f.tx.begin() + data.size()));
    if (c.closed) {
      EXPECT_EQ(data.size(), c.len);
      EXPECT_EQ(f.txConf, std::vector<Std_ReturnType>{E_OK});
      EXPECT_EQ(Ch0().MainState, FRTP_IDLE);
    } else {
      EXPECT_EQ(Ch0().IntState, FRTP_TX_WAITFORFC) << "the block ended: wait for the next flow control";
      EXPECT_TRUE(f.txConf.empty());
    }
    EXPECT_TRUE(f.det.empty());
  }
}

TEST_F(FrTpTest, TriggerTransmitHandsOverTheFrameInFlightOnly) {
  uint8 buf[16];
  PduInfoType p = {buf, 16};
  EXPECT_EQ(FrTp_TriggerTransmit(0, &p), E_NOT_OK);  // nothing in flight
  Send(5);
  FrTp_MainFunction();
  PduInfoType small = {buf, 12};
  EXPECT_EQ(FrTp_TriggerTransmit(0, &small), E_NOT_OK);
  ASSERT_EQ(FrTp_TriggerTransmit(0, &p), E_OK);
  EXPECT_EQ(Bytes(buf, buf + p.SduLength), f.sent.at(0));
  EXPECT_EQ((f.det), (std::vector<std::pair<uint8, uint8>>{{65, 0x18}, {65, 0x49}}));
}

TEST_F(FrTpTest, SenderRefusalsAndAbortsCloseWithTheirErrors) {
  struct Case {
    const char* what;
    std::vector<Bytes> fcs;  // flow controls after the start frame
    std::pair<uint8, uint8> det;
  };
  const Case cases[] = {
      {"wait with none left", {{0x85}, {0x85}, {0x85}, {0x85}}, {66, 0x13}},
      {"overflow", {{0x87}}, {66, 0x15}},
      {"unsupported", {{0x84}}, {66, 0x17}},
      {"CTS too short", {{0x83, 0x10, 0}}, {66, 0x46}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Send(20);
    RunUntilFcOrDone();
    for (const Bytes& fc : c.fcs) Rx(fc);
    ASSERT_FALSE(f.det.empty());
    EXPECT_EQ(f.det.back(), c.det);
  }
  // The short CTS is dropped; the others end the message.
  SetUp();
  Send(20);
  RunUntilFcOrDone();
  Rx({0x87});
  EXPECT_EQ(f.txConf, std::vector<Std_ReturnType>{E_NOT_OK});
  EXPECT_EQ(Ch0().MainState, FRTP_IDLE);
}

// The sender waits Bs for the flow control that answers its start frame,
// 200 main-function periods (1 s at 5 ms) from the frame's confirmation,
// which comes between two calls: the call that ends the 200th full period
// after it gives the message up.
TEST_F(FrTpTest, SenderWaitsBsForFlowControlThenGivesUp) {
  Send(20);
  RunUntilFcOrDone();
  ASSERT_EQ(Ch0().IntState, FRTP_TX_WAITFORFC);
  int calls = 0;
  while (f.txConf.empty() && calls < 1000) {
    FrTp_MainFunction();
    ++calls;
  }
  EXPECT_EQ(calls, 201);
  EXPECT_EQ(f.txConf, std::vector<Std_ReturnType>{E_NOT_OK});
  EXPECT_EQ(f.sent.size(), 1u) << "the start frame alone";
  EXPECT_EQ(Ch0().MainState, FRTP_IDLE);
}

TEST_F(FrTpTest, TransmitRefusesWhatItCannotCarry) {
  Bytes big(1025);
  PduInfoType p = {big.data(), 1025};
  EXPECT_EQ(FrTp_Transmit(0, &p), E_NOT_OK);
  Send(20);
  EXPECT_EQ(FrTp_Transmit(0, &p), E_NOT_OK);
  PduInfoType empty = {big.data(), 0};
  EXPECT_EQ(FrTp_Transmit(0, &empty), E_NOT_OK);
  EXPECT_EQ(FrTp_Transmit(1, &p), E_NOT_OK);
  EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{{2, 0x46}, {2, 0x27}, {2, 0x22}, {2, 3}}));
}

TEST_F(FrTpTest, CancelClosesAtTheNextMainFunction) {
  Send(20);
  RunUntilFcOrDone();
  EXPECT_EQ(FrTp_CancelTransmitRequest(0), E_OK);
  EXPECT_TRUE(f.txConf.empty());
  FrTp_MainFunction();
  EXPECT_EQ(f.txConf, std::vector<Std_ReturnType>{E_NOT_OK});
  EXPECT_EQ(f.emptyCopies, 1) << "the started copy is closed with an empty one";
  EXPECT_EQ(FrTp_CancelTransmitRequest(0), E_NOT_OK);
  EXPECT_EQ(f.det.back(), (std::pair<uint8, uint8>{3, 0x57}));
  Send(5);  // the connection is free again
}

// Once the router has been asked for data, a cancel closes its copy with an
// empty one, also when nothing has been copied yet.
TEST_F(FrTpTest, CancelClosesTheCopyOnceTheRouterWasAsked) {
  struct Case {
    const char* what;
    int callsBeforeCancel;
    int emptyCallsAtCancel;  // the question of the first call, if any, and the closing copy
  };
  const Case cases[] = {
      {"cancelled before the first main function", 0, 0},
      {"asked, router without data", 1, 2},
      {"asked twice, router without data", 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Send(20);
    f.tx.clear();  // the router has no data yet
    for (int i = 0; i < c.callsBeforeCancel; ++i) FrTp_MainFunction();
    ASSERT_EQ(f.emptyCalls, c.callsBeforeCancel);
    ASSERT_EQ(FrTp_CancelTransmitRequest(0), E_OK);
    FrTp_MainFunction();
    EXPECT_EQ(f.emptyCalls, c.emptyCallsAtCancel);
    EXPECT_EQ(f.txConf, std::vector<Std_ReturnType>{E_NOT_OK});
    EXPECT_TRUE(f.sent.empty());
  }
}

// FrIf takes three requests of FrTp's PDU when nothing is ever confirmed.
TEST_F(FrTpTest, UnconfirmedFramesAreRetriedThenGivenUp) {
  f.frifAccepts = 3;
  Send(5);
  int calls = 0;
  while (f.txConf.empty() && calls < 200) {
    FrTp_MainFunction();
    ++calls;
  }
  EXPECT_EQ(calls, 71);
  EXPECT_EQ(f.sent.size(), 3u);
  EXPECT_EQ(f.txConf, std::vector<Std_ReturnType>{E_NOT_OK});
  EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{{16, 0x51}}));
  // A later message is refused from its first frame.
  f.txConf.clear();
  Send(5);
  calls = 0;
  while (f.txConf.empty() && calls < 200) {
    FrTp_MainFunction();
    ++calls;
  }
  EXPECT_EQ(calls, 41);
}

// ---------------------------------------------------------------- receiving

TEST_F(FrTpTest, UnsegmentedStartFrameIsDeliveredAtOnce) {
  f.rxRoom = 5;
  Rx(StartFrame(5, 5, {1, 2, 3, 4, 5}));
  EXPECT_EQ(f.rx, (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(f.rxInd, std::vector<Std_ReturnType>{E_OK});
  FrTp_MainFunction();
  EXPECT_TRUE(f.sent.empty()) << "no flow control";
}

TEST_F(FrTpTest, SegmentedReceptionAnswersWithCtsAndReassembles) {
  const Bytes m = Msg(20);
  Rx(StartFrame(8, 20, Bytes(m.begin(), m.begin() + 8)));
  FrTp_MainFunction();
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_EQ(f.sent[0], (Bytes{0, 1, 0, 0, 0x83, 16, 0, 12}));
  FrTp_TxConfirmation(0);
  Bytes cf = {0x51, 10};
  cf.insert(cf.end(), m.begin() + 8, m.begin() + 18);
  Rx(cf);
  Rx({0x90, 2, 0, 20, m[18], m[19]});
  EXPECT_EQ(f.rx, m);
  EXPECT_EQ(f.rxInd, std::vector<Std_ReturnType>{E_OK});
  EXPECT_TRUE(f.det.empty());
}

TEST_F(FrTpTest, ReceiverWaitsForConsecutiveFramesThenGivesUp) {
  Rx(StartFrame(8, 100, Msg(8)));
  FrTp_MainFunction();
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_EQ(f.sent[0], (Bytes{0, 1, 0, 0, 0x83, 16, 0, 92}));
  FrTp_TxConfirmation(0);
  for (int i = 0; i < 199; ++i) FrTp_MainFunction();
  EXPECT_TRUE(f.rxInd.empty());
  FrTp_MainFunction();
  EXPECT_EQ(f.rxInd, std::vector<Std_ReturnType>{E_NOT_OK});
  EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{{16, 0x29}}));
}

TEST_F(FrTpTest, ReceptionFaultsEndTheMessage) {
  struct Case {
    const char* what;
    Bytes frame;
    bool atNextMain;
    Std_ReturnType result;
    std::pair<uint8, uint8> det;
  };
  const Case cases[] = {
      {"sequence 2 where 1 is due", {0x52, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, E_NOT_OK, {16, 0x32}},
      {"last frame of another length", {0x90, 12, 0, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0x5B,
       {66, 0x12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Rx(StartFrame(8, 20, Msg(8)));
    FrTp_MainFunction();
    FrTp_TxConfirmation(0);
    Rx(c.frame);
    if (c.atNextMain) {
      EXPECT_TRUE(f.rxInd.empty());
      FrTp_MainFunction();
    }
    EXPECT_EQ(f.rxInd, std::vector<Std_ReturnType>{c.result});
    EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{c.det}));
    EXPECT_EQ(Ch0().MainState, FRTP_IDLE);
  }
}

TEST_F(FrTpTest, NewStartFrameReplacesTheReceptionInProgress) {
  Rx(StartFrame(8, 20, Msg(8)));
  FrTp_MainFunction();
  FrTp_TxConfirmation(0);
  Rx(StartFrame(3, 3, {7, 8, 9}));
  EXPECT_TRUE(f.rxInd.empty());
  FrTp_MainFunction();
  EXPECT_EQ(f.rxInd, (std::vector<Std_ReturnType>{E_NOT_OK, E_OK}));
  EXPECT_EQ(f.sorLengths, (std::vector<PduLengthType>{20, 3}));
  EXPECT_EQ(f.rx, (Bytes{7, 8, 9}));
}

// A start frame during a reception replaces it; the new message then waits
// for the router under the same time-outs as one that found the connection
// idle: an unsegmented one is given up, a segmented one asks the sender to
// wait.
TEST_F(FrTpTest, ReplacementReceptionKeepsTheTimeOutsOfAFreshOne) {
  struct Case {
    const char* what;
    Bytes start;
    int calls;  // main-function calls until the router's silence has an effect
    bool closed;
  };
  const Case cases[] = {
      {"unsegmented", StartFrame(3, 3, {7, 8, 9}), 201, true},
      {"segmented", StartFrame(8, 20, Msg(8)), 101, false},
  };
  for (const Case& c : cases) {
    for (bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (replacing ? ", replacing a reception" : ", connection idle"));
      SetUp();
      if (replacing) {
        Rx(StartFrame(8, 100, Msg(8)));
        FrTp_MainFunction();
        FrTp_TxConfirmation(0);
        ASSERT_EQ(Ch0().IntState, FRTP_RX_RECEIVECF);
      }
      f.sor = BUFREQ_E_BUSY;
      Rx(c.start);
      const size_t sent = f.sent.size();
      int calls = 0;
      while (calls < 1000 && Ch0().MainState == FRTP_RECEPTION && f.sent.size() == sent) {
        FrTp_MainFunction();
        ++calls;
      }
      EXPECT_EQ(calls, c.calls);
      if (c.closed) {
        EXPECT_EQ(Ch0().MainState, FRTP_IDLE);
        EXPECT_EQ(f.rxInd.back(), E_NOT_OK);
        EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{{16, 0x39}}));
      } else {
        ASSERT_EQ(f.sent.size(), sent + 1u);
        EXPECT_EQ(f.sent.back(), (Bytes{0, 1, 0, 0, 0x85})) << "wait";
        EXPECT_TRUE(f.det.empty());
      }
      EXPECT_EQ(f.rxInd.size(), (replacing ? 1u : 0u) + (c.closed ? 1u : 0u));
    }
  }
}

// The router has more room than the message: a consecutive frame beyond the
// message's announced length is refused all the same, and an empty last
// frame then completes the message at that length.
TEST_F(FrTpTest, ConsecutiveFrameBeyondTheMessageIsRefusedWhateverTheRoom) {
  const Bytes m = Msg(18);
  Rx(StartFrame(8, 18, Bytes(m.begin(), m.begin() + 8)));
  FrTp_MainFunction();
  ASSERT_EQ(f.sent.at(0), (Bytes{0, 1, 0, 0, 0x83, 16, 0, 10}));
  FrTp_TxConfirmation(0);
  Bytes eob = {0x71, 10};  // the rest of the message, closing the block
  eob.insert(eob.end(), m.begin() + 8, m.end());
  Rx(eob);
  FrTp_MainFunction();  // the next block offers the router's room: 1024 - 18
  ASSERT_EQ(f.sent.at(1), (Bytes{0, 1, 0, 0, 0x83, 16, 0x03, 0xEE}));
  FrTp_TxConfirmation(0);
  Bytes cf = {0x52, 10};
  cf.resize(12, 0x55);
  Rx(cf);
  EXPECT_EQ(f.rx, m) << "nothing copied past the message";
  EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{{66, 0x43}}));
  EXPECT_TRUE(f.rxInd.empty());
  Rx({0x90, 0, 0, 18});
  EXPECT_EQ(f.rxInd, std::vector<Std_ReturnType>{E_OK});
  EXPECT_EQ(f.rx, m);
}

TEST_F(FrTpTest, ConsecutiveFramesNeverOverrunTheAnnouncedBuffer) {
  f.rxRoom = 12;  // room for the start frame's 8 and 4 more
  Rx(StartFrame(8, 20, Msg(8)));
  FrTp_MainFunction();
  EXPECT_EQ(f.sent.at(0), (Bytes{0, 1, 0, 0, 0x83, 16, 0, 4}));
  FrTp_TxConfirmation(0);
  Bytes cf = {0x51, 10};
  cf.resize(12, 0x55);
  Rx(cf);
  EXPECT_EQ(f.rx.size(), 8u);
  EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{{66, 0x43}}));
}

TEST_F(FrTpTest, MalformedOrMisaddressedFramesAreDroppedWithTheirErrors) {
  struct Case {
    const char* what;
    Bytes raw;  // the whole N-PDU
    uint8 err;
  };
  const Case cases[] = {
      {"header only", {0, 0, 0, 1}, 0x22},
      {"other address pair", {0, 2, 0, 1, 0x40, 1, 0, 1, 9}, 0x41},
      {"acknowledged start frame", {0, 0, 0, 1, 0x41, 1, 0, 1, 9}, 0x23},
      {"start frame shorter than its payload", {0, 0, 0, 1, 0x40, 4, 0, 4, 9}, 0x24},
      {"start frame payload above 8", {0, 0, 0, 1, 0x40, 9, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0x24},
      {"PDU longer than the N-PDU", {0, 0, 0, 1, 0x40, 12, 0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0x24},
      {"message length 0", {0, 0, 0, 1, 0x40, 1, 0, 0, 9}, 6},
      {"payload length 0", {0, 0, 0, 1, 0x40, 0, 0, 4, 9}, 0x42},
      {"message above 1024", {0, 0, 0, 1, 0x40, 8, 4, 1, 1, 2, 3, 4, 5, 6, 7, 8}, 0x43},
      {"consecutive frame without reception", {0, 0, 0, 1, 0x51, 1, 9}, 0x19},
      {"flow control without transmission", {0, 0, 0, 1, 0x83, 0, 0, 0}, 0x45},
      {"unknown frame type", {0, 0, 0, 1, 0xA0, 0}, 0x21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Bytes b = c.raw;
    PduInfoType p = {b.data(), static_cast<PduLengthType>(b.size())};
    FrTp_RxIndication(0, &p);
    EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{{66, c.err}}));
    EXPECT_TRUE(f.sorLengths.empty());
  }
}

TEST_F(FrTpTest, ParametersChangeOnlyWithinRangeAndWhileIdle) {
  uint16 v = 0;
  EXPECT_EQ(FrTp_ChangeParameter(0, TP_BC, 300), E_NOT_OK);
  EXPECT_EQ(FrTp_ChangeParameter(0, TP_BFS, 40), E_OK);
  ASSERT_EQ(FrTp_ReadParameter(0, TP_BFS, &v), E_OK);
  EXPECT_EQ(v, 40u);
  ASSERT_EQ(FrTp_ReadParameter(0, TP_BC, &v), E_OK);
  EXPECT_EQ(v, 16u);
  Rx(StartFrame(8, 100, Msg(8)));
  EXPECT_EQ(FrTp_ChangeParameter(0, TP_BC, 8), E_NOT_OK);
  FrTp_MainFunction();
  EXPECT_EQ(f.sent.at(0), (Bytes{0, 1, 0, 0, 0x83, 16, 0, 40})) << "block limited by the parameter";
  EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{{4, 4}, {4, 0x18}}));
  FrTp_Shutdown();
  EXPECT_EQ(FrTp_ChangeParameter(0, TP_BC, 8), E_NOT_OK);
  EXPECT_EQ(f.det.back(), (std::pair<uint8, uint8>{4, 1}));
}
// An independent decoder reads the frames of a segmented message each way
// as the protocol's frames and reassembles both messages at their lengths.
TEST_F(FrTpTest, DecoderReassemblesTheFramesOnTheAir) {
  Send(20);
  RunUntilFcOrDone();
  Rx({0x83, 0x10, 0, 0});
  RunUntilFcOrDone();
  ASSERT_EQ(f.txConf, std::vector<Std_ReturnType>{E_OK});
  const Bytes m = Msg(18);
  Rx(StartFrame(8, 18, Bytes(m.begin(), m.begin() + 8)));
  FrTp_MainFunction();
  FrTp_TxConfirmation(0);
  Bytes cf = {0x51, 10};
  cf.insert(cf.end(), m.begin() + 8, m.end());
  Rx(cf);
  Rx({0x90, 0, 0, 18});
  ASSERT_EQ(f.rx, m);

  std::string dir = (std::filesystem::temp_directory_path() / "frtp_pcap_XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string pcap = dir + "/frtp.pcap";
  WritePcap(pcap);
  const std::string cmd = "tshark -r " + pcap +
                          " -d flexray.subdissector,iso10681 -T fields -E separator=, -e flexray.fid"
                          " -e iso10681.type -e iso10681.frame_payload_length -e iso10681.message_length"
                          " -e iso10681.sequence_number -e iso10681.bandwidth_control -e iso10681.buffer_size"
                          " -e iso10681.reassembled.length -e _ws.malformed 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<std::string> lines;
  char line[256];
  while (p != nullptr && fgets(line, sizeof line, p) != nullptr) lines.emplace_back(line);
  if (p != nullptr) pclose(p);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  ASSERT_NE(p, nullptr);
  // fid,type,FPL,ML,SN,BC,BfS,reassembled,malformed
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "8,0x04,8,20,,,,,\n",     // start frame
                       "9,0x08,,,,16,0,,\n",     // CTS from the tester
                       "8,0x05,10,,1,,,,\n",     // consecutive frame 1
                       "8,0x09,2,20,,,,20,\n",   // last frame, message reassembled
                       "9,0x04,8,18,,,,,\n",     // the tester's start frame
                       "8,0x08,,,,16,10,,\n",    // our CTS: the rest of the message
                       "9,0x05,10,,1,,,18,\n",   // all 18 bytes are in
                       "9,0x09,0,18,,,,,\n"}));  // empty last frame
}

// Every field is written, the vendor id as in the other modules; a null
// pointer is the only error.
TEST_F(FrTpTest, VersionInfoFillsEveryField) {
  Std_VersionInfoType v;
  std::memset(&v, 0xEE, sizeof v);
  FrTp_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 36u);
  EXPECT_EQ((std::vector<int>{v.sw_major_version, v.sw_minor_version, v.sw_patch_version}),
            (std::vector<int>{2, 0, 0}));
  EXPECT_TRUE(f.det.empty());
  FrTp_GetVersionInfo(nullptr);
  EXPECT_EQ(f.det, (std::vector<std::pair<uint8, uint8>>{{39, 2}}));
}
}  // namespace
