// Data identifiers through the real dispatcher: ReadDataByIdentifier and
// WriteDataByIdentifier with this ECU's tables and project functions,
// NVRAM-backed elements over a fake NVRAM manager whose jobs end when the
// test says so, and the VIN for DoIP.
#include <cstring>

#include "DcmAppl_Did.h"
#include "DcmTest.h"
#include "DidFakes.h"
#include "NvM_TestData.h"

namespace {

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Zeros(size_t n) { return Bytes(n, 0u); }

class DidTest : public DcmTest {
 protected:
  void SetUp() override {
    didfake::Reset();
    DcmTest::SetUp();
    TestAppl_EngineSpeed_u8 = 0u;
  }
  // Session 0x03, then the level's seed and key.
  static void Unlock(uint8 level) {
    ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
    Main(5);  // past the power-on delays
    const uint8 seed = static_cast<uint8>(2u * level - 1u);
    ASSERT_EQ(Exchange(kPhys, {0x27, seed, 0x00}).at(0), 0x67);
    Bytes key(level == 1u ? 4u : 2u, 0x55u);
    key.insert(key.begin(), {0x27, static_cast<uint8>(seed + 1u)});
    ASSERT_EQ(Exchange(kPhys, key).at(0), 0x67);
    Main();
  }
  // The final answer to the request in work, past any response-pending frames.
  static Bytes Final() {
    Bytes r = Response(1000);
    for (int i = 0; i < 20 && r.size() == 3u && r[0] == 0x7F && r[2] == 0x78; ++i) {
      r = Response(1000);
    }
    return r;
  }
  static Bytes Ask(const Bytes& req) {
    EXPECT_EQ(Request(kPhys, req), BUFREQ_OK);
    return Final();
  }
  static bool InDiagBuffer(const uint8* p) {
    return p >= Dcm_DsldDiagBuffer_au8 && p < Dcm_DsldDiagBuffer_au8 + DCM_DIAG_BUFFER_SIZE;
  }
};

TEST_F(DidTest, EveryRowIsFoundByTheBisectionAndOtherIdentifiersAreNot) {
  ASSERT_EQ(Dcm_DIDcalculateTableSize_u16(), 35u);
  ASSERT_EQ(Dcm_DIDConfig[0].dataDid_u16, 0x1000u);
  for (uint16 i = 0u; i < DCM_NUM_DIDS; ++i) {
    if (i > 0u) {
      ASSERT_LT(Dcm_DIDConfig[i - 1u].dataDid_u16, Dcm_DIDConfig[i].dataDid_u16);
    }
    Dcm_DIDIndexType_tst r{};
    r.idxIndex_u16 = 0xEEEEu;
    ASSERT_EQ(Dcm_GetIndexOfDID(Dcm_DIDConfig[i].dataDid_u16, &r), E_OK) << i;
    EXPECT_EQ(r.idxIndex_u16, i);
    // Neighbours that are no DIDs.
    for (const uint16 other : {static_cast<uint16>(Dcm_DIDConfig[i].dataDid_u16 - 1u),
                               static_cast<uint16>(Dcm_DIDConfig[i].dataDid_u16 + 1u)}) {
      bool listed = false;
      for (const Dcm_DIDConfig_tst& row : Dcm_DIDConfig) {
        listed = listed || row.dataDid_u16 == other;
      }
      if (!listed) {
        EXPECT_EQ(Dcm_GetIndexOfDID(other, &r), DCM_E_DID_NOT_FOUND) << std::hex << other;
      }
    }
  }
  Dcm_DIDIndexType_tst r{};
  EXPECT_EQ(Dcm_GetIndexOfDID(0x0000u, &r), DCM_E_DID_NOT_FOUND);
  EXPECT_EQ(Dcm_GetIndexOfDID(0xFFFFu, &r), DCM_E_DID_NOT_FOUND);
}

struct ReadCase {
  const char* what;
  Bytes request;
  Bytes response;
};

class RdbiAnswerTest : public DidTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RdbiAnswerTest, InTheDefaultSession) {
  const ReadCase& c = GetParam();
  TestAppl_EngineSpeed_u8 = 0x5Cu;
  EXPECT_EQ(Exchange(kPhys, c.request), c.response) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RdbiAnswerTest,
    ::testing::Values(
        ReadCase{"an unknown DID is left out", {0x22, 0xF1, 0x90, 0x12, 0x34}, Cat({0x62, 0xF1, 0x90}, Zeros(17))},
        ReadCase{"only unknown DIDs", {0x22, 0x12, 0x34}, {0x7F, 0x22, 0x31}},
        ReadCase{"five DIDs", {0x22, 0xF1, 0x90, 0xF1, 0x90, 0xF1, 0x90, 0xF1, 0x90, 0xF1, 0x90}, {0x7F, 0x22, 0x13}},
        ReadCase{"half a DID", {0x22, 0xF1}, {0x7F, 0x22, 0x13}},
        ReadCase{"a DID and a half", {0x22, 0xF1, 0x90, 0xF1}, {0x7F, 0x22, 0x13}},
        ReadCase{"variable length without length function", {0x22, 0xF1, 0xF0}, {0x62, 0xF1, 0xF0, 0x02, 0x00, 0x00}},
        ReadCase{"fixed, then variable with its length function",
                 {0x22, 0x22, 0x22, 0x11, 0x11},
                 {0x62, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x11, 0x11, 0x0A, 0x0B}},
        ReadCase{"two-byte elements stay in their bytes",
                 {0x22, 0xF4, 0x00, 0xF1, 0x90},
                 Cat({0x62, 0xF4, 0x00, 0x0A, 0x0B, 0x0A, 0x0B, 0xF1, 0x90}, Zeros(17))},
        ReadCase{"variable element padded to its size", {0x22, 0xF5, 0x00}, {0x62, 0xF5, 0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0}},
        ReadCase{"not readable in this session", {0x22, 0x44, 0x44}, {0x7F, 0x22, 0x31}},
        ReadCase{"asynchronous function", {0x22, 0xFE, 0x04}, {0x62, 0xFE, 0x04, 0x5C}},
        ReadCase{"a dynamic DID without definition", {0x22, 0xF2, 0x00}, {0x7F, 0x22, 0x31}},
        ReadCase{"without the security level", {0x22, 0xFE, 0x55}, {0x7F, 0x22, 0x33}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DidTest, SessionSecurityAndTheProjectLengthOfDid4444) {
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xF1, 0x86}), (Bytes{0x62, 0xF1, 0x86, 0x03, 0x00, 0x03, 0x00}));
  EXPECT_EQ(Exchange(kPhys, {0x22, 0x44, 0x44}), (Bytes{0x7F, 0x22, 0x33}));
  // Level 2 may read it, but the project reports 48 (bits) for a 6-byte element.
  Unlock(2u);
  EXPECT_EQ(Exchange(kPhys, {0x22, 0x44, 0x44}), (Bytes{0x7F, 0x22, 0x10}));
}

TEST_F(DidTest, RteDataServicesPendingFailingAndCancelled) {
  // Both elements of 0x1000 go through asynchronous RTE calls.
  didfake::rte.pendingCalls = 3;
  didfake::rte.pendingReads = 2;
  EXPECT_EQ(Ask({0x22, 0x10, 0x00}), (Bytes{0x62, 0x10, 0x00, 0xA5, 0x00, 0xA5, 0x00}));
  // An infrastructure error (bit 7) of a condition check or a read.
  didfake::rte.result = 0x86u;
  EXPECT_EQ(Exchange(kPhys, {0x22, 0x10, 0x00}), (Bytes{0x7F, 0x22, 0x10}));
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xD0, 0x19}), (Bytes{0x7F, 0x22, 0x10}));
  EXPECT_EQ(Exchange(kPhys, {0x2E, 0xF2, 0x11, 1, 2, 3, 4}), (Bytes{0x7F, 0x2E, 0x10}));
  didfake::rte.result = E_OK;
  // A reported length above the element's 8 bytes is refused, one within it placed.
  didfake::rte.length = 9u;
  EXPECT_EQ(Exchange(kPhys, {0x22, 0x30, 0x00}), (Bytes{0x7F, 0x22, 0x10}));
  didfake::rte.length = 3u;
  EXPECT_EQ(Exchange(kPhys, {0x22, 0x30, 0x00}), (Bytes{0x62, 0x30, 0x00, 0xA5, 0x00, 0x00}));
  // A read that never ends: after the pending frames the call is cancelled.
  didfake::rte.pendingReads = 1000000;
  EXPECT_EQ(Ask({0x22, 0x10, 0x00}), (Bytes{0x7F, 0x22, 0x10}));
  EXPECT_EQ(didfake::rte.cancels.size(), 1u);
}

TEST_F(DidTest, TheResponseIsFilledFromItsEndWhileAnEarlierDidIsPending) {
  TestAppl_EngineSpeed_u8 = 0x77u;
  didfake::rte.pendingReads = 1000000;
  uint16 did = 0u;
  EXPECT_EQ(Dcm_GetActiveDid(&did), E_NOT_OK);
  ASSERT_EQ(Request(kPhys, {0x22, 0xFE, 0x33, 0xFE, 0x04}), BUFREQ_OK);
  Main(3);
  ASSERT_EQ(Dcm_GetActiveDid(&did), E_OK);  // the one being read
  EXPECT_EQ(did, 0xFE33u);
  // Response: FE 33 xx xx FE 04 77, after the response id at byte 2.
  const uint8* res = Dcm_DsldDiagBuffer_au8 + 3;
  EXPECT_EQ(Bytes(res + 4, res + 7), (Bytes{0xFE, 0x04, 0x77}));
  didfake::rte.pendingReads = 0;
  EXPECT_EQ(Final(), (Bytes{0x62, 0xFE, 0x33, 0xA5, 0x00, 0xFE, 0x04, 0x77}));
}

TEST_F(DidTest, NvramElementsReadAndWriteThroughCopiesOfTheirOwn) {
  Unlock(1u);
  // Block 38 never written.
  EXPECT_EQ(Exchange(kPhys, {0x22, 0x76, 0x54}), (Bytes{0x7F, 0x22, 0x22}));

  didfake::nvm.hold = true;
  const Bytes data{1, 2, 3, 4, 5};
  ASSERT_EQ(Request(kPhys, Cat({0x2E, 0x76, 0x54}, data)), BUFREQ_OK);
  Main(3);
  EXPECT_TRUE(dcmfake::transmits.empty());  // pending while the job runs
  ASSERT_EQ(didfake::nvm.jobs.size(), 2u);
  const didfake::Job write = didfake::nvm.jobs.back();
  EXPECT_TRUE(write.write);
  EXPECT_FALSE(InDiagBuffer(write.buffer));
  EXPECT_EQ(Bytes(write.buffer, write.buffer + 5), data);
  didfake::EndJobs();
  EXPECT_EQ(Final(), (Bytes{0x6E, 0x76, 0x54}));
  EXPECT_EQ(didfake::nvm.stored[38], data);
  // Unlocked for the write, locked again after it.
  EXPECT_EQ(didfake::nvm.locks, (std::vector<std::pair<NvM_BlockIdType, bool>>{{38u, false}, {38u, true}}));

  ASSERT_EQ(Request(kPhys, {0x22, 0x76, 0x54}), BUFREQ_OK);
  Main(3);
  EXPECT_FALSE(InDiagBuffer(didfake::nvm.jobs.back().buffer));
  didfake::EndJobs();
  EXPECT_EQ(Final(), Cat({0x62, 0x76, 0x54}, data));

  // A refused job and a failed one.
  didfake::nvm.hold = false;
  didfake::nvm.accept = E_NOT_OK;
  EXPECT_EQ(Exchange(kPhys, Cat({0x2E, 0xFE, 0x90}, Zeros(7))), (Bytes{0x7F, 0x2E, 0x72}));
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xFE, 0x90}), (Bytes{0x7F, 0x22, 0x10}));
}

TEST_F(DidTest, AWriteCancelledWhileItsJobRunsStoresTheRequestedBytes) {
  didfake::nvm.stored[51] = Bytes(50, 0x9Au);
  didfake::nvm.hold = true;
  const Bytes data{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  // The pending limit cancels the request; the job goes on.
  EXPECT_EQ(Ask(Cat({0x2E, 0xFE, 0x90}, data)), (Bytes{0x7F, 0x2E, 0x10}));
  // The next request overwrites the shared buffer; its read of the block
  // waits for the job.
  ASSERT_EQ(Request(kPhys, {0x22, 0xFE, 0x90, 0xFE, 0x91}), BUFREQ_OK);
  Main(3);
  EXPECT_TRUE(dcmfake::transmits.empty());
  for (const didfake::Job& j : didfake::nvm.jobs) {
    EXPECT_FALSE(j.block == 52u && !j.write);
  }
  didfake::nvm.hold = false;
  didfake::EndJobs();
  EXPECT_EQ(didfake::nvm.stored[52], data);
  EXPECT_EQ(Final(), Cat(Cat(Cat({0x62, 0xFE, 0x90}, data), {0xFE, 0x91}), Bytes(50, 0x9Au)));
}

struct WriteCase {
  const char* what;
  Bytes request;
  Bytes response;
};

class WdbiAnswerTest : public DidTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WdbiAnswerTest, InTheDefaultSession) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(Exchange(kPhys, c.request), c.response) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WdbiAnswerTest,
    ::testing::Values(
        WriteCase{"DID without write access", {0x2E, 0xF1, 0x90, 0x00}, {0x7F, 0x2E, 0x31}},
        WriteCase{"unknown DID", {0x2E, 0x12, 0x34, 0x00}, {0x7F, 0x2E, 0x31}},
        WriteCase{"no data", {0x2E, 0x22, 0x22}, {0x7F, 0x2E, 0x13}},
        WriteCase{"fixed length, a byte short", {0x2E, 0x22, 0x22, 1, 2, 3}, {0x7F, 0x2E, 0x13}},
        WriteCase{"fixed length, a byte too many", {0x2E, 0x22, 0x22, 1, 2, 3, 4, 5}, {0x7F, 0x2E, 0x13}},
        WriteCase{"fixed length", {0x2E, 0x22, 0x22, 1, 2, 3, 4}, {0x6E, 0x22, 0x22}},
        WriteCase{"variable length, at most its size", Cat({0x2E, 0x11, 0x11}, Zeros(201)), {0x6E, 0x11, 0x11}},
        WriteCase{"variable length above its size", Cat({0x2E, 0x11, 0x11}, Zeros(202)), {0x7F, 0x2E, 0x13}},
        WriteCase{"not writable in this session", {0x2E, 0x33, 0x33, 1, 2}, {0x7F, 0x2E, 0x31}},
        WriteCase{"without the security level", {0x2E, 0xFE, 0x55, 1, 2, 3, 4}, {0x7F, 0x2E, 0x33}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DidTest, SenderReceiverDidsKeepTheirByteOrder) {
  Unlock(1u);
  EXPECT_EQ(Exchange(kPhys, {0x2E, 0xFE, 0x56, 0x12, 0x34, 0x56, 0x78}), (Bytes{0x6E, 0xFE, 0x56}));
  EXPECT_EQ(Exchange(kPhys, {0x2E, 0xFE, 0x55, 0x12, 0x34, 0x56, 0x78}), (Bytes{0x6E, 0xFE, 0x55}));
  EXPECT_EQ(didfake::rte.fe56, std::vector<uint32>{0x12345678u});
  EXPECT_EQ(didfake::rte.fe55, std::vector<uint32>{0x78563412u});
  Rte_Rx_000048_Data = 0x11223344u;
  Rte_Rx_000049_Data = 0x11223344u;
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xFE, 0x55, 0xFE, 0x56}),
            (Bytes{0x62, 0xFE, 0x55, 0x44, 0x33, 0x22, 0x11, 0xFE, 0x56, 0x11, 0x22, 0x33, 0x44}));
}

TEST_F(DidTest, TheTestByteIsTheFirstByteOfBlock15AndTheOthersKeepTheirValues) {
  for (uint8 i = 0u; i < NVM_TEST_DATA_SIZE; ++i) {
    RamMirror_NVMWriteData[i] = static_cast<uint8>(0xA0u + i);
  }
  didfake::nvm.stored[15].assign(RamMirror_NVMWriteData, RamMirror_NVMWriteData + NVM_TEST_DATA_SIZE);
  Unlock(1u);
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xFD, 0x00}), (Bytes{0x62, 0xFD, 0x00, 0xA0}));
  EXPECT_EQ(Exchange(kPhys, {0x2E, 0xFD, 0x00, 0x5A}), (Bytes{0x6E, 0xFD, 0x00}));
  EXPECT_EQ(didfake::nvm.jobs.back().buffer, RamMirror_NVMWriteData);
  Bytes expected(RamMirror_NVMWriteData, RamMirror_NVMWriteData + NVM_TEST_DATA_SIZE);
  for (uint8 i = 1u; i < NVM_TEST_DATA_SIZE; ++i) {
    EXPECT_EQ(expected[i], 0xA0u + i);
  }
  expected[0] = 0x5Au;
  EXPECT_EQ(didfake::nvm.stored[15], expected);
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xFD, 0x00}), (Bytes{0x62, 0xFD, 0x00, 0x5A}));
  // Two bytes for the one-byte DID.
  EXPECT_EQ(Exchange(kPhys, {0x2E, 0xFD, 0x00, 0x5A, 0x5B}), (Bytes{0x7F, 0x2E, 0x13}));
}

// A response-pending that a service forces is sent only once less than
// half of P2* (5 s: 250 ticks of 10 ms) remains after the last one.
TEST_F(DidTest, AForcedResponsePendingWaitsForHalfOfP2Star) {
  didfake::rte.pendingReads = 1000000;
  ASSERT_EQ(Request(kPhys, {0x22, 0xFE, 0x33}), BUFREQ_OK);
  ASSERT_EQ(Response(100), (Bytes{0x7F, 0x22, 0x78}));
  for (const uint32 remaining : {251u, 250u, 249u}) {
    SCOPED_TRACE(remaining);
    Dcm_DsldGlobal_st.dataTimeoutMonitor_u32 = remaining;
    ASSERT_EQ(Dcm_ForceRespPend(), E_OK);
    EXPECT_EQ(dcmfake::transmits.size(), remaining < 250u ? 1u : 0u);
  }
  EXPECT_EQ(Response(1), (Bytes{0x7F, 0x22, 0x78}));
  didfake::rte.pendingReads = 0;
  EXPECT_EQ(Final().at(0), 0x62u);
}

// A request the Dcm gives up (here the response-pending limit) leaves its
// NVRAM job running; the next request for the test byte starts a job of
// its own instead of taking the old one's outcome.
TEST_F(DidTest, TheTestByteStartsANewJobForEachRequest) {
  didfake::nvm.stored[15] = Bytes(NVM_TEST_DATA_SIZE, 0x11u);
  Unlock(1u);
  didfake::nvm.hold = true;
  EXPECT_EQ(Ask({0x22, 0xFD, 0x00}), (Bytes{0x7F, 0x22, 0x10}));
  didfake::nvm.hold = false;
  didfake::EndJobs();  // the abandoned read ends with 0x11
  EXPECT_EQ(Exchange(kPhys, {0x2E, 0xFD, 0x00, 0x22}), (Bytes{0x6E, 0xFD, 0x00}));
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xFD, 0x00}), (Bytes{0x62, 0xFD, 0x00, 0x22}));

  didfake::nvm.hold = true;
  EXPECT_EQ(Ask({0x2E, 0xFD, 0x00, 0x33}), (Bytes{0x7F, 0x2E, 0x10}));
  didfake::nvm.hold = false;
  didfake::EndJobs();  // the abandoned write stores 0x33
  EXPECT_EQ(Exchange(kPhys, {0x2E, 0xFD, 0x00, 0x44}), (Bytes{0x6E, 0xFD, 0x00}));
  EXPECT_EQ(didfake::nvm.stored[15][0], 0x44u);
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xFD, 0x00}), (Bytes{0x62, 0xFD, 0x00, 0x44}));
}

// A block never written reads as its defaults; one that cannot be read at
// all is refused as every unreadable NVRAM element is.
TEST_F(DidTest, TheTestByteOfANewImage) {
  Unlock(1u);
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xFD, 0x00}), (Bytes{0x7F, 0x22, 0x22}));
  didfake::nvm.defaults[15] = Bytes(NVM_TEST_DATA_SIZE, 0xA0u);
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xFD, 0x00}), (Bytes{0x62, 0xFD, 0x00, 0xA0}));
  didfake::nvm.accept = E_NOT_OK;
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xFD, 0x00}), (Bytes{0x7F, 0x22, 0x22}));
}

TEST(DidSignalTest, PacksEachTypeAtItsPositionInItsByteOrder) {
  struct Case {
    uint8 type;
    uint16 bit;
    uint8 endianness;
    uint32 value;
    Bytes bytes;  // the buffer after storing into zeros
  };
  const Case cases[] = {
      {DCM_UINT8, 8u, DCM_BIG_ENDIAN, 0xABu, {0, 0xAB, 0, 0, 0, 0}},
      {DCM_UINT16, 8u, DCM_LITTLE_ENDIAN, 0x1234u, {0, 0x34, 0x12, 0, 0, 0}},
      {DCM_UINT16, 8u, DCM_BIG_ENDIAN, 0x1234u, {0, 0x12, 0x34, 0, 0, 0}},
      {DCM_UINT32, 16u, DCM_LITTLE_ENDIAN, 0x12345678u, {0, 0, 0x78, 0x56, 0x34, 0x12}},
      {DCM_SINT32, 16u, DCM_BIG_ENDIAN, 0x12345678u, {0, 0, 0x12, 0x34, 0x56, 0x78}},
      {DCM_BOOLEAN, 11u, DCM_OPAQUE, 1u, {0, 0x08, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes buf(6, 0u);
    Dcm_StoreSignal(c.type, c.bit, buf.data(), c.value, c.endianness);
    EXPECT_EQ(buf, c.bytes) << int(c.type) << "@" << c.bit;
    EXPECT_EQ(Dcm_GetSignal_u32(c.type, c.bit, buf.data(), c.endianness), c.value);
  }
  // Storing a false boolean leaves the bit as it was.
  Bytes buf{0xFF};
  Dcm_StoreSignal(DCM_BOOLEAN, 3u, buf.data(), 0u, DCM_OPAQUE);
  EXPECT_EQ(buf, Bytes{0xFF});
}

TEST(DidVinTest, ReadOnceInTheBackgroundAndServedFromTheBuffer) {
  dcmfake::Reset();
  didfake::Reset();
  Dcm_VinReceived_b = FALSE;
  Dcm_Init();
  uint8 vin[17];
  std::memset(vin, 0xEE, sizeof vin);
  EXPECT_EQ(Dcm_GetVin(vin), E_NOT_OK);  // not read yet
  Dcm_MainFunction();
  EXPECT_EQ(Dcm_GetVin(vin), E_OK);
  EXPECT_EQ(Bytes(vin, vin + 17), Bytes(17, 0u));
  EXPECT_EQ(Dcm_GetVin(nullptr), E_NOT_OK);
}

}  // namespace
