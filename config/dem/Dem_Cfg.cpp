// This ECU's diagnostic events and DTCs: one row per event id (row 0 is no
// event) and per DTC id (row 0 is no DTC), the debounce classes with their
// parameter sets, and the alternative parameters it starts with.
#include "Dem.h"
#include "Dem_Cfg.h"
#include "Rte_Dem.h"

namespace {

// Debounce parameter words: class in the low 4 bits, parameter set above.
constexpr uint16 MonInt(uint16 set) { return static_cast<uint16>((set << 4) | DEM_DEBCLASS_MONITOR_INTERNAL); }
constexpr uint16 Time(uint16 set) { return static_cast<uint16>((set << 4) | DEM_DEBCLASS_TIME_BASED); }
constexpr uint16 Counter(uint16 set) { return static_cast<uint16>((set << 4) | DEM_DEBCLASS_COUNTER_BASED); }

// Flag words: recoverable, primary and mirror memory, cycles 0 (0xAB); the
// same with the warning indicator (0xAF); recoverable, primary memory,
// operation, aging and failure cycle 1 (0x1248B) and with mirror memory
// (0x124AB); recoverable without a memory (0x03).
constexpr uint32 kMem = 0xABu;
constexpr uint32 kMemWir = 0xAFu;
constexpr uint32 kTest = 0x1248Bu;
constexpr uint32 kTestMirror = 0x124ABu;
constexpr uint32 kNoDtc = 0x03u;

struct Row {
  uint8 aging, failure, prio, ff, stoco, enco;
  uint16 deb;
  uint32 flags;
  Dem_DtcIdType dtc;
};

// A DTC event with the common aging threshold 10 and priority 1.
constexpr Row Dtc(Dem_DtcIdType dtc, uint8 failure, uint8 ff, uint8 stoco, uint8 enco, uint16 deb, uint32 flags) {
  return Row{10u, failure, 1u, ff, stoco, enco, deb, flags, dtc};
}
constexpr Row Plain(uint16 deb) { return Row{1u, 1u, 255u, 0u, 0u, 0u, deb, kNoDtc, 0u}; }

constexpr Row kEvents[DEM_CFG_EVENTID_ARRAYLENGTH] = {
    Row{},                                         // 0: no event
    Dtc(1, 1, 1, 0x01, 0x02, Counter(0), kMem),   // 1 CANIF_E_INVALID_DLC
    Dtc(2, 1, 1, 0, 0, Counter(0), kMem),         // 2 CANIF_E_NOT_SLEEP
    Dtc(3, 1, 1, 0, 0, Counter(0), kMem),         // 3 CANTRCV_E_NO_TRCV_CONTROL_0
    Dtc(4, 1, 1, 0, 0, Counter(0), kMem),         // 4 CAN_E_HW_ERROR
    Dtc(5, 1, 1, 0, 0, Counter(0), kMem),         // 5 CAN_E_OVERFLOW
    Dtc(6, 1, 1, 0, 0, Counter(0), kMem),         // 6 CAN_E_TIMEOUT
    Dtc(7, 1, 1, 0, 0, Counter(0), kMem),         // 7 COMM_E_NET_START_IND_CHANNEL_0
    Dtc(8, 1, 1, 0, 0, Counter(0), kMem),         // 8 COMM_E_NET_START_IND_CHANNEL_1
    Dtc(9, 1, 1, 0, 0, Counter(0), kMem),         // 9 COMM_E_NET_START_IND_CHANNEL_2
    Dtc(66, 1, 2, 0, 0, MonInt(0), kTest),        // 10 SBTLwiRte_DTC_1
    Dtc(67, 1, 2, 0, 0, MonInt(1), kTest),        // 11 SBTLwiRte_DTC_2
    Dtc(68, 1, 0, 0, 0, MonInt(0), kTest),        // 12 SBTLwiRte_DTC_3
    Dtc(73, 1, 0, 0, 0, Counter(3), kTest),       // 13 SBTLwiRte_DTC_4
    Dtc(74, 1, 0, 0, 0, Counter(4), kTest),       // 14 SBTLwiRte_DTC_5
    Dtc(69, 2, 2, 0, 0, Counter(1), kTestMirror), // 15 SBTLwiRte_DTC_FiM_1
    Dtc(70, 2, 2, 0, 0, Counter(1), kTestMirror), // 16 SBTLwiRte_DTC_FiM_2
    Dtc(71, 2, 2, 0, 0, Counter(1), kTestMirror), // 17 SBTLwiRte_DTC_FiM_3
    Dtc(72, 2, 2, 0, 0, Counter(1), kTestMirror), // 18 SBTLwiRte_DTC_FiM_4
    Dtc(75, 1, 0, 0, 0, Counter(5), kTestMirror), // 19 SBTLwoRte_Diagnosis_01
    Dtc(10, 1, 1, 0, 0, Time(0), kMem),           // 20 Ac_Msg12
    Dtc(11, 1, 1, 0, 0, Time(1), kMem),           // 21 Chk_Msg12
    Dtc(12, 1, 1, 0, 0, Time(2), kMem),           // 22 DLC_Msg12
    Dtc(13, 1, 1, 0, 0, Time(3), kMem),           // 23 FrPdu12SigGrp01_AC
    Dtc(14, 1, 1, 0, 0, Time(4), kMem),           // 24 FrPdu12SigGrp01_CHK
    Plain(Time(5)),                               // 25
    Dtc(15, 1, 1, 0, 0, Time(6), kMem),           // 26 FrPdu21SigGrp01_AC
    Dtc(16, 1, 1, 0, 0, Time(7), kMem),           // 27 FrPdu21SigGrp01_CHK
    Plain(Time(8)),                               // 28
    Dtc(17, 1, 1, 0, 0, Time(9), kMem),           // 29 Msg02SigGrp01_AC
    Dtc(18, 1, 1, 0, 0, Time(10), kMem),          // 30 Msg02SigGrp01_CHK
    Plain(Time(11)),                              // 31
    Dtc(19, 1, 1, 0, 0, Time(12), kMem),          // 32 Msg14SigGroup01_AC
    Dtc(20, 1, 1, 0, 0, Time(13), kMem),          // 33 Msg14SigGroup01_CHK
    Dtc(21, 1, 1, 0, 0, Time(14), kMem),          // 34 Msg24SigGrp01_AC
    Dtc(22, 1, 1, 0, 0, Time(15), kMem),          // 35 Msg24SigGrp01_CHK
    Plain(Time(16)),                              // 36
    Plain(Time(17)),                              // 37
    Dtc(23, 1, 1, 0, 0, Counter(0), kMem),        // 38 ECUM_E_CONFIGURATION_DATA_INCONSISTENT
    Dtc(24, 1, 1, 0, 0, Counter(0), kMem),        // 39 ECUM_E_IMPROPER_CALLER
    Dtc(25, 1, 1, 0, 0, Counter(0), kMem),        // 40 ECUM_E_START_CORE_FAILED
    Dtc(26, 2, 1, 0, 0, Counter(0), kMem),        // 41 FEE_E_LAYOUT_FAILED
    Dtc(27, 2, 1, 0x01, 0x02, Counter(0), kMem),  // 42 FLS_E_ERASE_FAILED
    Dtc(28, 2, 1, 0, 0, Counter(0), kMem),        // 43 FLS_E_WRITE_FAILED
    Dtc(29, 1, 1, 0, 0x05, Counter(0), kMemWir),  // 44 FRIF_DEM_JLE_NOT_SYNC_ID_0
    Dtc(30, 1, 1, 0, 0x05, Counter(0), kMemWir),  // 45 FRIF_E_JLE_NOT_SYNC
    Dtc(31, 1, 1, 0, 0x05, Counter(0), kMemWir),  // 46 FRSM_E_CLUSTER_STARTUP
    Dtc(32, 2, 1, 0x01, 0x02, Counter(0), kMem),  // 47 FRTRCV_E_NO_TRCV_CONTROL_0
    Dtc(33, 1, 1, 0x01, 0x05, Counter(0), kMem),  // 48 FR_E_ACCESS
    Dtc(34, 1, 1, 0, 0, Time(18), kMem),          // 49 FrPdu15CHK
    Dtc(35, 1, 1, 0, 0, Time(19), kMem),          // 50 FrPdu15_AC
    Plain(Time(20)),                              // 51
    Dtc(65, 2, 0, 0, 0x05, Counter(0), kMem),     // 52 J1939
    Dtc(36, 1, 1, 0, 0, Counter(0), kMem),        // 53 LINIF_E_NC_NO_RESPONSE
    Dtc(37, 1, 1, 0, 0, Counter(0), kMem),        // 54 LINIF_E_RESPONSE
    Dtc(38, 1, 1, 0, 0, Counter(0), kMem),        // 55 LINSM_E_CONFIRMATION_TIMEOUT
    Dtc(39, 1, 1, 0, 0, Counter(0), kMem),        // 56 LIN_E_TIMEOUT
    Plain(Time(21)),                              // 57
    Plain(Time(22)),                              // 58
    Plain(Time(23)),                              // 59
    Plain(Time(24)),                              // 60
    Plain(Time(25)),                              // 61
    Plain(Time(26)),                              // 62
    Plain(Time(27)),                              // 63
    Dtc(40, 1, 1, 0, 0, Time(28), kMem),          // 64 Msg02_AliveCounter
    Dtc(41, 1, 1, 0, 0, Time(29), kMem),          // 65 Msg02_Checksum
    Dtc(42, 1, 1, 0, 0, Time(30), kMem),          // 66 Msg02_DLC
    Plain(Time(31)),                              // 67
    Dtc(43, 1, 1, 0, 0, Time(32), kMem),          // 68 Msg04_AliveCounter
    Dtc(44, 1, 1, 0, 0, Time(33), kMem),          // 69 Msg04_Checksum
    Plain(Time(34)),                              // 70
    Dtc(45, 1, 1, 0, 0, Time(35), kMem),          // 71 Msg05_DLC
    Dtc(46, 1, 1, 0, 0, Time(36), kMem),          // 72 Msg06_AliveCounter
    Plain(Time(37)),                              // 73
    Plain(Time(38)),                              // 74
    Plain(Time(39)),                              // 75
    Dtc(47, 1, 1, 0, 0, Time(40), kMem),          // 76 Msg50_Timeout
    Dtc(48, 2, 1, 0, 0, Counter(0), kMem),        // 77 NVM_E_CONFIG_FAILED
    Dtc(49, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 78 PDU1_CRC
    Dtc(50, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 79 PDU1_other
    Dtc(51, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 80 PDU1_sz
    Dtc(52, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 81 PDU1_tout
    Dtc(53, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 82 PDU2_Crc
    Dtc(54, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 83 PDU2_Sz
    Dtc(55, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 84 PDU2_Tout
    Dtc(56, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 85 PDU2_other
    Dtc(76, 1, 1, 0, 0, Counter(2), kTest),       // 86 SBTLwoRte_DemSignalValidate
    Dtc(57, 2, 1, 0, 0, Counter(0), kMem),        // 87 SPI_E_DMA_TRANSFER
    Dtc(58, 2, 1, 0, 0, Counter(0), kMem),        // 88 SPI_E_RECEIVE_OVERFLOW
    Dtc(59, 2, 1, 0, 0, Counter(0), kMem),        // 89 SPI_E_TRANSFER_FIFO
    Dtc(60, 2, 1, 0, 0, Counter(0), kMem),        // 90 SPI_E_TRANSFER_TIMEOUT
    Dtc(61, 2, 1, 0, 0, Counter(0), kMem),        // 91 SPI_E_TRANSMIT_UNDERFLOW
    Dtc(62, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 92 STBM_E_INIT_FAILED
    Dtc(63, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 93 STBM_E_INTEGRITY_FAILED
    Dtc(64, 2, 2, 0, 0x05, Counter(0), kMemWir),  // 94 STBM_E_REQ_FAILED
};

template <typename T, typename F>
constexpr auto PerEvent(F f) {
  struct Table {
    T rows[DEM_CFG_EVENTID_ARRAYLENGTH];
  } t{};
  for (uint16 e = 0u; e < DEM_CFG_EVENTID_ARRAYLENGTH; ++e) {
    t.rows[e] = f(kEvents[e]);
  }
  return t;
}

constexpr auto kParams = PerEvent<Dem_EvtParam>([](const Row& r) {
  return Dem_EvtParam{r.aging, 0u, r.failure, r.prio, r.ff, r.stoco, r.enco, r.deb};
});
constexpr auto kDtcOfEvent = PerEvent<Dem_DtcIdType>([](const Row& r) { return r.dtc; });

// DTC codes look decimal in their low digits: 0x100001 ... 0x100009, 0x100010.
constexpr Dem_DtcCodeType Code100(uint32 n) { return 0x100000u | ((n / 10u) << 4) | (n % 10u); }

constexpr uint8 kSeverityImmediate = 0x85u;  // kind 1, immediate storage, severity 0x80
constexpr uint8 kPlainKind = 0x01u;          // kind 1
constexpr uint8 kImmediate = 0x05u;          // kind 1, immediate storage

struct DtcRow {
  Dem_DtcCodeType code;
  uint8 kss;
};

constexpr auto kDtcs = [] {
  struct Table {
    DtcRow rows[DEM_CFG_DTCID_ARRAYLENGTH];
  } t{};
  // Low digits of the codes 0x1000nn of DTC ids 1 to 65.
  constexpr uint8 digits[65] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 17, 19,
                                20, 22, 23, 24, 25, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                40, 42, 43, 44, 45, 53, 54, 55, 57, 58, 60, 61, 65, 66, 67, 68, 69,
                                70, 71, 72, 73, 74, 77, 78, 79, 80, 81, 82, 83, 84, 85};
  for (uint16 i = 0u; i < 65u; ++i) {
    t.rows[i + 1u] = DtcRow{Code100(digits[i]), kSeverityImmediate};
  }
  constexpr Dem_DtcCodeType tail[11] = {0xFF0011u, 0xFF0022u, 0xFF0023u, 0xFF0055u, 0xFF0066u, 0xFF0077u,
                                        0xFF0088u, 0x222222u, 0x333333u, 0x000005u, 0x0001F4u};
  for (uint16 i = 0u; i < 11u; ++i) {
    const uint16 id = static_cast<uint16>(66u + i);
    const bool immediate = id == 68u || id == 75u || id == 76u;
    t.rows[id] = DtcRow{tail[i], immediate ? kImmediate : kPlainKind};
  }
  return t;
}();

// The one event of every DTC, in DTC order.
constexpr auto kEventOfDtc = [] {
  struct Table {
    Dem_EventIdType rows[DEM_CFG_DTCID_ARRAYLENGTH];
  } t{};
  for (uint16 e = 1u; e < DEM_CFG_EVENTID_ARRAYLENGTH; ++e) {
    t.rows[kEvents[e].dtc] = e;
  }
  t.rows[0] = 0u;
  return t;
}();

}  // namespace

// The exported tables are plain arrays filled row by row from the tables above.
#define DEM_ROW10(X, t) X(t##0) X(t##1) X(t##2) X(t##3) X(t##4) X(t##5) X(t##6) X(t##7) X(t##8) X(t##9)
#define DEM_ROWS_0_TO_69(X) \
  X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) \
  DEM_ROW10(X, 1) DEM_ROW10(X, 2) DEM_ROW10(X, 3) DEM_ROW10(X, 4) DEM_ROW10(X, 5) DEM_ROW10(X, 6)
#define DEM_ROWS_0_TO_76(X) DEM_ROWS_0_TO_69(X) X(70) X(71) X(72) X(73) X(74) X(75) X(76)
#define DEM_ROWS_0_TO_94(X) \
  DEM_ROWS_0_TO_69(X) DEM_ROW10(X, 7) DEM_ROW10(X, 8) X(90) X(91) X(92) X(93) X(94)

#define DEM_PARAM(e) kParams.rows[e],
#define DEM_FLAGS(e) Dem_EvtParamFlags{kEvents[e].flags},
#define DEM_DTC_OF_EVENT(e) kDtcOfEvent.rows[e],
#define DEM_CODE(d) Dem_DtcParam32{kDtcs.rows[d].code},
#define DEM_KSS(d) Dem_DtcParam8{kDtcs.rows[d].kss, 0u},
#define DEM_EVENT_OF_DTC(d) kEventOfDtc.rows[d],

const Dem_EvtParam Dem_AllEventsParam[DEM_CFG_EVENTID_ARRAYLENGTH] = {DEM_ROWS_0_TO_94(DEM_PARAM)};
const Dem_EvtParamFlags Dem_AllEventsParamFlags[DEM_CFG_EVENTID_ARRAYLENGTH] = {DEM_ROWS_0_TO_94(DEM_FLAGS)};
const Dem_DtcIdType Dem_MapEventIdToDtcId[DEM_CFG_EVENTID_ARRAYLENGTH] = {DEM_ROWS_0_TO_94(DEM_DTC_OF_EVENT)};
const Dem_DtcParam32 Dem_AllDTCsParam32[DEM_CFG_DTCID_ARRAYLENGTH] = {DEM_ROWS_0_TO_76(DEM_CODE)};
const Dem_DtcParam8 Dem_AllDTCsParam8[DEM_CFG_DTCID_ARRAYLENGTH] = {DEM_ROWS_0_TO_76(DEM_KSS)};

namespace {
// Each DTC's list of events: the one event of its row.
const Dem_EventIdType kDtcEvents[DEM_CFG_DTCID_ARRAYLENGTH] = {DEM_ROWS_0_TO_76(DEM_EVENT_OF_DTC)};
}  // namespace

#define DEM_DTC_EVENTS(d) Dem_MapDtcIdToEventIdType{&kDtcEvents[d], (d) == 0 ? 0u : 1u},
const Dem_MapDtcIdToEventIdType Dem_MapDtcIdToEventId[DEM_CFG_DTCID_ARRAYLENGTH] = {
    DEM_ROWS_0_TO_76(DEM_DTC_EVENTS)};

const Dem_DebounceMonitorInternal Dem_Cfg_DebMonInternal_Paramset[DEM_CFG_DEBMONINTERNAL_SETS] = {
    {&Rte_Call_DEM_R_CallbackGetFaultDetectCounter_Event_System_Test_E1_GetFaultDetectionCounter},
    {&Rte_Call_DEM_R_CallbackGetFaultDetectCounter_Event_System_Test_E1_GetFaultDetectionCounter},
};

#define DEM_TIME_SET(i) Dem_DebArTime_ParamSet{10, -10, 10, 32767},
const Dem_DebArTime_ParamSet Dem_Cfg_DebArTime_Paramset1[DEM_CFG_DEBARTIME_SETS] = {
    DEM_ROW10(DEM_TIME_SET, ) DEM_ROW10(DEM_TIME_SET, 1) DEM_ROW10(DEM_TIME_SET, 2) DEM_ROW10(DEM_TIME_SET, 3)
        DEM_TIME_SET(40)};

// Both banks hold the same sets: jump down, jump up, passed, failed,
// jump-down value, jump-up value, step up, step down.
#define DEM_COUNTER_BANK                                 \
  {                                                      \
    {FALSE, TRUE, -32768, 32767, 0, 0, 1, -1},           \
        {FALSE, FALSE, -1, 1, 1, 1, 1, -1},              \
        {TRUE, TRUE, -32768, 50, -1, 1, 1, -1},          \
        {TRUE, TRUE, -128, 127, 0, 0, 7, -17},           \
        {FALSE, FALSE, -128, 127, 0, 0, 7, -17},         \
        {FALSE, FALSE, -1, 1, 1, 1, 1, -1},              \
  }
const Dem_DebCounterBaseClass_ParamSet
    Dem_Cfg_DebCounterBaseClass_Paramsets[DEM_CFG_DEBCOUNTER_BANKS][DEM_CFG_DEBCOUNTER_SETS] = {
        DEM_COUNTER_BANK, DEM_COUNTER_BANK};

const Dem_DebClass Dem_Cfg_DebClasses[DEM_CFG_DEBCLASSES] = {
    {nullptr, nullptr, Dem_Cfg_DebMonInternal_Paramset, DEM_CFG_DEBMONINTERNAL_SETS, nullptr},
    {&Dem_DebArTime_GetLimits, &Dem_DebArTime_Cyclic, Dem_Cfg_DebArTime_Paramset1, DEM_CFG_DEBARTIME_SETS,
     &Dem_DebArTime_Filter},
    {&Dem_DebCounterBaseClass_GetLimits, nullptr, Dem_Cfg_DebCounterBaseClass_Paramsets[0], DEM_CFG_DEBCOUNTER_SETS,
     &Dem_DebCounterBaseClass_Filter},
};

// No replacement event for storage condition 0.
const Dem_StoCoParam Dem_StoCoAllParams[DEM_CFG_STORAGE_CONDITIONS] = {{{0u}}};

// DTC groups: entry 0 is a placeholder; group 1 (all DTCs) covers DTC ids 1 to 76.
const Dem_DtcGroupParam Dem_AllDTCGroupsParam[DEM_CFG_DTCGROUPS] = {{0x000000u}, {0xFFFFFFu}};
const Dem_DtcGroupIdMapToDtcIdType Dem_DtcGroupIdMapToDtcId[DEM_CFG_DTCGROUPS] = {{0u, 0u}, {1u, 76u}};

extern "C" const Dem_ConfigType Dem_ConfigAlternativeParameters = {TRUE, TRUE};

// No receiver of event status changes is configured.
void Dem_CallBackTriggerOnEventStatus(Dem_EventIdType, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {}
