// This ECU's data identifiers: 35 DIDs sorted by identifier, their 46 data
// elements and the elements' control rows, and the NVRAM copies of the
// three NVRAM-backed elements.
#include "DcmAppl_Did.h"
#include "Dcm_Control.h"

namespace {
// Tells the Dcm how each DID is read, written or controlled, by tables that refer to one another
// through row numbers. A DID row names its access record and its element list, the list names data
// rows, a data row names a control row, and a control row an I/O-control row. The references are
// bare positions that the compiler cannot check, so a row inserted in the middle of a table means
// renumbering the references to those behind it. Access masks are kept per DID, while functions
// are kept per element.
constexpr uint32 kAll = 0xFFFFFFFFu;

// Session bits: 0x01, 0x02, 0x03, 0x40, 0x41, 0x42; security bits: levels 0, 1, 2, 3, 9.
// read sessions/security, write sessions/security, I/O-control sessions/security,
// control mask, mask bytes, return control on a change, allowed control parameters.
#define EXT(rs, rq, ws, wq) {rs, rq, DcmAppl_UserDIDModeRuleService, ws, wq, DcmAppl_UserDIDModeRuleService, \
                             0u, 0u, nullptr, DCM_CONTROLMASK_NO, 0u, FALSE, 0u}
// Write masks of 0 match no session and no level, so these DIDs can be controlled but not written.
// Bit n of params admits control parameter n: 0x0F allows 0 to 3, while 0x0B leaves out 2, freeze
// current state.
#define EXT_IO(rs, rq, is, iq, mask, maskBytes, params) \
  {rs, rq, DcmAppl_UserDIDModeRuleService, 0u, 0u, DcmAppl_UserDIDModeRuleService, is, iq, \
   DcmAppl_UserDIDModeRuleService, mask, maskBytes, TRUE, params}

// Reading with 0x5 is open in sessions 0x01 and 0x03. Writing with 0x17, bits 0, 1, 2 and 4, is
// open in 0x01, 0x02, 0x03 and 0x41. DID 0xF211 uses this record too, so a change reaches both
// DIDs.
const Dcm_ExtendedDIDConfig_tst kExt1000 = EXT(0x5u, kAll, 0x17u, kAll);
const Dcm_ExtendedDIDConfig_tst kExt1111 = EXT(0x5u, kAll, 0xFu, kAll);  // also 0x2222
// Reading with 0x15, bits 0, 2 and 4, adds session 0x41 to 0x01 and 0x03.
const Dcm_ExtendedDIDConfig_tst kExt3000 = EXT(0x15u, kAll, 0x17u, kAll);
// Reading works in sessions 0x02, 0x03 and 0x40 (0xE), writing only in 0x03 and 0x40 (0xC); both
// need security level 1 or 2 (0x6).
const Dcm_ExtendedDIDConfig_tst kExt3333 = EXT(0xEu, 0x6u, 0xCu, 0x6u);
// Session 0x03 only. Reading takes level 2, 3 or 9 (0x1C, bits 2 to 4) and writing level 3 alone
// (0x8), so a tester unlocked at level 2 may read but not write.
const Dcm_ExtendedDIDConfig_tst kExt4444 = EXT(0x4u, 0x1Cu, 0x4u, 0x8u);
const Dcm_ExtendedDIDConfig_tst kExt7654 = EXT(0x4u, 0x2u, 0x4u, 0x2u);
// Shared by 0xD019 and 0xF190. kAll includes the bit of level 0, so no unlock is needed to read.
const Dcm_ExtendedDIDConfig_tst kExtReadAll = EXT(kAll, kAll, 0u, 0u);
// Six DIDs share this record: 0xF186, 0xF1F0, 0xF200, 0xF304, 0xFD02 and 0xFE01. Give a DID its
// own record before changing the access of just one.
const Dcm_ExtendedDIDConfig_tst kExtRead5 = EXT(0x5u, kAll, 0u, 0u);
// For the dynamic DIDs 0xF300 to 0xF303: sessions 0x02 and 0x03 at level 1 or 2. The fifth dynamic
// DID, 0xF200, uses kExtRead5 and needs no unlock.
const Dcm_ExtendedDIDConfig_tst kExtF3xx = EXT(0x6u, 0x6u, 0u, 0u);
// 0xF400 and 0xFE89 are driven element by element through their mask byte.
const Dcm_ExtendedDIDConfig_tst kExtF400 = EXT_IO(0x5u, kAll, 0x4u, kAll, DCM_CONTROLMASK_INTERNAL, 1u, 0x0Fu);
// There is no mask byte because the DID has a single element and so nothing to select.
const Dcm_ExtendedDIDConfig_tst kExtF500 = EXT_IO(0x5u, kAll, 0x4u, kAll, DCM_CONTROLMASK_NO, 0u, 0x0Fu);
const Dcm_ExtendedDIDConfig_tst kExtFD00 = EXT(0x5u, kAll, 0x4u, 0x2u);
// 0x0B fits row 1 of Dcm_DspIOControlInfo, where the freeze function is empty. Setting bit 2 here
// calls for that function first.
const Dcm_ExtendedDIDConfig_tst kExtFD01 = EXT_IO(kAll, kAll, 0x4u, kAll, DCM_CONTROLMASK_NO, 0u, 0x0Bu);
// With all masks open, the state check is what can still refuse an access; it takes the place of
// the rule function the EXT records share, for reading and writing alike.
const Dcm_ExtendedDIDConfig_tst kExtFE04 = {kAll, kAll, DcmAppl_CheckStateForReadWriteSpeed, kAll, kAll,
                                            DcmAppl_CheckStateForReadWriteSpeed, 0u, 0u, nullptr,
                                            DCM_CONTROLMASK_NO, 0u, FALSE, 0u};
const Dcm_ExtendedDIDConfig_tst kExtFE05 = {kAll, kAll, DcmAppl_CheckStateForAutoDoorLock, kAll, kAll,
                                            DcmAppl_CheckStateForAutoDoorLock, 0u, 0u, nullptr,
                                            DCM_CONTROLMASK_NO, 0u, FALSE, 0u};
const Dcm_ExtendedDIDConfig_tst kExtRwAll = EXT(kAll, kAll, kAll, kAll);
// Equal in value to kExt1000 but a separate record, so these DIDs can change without touching
// 0x1000 and 0xF211.
const Dcm_ExtendedDIDConfig_tst kExtFE33 = EXT(0x5u, kAll, 0x17u, kAll);  // also 0xFE90, 0xFE91
// Serves 0xFE56 as well. Both directions need level 1 (0x2), unlike kExtFE33 with the same
// sessions.
const Dcm_ExtendedDIDConfig_tst kExtFE55 = EXT(0x5u, 0x2u, 0x17u, 0x2u);
// Read masks of 0 keep the DID from being read in any session, although its data row 41 has a read
// function. Control needs session 0x03 and level 1.
const Dcm_ExtendedDIDConfig_tst kExtFE88 = EXT_IO(0u, 0u, 0x4u, 0x2u, DCM_CONTROLMASK_NO, 0u, 0x0Fu);
const Dcm_ExtendedDIDConfig_tst kExtFE89 = EXT_IO(0u, 0u, 0x4u, 0x2u, DCM_CONTROLMASK_INTERNAL, 1u, 0x0Fu);

// Element lists: bit position in the DID, data-element row.
const Dcm_SignalDIDConfig_tst k1000[] = {{0u, 0u}, {16u, 1u}};
// Across the lists the data rows run from 0 in k1000 to 45 in kFE91 without a gap, each used once.
// An element added in the middle shifts the numbers of all that follow.
const Dcm_SignalDIDConfig_tst k1111[] = {{0u, 2u}};
const Dcm_SignalDIDConfig_tst k2222[] = {{0u, 3u}, {16u, 4u}};
const Dcm_SignalDIDConfig_tst k3000[] = {{0u, 5u}};
const Dcm_SignalDIDConfig_tst k3333[] = {{0u, 6u}};
const Dcm_SignalDIDConfig_tst k4444[] = {{0u, 7u}};
const Dcm_SignalDIDConfig_tst k7654[] = {{0u, 8u}};
// Each position is the sum of the sizes before it. Four elements of 32 bits put the fifth at 128,
// and its 8 bits end the DID at 136 bits, the 17 bytes given in its DID row.
const Dcm_SignalDIDConfig_tst kD019[] = {{0u, 9u}, {32u, 10u}, {64u, 11u}, {96u, 12u}, {128u, 13u}};
const Dcm_SignalDIDConfig_tst kF186[] = {{0u, 14u}, {16u, 15u}};
// The sizes are 24, 88 and 24 bits, so the last element starts at 24 + 88 = 112, which is byte 14
// of 17.
const Dcm_SignalDIDConfig_tst kF190[] = {{0u, 16u}, {24u, 17u}, {112u, 18u}};
const Dcm_SignalDIDConfig_tst kF1F0[] = {{0u, 19u}};
const Dcm_SignalDIDConfig_tst kF200[] = {{0u, 20u}};
const Dcm_SignalDIDConfig_tst kF211[] = {{0u, 21u}};
const Dcm_SignalDIDConfig_tst kF300[] = {{0u, 22u}};
const Dcm_SignalDIDConfig_tst kF301[] = {{0u, 23u}};
const Dcm_SignalDIDConfig_tst kF302[] = {{0u, 24u}};
const Dcm_SignalDIDConfig_tst kF303[] = {{0u, 25u}};
const Dcm_SignalDIDConfig_tst kF304[] = {{0u, 26u}};
// Traced through the tables: elements 27 and 28 have control rows 22 and 23, which name
// I/O-control rows 2 and 4. Row 3 in between belongs to 0xF500, so the numbers of the two elements
// are not adjacent there.
const Dcm_SignalDIDConfig_tst kF400[] = {{0u, 27u}, {16u, 28u}};
const Dcm_SignalDIDConfig_tst kF500[] = {{0u, 29u}};
const Dcm_SignalDIDConfig_tst kFD00[] = {{0u, 30u}};
const Dcm_SignalDIDConfig_tst kFD01[] = {{0u, 31u}};
const Dcm_SignalDIDConfig_tst kFD02[] = {{0u, 32u}};
const Dcm_SignalDIDConfig_tst kFE01[] = {{0u, 33u}};
const Dcm_SignalDIDConfig_tst kFE04[] = {{0u, 34u}};
const Dcm_SignalDIDConfig_tst kFE05[] = {{0u, 35u}};
const Dcm_SignalDIDConfig_tst kFE06[] = {{0u, 36u}};
const Dcm_SignalDIDConfig_tst kFE07[] = {{0u, 37u}};
const Dcm_SignalDIDConfig_tst kFE33[] = {{0u, 38u}};
const Dcm_SignalDIDConfig_tst kFE55[] = {{0u, 39u}};
const Dcm_SignalDIDConfig_tst kFE56[] = {{0u, 40u}};
const Dcm_SignalDIDConfig_tst kFE88[] = {{0u, 41u}};
const Dcm_SignalDIDConfig_tst kFE89[] = {{0u, 42u}, {16u, 43u}};
const Dcm_SignalDIDConfig_tst kFE90[] = {{0u, 44u}};
const Dcm_SignalDIDConfig_tst kFE91[] = {{0u, 45u}};

// The copies hold whole elements, so their sizes must follow the bit sizes in the data table: 40
// bits are 5 bytes here, and 400 and 56 bits are 50 and 7 bytes below.
uint8 s_nvmCopy38[5];
uint8 s_nvmCopy51[50];
uint8 s_nvmCopy52[7];

#define N(a) static_cast<uint16>(sizeof(a) / sizeof((a)[0]))
// The list has to be an array, since N counts its elements, and ext the record itself, since its
// address is taken. The element count therefore follows the list without further care.
#define DID(id, len, fixed, dynamic, list, ext) {id, N(list), len, fixed, dynamic, list, &ext}

// Data types by size: 8, 16 and 32 bits are numbers sent high byte first,
// everything else bytes as delivered.
#define BYTES(bits) ((bits) == 8u ? DCM_UINT8 : (bits) == 16u ? DCM_UINT16 : (bits) == 32u ? DCM_UINT32 : DCM_UINT8)
// A size of 24 bits gives DCM_OPAQUE, 32 bits DCM_BIG_ENDIAN. The row of 0xFE55 is written out in
// full because it is a 32-bit value in little-endian order, which DATA cannot express.
#define ORDER(bits) ((bits) == 8u || (bits) == 16u || (bits) == 32u ? DCM_BIG_ENDIAN : DCM_OPAQUE)
// read function, bits, NVRAM block, control row, access kind, fixed length
#define DATA(fn, bits, ctrl, port, fixed) {fn, bits, 0u, ctrl, BYTES(bits), port, ORDER(bits), fixed}
// The element has no read function, and control row 0 gives it no write function either; the block
// number stands in their place. It has to match an entry in Dcm_DidNvmCopies_cast.
#define NVM(bits, block) {{}, bits, block, 0u, DCM_UINT8, DCM_USE_BLOCK_ID, DCM_OPAQUE, TRUE}

}  // namespace

extern "C" {

// Keep the rows in ascending order of identifier. The length is in bytes and must cover the
// elements of the list; for a DID of variable length it is the maximum, as with 0x1111, where 1608
// bits make 201 bytes. The dynamic flag is set for the five DIDs whose data comes through the
// Dcm_DDDI entry points.
const Dcm_DIDConfig_tst Dcm_DIDConfig[DCM_NUM_DIDS] = {
    DID(0x1000u, 4u, TRUE, FALSE, k1000, kExt1000),
    DID(0x1111u, 201u, FALSE, FALSE, k1111, kExt1111),
    DID(0x2222u, 4u, TRUE, FALSE, k2222, kExt1111),
    DID(0x3000u, 8u, FALSE, FALSE, k3000, kExt3000),
    DID(0x3333u, 2u, TRUE, FALSE, k3333, kExt3333),
    DID(0x4444u, 6u, FALSE, FALSE, k4444, kExt4444),
    DID(0x7654u, 5u, TRUE, FALSE, k7654, kExt7654),
    DID(0xD019u, 17u, TRUE, FALSE, kD019, kExtReadAll),
    DID(0xF186u, 4u, TRUE, FALSE, kF186, kExtRead5),
    DID(0xF190u, 17u, TRUE, FALSE, kF190, kExtReadAll),
    DID(0xF1F0u, 3u, FALSE, FALSE, kF1F0, kExtRead5),
    DID(0xF200u, 20u, FALSE, TRUE, kF200, kExtRead5),
    DID(0xF211u, 4u, TRUE, FALSE, kF211, kExt1000),
    DID(0xF300u, 25u, FALSE, TRUE, kF300, kExtF3xx),
    DID(0xF301u, 25u, FALSE, TRUE, kF301, kExtF3xx),
    DID(0xF302u, 25u, FALSE, TRUE, kF302, kExtF3xx),
    DID(0xF303u, 25u, FALSE, TRUE, kF303, kExtF3xx),
    DID(0xF304u, 1u, TRUE, FALSE, kF304, kExtRead5),
    DID(0xF400u, 4u, TRUE, FALSE, kF400, kExtF400),
    DID(0xF500u, 6u, FALSE, FALSE, kF500, kExtF500),
    DID(0xFD00u, 1u, FALSE, FALSE, kFD00, kExtFD00),
    DID(0xFD01u, 1u, TRUE, FALSE, kFD01, kExtFD01),
    DID(0xFD02u, 1u, TRUE, FALSE, kFD02, kExtRead5),
    DID(0xFE01u, 1u, TRUE, FALSE, kFE01, kExtRead5),
    DID(0xFE04u, 1u, TRUE, FALSE, kFE04, kExtFE04),
    DID(0xFE05u, 1u, TRUE, FALSE, kFE05, kExtFE05),
    DID(0xFE06u, 1u, TRUE, FALSE, kFE06, kExtRwAll),
    DID(0xFE07u, 1u, TRUE, FALSE, kFE07, kExtRwAll),
    DID(0xFE33u, 2u, TRUE, FALSE, kFE33, kExtFE33),
    DID(0xFE55u, 4u, TRUE, FALSE, kFE55, kExtFE55),
    DID(0xFE56u, 4u, TRUE, FALSE, kFE56, kExtFE55),
    DID(0xFE88u, 2u, TRUE, FALSE, kFE88, kExtFE88),
    DID(0xFE89u, 4u, TRUE, FALSE, kFE89, kExtFE89),
    DID(0xFE90u, 7u, TRUE, FALSE, kFE90, kExtFE33),
    DID(0xFE91u, 50u, TRUE, FALSE, kFE91, kExtFE33),
};

// The row number is what the element lists refer to, and the third DATA argument is the control
// row. Control row 0 is shared by the elements that need no condition, length, write or control
// function, so it must stay empty.
const Dcm_DataInfoConfig_tst Dcm_DspDataInfo_st[DCM_NUM_DID_DATA] = {
    DATA(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_1_ReadData, 16u, 1u, DCM_USE_ASYNCH_CLIENT_SERVER, TRUE),
    DATA(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_2_ReadData, 16u, 2u, DCM_USE_ASYNCH_CLIENT_SERVER, TRUE),
    DATA(DcmAppl_DcmDspData_1111_0_ReadData, 1608u, 3u, DCM_USE_SYNCH_FNC, FALSE),
    DATA(DcmAppl_DcmDspData_2222_0_ReadData, 16u, 4u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_2222_1_ReadData, 16u, 5u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_3000_1_ReadData, 64u, 6u, DCM_USE_ASYNCH_CLIENT_SERVER, FALSE),
    DATA(DcmAppl_DcmDspData_3333_0_ReadData, 16u, 7u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_4444_0_ReadData, 48u, 8u, DCM_USE_SYNCH_FNC, FALSE),
    NVM(40u, 38u),
    DATA(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_ReadData, 32u, 9u, DCM_USE_SYNCH_CLIENT_SERVER, TRUE),
    DATA(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_ReadData, 32u, 10u, DCM_USE_SYNCH_CLIENT_SERVER, TRUE),
    DATA(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_ReadData, 32u, 11u, DCM_USE_SYNCH_CLIENT_SERVER, TRUE),
    DATA(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_ReadData, 32u, 12u, DCM_USE_SYNCH_CLIENT_SERVER, TRUE),
    DATA(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_ReadData, 8u, 13u, DCM_USE_SYNCH_CLIENT_SERVER, TRUE),
    DATA(Dcm_DidServices_F186_ReadData, 16u, 0u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(Dcm_DidServices_F186_1_ReadData, 16u, 0u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_F190_0_ReadData, 24u, 14u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_F190_1_ReadData, 88u, 0u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_F190_2_ReadData, 24u, 15u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_F1F0_ReadDcmVersion, 24u, 0u, DCM_USE_SYNCH_FNC, FALSE),
    DATA(Dcm_DDDI_ReadDDDI_F200, 160u, 16u, DCM_USE_SYNCH_FNC, FALSE),
    DATA(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_ReadData, 32u, 17u, DCM_USE_SYNCH_CLIENT_SERVER, TRUE),
    DATA(Dcm_DDDI_ReadDDDI_F300, 200u, 18u, DCM_USE_SYNCH_FNC, FALSE),
    DATA(Dcm_DDDI_ReadDDDI_F301, 200u, 19u, DCM_USE_SYNCH_FNC, FALSE),
    DATA(Dcm_DDDI_ReadDDDI_F302, 200u, 20u, DCM_USE_SYNCH_FNC, FALSE),
    DATA(Dcm_DDDI_ReadDDDI_F303, 200u, 21u, DCM_USE_SYNCH_FNC, FALSE),
    DATA(DcmAppl_DcmDspData_F304_ReadFimFunctionPermission, 8u, 0u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_F400_0_ReadData, 16u, 22u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_F400_1_ReadData, 16u, 23u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_F500_0_ReadData, 48u, 24u, DCM_USE_SYNCH_FNC, FALSE),
    DATA(DcmAppl_DcmDspData_FD00_ReadTestByte, 8u, 25u, DCM_USE_SYNCH_FNC, FALSE),
    DATA(DcmAppl_DcmDspData_FD01_IOLED_Read, 8u, 26u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmAppl_DcmDspData_FD02_ReadFimFunctionPermission, 8u, 0u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(DcmDspDataReadFnc_SBTLwoRte_Diagnosis_ReadFimFunctionPermission, 8u, 0u, DCM_USE_SYNCH_FNC, TRUE),
    DATA(Dcm_EngineSpeedRead, 8u, 27u, DCM_USE_ASYNCH_FNC, TRUE),
    DATA(Dcm_ReadAutoDoorLock, 8u, 28u, DCM_USE_ASYNCH_FNC, TRUE),
    DATA(Dcm_ReadVehicleGearIndicator, 8u, 29u, DCM_USE_ASYNCH_FNC, TRUE),
    DATA(Dcm_ReadVehicleBrakeStatus, 8u, 30u, DCM_USE_ASYNCH_FNC, TRUE),
    DATA(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE33_1_ReadData, 16u, 31u, DCM_USE_ASYNCH_CLIENT_SERVER, TRUE),
    {Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE55, 32u, 0u, 32u, DCM_UINT32, DCM_USE_DATA_SENDER_RECEIVER,
     DCM_LITTLE_ENDIAN, TRUE},
    {Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE56, 32u, 0u, 33u, DCM_UINT32, DCM_USE_DATA_SENDER_RECEIVER,
     DCM_BIG_ENDIAN, TRUE},
    DATA(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_ReadData, 16u, 34u, DCM_USE_ASYNCH_CLIENT_SERVER, TRUE),
    DATA(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_1_ReadData, 16u, 35u, DCM_USE_ASYNCH_CLIENT_SERVER, TRUE),
    DATA(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_2_ReadData, 16u, 36u, DCM_USE_ASYNCH_CLIENT_SERVER, TRUE),
    NVM(56u, 52u),
    NVM(400u, 51u),
};

// Empty braces leave a function out. The last argument is a row of Dcm_DspIOControlInfo, where 0
// means no control: the element of 0xFD01 has control row 26, which names I/O-control row 1.
#define CTRL(cond, len, write, io) {cond, len, write, io}
// condition check, read length, write, I/O-control row; row 0 serves the
// elements without any of them, and the last row is spare.
const Dcm_SignalDIDSubStructConfig_tst Dcm_DspDid_ControlInfo_st[DCM_NUM_DID_CONTROL] = {
    CTRL({}, {}, {}, 0u),
    CTRL(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_1_ConditionCheckRead, {},
         Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_1_WriteData, 0u),
    CTRL(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_2_ConditionCheckRead, {},
         Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_2_WriteData, 0u),
    CTRL(DcmAppl_DcmDspData_1111_0_ConditionCheckRead, DcmAppl_DcmDspData_1111_0_ReadDataLength,
         DcmAppl_DcmDspData_1111_0_WriteData, 0u),
    CTRL({}, {}, DcmAppl_DcmDspData_2222_0_WriteData, 0u),
    CTRL({}, {}, DcmAppl_DcmDspData_2222_1_WriteData, 0u),
    CTRL(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_3000_1_ConditionCheckRead,
         Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_3000_1_ReadDataLength,
         Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_3000_1_WriteData, 0u),
    CTRL({}, {}, DcmAppl_DcmDspData_3333_0_WriteData, 0u),
    CTRL({}, DcmAppl_DcmDspData_4444_0_ReadDataLength, DcmAppl_DcmDspData_4444_0_WriteData, 0u),
    CTRL(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_ConditionCheckRead, {}, {}, 0u),
    CTRL(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_ConditionCheckRead, {}, {}, 0u),
    CTRL(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_ConditionCheckRead, {}, {}, 0u),
    CTRL(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_ConditionCheckRead, {}, {}, 0u),
    CTRL(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_ConditionCheckRead, {}, {}, 0u),
    CTRL(DcmAppl_DcmDspData_F190_0_ConditionCheckRead, {}, {}, 0u),
    CTRL(DcmAppl_DcmDspData_F190_2_ConditionCheckRead, {}, {}, 0u),
    CTRL(Dcm_DDDI_readCond_F200, Dcm_DDDI_ReadLen_F200, {}, 0u),
    CTRL(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_ConditionCheckRead, {},
         Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_WriteData, 0u),
    CTRL(Dcm_DDDI_readCond_F300, Dcm_DDDI_ReadLen_F300, {}, 0u),
    CTRL(Dcm_DDDI_readCond_F301, Dcm_DDDI_ReadLen_F301, {}, 0u),
    CTRL(Dcm_DDDI_readCond_F302, Dcm_DDDI_ReadLen_F302, {}, 0u),
    CTRL(Dcm_DDDI_readCond_F303, Dcm_DDDI_ReadLen_F303, {}, 0u),
    CTRL({}, {}, {}, 2u),
    CTRL({}, {}, {}, 4u),
    CTRL({}, {}, {}, 3u),
    CTRL({}, DcmAppl_DcmDspData_FD00_ReadDataLength, DcmAppl_DcmDspData_FD00_WriteTestByte, 0u),
    CTRL({}, {}, {}, 1u),
    CTRL({}, {}, Dcm_EngineSpeedWrite, 0u),
    CTRL({}, {}, Dcm_WriteAutoDoorLock, 0u),
    CTRL({}, {}, Dcm_WriteVehicleGearIndicator, 0u),
    CTRL({}, {}, Dcm_WriteVehicleBrakeStatus, 0u),
    CTRL(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE33_1_ConditionCheckRead, {},
         Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE33_1_WriteData, 0u),
    CTRL({}, {}, Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE55, 0u),
    CTRL({}, {}, Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE56, 0u),
    CTRL({}, {}, {}, 5u),
    CTRL({}, {}, {}, 6u),
    CTRL({}, {}, {}, 7u),
    CTRL({}, {}, {}, 0u),
};

// Ordered by block number, unlike the data table, where block 52 comes before 51. The size is
// taken from the array itself, so resizing a copy needs no change here.
const Dcm_DidNvmCopy_tst Dcm_DidNvmCopies_cast[DCM_NUM_DID_NVM_COPIES] = {
    {38u, s_nvmCopy38, sizeof s_nvmCopy38},
    {51u, s_nvmCopy51, sizeof s_nvmCopy51},
    {52u, s_nvmCopy52, sizeof s_nvmCopy52},
};
}

// The control functions of the I/O-controlled elements; row 0 is empty.
#define IO(name) {name##ReturnControlToECU, name##ResetToDefault, name##FreezeCurrentState, name##ShortTermAdjustment}
extern "C" {
// IO joins its argument directly to the four suffixes, which is why the Rte names are passed with
// their trailing underscore. Row 1 is written out because its function names end differently and
// it has no freeze function. The order is that of the control rows' last argument, so 0xF500 sits
// in row 3 between the two elements of 0xF400.
const Dcm_SignalDIDIocbiConfig_tst Dcm_DspIOControlInfo[DCM_NUM_IOCBI_ROWS] = {
    {nullptr, {}, {}, {}},
    {DcmAppl_DcmDspData_FD01_IOLED_ReturnToEcu, DcmAppl_DcmDspData_FD01_IOLED_ResetToDefault, {},
     DcmAppl_DcmDspData_FD01_IOLED_ShortTermAdjust},
    IO(DcmAppl_DcmDspData_F400_0_Dcm),
    IO(DcmAppl_DcmDspData_F500_0_Dcm),
    IO(DcmAppl_DcmDspData_F400_1_Dcm),
    IO(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_),
    IO(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_1_),
    IO(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_2_),
};
}
