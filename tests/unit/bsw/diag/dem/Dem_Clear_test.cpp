// Clearing diagnostic information: the clients' handshake, the selection
// check of the dispatcher, the one clear state machine with its budget and
// its wait for the cleared NVRAM blocks, the J1939 client's DM3 clear, and
// the report refused for the event being cleared.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Dem_ClearPrv.h"
#include "EvMemFakes.h"

using evmemfake::blockResult;
using evmemfake::jobs;

namespace {
constexpr Dem_EventIdType kFiM1 = 15u;     // DTC 69 (0xFF0055), primary and mirror destination
constexpr Dem_EventIdType kMsg04 = 69u;    // DTC 44 (0x100058), primary and mirror destination
constexpr Dem_EventIdType kJ1939 = 52u;    // DTC 65, the DTC of J1939 node 0
constexpr Dem_EventIdType kNoDtcEvent = 25u;
constexpr uint32 kAll = 0xFFFFFFu;
constexpr uint16 kStatusBlock = 13u;
constexpr uint16 kUsedConfirmed = DEM_EVMEM_STSMASK_USED | DEM_EVMEM_STSMASK_CONFIRMED |
                                  DEM_EVMEM_STSMASK_PENDING | DEM_EVMEM_STSMASK_TESTFAILED_SLC;
constexpr uint8 kConfirmedByte = 0x2Cu;    // pending, confirmed, failed since last clear
constexpr int kCycleLimit = 20;

void Put(uint16 loc, uint16 status, Dem_EventIdType id, uint32 timeId) {
  std::memset(&Dem_EvMemEventMemory[loc], 0, sizeof Dem_EvMemEventMemory[loc]);
  Dem_EvMemEventMemory[loc].Hdr.Data.Status = status;
  Dem_EvMemEventMemory[loc].Hdr.Data.EventId = id;
  Dem_EvMemEventMemory[loc].TimeId = timeId;
}
Dem_EventIdType EventAt(uint16 loc) {
  return Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc)) ? Dem_EvMemGetEventMemEventId(loc) : Dem_EventIdType{0u};
}
bool Written(uint16 block) {
  return std::any_of(jobs.begin(), jobs.end(), [block](const evmemfake::Job& j) { return j.kind == 'W' && j.block == block; });
}

class Clear : public DemEvMemTest {
 protected:
  void SetUp() override {
    DemEvMemTest::SetUp();
    StartUp();
  }
  // Every event's byte set to b.
  static void AllBytes(Dem_UdsStatusByteType b) {
    for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) Dem_AllEventsStatusByte[id] = b;
  }
  static bool AllBytesAre(Dem_UdsStatusByteType b) {
    for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
      if (Byte(id) != b) return false;
    }
    return true;
  }
  // Events 69 (location 0) and 15 (location 1) confirmed, as the failures
  // of the running ECU leave them; occurrence-time DTCs and the primary
  // overflow flag set.
  static void TwoConfirmedRecords() {
    Put(0u, kUsedConfirmed, kMsg04, 1u);
    Put(1u, kUsedConfirmed, kFiM1, 2u);
    Dem_AllEventsStatusByte[kMsg04] = kConfirmedByte;
    Dem_AllEventsStatusByte[kFiM1] = kConfirmedByte;
    const Dem_DtcIdType occ[DEM_DTC_OCC_COUNT] = {0u, 44u, 69u, 44u, 69u};
    std::memcpy(Dem_GenericNvData.DtcIdsByOccurrenceTime, occ, sizeof occ);
    Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_PRIMARY_MEMORY] = TRUE;
    Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_MIRROR_MEMORY] = TRUE;
  }
  // Asks with the same arguments, one Dem cycle between two calls, until
  // the answer is no longer pending; the cycles it took in *cycles.
  static Dem_ReturnClearDTCType Answer(uint32 dtc, Dem_DTCFormatType fmt, Dem_DTCOriginType origin,
                                       int* cycles = nullptr) {
    int n = 0;
    Dem_ReturnClearDTCType r = Dem_ClearDTC(dtc, fmt, origin);
    while (r == DEM_CLEAR_PENDING && n < kCycleLimit) {
      Main();
      ++n;
      r = Dem_ClearDTC(dtc, fmt, origin);
    }
    if (cycles != nullptr) *cycles = n;
    return r;
  }
  static Dem_ReturnClearDTCType J1939Answer(Dem_J1939DcmSetClearFilterType filter) {
    Dem_ReturnClearDTCType r = Dem_J1939DcmClearDTC(filter, 0u);
    for (int n = 0; r == DEM_CLEAR_PENDING && n < kCycleLimit; ++n) {
      Main();
      r = Dem_J1939DcmClearDTC(filter, 0u);
    }
    return r;
  }
};
}  // namespace

TEST_F(Clear, AllDtcsAreClearedInOneCycleAndTheAnswerWaitsForTheClearedBlocks) {
  TwoConfirmedRecords();
  Dem_AllEventsStatusByte[kNoDtcEvent] = 0x23u;
  blockResult[kStatusBlock] = NVM_REQ_PENDING;  // the manager is busy with the status block
  ASSERT_EQ(Dem_ClearDTC(kAll, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY), DEM_CLEAR_PENDING);
  Main();

  // One step: every event, those without DTC too, the primary memory
  // emptied, the confirmed records in the mirror in event order.
  EXPECT_TRUE(AllBytesAre(DEM_ISO14229BYTE_INITVALUE));
  for (uint16 loc = 0u; loc < 5u; ++loc) EXPECT_EQ(EventAt(loc), 0u) << loc;
  EXPECT_EQ(EventAt(5u), kFiM1);
  EXPECT_EQ(EventAt(6u), kMsg04);
  EXPECT_EQ(Dem_EvMemEventMemory[5].TimeId, 1u);
  EXPECT_EQ(Dem_EvMemEventMemory[6].TimeId, 2u);
  for (Dem_DtcIdType occ : Dem_GenericNvData.DtcIdsByOccurrenceTime) EXPECT_EQ(occ, 0u);
  EXPECT_FALSE(Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_PRIMARY_MEMORY]);
  EXPECT_TRUE(Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_MIRROR_MEMORY]);
  uint32 dtc = 0u;
  EXPECT_EQ(Dem_GetDTCByOccurrenceTime(DEM_MOST_RECENT_FAILED_DTC_REQ, DEM_DTC_KIND_ALL_DTCS, &dtc),
            DEM_OCCURR_FAILED);

  // The general data, the emptied and the new mirror records, the indicator
  // attributes are written (two buffered blocks at a time); the status
  // block waits, and so does the answer.
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(Dem_ClearDTC(kAll, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY), DEM_CLEAR_PENDING);
    Main();
  }
  for (uint16 block : {3u, 5u, 6u, 10u, 11u, 14u}) EXPECT_TRUE(Written(block)) << block;
  EXPECT_FALSE(Written(kStatusBlock));
  blockResult.erase(kStatusBlock);
  EXPECT_EQ(Answer(kAll, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY), DEM_CLEAR_OK);
  EXPECT_TRUE(Written(kStatusBlock));
  EXPECT_FALSE(Dem_NvMIsClearPending());
  // Answered once: the same call starts the next clear.
  EXPECT_EQ(Dem_ClearDTC(kAll, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY), DEM_CLEAR_PENDING);
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Clear, AFailedBlockClearEndsTheClearWithAMemoryError) {
  TwoConfirmedRecords();
  blockResult[6u] = NVM_REQ_NOT_OK;  // location 1's record
  EXPECT_EQ(Answer(kAll, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY), DEM_CLEAR_MEMORY_ERROR);
  // The next clear starts with a clean slate.
  blockResult.clear();
  EXPECT_EQ(Answer(kAll, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY), DEM_CLEAR_OK);
}

TEST_F(Clear, WrongSelectionsAreAnsweredAfterOneCycleAndClearNothing) {
  struct Case {
    uint32 dtc;
    Dem_DTCFormatType fmt;
    Dem_DTCOriginType origin;
    Dem_ReturnClearDTCType answer;
  };
  const Case cases[] = {
      {0x123456u, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY, DEM_CLEAR_WRONG_DTC},
      {0x000000u, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY, DEM_CLEAR_WRONG_DTC},
      {0x100001u, DEM_DTC_FORMAT_OBD, DEM_DTC_ORIGIN_PRIMARY_MEMORY, DEM_CLEAR_WRONG_DTC},
      {kAll, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PERMANENT_MEMORY, DEM_CLEAR_WRONG_DTCORIGIN},
      {kAll, DEM_DTC_FORMAT_UDS, 0u, DEM_CLEAR_WRONG_DTCORIGIN},  // taken as secondary memory
      {0x123456u, DEM_DTC_FORMAT_UDS, 7u, DEM_CLEAR_WRONG_DTCORIGIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.dtc << " origin " << int(c.origin));
    TwoConfirmedRecords();
    ASSERT_EQ(Dem_ClearDTC(c.dtc, c.fmt, c.origin), DEM_CLEAR_PENDING);
    Main();
    EXPECT_EQ(Dem_ClearDTC(c.dtc, c.fmt, c.origin), c.answer);
    EXPECT_EQ(Byte(kFiM1), kConfirmedByte);
    EXPECT_EQ(EventAt(1u), kFiM1);
    // A repeated call is a new request, checked anew.
    EXPECT_EQ(Dem_ClearDTC(c.dtc, c.fmt, c.origin), DEM_CLEAR_PENDING);
    Main();
    EXPECT_EQ(Dem_ClearDTC(c.dtc, c.fmt, c.origin), c.answer);
  }
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Clear, OneDtcClearsOnlyItsEventAndKeepsTheGeneralData) {
  TwoConfirmedRecords();
  EXPECT_EQ(Answer(0x100058u, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY), DEM_CLEAR_OK);
  EXPECT_EQ(Byte(kMsg04), DEM_ISO14229BYTE_INITVALUE);
  EXPECT_EQ(Byte(kFiM1), kConfirmedByte);
  EXPECT_EQ((std::vector<Dem_EventIdType>{EventAt(0u), EventAt(1u), EventAt(5u)}),
            (std::vector<Dem_EventIdType>{0u, kFiM1, kMsg04}));
  EXPECT_EQ(Dem_GenericNvData.DtcIdsByOccurrenceTime[DEM_MOST_RECENT_FAILED_DTC], 69u);
  EXPECT_TRUE(Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_PRIMARY_MEMORY]);
}

TEST_F(Clear, TheMirrorOriginRemovesOnlyMirrorEntries) {
  TwoConfirmedRecords();
  Put(5u, kUsedConfirmed, kFiM1, 1u);
  Put(6u, kUsedConfirmed, 16u, 2u);
  EXPECT_EQ(Answer(kAll, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_MIRROR_MEMORY), DEM_CLEAR_OK);
  EXPECT_EQ((std::vector<Dem_EventIdType>{EventAt(0u), EventAt(1u), EventAt(5u), EventAt(6u)}),
            (std::vector<Dem_EventIdType>{kMsg04, kFiM1, 0u, 0u}));
  EXPECT_EQ(Byte(kFiM1), kConfirmedByte);
  EXPECT_EQ(Dem_GenericNvData.DtcIdsByOccurrenceTime[DEM_MOST_RECENT_FAILED_DTC], 69u);
  EXPECT_TRUE(Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_PRIMARY_MEMORY]);
  EXPECT_FALSE(Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_MIRROR_MEMORY]);
  EXPECT_FALSE(Written(kStatusBlock));
}

TEST_F(Clear, ArgumentsOutsideTheTablesAreRefused) {
  EXPECT_EQ(Dem_SelectDTC(0u, kAll, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_WRONG_DTC);
  EXPECT_EQ(Dem_SelectDTC(3u, kAll, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_WRONG_DTC);
  EXPECT_EQ(Dem_ClearDTC_4_3(0u), DEM_CLEAR_WRONG_DTC);
  EXPECT_EQ(Dem_ClearDTC_4_3(255u), DEM_CLEAR_WRONG_DTC);
  EXPECT_EQ(Dem_J1939DcmClearDTC_4_3(DEM_J1939DTC_CLEAR_ALL, 0u, 3u), DEM_CLEAR_WRONG_DTC);
  EXPECT_EQ(Dem_J1939DcmClearDTC(2u, 0u), DEM_CLEAR_FAILED);
  EXPECT_EQ(Dem_J1939DcmClearDTC(DEM_J1939DTC_CLEAR_ALL, 1u), DEM_CLEAR_FAILED);
  EXPECT_TRUE(TakeErrors().empty());

  struct Check {
    uint32 dtc;
    Dem_DTCFormatType fmt;
    Dem_DTCOriginType origin;
    Dem_ReturnClearDTCType answer;
  };
  const Check checks[] = {
      {kAll, DEM_DTC_FORMAT_UDS, 1u, DEM_CLEAR_OK},       {0x100001u, DEM_DTC_FORMAT_UDS, 2u, DEM_CLEAR_OK},
      {0x123456u, DEM_DTC_FORMAT_UDS, 1u, DEM_CLEAR_WRONG_DTC}, {kAll, DEM_DTC_FORMAT_OBD, 1u, DEM_CLEAR_WRONG_DTC},
      {kAll, DEM_DTC_FORMAT_UDS, 3u, DEM_CLEAR_WRONG_DTCORIGIN}, {kAll, DEM_DTC_FORMAT_UDS, 0u, DEM_CLEAR_WRONG_DTCORIGIN},
  };
  for (const Check& c : checks) {
    EXPECT_EQ(Dem_DcmCheckClearParameter(c.dtc, c.fmt, c.origin), c.answer) << std::hex << c.dtc << " " << int(c.origin);
  }

  // Before the Dem runs, neither client's clear is taken.
  Dem_Shutdown();
  Dem_OpMoState = DEM_OPMO_STATE_NOT_INIT;
  TakeErrors();
  EXPECT_EQ(Dem_ClearDTC(kAll, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_FAILED);
  EXPECT_EQ(Dem_J1939DcmClearDTC(DEM_J1939DTC_CLEAR_ALL, 0u), DEM_CLEAR_FAILED);
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{{0x23u, DEM_E_UNINIT}, {0x95u, DEM_E_UNINIT}}));
}

TEST_F(Clear, ANewSelectionWhileAClearIsRequestedCancelsIt) {
  TwoConfirmedRecords();
  ASSERT_EQ(Dem_ClearDTC(kAll, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_PENDING);
  EXPECT_EQ(Dem_ClearDTC(0x100001u, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_BUSY);  // cancels
  EXPECT_EQ(Dem_ClearDTC(0x100001u, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_BUSY);  // the cancel is not answered yet
  Main();
  EXPECT_EQ(Byte(kFiM1), kConfirmedByte) << "the cancelled request cleared nothing";
  EXPECT_EQ(EventAt(1u), kFiM1);
  // The new selection is taken and runs.
  Dem_AllEventsStatusByte[1] = kConfirmedByte;
  EXPECT_EQ(Answer(0x100001u, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_OK);
  EXPECT_EQ(Byte(1u), DEM_ISO14229BYTE_INITVALUE);
  EXPECT_EQ(Byte(kFiM1), kConfirmedByte);
}

TEST_F(Clear, ACancelWhileTheMachineWaitsIsAnsweredWithFailedAtTheNextCycle) {
  TwoConfirmedRecords();
  blockResult[kStatusBlock] = NVM_REQ_PENDING;
  ASSERT_EQ(Dem_ClearDTC(kAll, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_PENDING);
  Main(2);
  ASSERT_EQ(Dem_ClientClearMachine.machine_state, DEM_CLEAR_MACHINE_FINISHING);
  Dem_DcmCancelOperation();
  // The same arguments: no new selection, the cancel is awaited.
  EXPECT_EQ(Dem_ClearDTC(kAll, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_PENDING);
  Main();
  EXPECT_EQ(Dem_ClearDTC(kAll, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_FAILED);
  EXPECT_EQ(Dem_ClientClearMachine.machine_state, DEM_CLEAR_MACHINE_IDLE);
  EXPECT_TRUE(AllBytesAre(DEM_ISO14229BYTE_INITVALUE)) << "what was cleared stays cleared";
  EXPECT_EQ(Dem_ClearDTC(kAll, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_PENDING) << "the next call starts anew";
}

TEST_F(Clear, TheJ1939ClientHoldsTheMachineAndTheDcmIsAnsweredBusy) {
  Dem_AllEventsStatusByte[kJ1939] = kConfirmedByte;
  Dem_AllEventsStatusByte[1] = kConfirmedByte;
  Dem_AllEventsStatusByte[2] = kConfirmedByte;
  blockResult[kStatusBlock] = NVM_REQ_PENDING;  // keeps the J1939 clear waiting
  ASSERT_EQ(Dem_J1939DcmClearDTC(DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE, 0u), DEM_CLEAR_PENDING);
  Main();
  ASSERT_EQ(Dem_ClientClearMachine.activeClient, DEM_CLIENT_ID_J1939);
  EXPECT_EQ(Byte(kJ1939), DEM_ISO14229BYTE_INITVALUE);

  EXPECT_EQ(Answer(kAll, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_BUSY);
  EXPECT_EQ(Byte(1u), kConfirmedByte);
  // Busy answered, the Dcm asks for one DTC: once the machine is free that
  // selection is cleared, not the one answered busy.
  EXPECT_EQ(Dem_ClearDTC(0x100001u, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_PENDING);
  Main();
  EXPECT_EQ(Dem_ClearDTC(0x100001u, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_BUSY);
  blockResult.clear();
  EXPECT_EQ(J1939Answer(DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE), DEM_CLEAR_OK);
  EXPECT_EQ(Answer(0x100001u, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_OK);
  EXPECT_EQ(Byte(1u), DEM_ISO14229BYTE_INITVALUE);
  EXPECT_EQ(Byte(2u), kConfirmedByte);
}

TEST_F(Clear, ADm3ClearTakesTheNodesDtcByItsStatus) {
  struct Case {
    Dem_UdsStatusByteType byte;
    Dem_J1939DcmSetClearFilterType filter;
    bool cleared;
  };
  const Case cases[] = {
      {0x2Cu, DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE, true},   // confirmed, not failed
      {0x2Du, DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE, false},  // still failed
      {0xACu, DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE, false},  // warning indicator
      {0x2Du, DEM_J1939DTC_CLEAR_ALL, true},                 // failed and confirmed
      {0xA4u, DEM_J1939DTC_CLEAR_ALL, true},                 // warning indicator
      {0x2Cu, DEM_J1939DTC_CLEAR_ALL, false},                // confirmed, no longer failed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.byte) << " filter " << int(c.filter));
    Dem_AllEventsStatusByte[kJ1939] = c.byte;
    Dem_AllEventsStatusByte[1] = c.byte;
    EXPECT_EQ(J1939Answer(c.filter), DEM_CLEAR_OK);
    EXPECT_EQ(Byte(kJ1939), c.cleared ? DEM_ISO14229BYTE_INITVALUE : c.byte);
    EXPECT_EQ(Byte(1u), c.byte) << "only the node's DTC";
  }
}

TEST_F(Clear, TheBudgetStopsAClearAndTheNextStepResumesWhereItStopped) {
  struct Case {
    const char* what;
    void (*step)(Dem_ClientClearMachineType*);
    Dem_EventIdType firstLeft;  // the event the budget stopped at
  };
  const Case cases[] = {
      {"all DTCs", [](Dem_ClientClearMachineType* m) { Dem_ClearAllDTCs(DEM_DTC_ORIGIN_PRIMARY_MEMORY, m); }, 5u},
      {"group", [](Dem_ClientClearMachineType* m) { Dem_DtcsClearDtcInGroup(1u, DEM_DTC_ORIGIN_PRIMARY_MEMORY, m); },
       2u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AllBytes(kConfirmedByte);
    ForgetRequests();
    Dem_ClientClearMachineType& m = Dem_ClientClearMachine;
    m.IsNewClearRequest = TRUE;
    m.IsClearInterrupted = FALSE;
    m.NumberOfEventsProcessed = static_cast<uint16>(DEM_CLEAR_EVENTS_PER_CYCLE - (c.firstLeft - 1u));
    c.step(&m);
    EXPECT_TRUE(m.IsClearInterrupted);
    for (Dem_EventIdType id = 1u; id < c.firstLeft; ++id) EXPECT_EQ(Byte(id), DEM_ISO14229BYTE_INITVALUE) << id;
    EXPECT_EQ(Byte(c.firstLeft), kConfirmedByte);
    if (c.firstLeft == 5u) {
      // A group marks the blocks after each of its DTCs.
      EXPECT_EQ(Requests(DEM_NVM_ID_EVENT_STATUS)[2], 0u) << "not marked before the end";
    }

    m.IsNewClearRequest = FALSE;
    m.IsClearInterrupted = FALSE;
    m.NumberOfEventsProcessed = 0u;
    c.step(&m);
    EXPECT_FALSE(m.IsClearInterrupted);
    EXPECT_EQ(Byte(c.firstLeft), DEM_ISO14229BYTE_INITVALUE);
    EXPECT_EQ(Requests(DEM_NVM_ID_EVENT_STATUS)[2], DEM_NVM_BLOCKSTATUS_CLEAR_WRITE);
  }
  // The group holds the DTCs; an event without DTC goes only with all DTCs.
  EXPECT_EQ(Byte(kNoDtcEvent), kConfirmedByte);
}

TEST_F(Clear, AReportForTheEventBeingClearedIsRefused) {
  // The report arrives as an interrupt would, at the end of a locked
  // section inside the clear of an event.
  std::vector<std::pair<Dem_EventIdType, Std_ReturnType>> reports;
  bool inHook = false;
  demfake::onUnlock = [&] {
    if (inHook || Dem_PendingClearEventId == 0u) return;
    inHook = true;
    const Dem_EventIdType id = Dem_PendingClearEventId;
    EXPECT_TRUE(Dem_IsPendingClearEvent(id));
    reports.emplace_back(id, Dem_SetEventStatus(id, DEM_EVENT_STATUS_FAILED));
    inHook = false;
  };
  ASSERT_EQ(Dem_ClearDTC(0x100058u, DEM_DTC_FORMAT_UDS, 1u), DEM_CLEAR_PENDING);
  Main();
  demfake::onUnlock = nullptr;
  ASSERT_FALSE(reports.empty());
  for (const auto& [id, result] : reports) {
    EXPECT_EQ(id, kMsg04);
    EXPECT_EQ(result, E_NOT_OK);
  }
  EXPECT_FALSE(Dem_IsPendingClearEvent(kMsg04));
  EXPECT_FALSE(Dem_IsPendingClearEvent(0u));
  EXPECT_EQ(Byte(kMsg04), DEM_ISO14229BYTE_INITVALUE);
  EXPECT_EQ(Dem_SetEventStatus(kMsg04, DEM_EVENT_STATUS_FAILED), E_OK) << "after its clear the event reports again";
}
