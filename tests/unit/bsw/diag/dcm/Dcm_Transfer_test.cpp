// Responses longer than the buffer (sent page by page), periodic messages
// with the requests that pass them, and switching the service table.
#include <algorithm>

#include "DcmTest.h"

namespace {

// A paged service's page function: fills each page it is offered with the
// next bytes of a counting pattern, up to `left` bytes in all.
struct Pager {
  static inline uint32 left = 0u;
  static inline uint8 next = 0u;
  static inline bool deliver = true;
  static void Fill(uint8* page, uint32 room) {
    if (!deliver) {
      return;
    }
    const uint32 n = std::min(room, left);
    for (uint32 i = 0u; i < n; ++i) {
      page[i] = next++;
    }
    left -= n;
    Dcm_ProcessPage(n);
  }
};

class DcmTransferTest : public DcmTest {
 protected:
  void SetUp() override {
    DcmTest::SetUp();
    Pager::left = 0u;
    Pager::next = 0u;
    Pager::deliver = true;
  }
  // 0x29 is held pending by the dispatcher: the test acts as its service
  // and starts a paged response of `total` data bytes. The length of the
  // transmission asked for (0: none).
  static PduLengthType StartPaged(uint32 total) {
    EXPECT_EQ(Request(kPhys, {0x29, 0x00}), BUFREQ_OK);
    Main();
    EXPECT_EQ(Dcm_DsldGlobal_st.stDsdState_en, DSD_CALL_SERVICE);
    Pager::left = total;
    Dcm_adrUpdatePage_pfct = Pager::Fill;
    Dcm_DsldMsgContext_st.resDataLen = total;
    Dcm_StartPagedProcessing(&Dcm_DsldMsgContext_st);
    if (dcmfake::transmits.size() != 1u) {
      return 0u;
    }
    const PduLengthType n = dcmfake::transmits[0].length;
    dcmfake::transmits.clear();
    return n;
  }
  // Pulls a transmission the way a transport layer does, `chunk` bytes per
  // frame, waiting a cycle while the Dcm is busy fetching a page; stops at
  // `total` bytes or when a page does not come within `patience` cycles.
  static Bytes Pull(size_t total, PduLengthType chunk, int patience = 3) {
    Bytes out;
    int waited = 0;
    while (out.size() < total && waited <= patience) {
      const PduLengthType n = static_cast<PduLengthType>(std::min<size_t>(chunk, total - out.size()));
      Bytes frame(n);
      PduInfoType info{frame.data(), n};
      PduLengthType left = 0u;
      const BufReq_ReturnType r = Dcm_CopyTxData(0u, &info, nullptr, &left);
      if (r == BUFREQ_E_BUSY) {
        Main();
        ++waited;
        continue;
      }
      EXPECT_EQ(r, BUFREQ_OK) << "at byte " << out.size();
      if (r != BUFREQ_OK) {
        break;
      }
      waited = 0;
      out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
  }
  static Bytes Counting(uint8 sid, uint32 n) {
    Bytes b{sid};
    for (uint32 i = 0u; i < n; ++i) {
      b.push_back(static_cast<uint8>(i));
    }
    return b;
  }
};

TEST_F(DcmTransferTest, PagedResponseGoesOutWholeAcrossPageBoundaries) {
  // 1000 data bytes in pages of at most 402/403 bytes, pulled in 7-byte
  // frames that never end on a page boundary.
  ASSERT_EQ(StartPaged(1000u), 1001u);  // announced whole
  EXPECT_EQ(Pull(1001u, 7u), Counting(0x69, 1000u));
  EXPECT_EQ(Pager::left, 0u);
  dcmfake::calls.clear();
  Dcm_TpTxConfirmation(0u, E_OK);
  Main();
  EXPECT_FALSE(dcmfake::Called("DcmAppl_DcmCancelPagedBufferProcessing(41)"));
  EXPECT_TRUE(dcmfake::transmits.empty());
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
}

TEST_F(DcmTransferTest, PageThatDoesNotComeEndsTheResponseAfterTheTimeout) {
  ASSERT_EQ(StartPaged(1000u), 1001u);
  Pager::deliver = false;
  const Bytes got = Pull(1001u, 7u, 0);
  EXPECT_EQ(got.size(), 399u);  // the first page up to its last whole frame
  dcmfake::calls.clear();
  Main(98);
  EXPECT_FALSE(dcmfake::Called("DcmAppl_DcmCancelPagedBufferProcessing(41)"));
  Main();
  EXPECT_EQ(dcmfake::Take(), (std::vector<std::string>{"Det143(1)", "DcmAppl_DcmCancelPagedBufferProcessing(41)"}));
  // The lower layer gives up later: nothing of it reaches the next request.
  Dcm_TpTxConfirmation(0u, E_NOT_OK);
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
  // A new paged response may start after it.
  Pager::deliver = true;
  Pager::next = 0u;
  Main();
  ASSERT_EQ(StartPaged(20u), 21u);
  EXPECT_EQ(Pull(21u, 7u), Counting(0x69, 20u));
}

TEST_F(DcmTransferTest, PagedProcessingRefusesWhatDoesNotFit) {
  ASSERT_EQ(Request(kPhys, {0x29, 0x00}), BUFREQ_OK);
  Main();
  Dcm_MsgContextType& ctx = Dcm_DsldMsgContext_st;
  Dcm_adrUpdatePage_pfct = nullptr;
  ctx.resDataLen = 4095u;  // the protocol's maximum response is 4095 with the SID
  dcmfake::calls.clear();
  Dcm_StartPagedProcessing(&ctx);
  EXPECT_EQ(dcmfake::Take(), (std::vector<std::string>{"Det150(3)"}));
  ctx.resDataLen = 500u;
  Dcm_StartPagedProcessing(&ctx);
  Dcm_StartPagedProcessing(&ctx);  // a second start
  EXPECT_EQ(dcmfake::Take(), (std::vector<std::string>{"Det150(3)"}));
  Dcm_ProcessPage(403u);  // a first page longer than the buffer behind the SID
  Main();
  EXPECT_TRUE(dcmfake::transmits.empty());
  Dcm_ProcessPage(402u);
  ASSERT_EQ(dcmfake::transmits.size(), 1u);
  EXPECT_EQ(dcmfake::transmits[0].length, 501u);
  // The lower layer asks the first page for more than it holds.
  Bytes frame(404u);
  PduInfoType info{frame.data(), 404u};
  PduLengthType left = 0u;
  EXPECT_EQ(Dcm_CopyTxData(0u, &info, nullptr, &left), BUFREQ_E_NOT_OK);
  EXPECT_TRUE(dcmfake::Called("Det159(38)"));
}

TEST_F(DcmTransferTest, FirstPageFollowsAPendingFrameInFlight) {
  ASSERT_EQ(Request(kPhys, {0x29, 0x00}), BUFREQ_OK);
  Main(4);
  ASSERT_EQ(dcmfake::transmits.size(), 1u);  // 7F 29 78, not yet confirmed
  Pager::left = 10u;
  Dcm_adrUpdatePage_pfct = Pager::Fill;
  Dcm_DsldMsgContext_st.resDataLen = 10u;
  Dcm_StartPagedProcessing(&Dcm_DsldMsgContext_st);
  EXPECT_EQ(dcmfake::transmits.size(), 1u);
  EXPECT_EQ(Response(0), (Bytes{0x7F, 0x29, 0x78}));
  EXPECT_EQ(Response(1), Counting(0x69, 10u));
  Main();
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
}

// ---- Periodic messages ----

void QueuePeriodic(uint8 id, const Bytes& data) {
  uint32 max = 0u;
  uint8* area = Dcm_DsldPeriodicMessageBuffer(&max);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(max, 402u);  // the periodic record's 403 bytes less the SID
  area[0] = id;
  std::copy(data.begin(), data.end(), area + 1);
  ASSERT_EQ(Dcm_DsldSendPeriodicMessage(static_cast<uint32>(data.size() + 1u)), E_OK);
}

const std::string kRdpiOk = "DcmAppl_DcmConfirmationRDPI(" + std::to_string(0x2A * 16) + ")";
const std::string kRdpiFailed = "DcmAppl_DcmConfirmationRDPI(" + std::to_string(0x2A * 16 + 1) + ")";

TEST_F(DcmTransferTest, PeriodicMessageIsSentAndConfirmedOnlyWhileIdle) {
  QueuePeriodic(0x11, {0xAB, 0xCD});
  EXPECT_EQ(Response(0), (Bytes{0x6A, 0x11, 0xAB, 0xCD}));
  Main();
  EXPECT_TRUE(dcmfake::Called(kRdpiOk));
  // Not while a request is in work.
  ASSERT_EQ(Request(kPhys, {0x29, 0x00}), BUFREQ_OK);
  uint32 max = 0u;
  EXPECT_EQ(Dcm_DsldPeriodicMessageBuffer(&max), nullptr);
  EXPECT_EQ(Dcm_DsldSendPeriodicMessage(3u), E_NOT_OK);
}

TEST_F(DcmTransferTest, RequestDuringAPeriodicMessageIsServedAfterIt) {
  // The request's bytes land where the queued message lies: the message
  // must still go out unchanged, and the request be answered after it.
  QueuePeriodic(0x11, {0xAB, 0xCD, 0xEF});
  ASSERT_EQ(Request(kPhys, {0x3E, 0x00, 0x00, 0x00, 0x00}), BUFREQ_OK);
  EXPECT_EQ(Response(0), (Bytes{0x6A, 0x11, 0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(Response(), (Bytes{0x7F, 0x3E, 0x13}));
  EXPECT_TRUE(dcmfake::Called(kRdpiOk));
  Main();
  // The message confirmed while the request still arrives.
  QueuePeriodic(0x12, {0x01});
  Bytes req{0x3E, 0x00};
  PduInfoType info{req.data(), 2u};
  PduLengthType size = 0u;
  ASSERT_EQ(Dcm_StartOfReception(kPhys, &info, 2u, &size), BUFREQ_OK);
  ASSERT_EQ(Dcm_CopyRxData(kPhys, &info, &size), BUFREQ_OK);
  EXPECT_EQ(Response(0), (Bytes{0x6A, 0x12, 0x01}));
  Main();
  Dcm_TpRxIndication(kPhys, E_OK);
  EXPECT_EQ(Response(), (Bytes{0x7E, 0x00}));
  Main();
  // A request of another protocol level is no pass-through: UDS on IP is refused.
  Dcm_ComM_FullComModeEntered(kEth);
  QueuePeriodic(0x13, {0x02});
  EXPECT_EQ(Request(kIp, {0x3E, 0x00}), BUFREQ_E_NOT_OK);
}

TEST_F(DcmTransferTest, UnconfirmedPeriodicMessageEndsAfterItsTimeout) {
  QueuePeriodic(0x11, {0xAB});
  dcmfake::transmits.clear();  // the lower layer never reports back
  dcmfake::calls.clear();
  Main(5004);
  EXPECT_FALSE(dcmfake::Called(kRdpiFailed));
  Main();
  EXPECT_TRUE(dcmfake::Called(kRdpiFailed));
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
}

// ---- Service tables ----

TEST_F(DcmTransferTest, SwitchingTheServiceTableEndsTheSessionAndTheServiceInWork) {
  ASSERT_FALSE(Exchange(kPhys, {0x10, 0x03}).empty());
  Main();
  ASSERT_EQ(Session(), 0x03);
  ASSERT_EQ(Request(kPhys, {0x29, 0x00}), BUFREQ_OK);
  Main();
  dcmfake::calls.clear();
  EXPECT_EQ(Dcm_SetActiveServiceTable(3u), E_NOT_OK);
  EXPECT_EQ(dcmfake::Take(), (std::vector<std::string>{"Det148(35)"}));
  ASSERT_EQ(Dcm_SetActiveServiceTable(2u), E_OK);
  EXPECT_EQ(Session(), 0x01);
  uint8 table = 0u;
  ASSERT_EQ(Dcm_GetActiveServiceTable(&table), E_OK);
  EXPECT_EQ(table, 2u);
  // Nothing of the cancelled request is sent; table 2 has no 0x29.
  EXPECT_EQ(Response(10), Bytes{});
  EXPECT_EQ(Exchange(kPhys, {0x29, 0x00}), (Bytes{0x7F, 0x29, 0x11}));
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
}

}  // namespace
