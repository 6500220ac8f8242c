// This ECU's diagnostic reception, connections, protocols and service tables.
#include "Dcm_Services.h"

namespace {
// Routes a diagnostic request by tables: the Rx PDU selects a connection, the connection a
// protocol, the protocol a service table, and the service identifier a row there with its handler
// and sub-functions. The links are plain indices, so moving a row means renumbering what points to
// it. Session and security masks limit services and sub-functions separately; a mask bit is the
// position in the list of supported sessions or levels. kAll sets every bit and so restricts
// nothing.
constexpr uint32 kAll = 0xFFFFFFFFu;
constexpr uint8 kNone = 255u;

// Such an entry has no handler of its own and leaves the work to the handler of its service; an
// RDTC entry brings its own.
#define SUB(sessions, security, id) {sessions, security, nullptr, nullptr, id, FALSE}
#define RDTC(id, handler) {kAll, kAll, nullptr, handler, id, TRUE}

const Dcm_Dsld_SubServiceType kTesterPresentSubs[] = {SUB(kAll, kAll, 0x00u)};
// The mask names the sessions a switch may start from. 0xD is binary 1101, bits 0, 2 and 3, so
// 0x40 can be entered from 0x01, 0x03 and 0x40 but not from 0x02; 0x11 admits 0x01 and 0x41, and
// 0x21 admits 0x01 and 0x42.
const Dcm_Dsld_SubServiceType kDscSubs[] = {SUB(0xFu, kAll, 0x01u), SUB(0xFu, kAll, 0x02u), SUB(0xFu, kAll, 0x03u),
                                            SUB(0xDu, kAll, 0x40u), SUB(0x11u, kAll, 0x41u), SUB(0x21u, kAll, 0x42u)};
// The odd sub-function asks for a seed and the even one after it sends the key. Both halves of a
// pair need the same session mask, or an unlock could be started and not finished.
const Dcm_Dsld_SubServiceType kSecaSubs[] = {SUB(0x4u, kAll, 0x01u), SUB(0x4u, kAll, 0x02u), SUB(0x4u, kAll, 0x03u),
                                             SUB(0x4u, kAll, 0x04u), SUB(0x4u, kAll, 0x09u), SUB(0x4u, kAll, 0x0Au)};
const Dcm_Dsld_SubServiceType kCdtcSubs[] = {SUB(0x4u, kAll, 0x01u), SUB(0x4u, kAll, 0x02u)};
// Several sub-functions share a handler, such as 0x01, 0x07, 0x11 and 0x12 for the number of DTCs,
// so that handler has to tell them apart by the sub-function requested.
const Dcm_Dsld_SubServiceType kRdtcSubs[] = {
    RDTC(0x01u, Dcm_Dsp_ReportNumberOfDTC),
    RDTC(0x02u, Dcm_Dsp_ReportSupportedDTC),
    RDTC(0x03u, Dcm_Dsp_ReportDTCSnapshotRecordIdentification),
    RDTC(0x04u, Dcm_Dsp_ReportDataRecordByDTCNumber),
    RDTC(0x06u, Dcm_Dsp_ReportDataRecordByDTCNumber),
    RDTC(0x07u, Dcm_Dsp_ReportNumberOfDTC),
    RDTC(0x08u, Dcm_Dsp_ReportDTCBySeverityMaskRecord),
    RDTC(0x09u, Dcm_Dsp_ReportSeverityOfDTC),
    RDTC(0x0Au, Dcm_Dsp_ReportSupportedDTC),
    RDTC(0x0Fu, Dcm_Dsp_ReportSupportedDTC),
    RDTC(0x10u, Dcm_Dsp_ReportDataRecordByDTCNumber),
    RDTC(0x11u, Dcm_Dsp_ReportNumberOfDTC),
    RDTC(0x12u, Dcm_Dsp_ReportNumberOfDTC),
    RDTC(0x15u, Dcm_Dsp_ReportSupportedDTC),
};
const Dcm_Dsld_SubServiceType kEcuResetSubs[] = {SUB(kAll, kAll, 0x01u), SUB(kAll, kAll, 0x02u)};
const Dcm_Dsld_SubServiceType kDddiSubs[] = {SUB(kAll, kAll, 0x01u), SUB(kAll, kAll, 0x02u), SUB(kAll, kAll, 0x03u)};
const Dcm_Dsld_SubServiceType kCommCtrlSubs[] = {SUB(0x4u, kAll, 0x00u), SUB(0x4u, kAll, 0x01u),
                                                 SUB(0x4u, kAll, 0x02u), SUB(0x4u, kAll, 0x03u)};
// The same 0x4 means session 0x03 in the first place and security level 2 in the second, because
// bit 2 is looked up in a different list for each.
const Dcm_Dsld_SubServiceType kTestSubs[] = {SUB(0x4u, 0x4u, 0x00u), SUB(0x4u, 0x4u, 0x01u), SUB(0x4u, 0x4u, 0x06u),
                                             SUB(0x4u, 0x4u, 0x07u)};
// Table 2 (UDS on IP).
const Dcm_Dsld_SubServiceType kIpDscSubs[] = {SUB(kAll, kAll, 0x01u), SUB(0xDu, kAll, 0x02u), SUB(0xCu, kAll, 0x03u),
                                              SUB(0x7u, kAll, 0x40u)};
const Dcm_Dsld_SubServiceType kIpSecaSubs[] = {SUB(0x6u, kAll, 0x01u), SUB(0x6u, kAll, 0x02u)};
const Dcm_Dsld_SubServiceType kIpEcuResetSubs[] = {SUB(kAll, kAll, 0x01u), SUB(kAll, kAll, 0x02u),
                                                   SUB(kAll, kAll, 0x60u)};

// The count is cut to eight bits, which holds up to 255 entries; kTable0 has 22.
#define N(a) static_cast<uint8>(sizeof(a) / sizeof((a)[0]))
// sessions, security, handler, init, SID, sub-function flag, scheduler, sub-functions
#define ROW(ses, sec, handler, init, sid, sf, main, subs, n) \
  {ses, sec, handler, init, sid, sf, TRUE, main, subs, n, nullptr}

// Used by protocol rows 0 and 2. The row's masks come on top of those of its sub-functions: 0x6
// confines 0x2A to sessions 0x02 and 0x03, and 0x7 confines writing by 0x3D and 0x2E to 0x01, 0x02
// and 0x03.
const Dcm_Dsld_ServiceType kTable0[] = {
    ROW(kAll, kAll, Dcm_DcmTesterPresent, nullptr, 0x3Eu, TRUE, TRUE, kTesterPresentSubs, N(kTesterPresentSubs)),
    ROW(0x6u, kAll, Dcm_DcmReadDataByPeriodicIdentifier, Dcm_Dsp_RdpiIni, 0x2Au, FALSE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmDspCustReadMemoryByAddress, nullptr, 0x23u, FALSE, TRUE, nullptr, 0u),
    ROW(0x7u, kAll, Dcm_DcmDspCustWriteMemoryByAddress, nullptr, 0x3Du, FALSE, TRUE, nullptr, 0u),
    ROW(0x3Fu, kAll, Dcm_DcmDiagnosticSessionControl, Dcm_Dsp_DscIni, 0x10u, TRUE, TRUE, kDscSubs, N(kDscSubs)),
    ROW(0x4u, kAll, Dcm_DcmSecurityAccess, Dcm_Dsp_SecaIni, 0x27u, TRUE, TRUE, kSecaSubs, N(kSecaSubs)),
    ROW(0x4u, kAll, Dcm_DcmControlDTCSetting, Dcm_Dsp_CDTCSIni, 0x85u, TRUE, TRUE, kCdtcSubs, N(kCdtcSubs)),
    ROW(kAll, kAll, Dcm_DcmClearDiagnosticInformation, Dcm_Dsp_CDIIni, 0x14u, FALSE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmReadDTCInformation, Dcm_Dsp_ReadDTCInfo_Ini, 0x19u, TRUE, TRUE, kRdtcSubs, N(kRdtcSubs)),
    ROW(kAll, kAll, Dcm_DcmEcuReset, Dcm_Dsp_EcuReset_Ini, 0x11u, TRUE, TRUE, kEcuResetSubs, N(kEcuResetSubs)),
    ROW(kAll, kAll, Dcm_DcmRoutineControl, Dcm_Dsp_RC_Ini, 0x31u, TRUE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmReadDataByIdentifier, Dcm_Dsp_RdbiIni, 0x22u, FALSE, TRUE, nullptr, 0u),
    ROW(0x7u, kAll, Dcm_DcmWriteDataByIdentifier, Dcm_Dcm_WDBIInit, 0x2Eu, FALSE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmDDDI, Dcm_DDDI_Ini, 0x2Cu, TRUE, TRUE, kDddiSubs, N(kDddiSubs)),
    ROW(kAll, kAll, Dcm_DcmInputOutputControlByIdentifier, Dcm_Dsp_IOCBI_Ini, 0x2Fu, FALSE, TRUE, nullptr, 0u),
    ROW(0x4u, kAll, Dcm_DcmCommunicationControl, nullptr, 0x28u, TRUE, TRUE, kCommCtrlSubs, N(kCommCtrlSubs)),
    ROW(kAll, kAll, Dcm_DcmTestCDSrvWaitPend, nullptr, 0x29u, TRUE, FALSE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmTestCDSrvSegmentedTx, nullptr, 0x35u, TRUE, FALSE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmTestCDSrvSegmentedRx, nullptr, 0x36u, TRUE, FALSE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmTestCDSrvPageBuf, nullptr, 0x37u, TRUE, FALSE, nullptr, 0u),
    ROW(0x4u, 0x4u, Dcm_DcmTestService, nullptr, 0x38u, TRUE, TRUE, kTestSubs, N(kTestSubs)),
    ROW(kAll, kAll, Dcm_DcmTestResetToDefaultSes, nullptr, 0x39u, TRUE, TRUE, nullptr, 0u),
};

// The OBD services of protocol row 1. Services 0x03, 0x07 and 0x0A share one handler, which has to
// distinguish them by the service requested.
const Dcm_Dsld_ServiceType kTable1[] = {
    ROW(kAll, kAll, Dcm_DcmObdMode37A, nullptr, 0x0Au, FALSE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmObdMode01, nullptr, 0x01u, FALSE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmObdMode37A, nullptr, 0x07u, FALSE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmObdMode37A, nullptr, 0x03u, FALSE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmObdMode04, Dcm_DcmObdMode04_Ini, 0x04u, FALSE, TRUE, nullptr, 0u),
};

// Used by protocol row 3, with limits that differ from kTable0: security access also works in
// session 0x02, and 0x2E is open in every session, which leaves the limits to the write masks of
// each DID.
const Dcm_Dsld_ServiceType kTable2[] = {
    ROW(kAll, kAll, Dcm_DcmTesterPresent, nullptr, 0x3Eu, TRUE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmDiagnosticSessionControl, Dcm_Dsp_DscIni, 0x10u, TRUE, TRUE, kIpDscSubs, N(kIpDscSubs)),
    ROW(0x6u, kAll, Dcm_DcmSecurityAccess, Dcm_Dsp_SecaIni, 0x27u, TRUE, TRUE, kIpSecaSubs, N(kIpSecaSubs)),
    ROW(kAll, kAll, Dcm_DcmReadDataByIdentifier, Dcm_Dsp_RdbiIni, 0x22u, FALSE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmWriteDataByIdentifier, Dcm_Dcm_WDBIInit, 0x2Eu, FALSE, TRUE, nullptr, 0u),
    ROW(kAll, kAll, Dcm_DcmEcuReset, Dcm_Dsp_EcuReset_Ini, 0x11u, TRUE, TRUE, kIpEcuResetSubs, N(kIpEcuResetSubs)),
};
}  // namespace

extern "C" {
// All protocol rows name this one array for both of their buffers. Request and response therefore
// share storage, and a service must take what it needs from the request before it writes over it.
uint8 Dcm_DsldDiagBuffer_au8[DCM_DIAG_BUFFER_SIZE];
// Kept apart from the diagnostic buffer, so that filling it leaves a request still being worked on
// intact.
uint8 Dcm_DsldWaitPendBuffer_au8[8];

// Indexed by Rx PDU, giving the connection row: PDU 7 leads to connection 3, whose tester address
// is 0x01. PDUs 0 and 5 both lead to connection 0.
const uint8 Dcm_Dsld_rx_table_acu8[DCM_NUM_RX_PDUS] = {0u, 1u, 4u, 5u, 6u, 0u, 2u, 3u};
// Entries 2 and 4 are swapped and the rest map to themselves, so an index into this table must not
// be mixed up with the identifier it yields.
const PduIdType Dcm_DsldTxTable_cast[DCM_NUM_TX_PDUS] = {0u, 1u, 4u, 3u, 2u, 5u};

// protocol, Tx PDU, ROE type 2, RDPI type 2, tester address, channel
const Dcm_Dsld_connType Dcm_DsldConnTable_cast[DCM_NUM_CONNECTIONS] = {
    {0u, 0u, 255u, 0u, 0x12u, 0u},   {0u, 0u, 255u, 255u, 0x12u, 0u}, {1u, 1u, 255u, 255u, 0x12u, 0u},
    {2u, 4u, 255u, 255u, 0x01u, 1u}, {3u, 3u, 255u, 255u, 0x12u, 2u}, {3u, 2u, 255u, 255u, 0x12u, 2u},
    {3u, 5u, 255u, 255u, 0x12u, 2u},
};

// Rx PDU and its tester source address, for response-on-event (which no
// service of this configuration starts).
const Dcm_Dsld_RoeRxToTestSrcMappingType Dcm_Dsld_RoeRxToTestSrcMappingTable[DCM_NUM_RX_PDUS] = {
    {0u, 0x12u}, {5u, 0x12u}, {1u, 0x12u}, {6u, 0x12u}, {7u, 0x01u}, {2u, 0x12u}, {3u, 0x12u}, {4u, 0x12u},
};

// Only protocol row 0 points here, and only connection 0 carries an RDPI index other than 255.
// Protocol row 2 uses the same service table without this record.
const Dcm_RoeRdpiInfo_type Dcm_DsldRoeRdpiInfo_cast = {Dcm_DsldDiagBuffer_au8, 403u, kNone, 1u};

const Dcm_Dsld_protocol_tableType Dcm_DsldProtocol_cast[DCM_NUM_PROTOCOLS] = {
    {Dcm_DsldDiagBuffer_au8, Dcm_DsldDiagBuffer_au8, &Dcm_DsldRoeRdpiInfo_cast, 403u, 255u, 4095u, 10000u, 10000u,
     0x03u, 0u, 1u, 1u, FALSE, TRUE},
    {Dcm_DsldDiagBuffer_au8, Dcm_DsldDiagBuffer_au8, nullptr, 403u, 255u, 4095u, 10000u, 10000u, 0x00u, 1u, 0u, 0u,
     FALSE, FALSE},
    {Dcm_DsldDiagBuffer_au8, Dcm_DsldDiagBuffer_au8, nullptr, 403u, 255u, 4095u, 10000u, 10000u, 0x04u, 0u, 3u, 3u,
     FALSE, TRUE},
    {Dcm_DsldDiagBuffer_au8, Dcm_DsldDiagBuffer_au8, nullptr, 4095u, 4095u, 65535u, 10000u, 10000u, 0x05u, 2u, 2u, 2u,
     FALSE, TRUE},
};

// Protocol rows select these by position. The 6 matches the place of service 0x85 in kTable0,
// counted from 0, and the two tables without that service hold 255; a row inserted before 0x85
// would break the match.
const Dcm_Dsld_sid_tableType Dcm_DsldServiceTables_cast[DCM_NUM_SERVICE_TABLES] = {
    {kTable0, N(kTable0), 0x7Fu, 6u},
    {kTable1, N(kTable1), 0x7Fu, kNone},
    {kTable2, N(kTable2), 0x7Fu, kNone},
};

// The order gives the session masks their meaning: entry 3 is 0x40, so bit 3 stands for it.
// Reordering would silently change the masks here and in the DID tables.
const uint8 Dcm_DsldSupportedSessions_cau8[DCM_NUM_SESSIONS] = {0x01u, 0x02u, 0x03u, 0x40u, 0x41u, 0x42u};
// Bits follow the position and not the level: bit 4, mask 0x10, is level 9.
const uint8 Dcm_Dsld_supported_security_acu8[DCM_NUM_SECURITY_LEVELS] = {0u, 1u, 2u, 3u, 9u};

const Dcm_Dsld_confType Dcm_Dsld_Conf_cs = {
    Dcm_Dsld_rx_table_acu8,     Dcm_DsldTxTable_cast,           Dcm_DsldConnTable_cast,
    Dcm_DsldProtocol_cast,      Dcm_DsldServiceTables_cast,     Dcm_DsldSupportedSessions_cau8,
    Dcm_Dsld_supported_security_acu8,
};
}
