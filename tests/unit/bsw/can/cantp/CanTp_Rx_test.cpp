// Reception: frame checks, single and segmented reception with the flow
// controls this ECU sends, its timers and the upper layer's buffer answers.
#include <algorithm>

#include "CanTpTest.h"

namespace {

TEST_F(CanTpTest, SingleFrameReachesTheRouterWithItsData) {
  Frame(0, {0x02, 0x10, 0x03, 0x55, 0x55, 0x55, 0x55, 0x55});
  EXPECT_EQ(tpfake::Take(), (Calls{C("Start", 1, 2), C("CopyRx", 1, 2), C("RxInd", 1, E_OK)}));
  EXPECT_EQ(tpfake::up.rxData, (Bytes{0x10, 0x03}));
  EXPECT_EQ(State(0), CANTP_IDLE);
}

// Each frame is refused before anything reaches the router, with the report
// given, and leaves the channel idle.
TEST_F(CanTpTest, FrameChecksRefuseWhatDoesNotFit) {
  struct Case {
    const char* what;
    PduIdType pdu;
    Bytes frame;
    std::string report;
  };
  const Case cases[] = {
      {"SF_DL 0", 0, {0x00, 1, 2, 3, 4, 5, 6, 7}, Rt(66, 0xB0)},
      {"SF_DL 8 on a classic frame", 0, {0x08, 1, 2, 3, 4, 5, 6, 7}, Rt(66, 0xB0)},
      {"SF_DL beyond the frame", 0, {0x05, 1, 2}, Rt(66, 0xB0)},
      {"FF_DL 7", 0, {0x10, 0x07, 1, 2, 3, 4, 5, 6}, Rt(66, 0xB0)},
      {"FF shorter than 8 bytes", 0, {0x10, 0x20, 1, 2, 3, 4, 5}, Rt(66, 0xB0)},
      {"escape length 4000", 0, {0x10, 0x00, 0x00, 0x00, 0x0F, 0xA0, 1, 2}, Rt(66, 0xB0)},
      {"no PCI byte", 0, {}, Rt(66, 0xB0)},
      {"frame type 4", 0, {0x40, 1, 2}, Rt(66, 0x01)},
      {"flow control without a transmission", 0, {0x30, 0, 0}, Rt(66, 0x01)},
      {"flow control on a PDU without Tx SDU", 2, {0x30, 0, 0}, Rt(66, 0x01)},
      {"FF on a functional SDU", 1, {0x10, 0x20, 1, 2, 3, 4, 5, 6}, Rt(66, 0x90)},
      {"CF on a functional SDU", 1, {0x21, 1, 2, 3, 4, 5, 6, 7}, Rt(66, 0x90)},
      {"3-byte SF on a padded SDU", 3, {0x02, 0x3E, 0x00}, Dev(66, 0x70)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tpfake::Reset();
    CanTp_Init(nullptr);
    Frame(c.pdu, c.frame);
    EXPECT_EQ(tpfake::Take(), Calls{c.report});
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_EQ(State(ch), CANTP_IDLE);
    }
  }
  Frame(99, {0x01, 0x00});
  EXPECT_EQ(tpfake::Take(), Calls{Dev(66, 0x40)});
  CanTp_RxIndication(0, nullptr);
  EXPECT_EQ(tpfake::Take(), Calls{Rt(66, 0x03)});
}

TEST_F(CanTpTest, EscapeLengthsFrom4096AreAccepted) {
  Frame(0, {0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0xAA, 0xBB});
  EXPECT_EQ(tpfake::Take(), (Calls{C("Start", 1, 4096), C("CopyRx", 1, 2)}));
  EXPECT_EQ(Channel(0).SduLengthRemaining, 4094);
  EXPECT_EQ(State(0), CANTP_RX_SEND_FC);
}

// A length error ends a reception waiting for CFs, except for a frame without
// PCI byte: nothing of it is read and no channel changes.
TEST_F(CanTpTest, LengthErrorsAndTheFrameWithoutPci) {
  const auto frames = Segment(20);
  Frame(0, frames[0]);
  Main();
  Send(0);
  ASSERT_EQ(State(0), CANTP_RX_WAIT_CF);
  tpfake::Take();

  Frame(0, {});
  EXPECT_EQ(tpfake::Take(), Calls{Rt(66, 0xB0)});
  EXPECT_EQ(State(0), CANTP_RX_WAIT_CF);

  Frame(0, {0x21, 1, 2});  // a CF shorter than the block's frames
  EXPECT_EQ(tpfake::Take(), (Calls{C("RxInd", 1, E_NOT_OK), Rt(66, 0xB0)}));
  EXPECT_EQ(State(0), CANTP_IDLE);
}

TEST_F(CanTpTest, SegmentedReceptionWithOneFlowControl) {
  const auto frames = Segment(300);
  Frame(0, frames[0]);
  EXPECT_EQ(tpfake::Take(), (Calls{C("Start", 1, 300), C("CopyRx", 1, 6)}));
  Main();
  EXPECT_EQ(tpfake::Take(), Calls{C("CanIf", 4, 8)});
  EXPECT_EQ(Send(0), (Bytes{0x30, 0x00, 0x00}));
  for (size_t i = 1; i < frames.size(); ++i) {
    Frame(0, frames[i]);
    Main();
  }
  const Calls calls = tpfake::Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), C("RxInd", 1, E_OK));
  EXPECT_EQ(calls.size(), frames.size());  // one copy per CF, then the indication
  Bytes expected(300);
  for (size_t i = 0; i < expected.size(); ++i) {
    expected[i] = static_cast<uint8>(i);
  }
  EXPECT_EQ(tpfake::up.rxData, expected);  // sequence numbers wrapped 15 -> 0 on the way
  EXPECT_EQ(State(0), CANTP_IDLE);
}

TEST_F(CanTpTest, WrongSequenceNumberOrRefusedCopyEndsTheReception) {
  const auto frames = Segment(30);
  Frame(0, frames[0]);
  Main();
  Send(0);
  Frame(0, frames[1]);
  Frame(0, frames[3]);  // SN 3 where 2 is due
  EXPECT_EQ(tpfake::Take().back(), C("RxInd", 1, E_NOT_OK));
  EXPECT_EQ(State(0), CANTP_IDLE);

  Frame(0, frames[0]);
  Main();
  Send(0);
  tpfake::Take();
  tpfake::up.copyRxResult = BUFREQ_E_NOT_OK;
  Frame(0, frames[1]);
  EXPECT_EQ(tpfake::Take(), (Calls{C("CopyRx", 1, 7), C("RxInd", 1, E_NOT_OK), Rt(66, 0xB0)}));
  EXPECT_EQ(State(0), CANTP_IDLE);
}

// The upper layer's free buffer decides the flow status: waits while less
// than a CF fits, blocks of what fits, overflow above its capacity.
TEST_F(CanTpTest, FlowControlFollowsTheReceiveBuffer) {
  tpfake::up.window = 6;
  Frame(0, Segment(100)[0]);
  tpfake::Take();
  std::vector<CanTp_TickType> waits;
  for (int i = 0; i < 60 && State(0) != CANTP_IDLE; ++i) {
    const CanTp_TickType now = CanTp_MainFunctionTicks;
    Main();
    if (State(0) == CANTP_RX_WAIT_FC_CONFIRMATION) {
      EXPECT_EQ(Send(0), (Bytes{0x31, 0x00, 0x00}));
      waits.push_back(now);
    }
  }
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(waits[1] - waits[0], 10);
  EXPECT_EQ(waits[2] - waits[1], 10);
  EXPECT_EQ(tpfake::Take(),
            (Calls{C("CanIf", 4, 8), C("CanIf", 4, 8), C("CanIf", 4, 8), C("RxInd", 1, E_NOT_OK), Rt(6, 0xC0)}));

  tpfake::up.window = 20;  // two CFs per block
  const auto frames = Segment(40);
  Frame(0, frames[0]);
  Main();
  EXPECT_EQ(Send(0), (Bytes{0x30, 0x02, 0x00}));
  Frame(0, frames[1]);
  Frame(0, frames[2]);
  EXPECT_EQ(State(0), CANTP_RX_SEND_FC);
  Main();
  EXPECT_EQ(Send(0), (Bytes{0x30, 0x02, 0x00}));
  Frame(0, frames[3]);
  Frame(0, frames[4]);
  Main();
  EXPECT_EQ(Send(0), (Bytes{0x30, 0x02, 0x00}));
  Frame(0, frames[5]);
  EXPECT_EQ(tpfake::Take().back(), C("RxInd", 1, E_OK));

  tpfake::up.startResult = BUFREQ_E_OVFL;
  Frame(0, frames[0]);
  Main();
  EXPECT_EQ(Send(0), (Bytes{0x32, 0x00, 0x00}));
  EXPECT_EQ(tpfake::Take(), (Calls{C("Start", 1, 40), C("CanIf", 4, 8), C("RxInd", 1, E_NOT_OK)}));
  EXPECT_EQ(State(0), CANTP_IDLE);
}

// No SDU is longer than 0xFFFF bytes: the sender is told so at once with an
// overflow flow control, and the router hears nothing of it.
TEST_F(CanTpTest, EscapeLengthsBeyond0xFFFFAreAnsweredWithOverflow) {
  for (const Bytes& ff : {Bytes{0x10, 0x00, 0x00, 0x01, 0x00, 0x00, 1, 2}, Bytes{0x10, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}}) {
    SCOPED_TRACE(static_cast<int>(ff[2]));
    tpfake::Reset();
    CanTp_Init(nullptr);
    Frame(0, ff);
    EXPECT_EQ(tpfake::Take(), Calls{});
    Main();
    EXPECT_EQ(Send(0), (Bytes{0x32, 0x00, 0x00}));
    EXPECT_EQ(tpfake::Take(), Calls{C("CanIf", 4, 8)});
    EXPECT_EQ(State(0), CANTP_IDLE);
    // The channel serves the next request as usual.
    Frame(0, {0x02, 0x10, 0x03, 0x55, 0x55, 0x55, 0x55, 0x55});
    EXPECT_EQ(tpfake::Take(), (Calls{C("Start", 1, 2), C("CopyRx", 1, 2), C("RxInd", 1, E_OK)}));
  }
  // A single frame that replaces the refused reception before its flow
  // control ends nothing the router knew of.
  Frame(0, {0x10, 0x00, 0x00, 0x01, 0x00, 0x00, 1, 2});
  Frame(0, {0x02, 0x10, 0x03, 0x55, 0x55, 0x55, 0x55, 0x55});
  EXPECT_EQ(tpfake::Take(), (Calls{C("Start", 1, 2), C("CopyRx", 1, 2), C("RxInd", 1, E_OK)}));
}

// The log-and-trace SDU asks for one CF per block, including a last block
// shorter than a whole CF.
TEST_F(CanTpTest, LogAndTraceReceivesOneFramePerBlock) {
  const auto frames = Segment(16);  // FF 6 bytes, CFs of 7 and 3
  Frame(4, frames[0]);
  for (size_t i = 1; i < frames.size(); ++i) {
    tpfake::Take();
    Main();
    EXPECT_EQ(tpfake::Take(), Calls{C("CanIf", 6, 8)});
    EXPECT_EQ(Send(2), (Bytes{0x30, 0x01, 0x00}));
    Frame(4, frames[i]);
  }
  EXPECT_EQ(tpfake::Take(), (Calls{C("CopyRx", 4, 3), C("RxInd", 4, E_OK)}));
  EXPECT_EQ(tpfake::up.rxData.size(), 16u);
}

// A new SF or FF of the SDU being received restarts the reception; one of
// another SDU on the busy channel is ignored.
TEST_F(CanTpTest, NewFrameOfTheSameSduRestartsTheReception) {
  Frame(0, Segment(30)[0]);
  Main();
  Send(0);
  tpfake::Take();
  Frame(2, {0x01, 0x3E, 0, 0, 0, 0, 0, 0});  // other SDU, same channel
  EXPECT_TRUE(tpfake::Take().empty());
  Frame(0, {0x01, 0x3E, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(tpfake::Take(),
            (Calls{C("RxInd", 1, E_NOT_OK), C("Start", 1, 1), C("CopyRx", 1, 1), C("RxInd", 1, E_OK)}));
}

// A flow control confirmed after its reception was restarted frees the slot
// and changes nothing else, so the answer that waits for the slot goes out.
TEST_F(CanTpTest, LateFlowControlConfirmationFreesTheSlot) {
  Frame(0, Segment(30)[0]);
  Main();
  ASSERT_EQ(State(0), CANTP_RX_WAIT_FC_CONFIRMATION);
  Frame(0, {0x01, 0x3E, 0, 0, 0, 0, 0, 0});  // restarts while the FC is unconfirmed
  ASSERT_EQ(State(0), CANTP_IDLE);
  PduInfoType answer{nullptr, 2};
  ASSERT_EQ(CanTp_Transmit(0, &answer), E_OK);
  Main(3);
  tpfake::Take();
  EXPECT_EQ(State(0), CANTP_TX_REQUEST_ACCEPTED);  // waits for slot 0
  CanTp_TxConfirmation(0);
  EXPECT_EQ(State(0), CANTP_TX_REQUEST_ACCEPTED);
  EXPECT_TRUE(tpfake::Take().empty());
  Main();
  EXPECT_EQ(tpfake::Take(), Calls{C("CanIf", 4, 8)});
  EXPECT_EQ(Send(0), (Bytes{0x02, 0x00, 0x01}));
  EXPECT_EQ(tpfake::Take(), (Calls{C("CopyTx", 1, 2), C("TxConf", 1, E_OK)}));
}

// The flow control's confirmation never comes (its frame was dropped with
// a stopped controller) and a new SF or FF of the same SDU restarts the
// reception: the slot is freed once the FC sender's N_Ar has passed, with
// its report, and the next frames of the slot go out.
TEST_F(CanTpTest, AnUnconfirmedFlowControlHoldsItsSlotNoLongerThanNAr) {
  struct Case {
    const char* what;
    Bytes restart;
  };
  const Case cases[] = {
      {"single frame", {0x02, 0x3E, 0x00, 0, 0, 0, 0, 0}},
      {"first frame", Segment(20)[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tpfake::Reset();
    CanTp_Init(nullptr);
    Frame(0, Segment(30)[0]);
    Main();
    ASSERT_EQ(State(0), CANTP_RX_WAIT_FC_CONFIRMATION);
    Frame(0, c.restart);
    const bool segmented = State(0) != CANTP_IDLE;  // the new FF's FC waits for the slot
    PduInfoType answer{nullptr, 2};
    if (!segmented) {
      ASSERT_EQ(CanTp_Transmit(0, &answer), E_OK);  // the answer waits for it
    }
    tpfake::Take();
    int ticks = 0;
    while (ticks < 100 && std::find(tpfake::calls.begin(), tpfake::calls.end(), C("CanIf", 4, 8)) ==
                              tpfake::calls.end()) {
      Main();
      ++ticks;
    }
    EXPECT_EQ(ticks, 26);  // N_Ar of 25 ticks passed since the FC was requested
    if (segmented) {
      EXPECT_EQ(tpfake::Take(), (Calls{Rt(6, 0xC0), C("CanIf", 4, 8)}));
      EXPECT_EQ(Send(0), (Bytes{0x30, 0x00, 0x00}));
      for (size_t i = 1; i < Segment(20).size(); ++i) Frame(0, Segment(20)[i]);
      EXPECT_EQ(tpfake::Take().back(), C("RxInd", 1, E_OK));
    } else {
      EXPECT_EQ(tpfake::Take(), (Calls{Rt(6, 0xC0), C("CanIf", 4, 8)}));
      EXPECT_EQ(Send(0), (Bytes{0x02, 0x00, 0x01}));
      EXPECT_EQ(tpfake::Take(), (Calls{C("CopyTx", 1, 2), C("TxConf", 1, E_OK)}));
    }
    // A request answered as usual afterwards.
    ASSERT_EQ(CanTp_Transmit(0, &answer), E_OK);
    Main();
    EXPECT_EQ(tpfake::Take(), Calls{C("CanIf", 4, 8)});
    EXPECT_EQ(Send(0).at(0), 0x02u);  // a single frame of two bytes
    EXPECT_EQ(tpfake::Take(), (Calls{C("CopyTx", 1, 2), C("TxConf", 1, E_OK)}));
  }
}

}  // namespace
