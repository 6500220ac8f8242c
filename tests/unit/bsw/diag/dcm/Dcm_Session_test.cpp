// Timing of the session layer (P2, P2*, S3), preemption between protocols,
// the communication-manager interplay, the jump to the boot loader with the
// warm start after it, and what the router calls refuse.
#include "DcmTest.h"

namespace {

const Bytes kPending{0x7F, 0x29, 0x78};

TEST_F(DcmTest, ServiceThatNeverEndsGetsTenPendingFramesThenGeneralReject) {
  ASSERT_EQ(Request(kPhys, {0x29, 0x00}), BUFREQ_OK);
  int waited = 0;
  EXPECT_EQ(Response(20, &waited), kPending);
  EXPECT_EQ(waited, 4);  // P2 50 ms less the 10 ms adjust
  for (int i = 1; i < 10; ++i) {
    EXPECT_EQ(Response(600, &waited), kPending) << i;
    EXPECT_EQ(waited, 499) << i;  // P2* 5 s less 10 ms, from the confirmation
  }
  EXPECT_EQ(Response(600, &waited), (Bytes{0x7F, 0x29, 0x10}));
  EXPECT_EQ(waited, 499);
  Main();
  EXPECT_TRUE(dcmfake::Called("DcmAppl_DcmConfirmation_GeneralReject(" + std::to_string(0x29 * 16 + 2) + ")"));
  EXPECT_EQ(Response(600), Bytes{});
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
}

TEST_F(DcmTest, S3KeepsANonDefaultSessionWhileTesterPresentArrives) {
  ASSERT_FALSE(Exchange(kPhys, {0x10, 0x03}).empty());
  Main();
  for (int i = 0; i < 3; ++i) {
    Main(400);
    ASSERT_EQ(Session(), 0x03) << i;
    EXPECT_EQ(Request(i % 2 == 0 ? kFunc : kPhys, {0x3E, 0x80}), BUFREQ_OK);
    EXPECT_EQ(Response(1), Bytes{});
    ASSERT_EQ(Session(), 0x03) << "after " << i;
  }
  Main(2);
  EXPECT_EQ(Session(), 0x03);
  dcmfake::calls.clear();
  Main(496);  // 5 s since the last TesterPresent less one cycle
  EXPECT_EQ(Session(), 0x03);
  Main(1);
  EXPECT_EQ(Session(), 0x01);
  EXPECT_EQ(dcmfake::Take(), (std::vector<std::string>{"ComM_DCM_InactiveDiagnostic(4)",
                                                        "DcmAppl_Switch_DcmDiagnosticSessionControl(1)"}));
}

TEST_F(DcmTest, ObdRequestPreemptsUdsOnCanWhileIpIsRefused) {
  Dcm_ComM_FullComModeEntered(kEth);
  uint32 rxSize = 0u;
  EXPECT_EQ(Dcm_GetActiveProtocolRxBufferSize(&rxSize), E_NOT_OK) << "no protocol started";
  ASSERT_EQ(Request(kPhys, {0x29, 0x00}), BUFREQ_OK);
  Main(5);
  ASSERT_EQ(Response(1), kPending);
  // UDS on IP (level 2) does not win against UDS on CAN (level 1).
  EXPECT_EQ(Request(kIp, {0x3E, 0x00}), BUFREQ_E_NOT_OK);
  // OBD (level 0) does.
  dcmfake::calls.clear();
  EXPECT_EQ(Request(kObd, {0x01, 0x00}), BUFREQ_OK);
  Main(2);
  const auto calls = dcmfake::Take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "DcmAppl_DcmStopProtocol(3)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "DcmAppl_DcmStartProtocol(0)"), calls.end());
  Dcm_ProtocolType protocol = 0u;
  ASSERT_EQ(Dcm_GetActiveProtocol(&protocol), E_OK);
  EXPECT_EQ(protocol, 0x00u);
  ASSERT_EQ(Dcm_GetActiveProtocolRxBufferSize(&rxSize), E_OK);
  EXPECT_EQ(rxSize, 255u);
  // The OBD request is answered at once; the UDS request ends without an answer.
  EXPECT_EQ(Response(5), (Bytes{0x41, 0x00, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(Response(5), Bytes{});
}

// The transport confirms the cancelled answer within the cancel (the fake as
// the CAN transport): that confirmation, and no other, is the one ignored.
TEST_F(DcmTest, ObdRequestPreemptsAnAnswerInFlightAndEveryConnectionIsServedAfter) {
  Dcm_ComM_FullComModeEntered(kEth);
  const PduIdType udsTx = Dcm_DsldConnTable_cast[Dcm_Dsld_rx_table_acu8[kPhys]].txpduid_num_u8;
  for (const bool cancelAccepted : {true, false}) {
    SCOPED_TRACE(cancelAccepted ? "cancel accepted" : "cancel refused");
    dcmfake::project.cancelTransmit = cancelAccepted ? E_OK : E_NOT_OK;
    ASSERT_EQ(Request(kPhys, {0x22, 0xF1, 0x90}), BUFREQ_OK);
    Main();
    ASSERT_EQ(dcmfake::transmits.size(), 1u);
    ASSERT_EQ(dcmfake::transmits[0].length, 20u) << "the VIN's answer is in flight";
    dcmfake::calls.clear();
    ASSERT_EQ(Request(kObd, {0x01, 0x00}), BUFREQ_OK);
    Main();
    EXPECT_TRUE(dcmfake::Called("PduR_DcmCancelTransmit(" + std::to_string(udsTx) + ")"));
    if (!cancelAccepted) {
      // The transfer the lower layer would not cancel ends in its own time.
      dcmfake::transmits.erase(dcmfake::transmits.begin());
      Dcm_TpTxConfirmation(DcmTxOf(udsTx), E_OK);
    }
    EXPECT_EQ(Response(5), (Bytes{0x41, 0x00, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(Response(5), Bytes{}) << "the preempted answer is not sent again";
    EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
    EXPECT_EQ(Exchange(kObd, {0x01, 0x00}), (Bytes{0x41, 0x00, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(Exchange(kIp, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
    EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
  }
}

// A lower layer that takes the answer bit by bit, or asks what is left of it
// (the CAN transport does at each wait of the tester's flow control), keeps
// it going; one that neither takes more nor confirms for P2* (5 s) has lost it.
TEST_F(DcmTest, AnAnswerTheLowerLayerNeitherTakesNorConfirmsIsGivenUpAfterP2Star) {
  ASSERT_EQ(Request(kPhys, {0x22, 0xF1, 0x90}), BUFREQ_OK);
  Main();
  ASSERT_EQ(dcmfake::transmits.size(), 1u);
  const PduIdType tx = dcmfake::transmits[0].pdu;
  const std::string cancel = "PduR_DcmCancelTransmit(" + std::to_string(tx) + ")";
  uint8 part[7] = {};
  PduLengthType left = 0u;
  for (const PduLengthType n : {6u, 0u, 0u, 7u}) {
    Main(499);
    PduInfoType info{n == 0u ? nullptr : part, n};
    ASSERT_EQ(Dcm_CopyTxData(DcmTxOf(tx), &info, nullptr, &left), BUFREQ_OK);
    EXPECT_EQ(left, n == 7u ? 7u : 14u) << n;  // a query takes nothing
  }
  EXPECT_FALSE(dcmfake::Called(cancel));
  Main(499);
  EXPECT_FALSE(dcmfake::Called(cancel));
  Main();
  EXPECT_TRUE(dcmfake::Called(cancel));
  Main();
  EXPECT_TRUE(dcmfake::Called("DcmAppl_DcmConfirmation(" + std::to_string(0x22 * 16 + DCM_RES_POS_NOT_OK) + ")"));
  EXPECT_TRUE(dcmfake::transmits.empty());
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
}

TEST_F(DcmTest, SecondRequestOnTheActiveConnectionIsRefused) {
  ASSERT_EQ(Request(kPhys, {0x29, 0x00}), BUFREQ_OK);
  EXPECT_EQ(Request(kPhys, {0x3E, 0x00}), BUFREQ_E_NOT_OK);
  // A functional TesterPresent meanwhile is swallowed.
  EXPECT_EQ(Request(kFunc, {0x3E, 0x80}), BUFREQ_OK);
  EXPECT_TRUE(dcmfake::Called("DcmAppl_DcmIndicationFuncTpr()"));
}

TEST_F(DcmTest, ActiveAndInactiveDiagnosticFollowRequestsInTheDefaultSession) {
  ASSERT_FALSE(Exchange(kPhys, {0x3E, 0x00}).empty());
  Main();
  EXPECT_EQ(dcmfake::Take(), (std::vector<std::string>{"ComM_DCM_ActiveDiagnostic(4)", "DcmAppl_DcmStartProtocol(3)",
                                                        "DcmAppl_Switch_DcmDiagnosticSessionControl(1)",
                                                        "ComM_DCM_InactiveDiagnostic(4)",
                                                        "DcmAppl_DcmConfirmation(" + std::to_string(0x3E * 16) + ")"}));
  ASSERT_EQ(Dcm_SetActiveDiagnostic(FALSE), E_OK);
  ASSERT_FALSE(Exchange(kPhys, {0x3E, 0x00}).empty());
  EXPECT_FALSE(dcmfake::Called("ComM_DCM_ActiveDiagnostic(4)"));
}

TEST_F(DcmTest, ChannelStatesDecideReceptionAndSending) {
  PduLengthType size = 0u;
  PduInfoType none{nullptr, 0u};
  // The Ethernet channel has no communication yet: refused even as a size query.
  EXPECT_EQ(Dcm_StartOfReception(kIp, &none, 0u, &size), BUFREQ_E_NOT_OK);
  Dcm_ComM_FullComModeEntered(9u);  // an unknown network changes nothing
  EXPECT_EQ(Dcm_StartOfReception(kIp, &none, 0u, &size), BUFREQ_E_NOT_OK);
  Dcm_ComM_FullComModeEntered(kEth);
  EXPECT_EQ(Dcm_StartOfReception(kIp, &none, 0u, &size), BUFREQ_OK);
  EXPECT_EQ(size, 4095u);
  EXPECT_EQ(Dcm_StartOfReception(kPhys, &none, 0u, &size), BUFREQ_OK);
  EXPECT_EQ(size, 255u);
  // Silent: received, held for two further cycles, then dropped unanswered.
  Dcm_ComM_SilentComModeEntered(kCan);
  ASSERT_EQ(Request(kPhys, {0x3E, 0x00}), BUFREQ_OK);
  dcmfake::calls.clear();
  Main(2);
  EXPECT_FALSE(dcmfake::Called("DcmAppl_DcmComModeError(4)"));
  Main();
  EXPECT_TRUE(dcmfake::Called("DcmAppl_DcmComModeError(4)"));
  EXPECT_TRUE(dcmfake::transmits.empty());
  Dcm_ComM_NoComModeEntered(kCan);
  EXPECT_EQ(Request(kPhys, {0x3E, 0x00}), BUFREQ_E_NOT_OK);
}

TEST_F(DcmTest, RouterCallsRefuseWhatDoesNotFit) {
  std::vector<uint8> big(256u, 0x22u);
  PduInfoType info{big.data(), 8u};
  PduLengthType size = 0u;
  EXPECT_EQ(Dcm_StartOfReception(kPhys, &info, 256u, &size), BUFREQ_E_OVFL);
  EXPECT_EQ(Dcm_StartOfReception(8u, &info, 2u, &size), BUFREQ_E_NOT_OK);
  // Copies beyond the announced length are refused.
  ASSERT_EQ(Dcm_StartOfReception(kPhys, &info, 10u, &size), BUFREQ_OK);
  EXPECT_EQ(Dcm_CopyRxData(kPhys, &info, &size), BUFREQ_OK);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(Dcm_CopyRxData(kPhys, &info, &size), BUFREQ_E_NOT_OK);
  Dcm_TpRxIndication(kPhys, E_NOT_OK);
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
}

TEST_F(DcmTest, CopyOutRefusesMoreThanTheFrameAndRetriesBeforeIt) {
  ASSERT_EQ(Request(kPhys, {0x10, 0x03}), BUFREQ_OK);
  Main();
  ASSERT_EQ(dcmfake::transmits.size(), 1u);
  uint8 out[8] = {};
  PduInfoType info{out, 7u};
  PduLengthType left = 0u;
  EXPECT_EQ(Dcm_CopyTxData(0u, &info, nullptr, &left), BUFREQ_E_NOT_OK);  // 6 bytes in the frame
  info.SduLength = 4u;
  ASSERT_EQ(Dcm_CopyTxData(0u, &info, nullptr, &left), BUFREQ_OK);
  EXPECT_EQ(left, 2u);
  // A retry may go back over the 4 bytes handed out, not before them.
  RetryInfoType retry{TP_DATARETRY, 5u};
  info.SduLength = 2u;
  EXPECT_EQ(Dcm_CopyTxData(0u, &info, &retry, &left), BUFREQ_E_NOT_OK);
  retry.TxTpDataCnt = 2u;
  ASSERT_EQ(Dcm_CopyTxData(0u, &info, &retry, &left), BUFREQ_OK);
  EXPECT_EQ(out[0], 0x00u);  // bytes 2 and 3 of 50 03 00 32 01 F4 again
  EXPECT_EQ(out[1], 0x32u);
  EXPECT_EQ(left, 2u);
}

// ---- Boot loader and warm start ----

Dcm_ProgConditionsType WarmResponse() {
  Dcm_ProgConditionsType r{};
  r.ProtocolId = 0x03u;
  r.Sid = 0x50u;
  r.SubFncId = 0x02u;
  r.StoreType = DCM_WARMRESPONSE_TYPE;
  r.SessionLevel = 0x01u;
  r.ReqResLen = 6u;
  r.NumWaitPend = 1u;
  r.ReqResBuf[0] = 0x00u;
  r.ReqResBuf[1] = 0x28u;
  r.ReqResBuf[2] = 0x01u;
  r.ReqResBuf[3] = 0x90u;
  r.TesterSourceAddr = 0x12u;
  r.ResponseRequired = TRUE;
  return r;
}

TEST_F(DcmTest, ProgrammingSessionStoresTheResponseAndResets) {
  ASSERT_EQ(Request(kPhys, {0x10, 0x02}), BUFREQ_OK);
  EXPECT_EQ(Response(), (Bytes{0x7F, 0x10, 0x78}));
  Main(3);
  EXPECT_TRUE(dcmfake::Called("Dcm_SetProgConditions(0)"));
  EXPECT_TRUE(dcmfake::Called("DcmAppl_Switch_DcmExecuteDscReset(3)"));
  const Dcm_ProgConditionsType& w = dcmfake::project.written;
  const Dcm_ProgConditionsType e = WarmResponse();
  EXPECT_EQ(w.StoreType, e.StoreType);
  EXPECT_EQ(w.Sid, e.Sid);
  EXPECT_EQ(w.SubFncId, e.SubFncId);
  EXPECT_EQ(w.ReqResLen, e.ReqResLen);
  EXPECT_EQ(Bytes(w.ReqResBuf, w.ReqResBuf + 4), Bytes(e.ReqResBuf, e.ReqResBuf + 4));
  EXPECT_EQ(w.ProtocolId, e.ProtocolId);
  EXPECT_EQ(w.SessionLevel, e.SessionLevel);
  EXPECT_EQ(w.NumWaitPend, 1u);
  EXPECT_EQ(w.TesterSourceAddr, 0x12u);
}

TEST_F(DcmTest, FailedStoreAnswersConditionsNotCorrect) {
  dcmfake::project.setProgConditions = E_NOT_OK;
  ASSERT_EQ(Request(kPhys, {0x10, 0x02}), BUFREQ_OK);
  EXPECT_EQ(Response(), (Bytes{0x7F, 0x10, 0x78}));
  EXPECT_EQ(Response(), (Bytes{0x7F, 0x10, 0x22}));
  EXPECT_FALSE(dcmfake::Called("DcmAppl_Switch_DcmExecuteDscReset(3)"));
}

TEST_F(DcmTest, WarmResponseIsSentOnceTheChannelIsUpAndEntersItsSession) {
  dcmfake::Reset();
  dcmfake::project.stored = WarmResponse();
  Dcm_Init();
  Main(3);
  EXPECT_TRUE(dcmfake::transmits.empty());  // CAN not in full communication yet
  Dcm_ComM_FullComModeEntered(kCan);
  EXPECT_EQ(Response(2), (Bytes{0x50, 0x02, 0x00, 0x28, 0x01, 0x90}));
  EXPECT_EQ(Session(), 0x02);
  EXPECT_EQ(Exchange(kPhys, {0x10, 0x40}), (Bytes{0x7F, 0x10, 0x7E}));
}

// A jump asked on any connection resumes on that connection: its 50 02
// goes out on the connection's Tx PDU, the session is held by it (its own
// requests served in the programming session, another UDS-on-IP tester's
// refused). The three UDS-on-IP connections share tester address 0x12, so
// the tester address alone would give every DoIP jump to the first of them.
TEST_F(DcmTest, JumpResumesOnTheConnectionItWasAskedOn) {
  struct Case {
    PduIdType rx;     // where 10 02 is asked
    PduIdType other;  // a connection the session must refuse
  };
  const Case cases[] = {{kPhys, kIp}, {2u, 3u}, {3u, 2u}, {4u, 2u}};
  for (const Case& c : cases) {
    dcmfake::Reset();
    Dcm_Init();
    Dcm_ComM_FullComModeEntered(kCan);
    Dcm_ComM_FullComModeEntered(kEth);
    Main();
    ASSERT_EQ(Request(c.rx, {0x10, 0x02}), BUFREQ_OK) << c.rx;
    EXPECT_EQ(Response(), (Bytes{0x7F, 0x10, 0x78})) << c.rx;
    Main(3);
    const Dcm_ProgConditionsType record = dcmfake::project.written;
    EXPECT_EQ(record.TesterSourceAddr, 0x12u) << c.rx;  // the connection's tester address, as before
    const uint8 conn = Dcm_Dsld_rx_table_acu8[c.rx];

    dcmfake::Reset();
    dcmfake::project.stored = record;
    Dcm_Init();
    Dcm_ComM_FullComModeEntered(kCan);
    Dcm_ComM_FullComModeEntered(kEth);
    Main();
    ASSERT_EQ(dcmfake::transmits.size(), 1u) << c.rx;
    EXPECT_EQ(dcmfake::transmits.front().pdu, Dcm_DsldConnTable_cast[conn].txpduid_num_u8) << c.rx;
    EXPECT_EQ(Response(), (Bytes{0x50, 0x02, 0x00, 0x28, 0x01, 0x90})) << c.rx;
    EXPECT_EQ(Session(), 0x02) << c.rx;
    EXPECT_EQ(Request(c.other, {0x3E, 0x00}), BUFREQ_E_NOT_OK) << c.rx;
    EXPECT_EQ(Exchange(c.rx, {0x3E, 0x00}), (Bytes{0x7E, 0x00})) << c.rx;
    EXPECT_EQ(Session(), 0x02) << c.rx;
  }
}

// The session of a jump whose answer did not reach the tester (over DoIP
// the tester's connection ended with the old start, so the new start's
// 50 02 is refused or fails) waits 30 s for that tester rather than S3's 5 s:
// the tester gives up on the answer after its P2* and finds the new start
// only then. Its first request restarts S3 as usual. An answer that went
// out keeps S3.
TEST_F(DcmTest, JumpSessionWaitsForATesterThatDidNotGetItsAnswer) {
  enum class Answer { kRefused, kFailed, kSent };
  struct Case {
    const char* what;
    Answer answer;
    int cycles;  // from the answer to the end of the session, none asked
  };
  const Case cases[] = {
      {"refused by the lower layer", Answer::kRefused, 3000},
      {"confirmed as failed", Answer::kFailed, 3000},
      {"sent", Answer::kSent, 500},
  };
  dcmfake::Reset();
  Dcm_Init();
  Dcm_ComM_FullComModeEntered(kEth);
  Main();
  ASSERT_EQ(Request(kIp, {0x10, 0x02}), BUFREQ_OK);
  ASSERT_EQ(Response(), (Bytes{0x7F, 0x10, 0x78}));
  Main(3);
  const Dcm_ProgConditionsType record = dcmfake::project.written;
  ASSERT_EQ(record.StoreType, DCM_WARMRESPONSE_TYPE);
  for (bool ask : {false, true}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (ask ? ", a request after S3" : "");
      dcmfake::Reset();
      dcmfake::project.stored = record;
      dcmfake::project.transmit = c.answer == Answer::kRefused ? E_NOT_OK : E_OK;
      Dcm_Init();
      Dcm_ComM_FullComModeEntered(kEth);
      Main();
      ASSERT_EQ(dcmfake::transmits.size(), 1u) << what;
      if (c.answer == Answer::kSent) {
        EXPECT_EQ(Response(), (Bytes{0x50, 0x02, 0x00, 0x28, 0x01, 0x90})) << what;
      } else if (c.answer == Answer::kFailed) {
        dcmfake::transmits.clear();
        Dcm_TpTxConfirmation(DcmTxOf(Dcm_DsldConnTable_cast[Dcm_Dsld_rx_table_acu8[kIp]].txpduid_num_u8), E_NOT_OK);
      }
      dcmfake::transmits.clear();
      dcmfake::project.transmit = E_OK;
      ASSERT_EQ(Session(), 0x02) << what;
      int left = c.cycles;
      if (ask && c.answer != Answer::kSent) {
        Main(600);  // past S3
        left -= 600;
        ASSERT_EQ(Session(), 0x02) << what;
        EXPECT_EQ(Exchange(kIp, {0x3E, 0x00}), (Bytes{0x7E, 0x00})) << what;
        left = 500;
      }
      dcmfake::calls.clear();
      Main(left - 1);
      EXPECT_EQ(Session(), 0x02) << what;
      Main();
      EXPECT_EQ(Session(), 0x01) << what;
      EXPECT_TRUE(dcmfake::Called("ComM_DCM_InactiveDiagnostic(5)")) << what;
    }
  }
}

// A record without a named connection (as an earlier build stored it)
// resumes on the first connection of its protocol with its tester address.
TEST_F(DcmTest, RecordWithoutAConnectionResumesByTesterAddress) {
  dcmfake::Reset();
  Dcm_ProgConditionsType r = WarmResponse();
  r.ProtocolId = 0x05u;  // UDS on IP
  r.SessionLevel = 0x02u;
  dcmfake::project.stored = r;
  Dcm_Init();
  Dcm_ComM_FullComModeEntered(kEth);
  Main();
  ASSERT_EQ(dcmfake::transmits.size(), 1u);
  EXPECT_EQ(dcmfake::transmits.front().pdu, Dcm_DsldConnTable_cast[Dcm_Dsld_rx_table_acu8[kIp]].txpduid_num_u8);
  (void)Response();
  EXPECT_EQ(Request(3u, {0x3E, 0x00}), BUFREQ_E_NOT_OK);
  EXPECT_EQ(Exchange(kIp, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
}

TEST_F(DcmTest, UnusableRecordsGiveAColdStart) {
  struct Damage {
    const char* what;
    void (*apply)(Dcm_ProgConditionsType&);
  };
  const Damage damages[] = {
      {"store type above 3", [](Dcm_ProgConditionsType& r) { r.StoreType = 5u; }},
      {"length beyond the buffer", [](Dcm_ProgConditionsType& r) { r.ReqResLen = 200u; }},
      {"too many pending frames", [](Dcm_ProgConditionsType& r) { r.NumWaitPend = 11u; }},
      {"unknown session in a 0x50 response", [](Dcm_ProgConditionsType& r) { r.SubFncId = 0x05u; }},
  };
  for (const Damage& d : damages) {
    dcmfake::Reset();
    dcmfake::project.stored = WarmResponse();
    d.apply(dcmfake::project.stored);
    Dcm_Init();
    Dcm_ComM_FullComModeEntered(kCan);
    EXPECT_EQ(Response(5), Bytes{}) << d.what;
    EXPECT_EQ(Session(), 0x01) << d.what;
    EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00})) << d.what;
  }
}

TEST_F(DcmTest, StoredWarmRequestOfAnEcuResetIsDiscarded) {
  dcmfake::Reset();
  Dcm_ProgConditionsType r{};
  r.ProtocolId = 0x03u;
  r.Sid = 0x11u;
  r.SubFncId = 0x01u;
  r.StoreType = DCM_WARMREQUEST_TYPE;
  r.SessionLevel = 0x01u;
  r.ReqResLen = 2u;
  r.ResponseRequired = TRUE;
  dcmfake::project.stored = r;
  Dcm_Init();
  Dcm_ComM_FullComModeEntered(kCan);
  EXPECT_EQ(Response(5), Bytes{});
  EXPECT_FALSE(dcmfake::Called("DcmAppl_Switch_DcmExecuteEcuReset(1)"));
}

}  // namespace
