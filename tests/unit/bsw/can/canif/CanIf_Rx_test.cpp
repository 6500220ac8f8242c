// The receive path: checks, the mode gate, matching by the three handle
// rules, metadata, the DLC check and the dispatch to each user.
#include "CanIfTest.h"

using comfake::CallsOf;
using comfake::Dets;
using comfake::Names;

namespace {

using RxTest = CanIfTest;
using Bytes = std::vector<uint8>;
// Bit 31 marks an extended frame and is added to the identifier itself: EXT | 0x100001CF is passed
// as 0x900001CF, while the same number without the flag is a standard frame.
constexpr Can_IdType EXT = 0x80000000u;
// Bit 30 marks an FD frame and leaves the identifier bits alone, so FD | 0x333 differs from the
// classic 0x333 only in frame format.
constexpr Can_IdType FD = 0x40000000u;

// The length always follows from the vector, so tests that need a wrong length or a null pointer
// call CanIf_RxIndication directly. The cast to uint8 limits a frame to 255 bytes; 256 would
// arrive as 0.
void Receive(Can_HwHandleType hrh, Can_IdType id, Bytes data) {
  CanIf_RxIndication(hrh, id, static_cast<uint8>(data.size()), data.data());
}

TEST_F(RxTest, FramesReachTheirUserWithTheTargetHandle) {
  AllOnline();
  const Bytes eight{1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    Can_HwHandleType hrh;
    Can_IdType id;
    const char* user;  // null: dropped
    // The handle the user is called with, not the PDU's index in the CanIf table. Rows that expect
    // a drop never compare it.
    uint32_t target;
  } cases[] = {
      {38, 0x459, "PduR_CanIfRxIndication", 52},  // one identifier of a multiple-target list
      {38, 0x435, "CanTSyn_RxIndication", 1},
      {38, 0x4A6, "CanTp_RxIndication", 5},
      {38, 0x45F, nullptr, 0},                     // in no range of the handle
      {46, 0x5D0, "PduR_CanIfRxIndication", 39},  // single-target range 0x580-0x5FF
      {46, 0x580, "PduR_CanIfRxIndication", 39},
      {46, 0x5FF, "PduR_CanIfRxIndication", 39},
      {46, 0x57F, nullptr, 0},
      {46, 0x600, nullptr, 0},                     // just above the range's end
      {42, 0x466, "PduR_CanIfRxIndication", 1},
      {32, 0x740, "CanTp_RxIndication", 0},
      {36, 0x667, "CanTSyn_RxIndication", 0},
      {10, EXT | 0x100001CF, "PduR_CanIfRxIndication", 14},
      {10, 0x1CF, nullptr, 0},                     // other identifier
      {47, EXT | 0x10C7, "J1939Tp_RxIndication", 0},
      {47, 0x10C7 & 0x7FF, nullptr, 0},            // a standard frame on an extended handle
      {3, FD | 0xFA, "PduR_CanIfRxIndication", 7},  // FD accepted where any standard frame is
      {30, 0x518, nullptr, 0},                     // user callback slot empty
      {49, 0x333, "Xcp_CanIfRxIndication", 0},
      {49, FD | 0x333, nullptr, 0},                // XCP takes classic frames only
  };
  for (const auto& c : cases) {
    // Names() covers the whole log, so without a reset in each round a dropped frame would seem to
    // have reached the user of the row before.
    comfake::Reset();
    Receive(c.hrh, c.id, eight);
    const auto names = Names();
    if (c.user == nullptr) {
      EXPECT_TRUE(names.empty()) << std::hex << c.id;
      continue;
    }
    // Comparing the complete list proves that exactly one user was called, and it stops the test
    // before Calls()[0] could read an empty log.
    ASSERT_EQ(names, std::vector<std::string>{c.user}) << std::hex << c.id;
    EXPECT_EQ(comfake::Calls()[0].id, c.target) << std::hex << c.id;
    EXPECT_EQ(comfake::Calls()[0].data, eight);
    EXPECT_TRUE(Dets().empty());
  }
}

// Takes its cases from the configuration tables instead of a fixed list: each full handle gets the
// one identifier its own row names, and the expected handle and length come from the PDU row it
// points to.
TEST_F(RxTest, EveryFullHandleDeliversItsOwnIdentifier) {
  AllOnline();
  int delivered = 0;
  for (Can_HwHandleType h = 0; h < CANIF_CFG_NUM_HRHS; ++h) {
    const CanIf_HrhConfigType& hrh = CanIf_HrhConfig_0[h];
    if (hrh.HrhInfo != CANIF_FULL) continue;
    const CanIf_RxPduConfigType& pdu = CanIf_RxPduConfig_0[hrh.PduIdx];
    if (pdu.User == USER) continue;  // no callback bound
    comfake::Reset();
    // The handle row supplies the identifier and the PDU row the extended flag, so the two tables
    // must agree for the frame to match.
    const Can_IdType id = hrh.CanId | (pdu.CanIdType == 0x22 ? EXT : 0u);
    Receive(h, id, Bytes(8, 0x5A));
    ASSERT_EQ(comfake::Calls().size(), 1u) << "HRH " << h;
    EXPECT_EQ(comfake::Calls()[0].id, pdu.TargetRxPduId) << "HRH " << h;
    // The user sees payload plus metadata: a PDU with four metadata bytes turns the 8 received
    // bytes into a length of 12.
    EXPECT_EQ(comfake::Calls()[0].len, 8u + pdu.MetaDataLength_u32) << "HRH " << h;
    ++delivered;
  }
  // Guards against a loop that skips its rows and passes without testing anything. A configuration
  // change that adds or removes a full handle with a bound user must change this number too.
  EXPECT_EQ(delivered, 44);
}

TEST_F(RxTest, MetadataAppendsTheIdentifier) {
  Online(2);
  Receive(1, EXT | 0xEA0001, {0x00, 0xEE, 0x00});
  Receive(1, EXT | 0x18EA0001, {0x00, 0xEE, 0x00});  // priority bits: not the handle's identifier
  Receive(0, EXT | 0x18EC00F9, Bytes(8, 0x11));      // in the range of HRH 0 only with bits 28..0
  Receive(0, EXT | 0xECFF23, Bytes(8, 0x22));
  // Of the four frames only the first and the last are delivered, in order of arrival, which fixes
  // what Calls()[0] and Calls()[1] stand for below.
  ASSERT_EQ(Names(), (std::vector<std::string>{"PduR_CanIfRxIndication", "J1939Nm_RxIndication"}));
  const auto& pdur = comfake::Calls()[0];
  EXPECT_EQ(pdur.id, 5u);
  // The identifier follows the payload with its lowest byte first: 0x00EA0001 becomes 01 00 EA 00.
  // The last byte is 00 and not 80, so the extended flag is not part of the metadata.
  EXPECT_EQ(pdur.data, (Bytes{0x00, 0xEE, 0x00, 0x01, 0x00, 0xEA, 0x00}));
  const auto& nm = comfake::Calls()[1];
  EXPECT_EQ(nm.data, (Bytes{0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x23, 0xFF, 0xEC, 0x00}));
}

TEST_F(RxTest, ShortFrameGoesToTheDlcCallbackNotToTheUser) {
  Online(0);
  // The length is 0 but the vector holds one byte, so the pointer is not null and the length check
  // is what rejects the frame. The temporary vector lives until the call returns.
  CanIf_RxIndication(33, 0x741, 0, Bytes{0}.data());
  ASSERT_EQ(Names(), std::vector<std::string>{"ComScl_Appl_DlcErrorNotification"});
  EXPECT_EQ(comfake::Calls()[0].id, 3u);
  EXPECT_EQ(comfake::Calls()[0].arg, 0u);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_RX_INDICATION, CANIF_E_INVALID_DLC));
  comfake::Reset();
  Receive(33, 0x741, {0x30, 0, 0, 0, 0, 0, 0, 0, 0});  // longer than the minimum: passes whole
  ASSERT_EQ(Names(), std::vector<std::string>{"CanTp_RxIndication"});
  EXPECT_EQ(comfake::Calls()[0].len, 9u);
}

// Each bad row sits just past a limit: 65 bytes is one more than an FD frame can hold, 0x800 is
// the first value beyond 11 bits, and 0x20000000 the first beyond 29 bits.
TEST_F(RxTest, InvalidCallsAreReported) {
  Online(0);
  const Bytes data(8, 0);
  struct Case {
    Can_HwHandleType hrh;
    Can_IdType id;
    uint8 dlc;
    bool pointer;
    uint8 error;  // 0: accepted
  } cases[] = {
      {50, 0x100, 8, true, CANIF_E_PARAM_HRH},   {3, 0xFA, 65, true, CANIF_E_PARAM_DLC},
      {3, 0xFA, 8, false, CANIF_E_PARAM_POINTER}, {3, 0x800, 8, true, CANIF_E_PARAM_CANID},
      {3, 0x7FF, 8, true, 0},                     {10, EXT | 0x20000000, 8, true, CANIF_E_PARAM_CANID},
  };
  for (const auto& c : cases) {
    comfake::Reset();
    CanIf_RxIndication(c.hrh, c.id, c.dlc, c.pointer ? data.data() : nullptr);
    if (c.error == 0) {
      EXPECT_TRUE(Dets().empty());
    } else {
      EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_RX_INDICATION, c.error)) << std::hex << c.id;
    }
    // This holds for the accepted row as well: 0x7FF passes the parameter checks without a report,
    // yet no user receives it.
    EXPECT_TRUE(Names().empty());
  }
  comfake::Reset();
  // The frame that follows is otherwise valid, so the cleared flag is the only possible cause of
  // the report.
  CanIf_Init_Flag = FALSE;
  Receive(3, 0xFA, data);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_RX_INDICATION, CANIF_E_UNINIT));
}

TEST_F(RxTest, ModeGateDropsSilentlyButTheControllerIsMarked) {
  struct Case {
    bool started;
    CanIf_PduSetModeType request;
    bool delivered;
  } cases[] = {
      {false, CANIF_SET_ONLINE, false},   {true, CANIF_SET_TX_ONLINE, false},
      {true, CANIF_SET_RX_ONLINE, true},  {true, CANIF_SET_ONLINE, true},
      {true, CANIF_SET_OFFLINE, false},
  };
  for (const auto& c : cases) {
    // Called by hand so that each row starts from the fixture's initial state; otherwise the
    // controller started by one row would still be running in the next.
    SetUp();
    if (c.started) {
      ASSERT_EQ(CanIf_SetControllerMode(0, CANIF_CS_STARTED), E_OK);
    }
    ASSERT_EQ(CanIf_SetPduMode(0, c.request), E_OK);
    // This row adds a second request, to show that a change on the transmit side leaves reception
    // enabled.
    if (c.request == CANIF_SET_RX_ONLINE) {
      ASSERT_EQ(CanIf_SetPduMode(0, CANIF_SET_TX_OFFLINE_ACTIVE), E_OK);
    }
    comfake::Reset();
    Receive(3, 0xFA, Bytes(8, 1));
    EXPECT_EQ(!CallsOf("PduR_CanIfRxIndication").empty(), c.delivered) << int(c.request);
    EXPECT_TRUE(Dets().empty());
    // Expected in all rows, even the one whose controller was never started: a reception is noted
    // before the mode gate decides. A transmit confirmation, by contrast, counts only on a started
    // controller.
    EXPECT_EQ(CanIf_GetTxConfirmationState(0), CANIF_TX_RX_NOTIFICATION);
  }
}

TEST_F(RxTest, XcpGetsACopyOfTheFrame) {
  Online(0);
  Bytes data{0xFF, 0x00};
  Receive(49, 0x333, data);
  ASSERT_EQ(CallsOf("Xcp_CanIfRxIndication").size(), 1u);
  const auto call = CallsOf("Xcp_CanIfRxIndication")[0];
  // Equal contents could not tell a copy from the original, so the address is compared: XCP must
  // be handed CanSduDataBuffer and not the caller's data.
  EXPECT_EQ(call.sdu, CanSduDataBuffer);
  EXPECT_EQ(call.data, data);
}

TEST_F(RxTest, ReturnRxPduIdFindsOnlyUserPdus) {
  PduIdType id = 0xFFFF;
  EXPECT_EQ(CanIf_ReturnRxPduId(1, &id), E_OK);
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(CanIf_ReturnRxPduId(52, &id), E_NOT_OK);  // a router target, not a USER one
  EXPECT_EQ(CanIf_ReturnRxPduId(0, nullptr), E_NOT_OK);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_RETURN_RX_PDU_ID, CANIF_E_PARAM_POINTER));
  uint8 status = 255;
  // A hit returns the index and sets the status to 0. The miss below returns 82, the second
  // argument, and leaves the status at 255, so a caller must preset it to tell the two apart.
  EXPECT_EQ(CanIf_SearchRxPduId(CanIf_RxPduConfig_0, 82, 81, &status), 81u);
  EXPECT_EQ(status, 0u);
  status = 255;
  EXPECT_EQ(CanIf_SearchRxPduId(CanIf_RxPduConfig_0, 82, 90, &status), 82u);
  EXPECT_EQ(status, 255u);
}


TEST_F(RxTest, PduIdLookupsNeedInitialisationThenAPointer) {
  struct Lookup {
    uint8 sid;
    // In the transmit row the target 1 belongs to PDU 3, so a lookup that merely handed back its
    // input would fail there.
    PduIdType target, found;  // a USER row's target and its PDU
    PduIdType otherUser;      // a target only a non-USER row has
    Std_ReturnType (*call)(PduIdType, PduIdType*);
  } lookups[] = {
      {CANIF_SID_RETURN_TX_PDU_ID, 1, 3, 36, CanIf_ReturnTxPduId},
      {CANIF_SID_RETURN_RX_PDU_ID, 1, 1, 52, CanIf_ReturnRxPduId},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(int(l.sid));
    PduIdType id = 0xFFFF;
    comfake::Reset();
    CanIf_Init_Flag = FALSE;
    EXPECT_EQ(l.call(l.target, &id), E_NOT_OK);
    EXPECT_EQ(id, 0xFFFFu) << "nothing is written before initialisation";
    EXPECT_EQ(Dets(), CanIfDets(l.sid, CANIF_E_UNINIT));

    comfake::Reset();
    CanIf_Init_Flag = TRUE;
    EXPECT_EQ(l.call(l.target, nullptr), E_NOT_OK);
    EXPECT_EQ(Dets(), CanIfDets(l.sid, CANIF_E_PARAM_POINTER));
    comfake::Reset();
    // The miss runs before the hit so that id still holds 0xFFFF, which proves that a failed
    // lookup writes nothing. The empty error list at the end covers both calls: an unknown target
    // is not reported.
    EXPECT_EQ(l.call(l.otherUser, &id), E_NOT_OK);
    EXPECT_EQ(id, 0xFFFFu);
    EXPECT_EQ(l.call(l.target, &id), E_OK);
    EXPECT_EQ(id, l.found);
    EXPECT_TRUE(Dets().empty());
  }
}
}  // namespace
