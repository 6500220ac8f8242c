// Reception callouts, DLC error notification and copy step of the signal
// adaptation layer, with recording fakes of Com, Dem and Det.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "Com.h"
#include "ComScl_Appl.h"
#include "ComScl_Appl_Cbk.h"
#include "ComScl_Appl_Data.h"
#include "Dem.h"
#include "Det.h"
#include "kvo_E2EWP_P02.h"

namespace {

struct Report {
  Dem_EventIdType event;
  Dem_EventStatusType status;
  uint8 debug0;
  uint8 debug1;
  bool operator==(const Report&) const = default;
};

std::vector<Report> g_reports;
std::vector<std::tuple<uint16, uint8, uint8, uint8>> g_detReports;
std::vector<Com_SignalIdType> g_received;        // Com_ReceiveSignal calls
std::vector<Com_SignalGroupIdType> g_groups;     // Com_ReceiveSignalGroup calls
std::map<Com_SignalIdType, uint8> g_values;      // what Com hands out
std::function<void(Com_SignalIdType)> g_onReceive;  // a reception "during" the fetch

constexpr Dem_EventStatusType kPassed = DEM_EVENT_STATUS_PREPASSED;
constexpr Dem_EventStatusType kFailed = DEM_EVENT_STATUS_PREFAILED;

Report Pass(Dem_EventIdType e) { return {e, kPassed, 0u, 0u}; }
Report Fail(Dem_EventIdType e, uint8 d0, uint8 d1) { return {e, kFailed, d0, d1}; }

}  // namespace

extern "C" {
void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  g_reports.push_back({EventId, EventStatus, 0u, 0u});
}
void Dem_ReportErrorStatusWithEnvData(Dem_EventIdType EventId, Dem_EventStatusType EventStatus,
                                      Dem_DebugDataType debug0, Dem_DebugDataType debug1) {
  g_reports.push_back({EventId, EventStatus, debug0, debug1});
}
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_detReports.emplace_back(ModuleId, InstanceId, ApiId, ErrorId);
  return E_OK;
}
// Com writes one byte: enough for every value these tests use.
uint8 Com_ReceiveSignal(Com_SignalIdType SignalId, void* SignalDataPtr) {
  g_received.push_back(SignalId);
  *static_cast<uint8*>(SignalDataPtr) = g_values[SignalId];
  if (g_onReceive) {
    g_onReceive(SignalId);
  }
  return E_OK;
}
uint8 Com_ReceiveSignalGroup(Com_SignalGroupIdType SignalGroupId) {
  g_groups.push_back(SignalGroupId);
  return E_OK;
}
void Com_ReceiveShadowSignal(Com_SignalIdType SignalId, void* SignalDataPtr) {
  *static_cast<uint8*>(SignalDataPtr) = g_values[SignalId];
}
}

namespace {

// SAE J1850 CRC-8 over the bytes, and CRC-8H2F for profile 2, written
// independently of the library.
uint8 J1850(const uint8* p, unsigned n) {
  uint8 crc = 0xFF;
  for (unsigned i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80) ? static_cast<uint8>((crc << 1) ^ 0x1D) : static_cast<uint8>(crc << 1);
  }
  return static_cast<uint8>(~crc);
}

uint8 Crc8H2F(const uint8* p, unsigned n, uint8 crc) {
  for (unsigned i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80) ? static_cast<uint8>((crc << 1) ^ 0x2F) : static_cast<uint8>(crc << 1);
  }
  return crc;
}

// Msg04: J1850 in byte 0 over bytes 1 to 7, counter in the low nibble of byte 1.
std::array<uint8, 8> Msg04(uint8 counter, bool goodCrc = true) {
  std::array<uint8, 8> f{0, static_cast<uint8>(0xA0 | counter), 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  f[0] = J1850(&f[1], 7);
  if (!goodCrc) f[0] ^= 0x5A;
  return f;
}

// Msg12: profile 2 with data ids 0x40 + counter.
std::array<uint8, 8> Msg12(uint8 counter, bool goodCrc = true) {
  std::array<uint8, 8> f{0, counter, 1, 2, 3, 4, 5, 6};
  uint8 crc = Crc8H2F(&f[1], 7, 0xFF);
  const uint8 id = static_cast<uint8>(0x40 + counter);
  crc = Crc8H2F(&id, 1, crc);
  f[0] = static_cast<uint8>(crc ^ 0xFF);
  if (!goodCrc) f[0] ^= 0x01;
  return f;
}

// Msg02: XOR of bytes 0 to 7 is 0 (checksum byte 0), counter in byte 3
// bits 3 to 0; group update bit 9; group XOR over bytes 1 to 7 (checksum in
// byte 6), group counter in byte 7 bits 2 to 0.
std::array<uint8, 8> Msg02(uint8 counter, uint8 groupCounter, bool goodXor = true) {
  std::array<uint8, 8> f{0, 0x02, 0x30, counter, 0x40, 0x50, 0, groupCounter};
  f[6] = static_cast<uint8>(f[1] ^ f[2] ^ f[3] ^ f[4] ^ f[5] ^ f[7]);
  f[0] = static_cast<uint8>(f[1] ^ f[2] ^ f[3] ^ f[4] ^ f[5] ^ f[6] ^ f[7]);
  if (!goodXor) f[0] ^= 0x80;
  return f;
}

class SignalLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(ComScl_Appl_TransferData_Producer_au8, 0, COMSCL_APPL_NUM_RX_PDUS);
    std::memset(ComScl_Appl_TransferData_Consumer_au8, 0, COMSCL_APPL_NUM_RX_PDUS);
    std::memset(ComScl_Appl_RxPduFlags_au8, 0, COMSCL_APPL_NUM_RX_PDUS);
    std::memset(ComScl_Appl_TransferDataSigGrp_Producer_au8, 0, COMSCL_APPL_NUM_RX_SIGGRPS);
    std::memset(ComScl_Appl_TransferDataSigGrp_Consumer_au8, 0, COMSCL_APPL_NUM_RX_SIGGRPS);
    std::memset(ComScl_Appl_RxSigGrpFlags_au8, 0, COMSCL_APPL_NUM_RX_SIGGRPS);
    ComScl_Appl_BufferedRxAliveCounter_Msg04_u8 = 0;
    ComScl_Appl_BufferedRxAliveCounter_Msg02_u8 = 0;
    ComScl_Appl_BufferedRxAliveCounter_Msg02SigGroup01_u8 = 0;
    kvo_E2EWP_CheckState_Cfg_Msg12 = E2E_P02CheckStateType{};
    g_reports.clear();
    g_detReports.clear();
    g_received.clear();
    g_groups.clear();
    g_values.clear();
    g_onReceive = nullptr;
  }
  static uint8 Producer(uint8 i) { return ComScl_Appl_TransferData_Producer_au8[i]; }
};

TEST_F(SignalLayer, Msg04ChecksAndCountsEachReception) {
  // A first counter of 0 equals the memory's start value and fails.
  auto f = Msg04(0);
  EXPECT_EQ(Com_RxCbk_Msg04(63, f.data()), TRUE);
  EXPECT_EQ(g_reports, (std::vector<Report>{Pass(69), Fail(68, 0, 0)}));
  EXPECT_EQ(Producer(4), 0x18);

  struct Case {
    std::array<uint8, 8> frame;
    std::vector<Report> reports;
    uint8 producer;
    uint8 memoryAfter;
  };
  const auto bad = Msg04(7, false);
  const Case cases[] = {
      {Msg04(5), {Pass(69), Pass(68)}, 0x20, 5},
      {Msg04(5), {Pass(69), Fail(68, 5, 5)}, 0x38, 5},
      // A failed checksum skips the counter and leaves its memory alone.
      {bad, {Fail(69, J1850(&bad[1], 7), bad[0])}, 0x44, 5},
      {Msg04(6), {Pass(69), Pass(68)}, 0x50, 6},
  };
  for (const Case& c : cases) {
    g_reports.clear();
    EXPECT_EQ(Com_RxCbk_Msg04(63, c.frame.data()), TRUE);
    EXPECT_EQ(g_reports, c.reports);
    EXPECT_EQ(Producer(4), c.producer);
    EXPECT_EQ(ComScl_Appl_BufferedRxAliveCounter_Msg04_u8, c.memoryAfter);
  }
}

TEST_F(SignalLayer, Msg02WithBadXorSkipsItsGroup) {
  auto bad = Msg02(3, 1, false);
  EXPECT_EQ(Com_RxCbk_Msg02(61, bad.data()), TRUE);
  const uint8 expected = static_cast<uint8>(bad[1] ^ bad[2] ^ bad[3] ^ bad[4] ^ bad[5] ^ bad[6] ^ bad[7]);
  EXPECT_EQ(g_reports, (std::vector<Report>{Fail(65, expected, bad[0]), Pass(66)}));
  EXPECT_EQ(Producer(2), 0x14);
  EXPECT_EQ(ComScl_Appl_TransferDataSigGrp_Producer_au8[0], 0);
  EXPECT_EQ(ComScl_Appl_BufferedRxAliveCounter_Msg02_u8, 0);

  g_reports.clear();
  auto good = Msg02(3, 1);
  Com_RxCbk_Msg02(61, good.data());
  EXPECT_EQ(g_reports, (std::vector<Report>{Pass(65), Pass(64), Pass(66), Pass(30), Pass(29)}));
  EXPECT_EQ(Producer(2), 0x20);
  EXPECT_EQ(ComScl_Appl_TransferDataSigGrp_Producer_au8[0], 0x10);

  // Update bit clear: the group is not counted.
  g_reports.clear();
  auto noUpdate = Msg02(4, 2);
  noUpdate[1] = 0;
  noUpdate[6] = static_cast<uint8>(noUpdate[2] ^ noUpdate[3] ^ noUpdate[4] ^ noUpdate[5] ^ noUpdate[7]);
  noUpdate[0] = static_cast<uint8>(noUpdate[1] ^ noUpdate[2] ^ noUpdate[3] ^ noUpdate[4] ^ noUpdate[5] ^
                                   noUpdate[6] ^ noUpdate[7]);
  Com_RxCbk_Msg02(61, noUpdate.data());
  EXPECT_EQ(g_reports, (std::vector<Report>{Pass(65), Pass(64), Pass(66)}));
  EXPECT_EQ(ComScl_Appl_TransferDataSigGrp_Producer_au8[0], 0x10);
}

TEST_F(SignalLayer, Msg12EndToEndVerdicts) {
  struct Case {
    std::array<uint8, 8> frame;
    std::vector<Report> reports;
    uint8 lowNibble;
  };
  const Case cases[] = {
      // The zeroed check state takes counter 1 as the first good successor.
      {Msg12(1), {Pass(21), Pass(20), Pass(22)}, 0x00},
      {Msg12(1), {Pass(21), Fail(20, 234, E2E_P02STATUS_REPEATED), Pass(22)}, 0x08},
      {Msg12(2, false), {Fail(21, 236, E2E_P02STATUS_WRONGCRC), Pass(22)}, 0x04},
      {Msg12(2), {Pass(21), Pass(20), Pass(22)}, 0x00},
      {Msg12(9), {Pass(21), Pass(20), Pass(22)}, 0x00},  // some lost: still OK
  };
  uint8 count = 0;
  for (const Case& c : cases) {
    g_reports.clear();
    EXPECT_EQ(Com_RxCbk_Msg12(71, c.frame.data()), TRUE);
    EXPECT_EQ(g_reports, c.reports);
    count = static_cast<uint8>(count + 0x10);
    EXPECT_EQ(Producer(12), count | c.lowNibble);
  }
}

TEST_F(SignalLayer, Msg12FirstCounterOtherThanOneIsOutOfSequence) {
  auto f = Msg12(3);
  Com_RxCbk_Msg12(71, f.data());
  EXPECT_EQ(kvo_E2EWP_CheckState_Cfg_Msg12.Status, E2E_P02STATUS_WRONGSEQUENCE);
  EXPECT_EQ(Producer(12), 0x18);
}

TEST_F(SignalLayer, DlcErrorMarksPduAndGroups) {
  EXPECT_EQ(ComScl_Appl_DlcErrorNotification(71, 3), 1u);
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[25], 0x92);
  for (uint8 g = 3; g <= 6; ++g) EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[g], 0x92) << int(g);
  EXPECT_TRUE(g_reports.empty());

  EXPECT_EQ(ComScl_Appl_DlcErrorNotification(56, 5), 1u);
  EXPECT_EQ(g_reports, (std::vector<Report>{Fail(66, 8, 5)}));
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[2], 0x92);
  EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[0], 0x92);

  g_reports.clear();
  EXPECT_EQ(ComScl_Appl_DlcErrorNotification(73, 2), 1u);  // Msg09
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[9], 0x92);
  for (PduIdType other : {53, 81, 0}) {
    EXPECT_EQ(ComScl_Appl_DlcErrorNotification(other, 1), 0u);
  }
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(SignalLayer, CopyTurnsProducerIntoFlags) {
  g_values = {{82, 7}, {81, 100}, {80, 200}};
  ComScl_Appl_RxPduFlags_au8[4] = 0x83;  // pending DLC marks, timeout, DLC error
  auto f = Msg04(1);
  Com_RxCbk_Msg04(63, f.data());
  g_reports.clear();
  Rx_Proc_100ms_ComScl_Appl_RxCpy();
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[4], 0xF0);
  EXPECT_EQ(ComScl_Appl_TransferData_Consumer_au8[4], 0x10);
  EXPECT_EQ(g_received, (std::vector<Com_SignalIdType>{82, 81, 80, 79, 78, 77}));
  EXPECT_EQ(ComScl_Appl_RawSignal_Msg04Sig04Bit_Rx_u8, 7);
  EXPECT_EQ(ComScl_Appl_RawSignal_Msg04Sig08Bit_Rx_u8, 100);
  EXPECT_EQ(ComScl_Appl_RawSignal_Msg04Sig10Bit_Rx_u16, 200);
  EXPECT_EQ(g_reports, (std::vector<Report>{Pass(70)}));

  // Nothing new: only bit 6 goes, Com is not asked.
  g_received.clear();
  g_reports.clear();
  Rx_Proc_100ms_ComScl_Appl_RxCpy();
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[4], 0xB0);
  EXPECT_TRUE(g_received.empty());
  EXPECT_TRUE(g_reports.empty());

  // A repeated counter: copied, but neither new nor valid.
  Com_RxCbk_Msg04(63, f.data());
  Rx_Proc_100ms_ComScl_Appl_RxCpy();
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[4], 0xB8);
}

TEST_F(SignalLayer, ReceptionDuringFirstFetchIsFetchedAgain) {
  auto f = Msg04(1);
  Com_RxCbk_Msg04(63, f.data());
  int overlaps = 1;
  g_onReceive = [&](Com_SignalIdType id) {
    if (id == 82 && overlaps-- > 0) {
      auto g = Msg04(2);
      Com_RxCbk_Msg04(63, g.data());
    }
  };
  Rx_Proc_100ms_ComScl_Appl_RxCpy();
  EXPECT_EQ(std::count(g_received.begin(), g_received.end(), 82), 2);
  EXPECT_EQ(ComScl_Appl_TransferData_Consumer_au8[4], 0x20);
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[4], 0x70);
  EXPECT_TRUE(g_detReports.empty());
}

TEST_F(SignalLayer, RepeatedOverlapStopsThePeriodAndHoldsBackScaling) {
  // Msg04 was copied once (bit 6 set); Msg05 waits behind it.
  auto f = Msg04(1);
  Com_RxCbk_Msg04(63, f.data());
  Rx_Proc_100ms_ComScl_Appl_RxCpy();
  ASSERT_EQ(ComScl_Appl_RxPduFlags_au8[4] & 0x40, 0x40);
  uint8 counter = 2;
  Com_RxCbk_Msg04(63, Msg04(counter).data());
  Com_RxCbk_Msg05(64, f.data());
  g_onReceive = [&](Com_SignalIdType id) {
    if (id == 82) {
      ++counter;
      Com_RxCbk_Msg04(63, Msg04(counter).data());
    }
  };
  g_received.clear();
  Rx_Proc_100ms_ComScl_Appl_RxCpy();
  EXPECT_EQ(g_detReports, (std::vector<std::tuple<uint16, uint8, uint8, uint8>>{{255, 44, 0, 1}}));
  EXPECT_EQ(ComScl_Appl_TransferData_Consumer_au8[4], 0x10);
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[4] & 0x40, 0) << "no scaling from a torn copy";
  EXPECT_EQ(std::count(g_received.begin(), g_received.end(), 88), 0) << "Msg05 waits for the next period";
  EXPECT_NE(ComScl_Appl_TransferData_Consumer_au8[5], Producer(5));

  g_onReceive = nullptr;
  Rx_Proc_100ms_ComScl_Appl_RxCpy();
  EXPECT_EQ(ComScl_Appl_TransferData_Consumer_au8[4], Producer(4));
  EXPECT_EQ(ComScl_Appl_TransferData_Consumer_au8[5], Producer(5));
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[4] & 0x40, 0x40);
}

TEST_F(SignalLayer, GroupCopiedInsideItsPduFetch) {
  g_values = {{106, 1}, {105, 2}, {107, 3}};
  auto f = Msg02(3, 1);
  Com_RxCbk_Msg02(61, f.data());
  Rx_Proc_10ms_ComScl_Appl_RxCpy();
  EXPECT_EQ(g_groups, (std::vector<Com_SignalGroupIdType>{22}));
  EXPECT_EQ(ComScl_Appl_RawSigGrp_Msg02SigGroup01_st.ComScl_Appl_RawSignal_Msg02Sig01Bit_u8, 1);
  EXPECT_EQ(ComScl_Appl_RawSigGrp_Msg02SigGroup01_st.ComScl_Appl_RawSignal_Msg02Sig03Bit_u8, 2);
  EXPECT_EQ(ComScl_Appl_RawSigGrp_Msg02SigGroup01_st.ComScl_Appl_RawSignal_Msg02Sig08Bit_u8, 3);
  EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[0], 0x70);
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[2], 0x70);

  // The PDU again without a group update: the group only loses bit 6.
  auto g = Msg02(4, 2);
  g[1] = 0;
  g[6] = static_cast<uint8>(g[2] ^ g[3] ^ g[4] ^ g[5] ^ g[7]);
  g[0] = static_cast<uint8>(g[1] ^ g[2] ^ g[3] ^ g[4] ^ g[5] ^ g[6] ^ g[7]);
  Com_RxCbk_Msg02(61, g.data());
  g_groups.clear();
  Rx_Proc_10ms_ComScl_Appl_RxCpy();
  EXPECT_TRUE(g_groups.empty());
  EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[0], 0x30);
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[2], 0x70);
}

TEST_F(SignalLayer, EveryCalloutCountsAndLetsComContinue) {
  const uint8 zero[16] = {};
#define CHECK_CALLOUT(pdu, index)                                        \
  EXPECT_EQ(Com_RxCbk_##pdu(static_cast<PduIdType>(index + 59), zero), TRUE); \
  EXPECT_EQ(Producer(index) & 0xF0, 0x10) << #pdu;
  COMSCL_APPL_RX_CALLOUTS(CHECK_CALLOUT)
#undef CHECK_CALLOUT
}

}  // namespace
