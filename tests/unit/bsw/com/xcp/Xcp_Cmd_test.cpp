// Session, commands, memory access and the transmit path, on CAN.
#include <cstring>

#include "XcpTest.h"

using namespace xcptest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {
uint8 g_calib[20];   // a calibration table in static data
uint32 g_counter = 0x11223344u;

class CmdTest : public CanMaster {};

TEST_F(CmdTest, NothingIsAnsweredBeforeConnect) {
  EXPECT_THAT(Ask({0xFD}), IsEmpty());
  EXPECT_THAT(Ask({0xFF}), IsEmpty());  // a CONNECT without its mode byte
  EXPECT_THAT(xcpfake::TakeDet(), ElementsAre(Pair(0x50, 0x53), Pair(0x50, 0x53)));
  Connect();
  EXPECT_EQ(Ask({0xFD}), (Bytes{0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Ask({0xFF, 0x00}), (Bytes{0xFF, 0x05, 0x40, 0x08, 0x08, 0x00, 0x01, 0x01}));  // again
  EXPECT_THAT(Ask({0x12, 0x34}), IsEmpty());  // not a command code
  EXPECT_THAT(xcpfake::TakeDet(), ElementsAre(Pair(0x50, 0x80)));
}

TEST_F(CmdTest, RefusalsAnswerWithTheirErrorCode) {
  struct Case {
    const char* what;
    std::vector<Bytes> setup;
    Bytes req;
    Bytes answer;
  };
  const void* unmapped = reinterpret_cast<const void*>(0x1000);
  const std::vector<Case> cases = {
      {"empty row", {}, {0xFB}, {0xFE, 0x20}},
      {"SET_MTA of 7 bytes", {}, {0xF6, 0, 0, 0, 1, 2, 3}, {0xFE, 0x21}},
      {"SHORT_DOWNLOAD on CAN", {}, Cat(Cat({0xED, 1, 0, 0}, Le32(g_calib)), {0}), {0xFE, 0x20}},
      {"TRANSPORT_LAYER_CMD", {}, {0xF2, 0xFF}, {0xFE, 0x20}},
      {"UPLOAD with MTA 0", {}, {0xF5, 4}, {0xFE, 0x23}},
      {"SHORT_UPLOAD longer than a response", {}, ShortUpload(8, g_calib), {0xFE, 0x22}},
      {"CONNECT with mode 1", {}, {0xFF, 0x01}, {0xFE, 0x22}},
      {"DOWNLOAD into the session", {SetMta(&Xcp_NoInit[0].Session)}, {0xF0, 2, 0, 0}, {0xFE, 0x24}},
      {"DOWNLOAD into the sending state", {SetMta(&Xcp_Cleared[0].ResBuffer)}, {0xF0, 1, 0}, {0xFE, 0x24}},
      {"DOWNLOAD straddling into the global state",
       {SetMta(Adr(&Xcp_GlobalNoInit) - 1u)}, {0xF0, 2, 0, 0}, {0xFE, 0x24}},
      {"DOWNLOAD into assigned DAQ memory",
       {{0xD6}, {0xD5, 0, 1, 0}, SetMta(&Xcp_PLDaqRam_au32[10])}, {0xF0, 1, 0}, {0xFE, 0x24}},
      // Mapped and readable, but below the window: refused by the check, not by a fault.
      // Before the unmapped address, so that a missing lower bound fails here by the
      // answer instead of crashing the test at the next case.
      {"SHORT_UPLOAD of code below static data", {},
       ShortUpload(4, reinterpret_cast<const void*>(&Xcp_MemReadProtectionCheck)), {0xFE, 0x24}},
      {"SHORT_UPLOAD outside static data", {}, ShortUpload(4, unmapped), {0xFE, 0x24}},
      {"UPLOAD running past static data",
       {SetMta(Xcp_MemWindowEnd() - 2u)}, {0xF5, 4}, {0xFE, 0x24}},
      {"DOWNLOAD with fewer data bytes than announced", {SetMta(g_calib)}, {0xF0, 4, 1, 2}, {0xFE, 0x21}},
      {"DOWNLOAD_NEXT without a block", {}, {0xEF, 3, 1, 2, 3}, {0xFE, 0x29, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xcpfake::ResetAndInit();
    Connect();
    for (const Bytes& s : c.setup) EXPECT_EQ(Ask(s), kOk);
    const Bytes before(reinterpret_cast<uint8*>(&Xcp_GlobalNoInit),
                       reinterpret_cast<uint8*>(&Xcp_GlobalNoInit) + sizeof(Xcp_GlobalNoInit));
    // A wrong answer ends the test: a later case may read where a missing check lets it.
    ASSERT_EQ(Ask(c.req), c.answer);
    EXPECT_EQ(0, std::memcmp(before.data(), &Xcp_GlobalNoInit, before.size()));
  }
}

TEST_F(CmdTest, CalibrationCommandsNeedTheCalibrationResource) {
  Connect();
  Xcp_SetControlMode(0x04u);
  EXPECT_EQ(Ask(SetMta(g_calib)), kOk);
  EXPECT_EQ(Ask({0xF0, 1, 7}), (Bytes{0xFE, 0x20}));
  EXPECT_EQ(g_calib[0], 0u);
}

TEST_F(CmdTest, ReadsOfOwnStateAreAllowed) {
  Connect();
  Bytes expect{0xFF};
  const auto* own = reinterpret_cast<const uint8*>(&Xcp_GlobalNoInit);
  expect.insert(expect.end(), own, own + 4);
  EXPECT_EQ(Ask(ShortUpload(4, &Xcp_GlobalNoInit)), expect);
}

TEST_F(CmdTest, ShortUploadReadsTheVariableAndAdvancesTheMta) {
  Connect();
  EXPECT_EQ(Ask(ShortUpload(4, &g_counter)), (Bytes{0xFF, 0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(Xcp_NoInit[0].Session.Mta, reinterpret_cast<uintptr_t>(&g_counter) + 4u);
}

TEST_F(CmdTest, BlockUploadSendsTheRestOnEachConfirmation) {
  for (uint8 i = 0; i < 20; ++i) g_calib[i] = static_cast<uint8>(0xA0 + i);
  Connect();
  EXPECT_EQ(Ask(SetMta(g_calib)), kOk);
  Send({0xF5, 20});
  auto frames = Take();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], (Bytes{0xFF, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
  for (int i = 0; i < 5; ++i) Xcp_MainFunction();  // no confirmation: nothing further
  EXPECT_THAT(Take(), IsEmpty());
  Xcp_CanIfTxConfirmation(0u);
  EXPECT_THAT(Take(), ElementsAre(Bytes{0xFF, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD}));
  Xcp_CanIfTxConfirmation(0u);
  EXPECT_THAT(Take(), ElementsAre(Bytes{0xFF, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3}));
  Xcp_CanIfTxConfirmation(0u);
  EXPECT_THAT(Take(), IsEmpty());
  std::memset(g_calib, 0, sizeof g_calib);
}

TEST_F(CmdTest, BlockDownloadWritesAllBytesInOneGo) {
  Connect();
  EXPECT_EQ(Ask(SetMta(g_calib)), kOk);
  EXPECT_THAT(Ask({0xF0, 20, 1, 2, 3, 4, 5, 6}), IsEmpty());
  EXPECT_EQ(Ask({0xEF, 13, 7, 8, 9, 10, 11, 12}), (Bytes{0xFE, 0x29, 0x0E}));  // block kept
  EXPECT_THAT(Ask({0xEF, 14, 7, 8, 9, 10, 11, 12}), IsEmpty());
  EXPECT_THAT(Ask({0xEF, 8, 13, 14, 15, 16, 17, 18}), IsEmpty());
  EXPECT_EQ(g_calib[0], 0u);  // nothing written before the block is complete
  EXPECT_EQ(Ask({0xEF, 2, 19, 20}), kOk);
  for (uint8 i = 0; i < 20; ++i) EXPECT_EQ(g_calib[i], i + 1);
  EXPECT_EQ(Xcp_NoInit[0].Session.Mta, reinterpret_cast<uintptr_t>(g_calib) + 20u);
  std::memset(g_calib, 0, sizeof g_calib);
}

TEST_F(CmdTest, SingleDownloadAndDownloadMax) {
  Connect();
  EXPECT_EQ(Ask(SetMta(g_calib)), kOk);
  EXPECT_EQ(Ask({0xF0, 3, 9, 8, 7}), kOk);
  EXPECT_EQ(Ask({0xEE, 1, 2, 3, 4, 5, 6, 7}), kOk);
  EXPECT_THAT(Bytes(g_calib, g_calib + 11), ElementsAre(9, 8, 7, 1, 2, 3, 4, 5, 6, 7, 0));
  EXPECT_EQ(Ask({0xEE, 1, 2}), (Bytes{0xFE, 0x21}));
  std::memset(g_calib, 0, sizeof g_calib);
}

TEST_F(CmdTest, AResponseWaitsForTheConfirmationOrFiveMainFunctionCalls) {
  Connect();
  Send({0xFD});
  ASSERT_EQ(Take().size(), 1u);  // not confirmed
  Send({0xFC});                  // SYNCH: its answer waits
  EXPECT_THAT(Take(), IsEmpty());
  Xcp_CanIfTxConfirmation(0u);
  EXPECT_THAT(Take(), ElementsAre(Bytes{0xFE, 0x00}));
  // no confirmation for that one: the path is free after five calls
  for (int i = 0; i < 4; ++i) Xcp_MainFunction();
  Send({0xFD});
  EXPECT_THAT(Take(), IsEmpty());
  Xcp_MainFunction();
  Send({0xFD});
  EXPECT_EQ(Take().size(), 1u);
}

TEST_F(CmdTest, ARefusedResponseGoesOutWithTheNextConfirmation) {
  Connect();
  n.canIfResult = E_NOT_OK;
  EXPECT_THAT(Ask({0xFD}), IsEmpty());
  EXPECT_TRUE(Xcp_Cleared[0].TxPending_b);
  n.canIfResult = E_OK;
  Xcp_RetriggerTransmit(0u);
  EXPECT_THAT(Take(), ElementsAre(Bytes{0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(CmdTest, DisconnectReleasesTheTransportLayerAfterTheResponse) {
  Connect();
  EXPECT_EQ(Ask({0xFE}), kOk);
  EXPECT_EQ(Xcp_GetConnectedTransportLayerId(0u), 0u);
  Xcp_MainFunction();
  EXPECT_EQ(Xcp_GetConnectedTransportLayerId(0u), 0xFFu);
  EXPECT_THAT(Ask({0xFD}), IsEmpty());
  EXPECT_THAT(xcpfake::TakeDet(), ElementsAre(Pair(0x50, 0x53)));
  Connect();
}

TEST_F(CmdTest, CanTransportChecksWhatItSends) {
  Connect();
  Bytes daq(9, 0x01);
  const PduInfoType longDaq{daq.data(), 9u};
  EXPECT_EQ(Xcp_CanTransmit(&longDaq, 0u, 0xFFu), E_NOT_OK);
  Bytes res(8, 0xFF);
  const PduInfoType response{res.data(), 8u};
  EXPECT_EQ(Xcp_CanTransmit(&response, 0u, 0xFFu), E_OK);
  EXPECT_EQ(Xcp_CanTransmit(&response, 0u, 1u), E_NOT_OK);
  const PduInfoType empty{res.data(), 0u};
  EXPECT_EQ(Xcp_CanTransmit(&empty, 0u, 0xFFu), E_NOT_OK);
  EXPECT_THAT(xcpfake::TakeDet(), ElementsAre(Pair(0x51, 0x61), Pair(0x51, 0x03), Pair(0x51, 0x60)));
  Xcp_CanIfRxIndication(1u, &response);
  Xcp_CanIfRxIndication(0u, &empty);
  EXPECT_THAT(xcpfake::TakeDet(), ElementsAre(Pair(0x03, 0x03), Pair(0x03, 0x60)));
}

}  // namespace
