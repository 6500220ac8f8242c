// The transmit path: gating, identifiers, the transmit buffer and its
// groups, confirmations, and frames fetched from the transport protocol.
#include "CanIfTest.h"

using comfake::CallsOf;
using comfake::Dets;
using comfake::Names;

namespace {

using TxTest = CanIfTest;
using Bytes = std::vector<uint8>;

// Neighbouring bytes differ, so a shifted, shortened or swapped payload shows up in a comparison:
// Seq(0x31, 8) is 0x31 to 0x38. Values wrap to 0 after 0xFF.
Bytes Seq(uint8 first, size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8>(first + i);
  return b;
}

// The two length rows of PDU 65 bracket its valid range: 3 bytes cannot hold the four metadata
// bytes, and 13 is one more than 8 data bytes plus 4 of metadata.
TEST_F(TxTest, RefusedRequestsReportTheirErrorAndReachNoDriver) {
  struct Case {
    const char* what;
    PduIdType id;
    int length;  // -1: no PDU info, -2: info without data
    bool online;
    uint8 error;
  } cases[] = {
      {"unknown PDU", 68, 8, true, CANIF_E_INVALID_TXPDUID},
      {"no PDU info", 36, -1, true, CANIF_E_PARAM_POINTER},
      {"no data for a PDU that is not fetched", 36, -2, true, CANIF_E_PARAM_POINTER},
      {"channel only receives", 36, 8, false, CANIF_E_STOPPED},
      {"classic frame of 9 bytes", 36, 9, true, CANIF_E_DATA_LENGTH_MISMATCH},
      {"shorter than its metadata", 65, 3, true, CANIF_E_DATA_LENGTH_MISMATCH},
      {"dynamic PDU beyond data and metadata", 65, 13, true, CANIF_E_DATA_LENGTH_MISMATCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // PDU 68 lies just past the table, so row 0 supplies a controller for it instead of an index
    // beyond the end.
    const uint8 ctrl = CanIf_TxPduConfig_0[c.id < 68 ? c.id : 0].ControllerRefId;
    Online(ctrl, c.online ? CANIF_SET_ONLINE : CANIF_SET_RX_ONLINE);
    // The two negative codes still get 8 real bytes, so with -2 only the pointer is null while the
    // length remains a plausible 8.
    Bytes data = Seq(1, c.length > 0 ? c.length : 8);
    PduInfoType info{c.length == -2 ? nullptr : data.data(), static_cast<PduLengthType>(data.size())};
    EXPECT_EQ(CanIf_Transmit(c.id, c.length == -1 ? nullptr : &info), E_NOT_OK);
    EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_TRANSMIT, c.error));
    EXPECT_TRUE(CallsOf("Can_Write").empty());
  }
  SetUp();
  CanIf_Init_Flag = FALSE;
  EXPECT_EQ(Send(36, Seq(0, 8)), E_NOT_OK);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_TRANSMIT, CANIF_E_UNINIT));
}

TEST_F(TxTest, FramesLeaveWithTheirIdentifierHandleAndLength) {
  AllOnline();
  struct Case {
    PduIdType id;
    size_t length;
    uint8 hth;
    Can_IdType canId;
  } cases[] = {
      {36, 8, 68, 0x570},          // static standard
      {37, 0, 69, 0x64},           // an empty frame
      {41, 4, 73, 0x90000302},     // static extended
      {62, 8, 94, 0x9000030F},     // extended on controller 1
      {63, 8, 95, 0x777},          // XCP
  };
  for (const auto& c : cases) {
    comfake::Reset();
    ASSERT_EQ(Send(c.id, Seq(0x10, c.length)), E_OK) << c.id;
    const auto writes = CallsOf("Can_Write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].id, c.hth);
    // For extended PDUs the expected value includes the flag in bit 31: 0x10000302 is written as
    // 0x90000302.
    EXPECT_EQ(writes[0].arg, c.canId);
    EXPECT_EQ(writes[0].len, c.length);
    EXPECT_EQ(writes[0].data, Seq(0x10, c.length));
    // The fake driver keeps the software handle in its pointer field as a plain number. It has to
    // be the CanIf PDU index, the same number these tests later pass to CanIf_TxConfirmation.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(writes[0].ptr), c.id);  // swPduHandle
  }
}

TEST_F(TxTest, J1939MetadataFormsTheIdentifierAndIsNotSent) {
  Online(2);
  Bytes sdu = Seq(0xA0, 8);
  // The last four bytes are the identifier, lowest byte first: 01 00 EC 18 reads as 0x18EC0001 and
  // leaves with the extended flag as 0x98EC0001. Only the 8 bytes before them are sent.
  sdu.insert(sdu.end(), {0x01, 0x00, 0xEC, 0x18});
  ASSERT_EQ(Send(64, sdu), E_OK);
  // Dynamic PDU 65 without a group: the whole 32-bit metadata is the id.
  Bytes request{0x00, 0xEE, 0x00, 0x21, 0x00, 0xEA, 0x18};
  ASSERT_EQ(Send(65, request), E_OK);
  const auto writes = CallsOf("Can_Write");
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].id, 64u);
  EXPECT_EQ(writes[0].arg, 0x98EC0001u);
  EXPECT_EQ(writes[0].data, Seq(0xA0, 8));
  EXPECT_EQ(writes[1].arg, 0x98EA0021u);
  EXPECT_EQ(writes[1].data, (Bytes{0x00, 0xEE, 0x00}));
}

TEST_F(TxTest, OfflineActiveConfirmsAtOnceToEachUser) {
  // The PDUs below belong to different controllers, so all three are switched.
  for (uint8 c = 0; c < 3; ++c) Online(c, CANIF_SET_TX_OFFLINE_ACTIVE);
  struct Case {
    PduIdType id;
    const char* confirmation;  // null: the user gets none
    uint32_t target;
  } cases[] = {
      {36, "PduR_CanIfTxConfirmation", 41}, {4, "CanTp_TxConfirmation", 0},
      {5, "CanTp_TxConfirmation", 1},       {63, "Xcp_CanIfTxConfirmation", 0},
      {64, "J1939Nm_TxConfirmation", 0},    {2, nullptr, 0},
  };
  for (const auto& c : cases) {
    comfake::Reset();
    // Twelve bytes are accepted even for PDU 36, which is refused with 9 when online: in this mode
    // the request is confirmed before its length is checked.
    Bytes sdu = Seq(0, 12);
    EXPECT_EQ(Send(c.id, sdu), E_OK) << c.id;
    EXPECT_TRUE(CallsOf("Can_Write").empty());
    if (c.confirmation == nullptr) {
      EXPECT_TRUE(Names().empty()) << c.id;
    } else {
      ASSERT_EQ(Names(), std::vector<std::string>{c.confirmation}) << c.id;
      // The confirmation carries the user's own handle, not the CanIf index: PDU 5 is confirmed to
      // CanTp as 1.
      EXPECT_EQ(comfake::Calls()[0].id, c.target);
    }
  }
}

// While one frame of a group is in flight, further requests return E_OK and wait in a slot of
// their own PDU. Each confirmation then sends one of them: 11 releases 7, and 7 releases 9,
// although 9 was stored first.
TEST_F(TxTest, BufferGroupDrainsTheLowestStoredPduFirst) {
  Online(0);
  ASSERT_EQ(Send(11, Seq(0x11, 8)), E_OK);  // group of HTH 56 busy
  ASSERT_EQ(Send(9, Seq(0x90, 8)), E_OK);   // stored
  ASSERT_EQ(Send(7, Seq(0x70, 8)), E_OK);   // stored
  // One slot holds one frame, so the newer SDU overwrites the older one without any error, and
  // only the 5 bytes from 0x99 are ever sent.
  ASSERT_EQ(Send(9, Seq(0x99, 5)), E_OK);   // replaces the stored frame of 9
  ASSERT_EQ(CallsOf("Can_Write").size(), 1u);

  comfake::Reset();
  CanIf_TxConfirmation(11);
  CanIf_TxConfirmation(7);
  CanIf_TxConfirmation(9);
  CanIf_TxConfirmation(9 + 0);  // nothing left: the group is free again
  const auto writes = CallsOf("Can_Write");
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].arg, 0x440u);  // PDU 7
  EXPECT_EQ(writes[0].data, Seq(0x70, 8));
  EXPECT_EQ(writes[1].arg, 0x442u);  // PDU 9, its second SDU
  EXPECT_EQ(writes[1].data, Seq(0x99, 5));
  // Each drained frame is sent before the confirmation of the one before.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Can_Write", "PduR_CanIfTxConfirmation", "Can_Write",
                                               "PduR_CanIfTxConfirmation", "PduR_CanIfTxConfirmation",
                                               "PduR_CanIfTxConfirmation"}));
  comfake::Reset();
  ASSERT_EQ(Send(9, Seq(0, 8)), E_OK);
  // A write straight after the request shows that the group was really released; a group still
  // marked busy would also answer E_OK but only store the frame.
  EXPECT_EQ(CallsOf("Can_Write").size(), 1u);
}

TEST_F(TxTest, StoringIntoABusyGroupChecksTheSlotSize) {
  Online(2);
  Bytes sdu = Seq(0, 12);
  ASSERT_EQ(Send(64, sdu), E_OK);
  comfake::Reset();
  // The first frame is still unconfirmed, so this request has to go into the slot, and 13 bytes do
  // not fit its 12.
  EXPECT_EQ(Send(64, Seq(0, 13)), E_NOT_OK);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_TRANSMIT, CANIF_E_DATA_LENGTH_MISMATCH));
  EXPECT_EQ(Send(64, Seq(0x40, 12)), E_OK);  // fits its 12-byte slot
  CanIf_TxConfirmation(64);
  const auto writes = CallsOf("Can_Write");
  ASSERT_EQ(writes.size(), 1u);
  // Bytes 0x48 to 0x4B form 0x4B4A4948; the mask clears bits 31 and 30, giving 0x0B4A4948, and the
  // extended flag makes it 0x8B4A4948. Metadata therefore cannot change the frame type.
  EXPECT_EQ(writes[0].arg, (0x4B4A4948u & 0x3FFFFFFFu) | 0x80000000u);  // last four bytes, type bits replaced
  EXPECT_EQ(writes[0].len, 8u);
}

TEST_F(TxTest, DriverRefusalFreesTheGroupAndStoresNothing) {
  Online(0);
  comfake::SetResult("Can_Write", CAN_BUSY);
  EXPECT_EQ(Send(0, Seq(0, 8)), E_NOT_OK);
  comfake::SetResult("Can_Write", CAN_OK);
  EXPECT_EQ(Send(1, Seq(0, 8)), E_OK);  // group free: sent, not stored
  // The count is the real check: had the group stayed busy after the refusal, the second request
  // would also return E_OK, but it would be stored and the driver called only once.
  EXPECT_EQ(CallsOf("Can_Write").size(), 2u);
  comfake::Reset();
  CanIf_TxConfirmation(1);
  EXPECT_TRUE(CallsOf("Can_Write").empty());  // PDU 0 was not kept
}

TEST_F(TxTest, TransportProtocolFramesAreFetchedWhenSent) {
  Online(0);
  comfake::SetTriggerFrame({0x03, 0x7F, 0x22, 0x31});
  // A null data pointer is allowed here because the payload of these PDUs is fetched later; the
  // same request for PDU 36 is refused as a pointer error.
  PduInfoType noData{nullptr, 8};
  ASSERT_EQ(CanIf_Transmit(5, &noData), E_OK);  // diagnostic response PDU
  auto fetch = CallsOf("CanTp_TriggerTransmit");
  ASSERT_EQ(fetch.size(), 1u);
  EXPECT_EQ(fetch[0].id, 1u);   // its confirmation slot
  EXPECT_EQ(fetch[0].arg, 8u);  // room for a classic frame
  auto writes = CallsOf("Can_Write");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].arg, 0x7E8u);
  // The frame has 4 bytes although the request said 8: the length returned by the fetch decides
  // what is sent.
  EXPECT_EQ(writes[0].data, (Bytes{0x03, 0x7F, 0x22, 0x31}));
  comfake::Reset();
  CanIf_TxConfirmation(5);
  ASSERT_EQ(Names(), std::vector<std::string>{"CanTp_TxConfirmation"});
  EXPECT_EQ(comfake::Calls()[0].id, 1u);

  // A refused fetch sends nothing.
  comfake::Reset();
  // Must follow the reset, which clears forced results together with the log.
  comfake::SetResult("CanTp_TriggerTransmit", E_NOT_OK);
  EXPECT_EQ(CanIf_Transmit(4, &noData), E_NOT_OK);
  EXPECT_TRUE(CallsOf("Can_Write").empty());
}

TEST_F(TxTest, BufferedTransportProtocolFrameIsFetchedWhenDrained) {
  Online(0);
  ASSERT_EQ(Send(25, Seq(0, 8)), E_OK);  // group of HTH 56 busy
  PduInfoType noData{nullptr, 8};
  ASSERT_EQ(CanIf_Transmit(26, &noData), E_OK);
  // A request that only waits must not fetch yet, so the frame carries the data that is current
  // when it is finally sent.
  EXPECT_TRUE(CallsOf("CanTp_TriggerTransmit").empty());
  comfake::Reset();
  // Set after the reset, which puts the default frame back, and before the confirmation, which
  // triggers the fetch.
  comfake::SetTriggerFrame({0x30, 0x00, 0x00});
  CanIf_TxConfirmation(25);
  EXPECT_EQ(Names(), (std::vector<std::string>{"CanTp_TriggerTransmit", "Can_Write", "PduR_CanIfTxConfirmation"}));
  const auto writes = CallsOf("Can_Write");
  EXPECT_EQ(writes[0].arg, 0x4A1u);
  EXPECT_EQ(writes[0].data, (Bytes{0x30, 0x00, 0x00}));
}

// Going offline has to clear both the stored frame and the group's busy mark. A leftover frame
// would be sent by the next confirmation, and a leftover mark would keep the new request from
// reaching the driver.
TEST_F(TxTest, GoingOfflineDropsAndFreesTheStoredFrames) {
  Online(1);
  ASSERT_EQ(Send(30, Seq(0, 8)), E_OK);  // HTH 60 busy
  ASSERT_EQ(Send(31, Seq(0x31, 8)), E_OK);
  ASSERT_EQ(CanIf_SetPduMode(1, CANIF_SET_OFFLINE), E_OK);
  ASSERT_EQ(CanIf_SetPduMode(1, CANIF_SET_ONLINE), E_OK);
  comfake::Reset();
  CanIf_TxConfirmation(30);  // the frame in flight: nothing stored is left
  EXPECT_TRUE(CallsOf("Can_Write").empty());
  ASSERT_EQ(Send(31, Seq(0x77, 8)), E_OK);  // a new request is sent, not withdrawn
  ASSERT_EQ(CallsOf("Can_Write").size(), 1u);
  EXPECT_EQ(CallsOf("Can_Write")[0].data, Seq(0x77, 8));
}

TEST_F(TxTest, ConfirmationMarksTheControllerOnlyWhenStarted) {
  // No controller has been started at this point, so the confirmation must leave no trace in the
  // state read next.
  CanIf_TxConfirmation(36);
  EXPECT_EQ(CanIf_GetTxConfirmationState(0), CANIF_NO_NOTIFICATION);
  Online(0);
  CanIf_TxConfirmation(36);
  EXPECT_EQ(CanIf_GetTxConfirmationState(0), CANIF_TX_RX_NOTIFICATION);
  // The mark is kept per controller: a confirmation for a PDU of controller 0 leaves controller 1
  // untouched.
  EXPECT_EQ(CanIf_GetTxConfirmationState(1), CANIF_NO_NOTIFICATION);
  comfake::Reset();
  // The first index past the table is reported and passed to no user.
  CanIf_TxConfirmation(68);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_TX_CONFIRMATION, CANIF_E_INVALID_TXPDUID));
  EXPECT_TRUE(Names().empty());
}

}  // namespace
