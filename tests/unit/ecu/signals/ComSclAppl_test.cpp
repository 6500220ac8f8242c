// Reception callouts, DLC error notification and copy step of the signal
// adaptation layer, with recording fakes of Com, Dem and Det.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "Com.h"
#include "ComScl_Appl.h"
#include "ComScl_Appl_Cbk.h"
#include "ComScl_Appl_Data.h"
#include "ComScl_Appl_Ports.h"
#include "ComScl_Appl_Scl.h"
#include "DemFake.h"
#include "Det.h"
#include "kvo_E2EWP_P02.h"
#include "kvo_E2EWP_P02_Inl.h"

namespace {

using demfake::g_reports;
using demfake::kFailed;
using demfake::kPassed;
using demfake::Report;

std::vector<std::tuple<uint16, uint8, uint8, uint8>> g_detReports;
std::vector<Com_SignalIdType> g_received;        // Com_ReceiveSignal calls
std::vector<Com_SignalGroupIdType> g_groups;     // Com_ReceiveSignalGroup calls
std::vector<Com_SignalIdType> g_shadow;          // Com_ReceiveShadowSignal calls
std::map<Com_SignalIdType, uint8> g_values;      // what Com hands out
std::function<void(Com_SignalIdType)> g_onReceive;  // a reception "during" the fetch
std::function<void(Com_SignalGroupIdType)> g_onGroup;  // the same, during a group fetch

Report Pass(Dem_EventIdType e) { return {e, kPassed, 0u, 0u}; }
Report Fail(Dem_EventIdType e, uint8 d0, uint8 d1) { return {e, kFailed, d0, d1}; }

}  // namespace

extern "C" {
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
  if (g_onGroup) {
    g_onGroup(SignalGroupId);
  }
  return E_OK;
}
void Com_ReceiveShadowSignal(Com_SignalIdType SignalId, void* SignalDataPtr) {
  g_shadow.push_back(SignalId);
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

// Profile 2 over eight bytes: CRC in byte 0 over bytes 1 to 7 and the data
// id of the counter (element base + counter), counter in byte 1's low nibble.
uint8 P02Crc(const uint8* f, uint8 dataIdBase) {
  uint8 crc = Crc8H2F(&f[1], 7, 0xFF);
  const uint8 id = static_cast<uint8>(dataIdBase + (f[1] & 0x0F));
  crc = Crc8H2F(&id, 1, crc);
  return static_cast<uint8>(crc ^ 0xFF);
}

std::array<uint8, 8> P02Frame(uint8 dataIdBase, uint8 counter, bool goodCrc) {
  std::array<uint8, 8> f{0, counter, 1, 2, 3, 4, 5, 6};
  f[0] = P02Crc(f.data(), dataIdBase);
  if (!goodCrc) f[0] ^= 0x01;
  return f;
}

// Msg12: profile 2 with data ids 0x40 + counter; Msg14's group 0x50 + counter.
std::array<uint8, 8> Msg12(uint8 counter, bool goodCrc = true) { return P02Frame(0x40, counter, goodCrc); }
std::array<uint8, 8> Msg14(uint8 counter, bool goodCrc = true) { return P02Frame(0x50, counter, goodCrc); }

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
    ComScl_Appl_BufferedRxAliveCounter_Msg06_u8 = 0;
    ComScl_Appl_BufferedRxAliveCounter_Msg24SigGroup01_u8 = 0;
    ComScl_Appl_BufferedRxAliveCounter_FrPdu12SigGroup01_u8 = 0;
    ComScl_Appl_BufferedRxAliveCounter_FrPdu15_u8 = 0;
    ComScl_Appl_BufferedRxAliveCounter_FrPdu21SigGroup01_b = FALSE;
    kvo_E2EWP_CheckState_Cfg_Msg12 = E2E_P02CheckStateType{};
    kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01 = E2E_P02CheckStateType{};
    kvo_E2EWP_ProtectState_Cfg_Msg54 = E2E_P02ProtectStateType{};
    g_reports.clear();
    g_detReports.clear();
    g_received.clear();
    g_groups.clear();
    g_shadow.clear();
    g_values.clear();
    g_onReceive = nullptr;
    g_onGroup = nullptr;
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
    uint8 lastValidCounter;
  };
  const Case cases[] = {
      // The zeroed check state takes counter 1 as the first good successor.
      {Msg12(1), {Pass(21), Pass(20), Pass(22)}, 0x00, 1},
      {Msg12(1), {Pass(21), Fail(20, 234, E2E_P02STATUS_REPEATED), Pass(22)}, 0x08, 1},
      // A wrong CRC does not move the sequence on.
      {Msg12(2, false), {Fail(21, 236, E2E_P02STATUS_WRONGCRC), Pass(22)}, 0x04, 1},
      {Msg12(2), {Pass(21), Pass(20), Pass(22)}, 0x00, 2},
      {Msg12(9), {Pass(21), Pass(20), Pass(22)}, 0x00, 9},  // some lost: still OK
  };
  uint8 count = 0;
  for (const Case& c : cases) {
    g_reports.clear();
    EXPECT_EQ(Com_RxCbk_Msg12(71, c.frame.data()), TRUE);
    EXPECT_EQ(g_reports, c.reports);
    count = static_cast<uint8>(count + 0x10);
    EXPECT_EQ(Producer(12), count | c.lowNibble);
    EXPECT_EQ(kvo_E2EWP_CheckState_Cfg_Msg12.LastValidCounter, c.lastValidCounter);
  }
}

// The zeroed check state treats the first reception as the successor of
// counter 0 with a permitted distance of 1.
TEST_F(SignalLayer, Msg12FirstCounterOtherThanOneIsOutOfSequence) {
  const std::pair<uint8, E2E_P02CheckStatusType> cases[] = {
      {3, E2E_P02STATUS_WRONGSEQUENCE}, {0, E2E_P02STATUS_REPEATED}, {15, E2E_P02STATUS_WRONGSEQUENCE}};
  for (const auto& [counter, status] : cases) {
    SetUp();
    auto f = Msg12(counter);
    Com_RxCbk_Msg12(71, f.data());
    EXPECT_EQ(kvo_E2EWP_CheckState_Cfg_Msg12.Status, status) << int(counter);
    EXPECT_EQ(Producer(12), 0x18) << int(counter);
  }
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

// A torn fetch of Msg02 also copied its group: the group must not be left
// with new data behind a PDU that has none (that ends the scaling in a
// development error), and it is converted after the next clean fetch.
TEST_F(SignalLayer, TornFetchHandsTheGroupBackForTheNextCleanFetch) {
  g_values = {{107, 42}};
  uint8 counter = 1;
  Com_RxCbk_Msg02(61, Msg02(counter, counter).data());
  g_onReceive = [&](Com_SignalIdType id) {
    if (id == 62) {
      ++counter;
      Com_RxCbk_Msg02(61, Msg02(counter, counter).data());
    }
  };
  Rx_Proc_10ms_ComScl_Appl_RxCpy();
  EXPECT_EQ(g_detReports, (std::vector<std::tuple<uint16, uint8, uint8, uint8>>{{255, 44, 0, 1}}));
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[2] & 0x40, 0);
  EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[0] & 0x40, 0);
  EXPECT_NE(ComScl_Appl_TransferDataSigGrp_Consumer_au8[0], ComScl_Appl_TransferDataSigGrp_Producer_au8[0]);

  ApplPort_Msg02Sig08Bit = 0;
  g_detReports.clear();
  ComScl_Appl_Scl_Rx_Msg02();
  EXPECT_TRUE(g_detReports.empty()) << "the group does not meet a PDU without new data";
  EXPECT_EQ(ApplPort_Msg02Sig08Bit, 0) << "nothing converted from the torn copy";

  g_onReceive = nullptr;
  Rx_Proc_10ms_ComScl_Appl_RxCpy();
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[2] & 0x40, 0x40);
  EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[0] & 0x40, 0x40);
  ComScl_Appl_Scl_Rx_Msg02();
  EXPECT_TRUE(g_detReports.empty());
  EXPECT_EQ(ApplPort_Msg02Sig08Bit, 42);
}

// Msg02 and its group are copied cleanly; later in the same period another
// PDU with groups tears. Only the torn PDU's groups are handed back: Msg02's
// group keeps its new data and is converted with its PDU.
TEST_F(SignalLayer, TornFetchHandsBackOnlyItsOwnGroups) {
  const std::array<uint8, 8> array1{0x01, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* torn;
    std::function<void()> receive;
    std::vector<uint8> groups;  // the torn PDU's groups
    bool tearOnGroupFetch;      // Msg25_Array has no signals of its own
    Com_SignalIdType tearAt;
  };
  const Case cases[] = {
      {"Msg14", [] { Com_RxCbk_Msg14(73, Msg14(1).data()); }, {1}, false, 133},
      {"Msg25_Array", [&] { Com_RxCbk_Msg25_Array(84, array1.data()); }, {3, 4, 5, 6}, true, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.torn);
    SetUp();
    g_values = {{107, 42}};
    Com_RxCbk_Msg02(61, Msg02(1, 1).data());
    c.receive();
    const auto tear = [&c](Com_SignalIdType id) {
      if (id == c.tearAt) c.receive();
    };
    if (c.tearOnGroupFetch) {
      g_onGroup = tear;
    } else {
      g_onReceive = tear;
    }
    Rx_Proc_10ms_ComScl_Appl_RxCpy();
    ASSERT_EQ(g_detReports, (std::vector<std::tuple<uint16, uint8, uint8, uint8>>{{255, 44, 0, 1}}));

    EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[0] & 0x40, 0x40) << "Msg02's group keeps its new data";
    EXPECT_EQ(ComScl_Appl_TransferDataSigGrp_Consumer_au8[0], ComScl_Appl_TransferDataSigGrp_Producer_au8[0]);
    for (uint8 k : c.groups) {
      EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[k] & 0x40, 0) << "group " << int(k);
      EXPECT_EQ(ComScl_Appl_TransferDataSigGrp_Consumer_au8[k], 0) << "group " << int(k) << " handed back";
    }

    ApplPort_Msg02Sig08Bit = 0;
    g_detReports.clear();
    ComScl_Appl_Scl_Rx_Msg02();
    EXPECT_TRUE(g_detReports.empty());
    EXPECT_EQ(ApplPort_Msg02Sig08Bit, 42) << "Msg02's group is converted";
  }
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

// ---------------------------------------------------------------------------
// The other checked callouts, one reception after another. After each step
// every producer (PDU and group) must hold exactly the expected value.

using Callout = boolean (*)(PduIdType, const uint8*);

struct CalloutStep {
  const char* what;
  Callout callout;
  uint8 pdu;  // layer index; Com handle = index + 59
  std::vector<uint8> frame;
  std::vector<Report> reports;
  std::vector<std::pair<uint8, uint8>> pduProducers;    // index, value after the step
  std::vector<std::pair<uint8, uint8>> groupProducers;  // index, value after the step
};

uint8 Xor(const std::vector<uint8>& f, unsigned first, unsigned last) {
  uint8 x = 0;
  for (unsigned i = first; i <= last; ++i) x ^= f[i];
  return x;
}

// Msg06: counter in byte 7 bits 5 to 0.
std::vector<uint8> Msg06(uint8 counter) { return {1, 2, 3, 4, 5, 6, 7, static_cast<uint8>(0xC0 | counter)}; }

// Msg24: group update bit 52 (byte 6 bit 4); XOR of bytes 0 to 4 with the
// checksum in byte 0; group counter in byte 1 bits 3 to 0.
std::vector<uint8> Msg24(bool update, uint8 counter, bool goodXor = true) {
  std::vector<uint8> f{0, static_cast<uint8>(0x50 | counter), 0x11, 0x22, 0x33, 0x44,
                       static_cast<uint8>(update ? 0x10 : 0x00), 0x77};
  f[0] = Xor(f, 1, 4);
  if (!goodXor) f[0] ^= 0x08;
  return f;
}

// FrPdu12: group 7 update bit 48, group 8 update bit 49 (byte 6 bits 0, 1);
// group 7 XOR over bytes 0 to 2 (checksum byte 0), counter byte 2 bits 3 to 0.
std::vector<uint8> FrPdu12(bool group7, bool group8, uint8 counter) {
  std::vector<uint8> f{0, 0x5A, static_cast<uint8>(0xA0 | counter), 9, 9, 9,
                       static_cast<uint8>((group7 ? 1 : 0) | (group8 ? 2 : 0)), 9};
  f[0] = Xor(f, 1, 2);
  return f;
}

// FrPdu15: XOR over bytes 0 to 7 (checksum byte 0), counter byte 1 bits 3 to 0.
std::vector<uint8> FrPdu15(uint8 counter, bool goodXor = true) {
  std::vector<uint8> f{0, static_cast<uint8>(0x30 | counter), 1, 2, 3, 4, 5, 6};
  f[0] = Xor(f, 1, 7);
  if (!goodXor) f[0] ^= 0x40;
  return f;
}

// FrPdu21 (12 bytes): group update bit 32 (byte 4 bit 0); the XOR of bytes 0
// to 4 is 0, with the checksum in bits 8 to 1 and the toggle bit in bit 0.
std::vector<uint8> FrPdu21(bool update, uint8 toggle, bool goodXor = true) {
  std::vector<uint8> f(12, 0xEE);
  f[1] = 0x10;
  f[3] = 0x22;
  f[4] = update ? 0x01 : 0x00;
  f[2] = static_cast<uint8>(0x40 | (((f[1] ^ f[3] ^ f[4]) & 1) ^ toggle));
  f[0] = Xor(f, 1, 4);
  if (!goodXor) f[0] ^= 0x02;
  return f;
}
uint8 FrPdu21Checksum(const std::vector<uint8>& f) { return static_cast<uint8>((f[0] >> 1) | ((f[1] & 1) << 7)); }

std::vector<uint8> Vec(const std::array<uint8, 8>& a) { return {a.begin(), a.end()}; }

TEST_F(SignalLayer, CheckedCalloutsStepByStep) {
  const auto badMsg24 = Msg24(true, 4, false);
  const auto badFrPdu15 = FrPdu15(2, false);
  const auto badFrPdu21 = FrPdu21(true, 0, false);
  const std::vector<uint8> array1{0x01, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8> array0{0x00, 0, 0, 0, 0, 0, 0, 0};
  const CalloutStep steps[] = {
      {"Msg00_Rx counted only", Com_RxCbk_Msg00_Rx, 0, array0, {}, {{0, 0x10}}, {}},
      {"Msg05 reception event", Com_RxCbk_Msg05, 5, array0, {Pass(71)}, {{5, 0x10}}, {}},
      {"Msg06 first counter", Com_RxCbk_Msg06, 6, Msg06(5), {Pass(72)}, {{6, 0x10}}, {}},
      {"Msg06 counter unchanged", Com_RxCbk_Msg06, 6, Msg06(5), {Fail(72, 5, 5)}, {{6, 0x28}}, {}},
      {"Msg06 counter moved", Com_RxCbk_Msg06, 6, Msg06(6), {Pass(72)}, {{6, 0x30}}, {}},
      {"Msg24 without group update", Com_RxCbk_Msg24, 24, Msg24(false, 3), {}, {{24, 0x10}}, {}},
      {"Msg24 group", Com_RxCbk_Msg24, 24, Msg24(true, 3), {Pass(35), Pass(34)}, {{24, 0x20}}, {{2, 0x10}}},
      {"Msg24 group bad XOR", Com_RxCbk_Msg24, 24, badMsg24,
       {Fail(35, Xor(badMsg24, 1, 4), badMsg24[0])}, {{24, 0x30}}, {{2, 0x24}}},
      // The failed checksum left the counter memory at 3.
      {"Msg24 group counter unchanged", Com_RxCbk_Msg24, 24, Msg24(true, 3), {Pass(35), Fail(34, 3, 3)},
       {{24, 0x40}}, {{2, 0x38}}},
      {"Msg25_Array update bit set", Com_RxCbk_Msg25_Array, 25, array1, {}, {{25, 0x10}},
       {{3, 0x10}, {4, 0x10}, {5, 0x10}, {6, 0x10}}},
      {"Msg25_Array update bit clear", Com_RxCbk_Msg25_Array, 25, array0, {}, {{25, 0x20}}, {{5, 0x20}, {6, 0x20}}},
      {"Msg14 group first counter 1", Com_RxCbk_Msg14, 14, Vec(Msg14(1)), {Pass(33), Pass(32)}, {{14, 0x10}},
       {{1, 0x10}}},
      {"Msg14 group repeated", Com_RxCbk_Msg14, 14, Vec(Msg14(1)), {Pass(33), Fail(32, 234, E2E_P02STATUS_REPEATED)},
       {{14, 0x20}}, {{1, 0x28}}},
      {"Msg14 group wrong CRC", Com_RxCbk_Msg14, 14, Vec(Msg14(2, false)), {Fail(33, 236, E2E_P02STATUS_WRONGCRC)},
       {{14, 0x30}}, {{1, 0x34}}},
      {"FrPdu12 both groups", Com_RxCbk_FrPdu12, 35, FrPdu12(true, true, 1), {Pass(24), Pass(23)}, {{35, 0x10}},
       {{7, 0x10}, {8, 0x10}}},
      {"FrPdu12 second group only", Com_RxCbk_FrPdu12, 35, FrPdu12(false, true, 2), {}, {{35, 0x20}}, {{8, 0x20}}},
      {"FrPdu12 first group counter unchanged", Com_RxCbk_FrPdu12, 35, FrPdu12(true, false, 1),
       {Pass(24), Fail(23, 1, 1)}, {{35, 0x30}}, {{7, 0x28}}},
      {"FrPdu15", Com_RxCbk_FrPdu15, 38, FrPdu15(1), {Pass(49), Pass(50)}, {{38, 0x10}}, {}},
      {"FrPdu15 bad XOR", Com_RxCbk_FrPdu15, 38, badFrPdu15, {Fail(49, Xor(badFrPdu15, 1, 7), badFrPdu15[0])},
       {{38, 0x24}}, {}},
      {"FrPdu21 without group update", Com_RxCbk_FrPdu21, 44, FrPdu21(false, 1), {}, {{44, 0x10}}, {}},
      {"FrPdu21 toggled", Com_RxCbk_FrPdu21, 44, FrPdu21(true, 1), {Pass(27), Pass(26)}, {{44, 0x20}}, {{9, 0x10}}},
      {"FrPdu21 toggle bit unchanged", Com_RxCbk_FrPdu21, 44, FrPdu21(true, 1), {Pass(27), Fail(26, 1, 1)},
       {{44, 0x30}}, {{9, 0x28}}},
      {"FrPdu21 bad XOR", Com_RxCbk_FrPdu21, 44, badFrPdu21,
       {Fail(27, static_cast<uint8>(FrPdu21Checksum(badFrPdu21) ^ 0x02), FrPdu21Checksum(badFrPdu21))},
       {{44, 0x40}}, {{9, 0x34}}},
      // The failed checksum left the toggle memory at 1.
      {"FrPdu21 toggled back", Com_RxCbk_FrPdu21, 44, FrPdu21(true, 0), {Pass(27), Pass(26)}, {{44, 0x50}},
       {{9, 0x40}}},
  };
  std::array<uint8, COMSCL_APPL_NUM_RX_PDUS> pdus{};
  std::array<uint8, COMSCL_APPL_NUM_RX_SIGGRPS> groups{};
  for (const CalloutStep& step : steps) {
    SCOPED_TRACE(step.what);
    g_reports.clear();
    EXPECT_EQ(step.callout(static_cast<PduIdType>(step.pdu + 59), step.frame.data()), TRUE);
    EXPECT_EQ(g_reports, step.reports);
    for (const auto& [index, value] : step.pduProducers) pdus[index] = value;
    for (const auto& [index, value] : step.groupProducers) groups[index] = value;
    EXPECT_EQ(0, std::memcmp(pdus.data(), ComScl_Appl_TransferData_Producer_au8, pdus.size()));
    EXPECT_EQ(0, std::memcmp(groups.data(), ComScl_Appl_TransferDataSigGrp_Producer_au8, groups.size()));
  }
  EXPECT_TRUE(std::all_of(ComScl_Appl_RxPduFlags_au8, ComScl_Appl_RxPduFlags_au8 + COMSCL_APPL_NUM_RX_PDUS,
                          [](uint8 f) { return f == 0; }))
      << "callouts leave the flag bytes to the copy step";
}

// An end-to-end read that cannot run marks the flag byte; the reception is
// still counted without failure bits.
TEST_F(SignalLayer, EndToEndReadFailureMarksTheFlagByte) {
  EXPECT_EQ(Com_RxCbk_Msg12(71, nullptr), TRUE);
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[12], 0x01);
  EXPECT_EQ(Producer(12), 0x10);
  EXPECT_EQ(g_reports, (std::vector<Report>{Fail(37, 0, 0), Pass(22)}));

  g_reports.clear();
  EXPECT_EQ(Com_RxCbk_Msg14(73, nullptr), TRUE);
  EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[1], 0x01);
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[14], 0x00);
  EXPECT_EQ(ComScl_Appl_TransferDataSigGrp_Producer_au8[1], 0x10);
  EXPECT_TRUE(g_reports.empty());
}

// ---------------------------------------------------------------------------
// Signal groups across periods: the five PDUs whose groups are scaled, each
// copied by its period's copy step and converted by its scaling function. A
// group carries new data only in the period whose fetch copied it; a group
// left with new data behind a PDU without any would end the scaling call in a
// development error instead of converting or checking anything.

struct PortRef {
  void* addr;
  size_t size;
};
#define PORT(name) PortRef{&ApplPort_##name, sizeof(ApplPort_##name)}

void Mark(PortRef p) { std::memset(p.addr, 0xA5, p.size); }
bool Marked(PortRef p) {
  const auto* b = static_cast<const uint8*>(p.addr);
  return std::all_of(b, b + p.size, [](uint8 v) { return v == 0xA5; });
}

struct GroupPdu {
  const char* name;
  std::vector<uint8> groups;
  void (*copy)(void);                  // the copy step of the PDU's period
  void (*scale)(void);                 // its scaling function
  void (*timeout)(void);               // its timeout callback
  std::function<void(uint8)> receive;  // a reception updating every group, with counter n
  Com_SignalIdType firstSignal;        // fetched first: a reception there tears the fetch
  Com_SignalIdType groupSignal;        // a group member whose port takes its raw value
  uint8* groupPort;
  uint8 first, second;                 // two raw values of that member, each its own port value
  PortRef pduPort;                     // a port of the PDU's own signals
  Dem_EventIdType valueEvent;          // signal-value event of the scaling, 0: none
};

std::vector<GroupPdu> GroupPdus() {
  return {
      {"Msg02", {0}, Rx_Proc_10ms_ComScl_Appl_RxCpy, ComScl_Appl_Scl_Rx_Msg02, Com_RxTimeoutCbk_Msg02,
       [](uint8 n) { Com_RxCbk_Msg02(61, Msg02(n, n).data()); }, 62, 107, &ApplPort_Msg02Sig08Bit, 1, 2,
       PORT(Msg02Sig05Bit), 63},
      {"Msg14", {1}, Rx_Proc_10ms_ComScl_Appl_RxCpy, ComScl_Appl_Scl_Rx_Msg14, Com_RxTimeoutCbk_Msg14,
       [](uint8 n) { Com_RxCbk_Msg14(73, Msg14(n).data()); }, 133, 108, &ApplPort_Msg14Sig04Bit, 1, 2,
       PORT(Msg14Sig01Bit), 0},
      {"Msg24", {2}, Rx_Proc_20ms_ComScl_Appl_RxCpy, ComScl_Appl_Scl_Rx_Msg24, Com_RxTimeoutCbk_Msg24,
       [](uint8 n) { Com_RxCbk_Msg24(83, Msg24(true, n).data()); }, 166, 111, &ApplPort_Msg24Sig08Bit, 1, 2,
       PORT(Msg24Sig10Bit), 0},
      {"FrPdu12", {7, 8}, Rx_Proc_5ms_ComScl_Appl_RxCpy, ComScl_Appl_Scl_Rx_FrPdu12, Com_RxTimeoutCbk_FrPdu12,
       [](uint8 n) { Com_RxCbk_FrPdu12(94, FrPdu12(true, true, n).data()); }, 204, 123,
       &ApplPort_FrPdu12Sig08Bit, 1, 2, PORT(FrPdu12Sig01Bit), 0},
      {"FrPdu21", {9}, Rx_Proc_5ms_ComScl_Appl_RxCpy, ComScl_Appl_Scl_Rx_FrPdu21, Com_RxTimeoutCbk_FrPdu21,
       [](uint8 n) { Com_RxCbk_FrPdu21(103, FrPdu21(true, n & 1u).data()); }, 252, 127,
       &ApplPort_FrPdu21Sig01Bit, 1, 0, PORT(FrPdu21Sig24Bit), 0},
  };
}

using DetReports = std::vector<std::tuple<uint16, uint8, uint8, uint8>>;

// What one scaling call reported to Dem: the PDU's signal-value event, if it
// has one, with the given status.
std::vector<Report> ValueEvent(const GroupPdu& c, Dem_EventStatusType status) {
  if (c.valueEvent == 0u) return {};
  return {{c.valueEvent, status, 0u, 0u}};
}

// One clean period (reception, copy, conversion) and then one in which
// nothing arrives: the group's port keeps its value, nothing is reported to
// Det, and Msg02's value event is still judged, so that a later timeout
// fails it.
TEST_F(SignalLayer, QuietPeriodAfterAGroupUpdateConvertsNothingAndReportsNoError) {
  for (const GroupPdu& c : GroupPdus()) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_values = {{c.groupSignal, c.first}};
    c.receive(1);
    c.copy();
    c.scale();
    ASSERT_TRUE(g_detReports.empty());
    ASSERT_EQ(*c.groupPort, c.first) << "the group is converted with its PDU";

    Mark(PortRef{c.groupPort, 1});
    Mark(c.pduPort);
    g_reports.clear();
    c.copy();
    for (uint8 k : c.groups) {
      EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[k] & 0x40, 0) << "group " << int(k) << " has no new data";
    }
    c.scale();
    EXPECT_EQ(g_detReports, DetReports{});
    EXPECT_TRUE(Marked(PortRef{c.groupPort, 1}));
    EXPECT_TRUE(Marked(c.pduPort));
    EXPECT_EQ(g_reports, ValueEvent(c, kPassed));

    c.timeout();
    g_reports.clear();
    c.copy();
    c.scale();
    EXPECT_EQ(g_detReports, DetReports{});
    EXPECT_EQ(g_reports, ValueEvent(c, kFailed)) << "a timeout fails the value event";
  }
}

// A clean period leaves the group with new data; in the next period a
// reception overlaps both fetches of the PDU. The torn copy leaves the PDU's
// groups without new data and hands them back, so the scaling converts
// nothing and reports no error, and the next clean period converts the group.
TEST_F(SignalLayer, TornFetchAfterACleanPeriodLeavesItsGroupsWithoutNewData) {
  for (const GroupPdu& c : GroupPdus()) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_values = {{c.groupSignal, c.first}};
    uint8 counter = 1;
    c.receive(counter);
    c.copy();
    c.scale();
    ASSERT_EQ(*c.groupPort, c.first);
    ASSERT_EQ(ComScl_Appl_RxSigGrpFlags_au8[c.groups[0]] & 0x40, 0x40);

    g_values = {{c.groupSignal, c.second}};
    c.receive(++counter);
    g_onReceive = [&](Com_SignalIdType id) {
      if (id == c.firstSignal) c.receive(++counter);
    };
    c.copy();
    g_onReceive = nullptr;
    ASSERT_EQ(g_detReports, (DetReports{{255, 44, 0, 1}}));
    for (uint8 k : c.groups) {
      EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[k] & 0x40, 0) << "group " << int(k);
      EXPECT_NE(ComScl_Appl_TransferDataSigGrp_Consumer_au8[k], ComScl_Appl_TransferDataSigGrp_Producer_au8[k])
          << "group " << int(k) << " handed back";
    }
    g_detReports.clear();
    g_reports.clear();
    c.scale();
    EXPECT_EQ(g_detReports, DetReports{});
    EXPECT_EQ(*c.groupPort, c.first) << "nothing converted from the torn copy";
    EXPECT_EQ(g_reports, ValueEvent(c, kPassed));

    c.copy();
    c.scale();
    EXPECT_EQ(g_detReports, DetReports{});
    EXPECT_EQ(*c.groupPort, c.second) << "the next clean copy converts the group";
  }
}

// A reception without a group update overlaps the first fetch of Msg02: the
// second fetch finds the group unchanged, and the group copied by the first
// keeps its new data, so its update is converted and not lost.
TEST_F(SignalLayer, GroupCopiedByTheFirstFetchKeepsItsNewDataThroughTheSecond) {
  g_values = {{107, 42}};
  Com_RxCbk_Msg02(61, Msg02(1, 1).data());
  auto noGroup = Msg02(2, 2);
  noGroup[1] = 0;  // update bit clear; both checksums again
  noGroup[6] = static_cast<uint8>(noGroup[2] ^ noGroup[3] ^ noGroup[4] ^ noGroup[5] ^ noGroup[7]);
  noGroup[0] = static_cast<uint8>(noGroup[1] ^ noGroup[2] ^ noGroup[3] ^ noGroup[4] ^ noGroup[5] ^ noGroup[6] ^
                                  noGroup[7]);
  bool overlapped = false;
  g_onReceive = [&](Com_SignalIdType id) {
    if (id == 62 && !overlapped) {
      overlapped = true;
      Com_RxCbk_Msg02(61, noGroup.data());
    }
  };
  Rx_Proc_10ms_ComScl_Appl_RxCpy();
  ASSERT_TRUE(overlapped);
  EXPECT_EQ(g_groups, (std::vector<Com_SignalGroupIdType>{22})) << "copied once, by the first fetch";
  EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[2], 0x70);
  EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[0], 0x70);

  ApplPort_Msg02Sig08Bit = 0;
  ComScl_Appl_Scl_Rx_Msg02();
  EXPECT_TRUE(g_detReports.empty());
  EXPECT_EQ(ApplPort_Msg02Sig08Bit, 42);
}

// ---------------------------------------------------------------------------
// Copy step: with a reception waiting on every PDU and group, each period
// fetches exactly its PDUs' signals, in order, and reports its reception
// events once.

std::vector<Com_SignalIdType> Ids(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<Com_SignalIdType> ids;
  for (const auto& [from, to] : runs) {
    for (int id = from; from <= to ? id <= to : id >= to; id += from <= to ? 1 : -1) {
      ids.push_back(static_cast<Com_SignalIdType>(id));
    }
  }
  return ids;
}

struct PeriodCase {
  void (*copy)(void);
  std::vector<uint8> pdus;    // layer indices copied in this period
  std::vector<uint8> groups;  // group indices copied in this period
  std::vector<Com_SignalIdType> signals;
  std::vector<Com_SignalGroupIdType> comGroups;
  std::vector<Com_SignalIdType> shadows;
  std::vector<Report> reports;
};

TEST_F(SignalLayer, CopyStepFetchesEachPeriodInOrder) {
  const PeriodCase cases[] = {
      {Rx_Proc_5ms_ComScl_Appl_RxCpy,
       {31, 32, 33, 35, 37, 43, 44, 0, 1, 6, 15, 18, 21},
       {7, 8, 9},
       Ids({{196, 197}, {199, 198}, {200, 201}, {204, 207}, {217, 225}, {243, 251}, {252, 253}, {44, 52},
            {53, 61}, {89, 94}, {142, 138}, {136, 137}, {134, 135}, {147, 148}, {154, 154}, {156, 155}}),
       {29, 30, 31},
       Ids({{122, 129}}),
       {Pass(25), Pass(28)}},
      {Rx_Proc_10ms_ComScl_Appl_RxCpy,
       {27, 28, 29, 30, 34, 38, 39, 40, 41, 42, 2, 11, 14, 20, 25},
       {0, 1, 3, 4, 5, 6},
       Ids({{170, 169}, {171, 177}, {179, 178}, {180, 183}, {185, 184}, {186, 189}, {191, 192}, {190, 190},
            {193, 195}, {202, 203}, {226, 226}, {228, 233}, {227, 227}, {234, 242}, {62, 67}, {107, 108},
            {133, 129}, {127, 128}, {151, 153}}),
       {22, 23, 25, 26, 27, 28},
       Ids({{106, 105}, {107, 107}, {109, 108}, {114, 121}}),
       {Pass(51), Pass(67), Pass(31)}},
      {Rx_Proc_20ms_ComScl_Appl_RxCpy,
       {36, 8, 12, 16, 17, 22, 23, 24, 26},
       {2},
       Ids({{208, 216}, {102, 101}, {111, 109}, {113, 112}, {115, 114}, {117, 116}, {144, 143}, {146, 145},
            {157, 165}, {166, 166}, {167, 168}}),
       {24},
       Ids({{110, 111}, {113, 112}}),
       {Pass(37), Pass(36)}},
      {Rx_Proc_50ms_ComScl_Appl_RxCpy, {3, 7, 9, 19}, {}, Ids({{68, 76}, {95, 100}, {104, 103}, {149, 150}}), {},
       {}, {}},
      {Rx_Proc_100ms_ComScl_Appl_RxCpy, {4, 5, 10, 13}, {}, Ids({{82, 77}, {88, 83}, {105, 106}, {118, 126}}),
       {}, {}, {Pass(70)}},
  };
  size_t signals = 0;
  size_t pdus = 0;
  for (const PeriodCase& c : cases) {
    SetUp();
    std::memset(ComScl_Appl_TransferData_Producer_au8, 0x10, COMSCL_APPL_NUM_RX_PDUS);
    std::memset(ComScl_Appl_TransferDataSigGrp_Producer_au8, 0x10, COMSCL_APPL_NUM_RX_SIGGRPS);
    c.copy();
    EXPECT_EQ(g_received, c.signals);
    EXPECT_EQ(g_groups, c.comGroups);
    EXPECT_EQ(g_shadow, c.shadows);
    EXPECT_EQ(g_reports, c.reports);
    EXPECT_TRUE(g_detReports.empty());
    for (uint8 i = 0; i < COMSCL_APPL_NUM_RX_PDUS; ++i) {
      const bool mine = std::find(c.pdus.begin(), c.pdus.end(), i) != c.pdus.end();
      EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[i], mine ? 0x70 : 0x00) << "PDU " << int(i);
      EXPECT_EQ(ComScl_Appl_TransferData_Consumer_au8[i], mine ? 0x10 : 0x00) << "PDU " << int(i);
    }
    for (uint8 k = 0; k < COMSCL_APPL_NUM_RX_SIGGRPS; ++k) {
      const bool mine = std::find(c.groups.begin(), c.groups.end(), k) != c.groups.end();
      EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[k], mine ? 0x70 : 0x00) << "group " << int(k);
    }
    signals += c.signals.size();
    pdus += c.pdus.size();
  }
  EXPECT_EQ(signals, 210u);
  EXPECT_EQ(pdus, COMSCL_APPL_NUM_RX_PDUS);
}

// ---------------------------------------------------------------------------
// DLC error notification: the CAN interface's receive PDU ids 54 to 80 by
// PDU of the layer, their groups and events.

struct DlcCase {
  PduIdType canIfId;
  uint8 pdu;
  std::vector<uint8> groups;
  Dem_EventIdType event;  // 0: none
};

TEST_F(SignalLayer, DlcErrorNotificationForEveryCanPdu) {
  const DlcCase cases[] = {
      {54, 0, {}, 0},  {55, 1, {}, 0},   {56, 2, {0}, 66}, {57, 3, {}, 0},   {58, 4, {}, 0},
      {59, 5, {}, 71}, {60, 6, {}, 0},   {61, 7, {}, 0},   {62, 8, {}, 0},   {63, 11, {}, 0},
      {64, 16, {}, 0}, {65, 17, {}, 0},  {66, 20, {}, 0},  {67, 21, {}, 0},  {68, 22, {}, 0},
      {69, 23, {}, 0}, {70, 24, {2}, 0}, {71, 25, {3, 4, 5, 6}, 0},          {72, 26, {}, 0},
      {73, 9, {}, 0},  {74, 10, {}, 0},  {75, 12, {}, 22}, {76, 13, {}, 0},  {77, 14, {1}, 0},
      {78, 15, {}, 0}, {79, 18, {}, 0},  {80, 19, {}, 0},
  };
  ASSERT_EQ(std::size(cases), 27u);
  for (const DlcCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "CanIf Rx PDU " << c.canIfId);
    SetUp();
    ComScl_Appl_RxPduFlags_au8[c.pdu] = 0x41;  // bits already set stay set
    EXPECT_EQ(ComScl_Appl_DlcErrorNotification(c.canIfId, 6), 1u);
    for (uint8 i = 0; i < COMSCL_APPL_NUM_RX_PDUS; ++i) {
      EXPECT_EQ(ComScl_Appl_RxPduFlags_au8[i], i == c.pdu ? 0xD3 : 0x00) << "PDU " << int(i);
    }
    for (uint8 k = 0; k < COMSCL_APPL_NUM_RX_SIGGRPS; ++k) {
      const bool mine = std::find(c.groups.begin(), c.groups.end(), k) != c.groups.end();
      EXPECT_EQ(ComScl_Appl_RxSigGrpFlags_au8[k], mine ? 0x92 : 0x00) << "group " << int(k);
    }
    std::vector<Report> want;
    if (c.event != 0u) want.push_back(Fail(c.event, 8, 6));
    EXPECT_EQ(g_reports, want);
  }
}

// ---------------------------------------------------------------------------
// Protection wrapper: the counter runs 0 to 15 in byte 1's low nibble, byte 0
// is the CRC over bytes 1 to 7 and the data id of that counter.

TEST_F(SignalLayer, Msg54ProtectionCountsThroughSixteenValues) {
  for (unsigned write = 0; write < 17; ++write) {
    std::array<uint8, 8> f{0xFF, 0xB7, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(kvo_E2EWP_Write_Msg54(f.data()), E_OK);
    const uint8 counter = static_cast<uint8>(write % 16);
    EXPECT_EQ(f[1], 0xB0 | counter) << "write " << write;
    EXPECT_EQ(f[0], P02Crc(f.data(), 0x70)) << "write " << write;
    EXPECT_EQ((std::array<uint8, 6>{f[2], f[3], f[4], f[5], f[6], f[7]}), (std::array<uint8, 6>{1, 2, 3, 4, 5, 6}));
  }
}

}  // namespace
