// Transmission: request checks, frames built on the lower layer's fetch,
// received flow controls, timers, cancellation and the module's life cycle.
#include "CanTpTest.h"

namespace {

Std_ReturnType Transmit(PduIdType sdu, PduLengthType length) {
  PduInfoType info{nullptr, length};
  return CanTp_Transmit(sdu, &info);
}

TEST_F(CanTpTest, TransmitRequestsAreCheckedAndChooseTheFrameKind) {
  struct Case {
    PduLengthType length;
    Std_ReturnType result;
    Calls report;
    uint8 kind;
  };
  const Case cases[] = {
      {7, E_OK, {}, CANTP_PCI_SF},
      {8, E_OK, {}, CANTP_PCI_FF},
      {4095, E_OK, {}, CANTP_PCI_FF},
      {4096, E_NOT_OK, {Rt(3, 0x90)}, 0},
      {0, E_NOT_OK, {Rt(3, 0xB0)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    CanTp_Init(nullptr);
    EXPECT_EQ(Transmit(0, c.length), c.result);
    EXPECT_EQ(tpfake::Take(), c.report);
    if (c.result == E_OK) {
      EXPECT_EQ(Channel(0).PciId, c.kind);
    }
  }
  EXPECT_EQ(CanTp_Transmit(0, nullptr), E_NOT_OK);
  EXPECT_EQ(Transmit(9, 1), E_NOT_OK);
  EXPECT_EQ(tpfake::Take(), (Calls{Rt(3, 0x03), Dev(3, 0x30)}));

  // A busy channel refuses without a report, also while it receives.
  ASSERT_EQ(Transmit(0, 1), E_OK);
  EXPECT_EQ(Transmit(0, 1), E_NOT_OK);
  CanTp_Init(nullptr);
  Frame(0, Segment(20)[0]);
  tpfake::Take();
  EXPECT_EQ(Transmit(0, 1), E_NOT_OK);
  EXPECT_TRUE(tpfake::Take().empty());
}

TEST_F(CanTpTest, FramesAreBuiltWhenFetched) {
  ASSERT_EQ(Transmit(1, 3), E_OK);  // padded SDU on 0x7E8
  Main();
  EXPECT_EQ(tpfake::Take(), Calls{C("CanIf", 5, 8)});
  EXPECT_EQ(Send(1), (Bytes{0x03, 0x00, 0x01, 0x02, 0x0B, 0x0B, 0x0B, 0x0B}));
  EXPECT_EQ(tpfake::Take(), (Calls{C("CopyTx", 0, 3), C("TxConf", 0, E_OK)}));

  tpfake::up.txPos = 0;
  ASSERT_EQ(Transmit(0, 8), E_OK);
  Main();
  EXPECT_EQ(Send(0), (Bytes{0x10, 0x08, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05}));
  EXPECT_EQ(State(0), CANTP_TX_WAIT_FC);
  Frame(0, {0x30, 0x00, 0x00});
  Main();
  EXPECT_EQ(Send(0), (Bytes{0x21, 0x06, 0x07}));
  EXPECT_EQ(tpfake::Take().back(), C("TxConf", 1, E_OK));

  // The lower layer's buffer and the slot are checked before anything is built.
  EXPECT_EQ(Fetch(0), Bytes{});  // no frame awaited
  ASSERT_EQ(Transmit(0, 5), E_OK);
  Main();
  tpfake::Take();
  EXPECT_EQ(CanTp_TriggerTransmit(0, nullptr), E_NOT_OK);
  EXPECT_EQ(Fetch(0, 7), Bytes{});
  EXPECT_EQ(Fetch(4), Bytes{});
  EXPECT_EQ(tpfake::Take(), (Calls{Rt(12, 0x03), Rt(12, 0x03), Dev(12, 0x30)}));
  tpfake::up.copyTxResult = BUFREQ_E_NOT_OK;
  EXPECT_EQ(Fetch(0), Bytes{});
  EXPECT_EQ(tpfake::Take(), Calls{Rt(12, 0xB0)});
}

// BS 2, STmin 5 ms (2 ticks): two CFs per block, the second requested only
// once more than 2 ticks have passed since the first was confirmed; later
// flow controls keep BS and STmin.
TEST_F(CanTpTest, ReceivedFlowControlPacesTheConsecutiveFrames) {
  ASSERT_EQ(Transmit(0, 30), E_OK);
  Main();
  Send(0);
  Frame(0, {0x30, 0x02, 0x05});
  Main();
  EXPECT_EQ(Send(0)[0], 0x21);
  const CanTp_TickType confirmed = CanTp_MainFunctionTicks;
  tpfake::Take();
  int waited = 0;
  while (tpfake::calls.empty() && waited < 100) {
    ++waited;
    Main();
  }
  EXPECT_EQ(waited, 4);  // the main functions seeing 0, 1 and 2 ticks wait
  EXPECT_EQ(CanTp_MainFunctionTicks - confirmed, 4);
  EXPECT_EQ(Send(0)[0], 0x22);
  EXPECT_EQ(State(0), CANTP_TX_WAIT_FC);

  Frame(0, {0x30, 0x00, 0x00});
  EXPECT_EQ(Channel(0).BlockCfsRemaining, 2);
  Main();
  EXPECT_EQ(Send(0)[0], 0x23);
  Main(4);
  EXPECT_EQ(Send(0), (Bytes{0x24, 27, 28, 29}));
  EXPECT_EQ(tpfake::Take().back(), C("TxConf", 1, E_OK));
}

TEST_F(CanTpTest, ReceivedStMinInTicks) {
  const std::pair<uint8, int> cases[] = {{0x00, 0},  {0x05, 2},  {0x32, 25}, {0x7F, 63}, {0xF1, 0},
                                         {0xF9, 0},  {0x80, 63}, {0xF0, 63}, {0xFA, 63}, {0xFF, 63}};
  for (const auto& [stmin, ticks] : cases) {
    EXPECT_EQ(CanTp_StMinToTicks(stmin), ticks) << std::hex << int(stmin);
  }
}

TEST_F(CanTpTest, FlowStatusOfThePeer) {
  for (const uint8 status : {0x32, 0x35, 0x3F}) {
    CanTp_Init(nullptr);
    ASSERT_EQ(Transmit(0, 20), E_OK);
    Main();
    Send(0);
    tpfake::Take();
    Frame(0, {0x31, 0, 0});  // wait: the N_Bs timer restarts
    EXPECT_EQ(State(0), CANTP_TX_WAIT_FC);
    EXPECT_EQ(Channel(0).InitialTicks, CanTp_MainFunctionTicks);
    Frame(0, {status, 0, 0});
    EXPECT_EQ(tpfake::Take(), Calls{C("TxConf", 1, E_NOT_OK)}) << int(status);
    EXPECT_EQ(State(0), CANTP_IDLE);
  }
}

// Each wait of the peer reaches the sender as a query of what is available,
// so that a sender supervising its SDU hears of progress while the peer
// holds the SDU back for longer than N_Bs in all; the SDU then goes whole.
// A sender busy filling its data goes on waiting; one that no longer has the
// SDU ends the transfer at the wait.
TEST_F(CanTpTest, EachWaitOfThePeerReachesTheSender) {
  ASSERT_EQ(Transmit(0, 20), E_OK);
  Main();
  EXPECT_EQ(Send(0)[0], 0x10);
  tpfake::Take();
  for (int i = 0; i < 8; ++i) {
    Main(450);  // each within N_Bs (501 ticks)
    tpfake::up.copyTxResult = i % 2 == 0 ? BUFREQ_OK : BUFREQ_E_BUSY;
    const int before = tpfake::up.txQueries;
    Frame(0, {0x31, 0, 0});
    EXPECT_EQ(tpfake::up.txQueries, before + 1) << i;
    EXPECT_EQ(State(0), CANTP_TX_WAIT_FC) << i;
  }
  EXPECT_TRUE(tpfake::Take().empty());
  tpfake::up.copyTxResult = BUFREQ_OK;
  Frame(0, {0x30, 0, 0});
  Main();
  EXPECT_EQ(Send(0), (Bytes{0x21, 6, 7, 8, 9, 10, 11, 12}));
  Main(2);
  EXPECT_EQ(Send(0), (Bytes{0x22, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(tpfake::Take().back(), C("TxConf", 1, E_OK));

  ASSERT_EQ(Transmit(0, 20), E_OK);
  Main();
  Send(0);
  tpfake::Take();
  tpfake::up.copyTxResult = BUFREQ_E_NOT_OK;
  Frame(0, {0x31, 0, 0});
  EXPECT_EQ(tpfake::Take(), (Calls{C("TxConf", 1, E_NOT_OK), Rt(0x42, 0xB0)}));
  EXPECT_EQ(State(0), CANTP_IDLE);
}

// Every timer in ticks since its channel's last event, each ending its
// transfer once with E_NOT_OK and the run-time error of its direction.
TEST_F(CanTpTest, TimersInTicks) {
  struct Case {
    const char* what;
    void (*setup)();
    int channel;
    std::string end;
    int ticks;
    std::string report;
  };
  const Case cases[] = {
      {"N_As", [] { Transmit(0, 5); Main(); }, 0, C("TxConf", 1, E_NOT_OK), 26, Rt(6, 0xD0)},
      {"N_Bs", [] { Transmit(0, 20); Main(); Send(0); }, 0, C("TxConf", 1, E_NOT_OK), 501, Rt(6, 0xD0)},
      {"N_Cs", [] { tpfake::up.copyTxResult = BUFREQ_E_BUSY; Transmit(0, 5); }, 0, C("TxConf", 1, E_NOT_OK), 401,
       Rt(6, 0xD0)},
      {"N_Ar", [] { Frame(0, Segment(20)[0]); Main(); }, 0, C("RxInd", 1, E_NOT_OK), 26, Rt(6, 0xC0)},
      {"N_Cr", [] { Frame(0, Segment(20)[0]); Main(); Send(0); }, 0, C("RxInd", 1, E_NOT_OK), 401, Rt(6, 0xC0)},
      {"N_Cr of large data", [] { Frame(5, Segment(20)[0]); Main(); Send(3); }, 3, C("RxInd", 5, E_NOT_OK), 1001,
       Rt(6, 0xC0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tpfake::Reset();
    CanTp_Init(nullptr);
    c.setup();
    tpfake::Take();
    EXPECT_EQ(TicksUntil(c.end, c.channel), c.ticks);
    EXPECT_EQ(tpfake::Take(), (Calls{c.end, c.report}));
    EXPECT_EQ(State(c.channel), CANTP_IDLE);
    // Nothing holds the slot afterwards.
    for (const uint8 slot : CanTp_TxConfirmationChannel) {
      EXPECT_EQ(slot, CANTP_NO_CHANNEL);
    }
  }
}

TEST_F(CanTpTest, RefusalsOfTheSenderAndTheCanInterface) {
  tpfake::up.copyTxResult = BUFREQ_E_BUSY;
  ASSERT_EQ(Transmit(0, 5), E_OK);
  Main(3);
  EXPECT_TRUE(tpfake::Take().empty());
  tpfake::up.txAvailable = 4;  // less than the SF needs
  tpfake::up.copyTxResult = BUFREQ_OK;
  Main();
  EXPECT_TRUE(tpfake::Take().empty());
  tpfake::up.copyTxResult = BUFREQ_E_NOT_OK;
  Main();
  EXPECT_EQ(tpfake::Take(), (Calls{C("TxConf", 1, E_NOT_OK), Rt(6, 0xB0)}));

  tpfake::up = tpfake::UpperLayer{};
  tpfake::up.canIfResult = E_NOT_OK;
  ASSERT_EQ(Transmit(0, 5), E_OK);
  Main();
  EXPECT_EQ(tpfake::Take(), (Calls{C("CanIf", 4, 8), C("TxConf", 1, E_NOT_OK), Rt(6, 0xB0)}));
  Frame(0, Segment(20)[0]);
  Main();
  EXPECT_EQ(tpfake::Take(),
            (Calls{C("Start", 1, 20), C("CopyRx", 1, 6), C("CanIf", 4, 8), C("RxInd", 1, E_NOT_OK), Rt(6, 0xB0)}));
  EXPECT_EQ(CanTp_TxConfirmationChannel[0], CANTP_NO_CHANNEL);
}

TEST_F(CanTpTest, Cancellation) {
  ASSERT_EQ(Transmit(2, 20), E_OK);  // log and trace: not cancellable
  EXPECT_EQ(CanTp_CancelTransmit(2), E_NOT_OK);
  EXPECT_EQ(tpfake::Take(), Calls{Rt(8, 0xA0)});
  EXPECT_EQ(State(2), CANTP_TX_REQUEST_ACCEPTED);

  EXPECT_EQ(CanTp_CancelTransmit(0), E_NOT_OK);  // nothing to cancel
  EXPECT_EQ(tpfake::Take(), Calls{Rt(8, 0xA0)});
  ASSERT_EQ(Transmit(0, 20), E_OK);
  Main();
  tpfake::Take();
  ASSERT_EQ(State(0), CANTP_TX_WAIT_CONFIRMATION);
  EXPECT_EQ(CanTp_CancelTransmit(0), E_OK);
  EXPECT_EQ(tpfake::Take(), Calls{C("TxConf", 1, E_NOT_OK)});
  EXPECT_EQ(State(0), CANTP_IDLE);
  EXPECT_EQ(CanTp_TxConfirmationChannel[0], CANTP_NO_CHANNEL);
  CanTp_TxConfirmation(0);  // the cancelled frame's confirmation changes nothing
  EXPECT_TRUE(tpfake::Take().empty());
}

TEST_F(CanTpTest, ServicesBeforeInitialisationAndAfterShutdown) {
  CanTp_Shutdown();
  PduInfoType info{nullptr, 1};
  uint8 byte = 0;
  PduInfoType frame{&byte, 1};
  CanTp_MainFunction();
  EXPECT_EQ(CanTp_Transmit(0, &info), E_NOT_OK);
  EXPECT_EQ(CanTp_CancelTransmit(0), E_NOT_OK);
  CanTp_RxIndication(0, &frame);
  CanTp_TxConfirmation(0);
  EXPECT_EQ(CanTp_TriggerTransmit(0, &frame), E_NOT_OK);
  CanTp_Shutdown();
  EXPECT_EQ(tpfake::Take(), (Calls{Dev(6, 0x20), Dev(3, 0x20), Dev(8, 0x20), Dev(66, 0x20), Dev(64, 0x20),
                                   Dev(12, 0x20), Dev(2, 0x20)}));
}

}  // namespace
